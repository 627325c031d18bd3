#!/bin/sh
# The packaged program, unpacked into a scratch root, starts on an X server
# of its own, shows a window titled "Quivermark" and quits on Ctrl+Q.
. "$(dirname "$0")/common.sh"
need dpkg-deb dpkg
need Xvfb xvfb
need xdotool xdotool
deb=$(the_deb "$1")
tmp=$(mktemp -d)
xvfb= app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$tmp/root"
bin=$tmp/root/usr/bin/quivermark
if command -v ldd >/dev/null 2>&1; then
    ldd "$bin" | grep "not found" && fail "the installed binary misses libraries"
fi

# -displayfd picks a free display number, so parallel runs do not collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
i=0
while [ ! -s "$tmp/display" ]; do
    i=$((i + 1)); [ $i -le 100 ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$tmp/display")"
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime"

"$bin" </dev/null >"$tmp/app.log" 2>&1 &
app=$!
i=0 win=
while [ -z "$win" ]; do
    kill -0 "$app" 2>/dev/null || { cat "$tmp/app.log"; app=; fail "the program ended before showing its window"; }
    i=$((i + 1)); [ $i -le 150 ] || { cat "$tmp/app.log"; fail "no window titled Quivermark after 15 s"; }
    sleep 0.1
    win=$(xdotool search --onlyvisible --name '^Quivermark$' 2>/dev/null | head -n1)
done
echo "window $win on $DISPLAY: $(xdotool getwindowgeometry "$win" | tr '\n' ' ')"

sleep 1  # a few ticks of the monitor
kill -0 "$app" 2>/dev/null || { cat "$tmp/app.log"; app=; fail "the program ended while running"; }
xdotool windowfocus --sync "$win" key ctrl+q
i=0
while kill -0 "$app" 2>/dev/null; do
    i=$((i + 1)); [ $i -le 50 ] || { cat "$tmp/app.log"; fail "Ctrl+Q did not end the program within 5 s"; }
    sleep 0.1
done
wait "$app"; status=$?
app=
cat "$tmp/app.log"
[ $status -eq 0 ] || fail "the program exited with status $status"
echo "ok: started, showed its window and quit"
