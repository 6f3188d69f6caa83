#!/bin/bash
# The real window: it opens and shows a picture, a click lands on the control under the
# pointer even when the window is resized and the canvas letterboxed, the automation's
# screenshot matches the screen, and closing the window ends the game with status 0.
source "$(dirname "$0")/harness.sh" "$@"

# The free-running game: what a player starts.
e2e_start
e2e_screenshot "$E2E_DIR/screen.png"
colours=$(e2e_colours "$E2E_DIR/screen.png")
[ "$colours" -ge 1000 ] || e2e_fail "the first screen has only $colours colours"
e2e_key Escape
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended on Escape with nothing to leave"
e2e_close
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "closing the window ended the game with status $E2E_STATUS"
grep -q -i -e "error" -e "assert" "$E2E_DIR/stderr" && e2e_fail "the game reported a failure"

# Driven by commands: a wide window puts bars left and right of the canvas, so a click
# only hits when the game and the harness agree on the letterbox.
E2E_DATA="$E2E_DIR/fresh"
e2e_start_script
e2e_resize 1000 1100
[ "$E2E_WW" = 1000 ] || e2e_fail "the window did not take the new size (width $E2E_WW)"
e2e_send "frames 2"
target=consent_no_button
panel=consent_panel
e2e_object "$panel" | grep -q '"active":true' || e2e_fail "$panel is not showing on the first run"
read -r x y <<<"$(e2e_object_position "$target")"
[ -n "$x" ] || e2e_fail "no position for $target"
e2e_click "$x" "$y"
e2e_send "frames 5"
e2e_object "$panel" | grep -q '"active":false' || e2e_fail "the click at ($x, $y) did not reach $target"

# The automation's screenshot is the window's picture: its bars are black, the canvas
# inside is not, and a screen grab shows the same colour at a canvas point.
e2e_send "screenshot $E2E_DIR/frame.png"
e2e_send "frames 1"
e2e_screenshot "$E2E_DIR/screen2.png"
e2e_send "get no_such_key"
e2e_await_line 0 '"setting":"no_such_key"' >/dev/null
[ -s "$E2E_DIR/frame.png" ] || e2e_fail "the screenshot command wrote nothing"
size=$(/usr/bin/convert "$E2E_DIR/frame.png" -format '%wx%h' info:)
[ "$size" = "${E2E_WW}x${E2E_WH}" ] || e2e_fail "the screenshot is $size, the window ${E2E_WW}x${E2E_WH}"
bar=$(e2e_colours "$E2E_DIR/frame.png" 0 0 100 "$E2E_WH")
[ "$bar" = 1 ] || e2e_fail "the letterbox bar has $bar colours"
inside=$(e2e_colours "$E2E_DIR/frame.png" 300 0 400 "$E2E_WH")
[ "$inside" -ge 1000 ] || e2e_fail "the canvas in the screenshot has only $inside colours"

# The window's own pixels: the grab is of the whole screen, the screenshot of the window.
E2E_WX_SAVED=$E2E_WX E2E_WY_SAVED=$E2E_WY
E2E_WX=0 E2E_WY=0
a=$(e2e_pixel "$E2E_DIR/frame.png" 360 640)
E2E_WX=$E2E_WX_SAVED E2E_WY=$E2E_WY_SAVED
b=$(e2e_pixel "$E2E_DIR/screen2.png" 360 640)
[ "$a" = "$b" ] || e2e_fail "the screenshot shows $a at the centre, the screen $b"

e2e_close
e2e_send "frames 5"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "closing the window ended the scripted game with status $E2E_STATUS"
grep -q '{"quit":true}' "$E2E_DIR/stdout" || e2e_fail "the script saw no quit"
echo "e2e window: ok"
