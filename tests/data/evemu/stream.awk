# The events quivermark_emulate --events plays to an emulated device while
# evemu-record records it (README.md beside this file). The node starts
# playing when the recorder opens it, and the recorder chooses its clock
# only after that: first a report that changes nothing (rest is X's value
# at rest), so that no event comes before the recorder is ready; then 2 s
# at 100 reports a second from 1 s on: X stepping across its range, a
# button (key) pressed for 50 ms every 250 ms, after MSC_SCAN when msc is
# set.
function ev(ms, type, code, value) { printf "E: %d.%d %04x %04x %d\n", int(ms / 1000), (ms % 1000) * 1000, type, code, value }
BEGIN {
    ev(0, 3, 0, rest); ev(0, 0, 0, 0)
    for (k = 0; k < 200; k++) {
        ms = 1000 + 10 * k
        ev(ms, 3, 0, xmin + (k * 7919) % (xmax - xmin))
        if (k % 25 == 0 || k % 25 == 5) {
            if (msc) ev(ms, 4, 4, scan)
            ev(ms, 1, key, k % 25 == 0)
        }
        ev(ms, 0, 0, 0)
    }
}
