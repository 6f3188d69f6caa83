#!/bin/bash
# The options in a real window, by clicks: the launcher's options button opens the panel,
# the three switches change their settings and their look, the back key closes the panel;
# in a 2D match the colour-blind marks appear on the pawns and the home column and go again,
# and the dice statistics panel shows the match's rolls.
#
# Usage: LUDO_BINARY=... options_e2e.sh [SCREENSHOT_DIR]   (the screenshots are kept there)
source "$(dirname "$0")/harness.sh" "$@"

SHOTS=${1:-$E2E_DIR/shots}
mkdir -p "$SHOTS"

position() {
  e2e_object_position "$1" | awk '{ printf "%d %d\n", $1 + ($1 < 0 ? -0.5 : 0.5), $2 + ($2 < 0 ? -0.5 : 0.5) }'
}
click_on() {
  local x y
  read -r x y <<<"$(position "$1")"
  e2e_click "$x" "$y"
  e2e_send "frames 2"
}
setting() {
  local before
  before=$(wc -l <"$E2E_DIR/stdout")
  e2e_send "get $1"
  e2e_await_line "$before" "\"setting\":\"$1\"" | sed 's/.*"value":\(-\?[0-9]*\).*/\1/'
}
# The three switches as the game reads them, from the dump: "SOUND FAST MARKS".
options_now() {
  local before
  before=$(wc -l <"$E2E_DIR/stdout")
  e2e_send "dump"
  e2e_await_line "$before" '^{"dump"' |
    python3 -c 'import json,sys; o=json.loads(sys.stdin.readline())["dump"]["state"]["options"]; print(o["sound_on"], o["fast_moves"], o["colour_marks"])'
}
active() { e2e_object "$1" | grep -q '"active":true'; }
# "r g b" of a canvas point (units, y upward) in a screenshot of the 720 x 1280 window.
rgb() {
  /usr/bin/convert "$SHOTS/$1.png" -format "%[fx:int(255*p{$2,$((1280 - $3))}.r)] %[fx:int(255*p{$2,$((1280 - $3))}.g)] %[fx:int(255*p{$2,$((1280 - $3))}.b)]\n" info:
}
is_white() { read -r r g b <<<"$(rgb "$@")"; [ "$r" -gt 225 ] && [ "$g" -gt 225 ] && [ "$b" -gt 225 ]; }
is_red() { read -r r g b <<<"$(rgb "$@")"; [ "$r" -gt $((g + 80)) ] && [ "$r" -gt $((b + 80)) ]; }
is_green() { read -r r g b <<<"$(rgb "$@")"; [ "$g" -gt $((r + 40)) ] && [ "$g" -gt $((b + 40)) ]; }

e2e_start_script --seed 5
for line in "set play_session 1" "load start" "wait 1"; do e2e_send "$line"; done

# The launcher: open the panel, flip all three switches.
click_on options_button
active options_panel || e2e_fail "the options button did not open the panel"
[ "$(options_now)" = "1 0 0" ] || e2e_fail "the defaults are not sound on, fast moves off, marks off"
for t in sound_toggle fast_toggle marks_toggle; do click_on $t; done
[ "$(setting sound_on)$(setting fast_moves)$(setting colour_marks)" = "011" ] ||
  e2e_fail "the switches did not change their settings"
e2e_shot "$SHOTS/options.png"
# The knob sits at the right of a switch that is on, and the track there is green.
read -r fx fy <<<"$(position fast_toggle)"
read -r sx sy <<<"$(position sound_toggle)"
is_green options $((fx - 40)) "$fy" || e2e_fail "fast moves does not look on: $(rgb options $((fx - 40)) "$fy")"
is_green options $((sx - 40)) "$sy" && e2e_fail "sound still looks on"
click_on sound_toggle
click_on fast_toggle
e2e_key Escape
e2e_send "frames 2"
active options_panel && e2e_fail "the back key did not close the options panel"
active quiz_panel && e2e_fail "the back key went past the options panel to the launcher"

# A 2D match with the marks on: seat 0 plays red, the circle.
for line in "set my_color 0" "set is_bot1 0" "set is_bot2 1" "set is_bot3 1" "set is_bot4 1" \
  "set is_player_playing1 1" "set is_player_playing2 1" "set is_player_playing3 1" \
  "set is_player_playing4 1" "load Ludo" "wait 1"; do
  e2e_send "$line"
done
read -r px py <<<"$(position pawn0_mark_shape)"
read -r cx cy <<<"$(position cube54_mark_shape)"
e2e_shot "$SHOTS/marks_on.png"
is_white marks_on "$px" "$py" || e2e_fail "no mark on pawn 0: $(rgb marks_on "$px" "$py")"
is_white marks_on "$cx" "$cy" || e2e_fail "no mark on the home column: $(rgb marks_on "$cx" "$cy")"

# Two rolls of seat 0, then the statistics.
read -r dx dy <<<"$(position dice0)"
e2e_send "random 3"
e2e_click "$dx" "$dy"
e2e_send "wait 1"
click_on pause_button
click_on pause_options_button
click_on marks_toggle
click_on stats_button
active stats_panel || e2e_fail "the statistics panel did not open"
e2e_shot "$SHOTS/stats.png"
e2e_object stats_seat0_cell2 | grep -q '"text":"1"' ||
  e2e_fail "the statistics do not show seat 0's three: $(e2e_object stats_seat0_cell2)"
e2e_object stats_human_cell2 | grep -q '"text":"100%"' ||
  e2e_fail "the device's figures do not show the three: $(e2e_object stats_human_cell2)"
# The card is drawn over the board, its figures in dark ink on cream.
[ "$(e2e_colours "$SHOTS/stats.png" 40 300 640 700)" -gt 40 ] || e2e_fail "the statistics panel looks empty"
e2e_key Escape
e2e_send "frames 2"
active stats_panel && e2e_fail "the back key did not close the statistics first"
active options_panel || e2e_fail "the back key closed the options panel with the statistics"
e2e_key Escape
e2e_send "frames 2"
active options_panel && e2e_fail "the second back key did not close the options panel"
active pause_panel || e2e_fail "the back key went past the options to the pause panel"
click_on resume_panel_button
e2e_shot "$SHOTS/marks_off.png"
is_red marks_off "$px" "$py" || e2e_fail "the mark on pawn 0 is still drawn: $(rgb marks_off "$px" "$py")"

e2e_close
e2e_send "frames 1"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "the game exited with $E2E_STATUS"
echo "options e2e: ok"
