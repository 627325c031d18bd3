#!/bin/sh
# The packaged program, unpacked into a scratch root, starts on an X server
# of its own, shows a window titled "Quivermark" and quits on Ctrl+Q.
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/../../scripts/xsession.sh"
need dpkg-deb dpkg
need Xvfb xvfb
need xdotool xdotool
deb=$(the_deb "$1")
tmp=$(mktemp -d)
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    xsession_stop
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$tmp/root"
bin=$tmp/root/usr/bin/quivermark
if command -v ldd >/dev/null 2>&1; then
    ldd "$bin" | grep "not found" && fail "the installed binary misses libraries"
fi

xsession_start "$tmp" || fail "Xvfb did not start"

"$bin" </dev/null >"$tmp/app.log" 2>&1 &
app=$!
win=$(xsession_window "$app" 150) || { cat "$tmp/app.log"; fail "no window titled Quivermark within 15 s"; }
echo "window $win on $DISPLAY: $(xdotool getwindowgeometry "$win" | tr '\n' ' ')"

sleep 1  # a few ticks of the monitor
kill -0 "$app" 2>/dev/null || { cat "$tmp/app.log"; app=; fail "the program ended while running"; }
xsession_quit "$app" "$win"; status=$?
[ $status -ne 124 ] || { cat "$tmp/app.log"; fail "Ctrl+Q did not end the program within 5 s"; }
app=
cat "$tmp/app.log"
[ $status -eq 0 ] || fail "the program exited with status $status"
echo "ok: started, showed its window and quit"
