#!/bin/bash
# The UI's layer in a real window: a screen that stands still is drawn once into a picture
# and copied, and the pictures on screen must never lag behind the game for it.
#
# - A screen drawn from a layer that holds all of it is the very picture drawn while the
#   layer held only part of it (the setup panel, at the tap on a choice button and later).
# - A change beneath the layer's top shows in the next frame on screen and goes on moving:
#   the 2D match stands still until the human taps the dice, and the dice (beneath the
#   pawns and the buttons, all in the layer then) rolls frame after frame.
# - The house's rewarded video moves on screen over a still match.
#
# The pictures are grabs of the screen (what the window presents), except the one the game
# draws anew for its `screenshot` command.
source "$(dirname "$0")/harness.sh" "$@"

SHOTS=$E2E_DIR/shots
mkdir -p "$SHOTS"

grab() { e2e_screenshot "$SHOTS/$1.png"; }
# Pixels that differ between two grabs (in the W x H box at canvas X Y, its bottom left,
# when given).
differ() {
  local region=""
  [ $# -gt 2 ] && region="[$5x$6+$3+$((1280 - $4 - $6))]"
  /usr/bin/compare -metric AE "$SHOTS/$1.png$region" "$SHOTS/$2.png$region" null: 2>&1 | sed 's/ .*//'
}
position() {
  e2e_object_position "$1" | awk '{ printf "%d %d\n", $1 + ($1 < 0 ? -0.5 : 0.5), $2 + ($2 < 0 ? -0.5 : 0.5) }'
}

e2e_start_script --seed 3
# The house network's banner fills after 1.5 s; it is waited for, so that it does not come
# in between two grabs.
e2e_run 'load "Main Menu"'
e2e_run "wait 2"
e2e_run "tap play_with_bots_button"
e2e_run "frames 30"

# --- the layer's picture ---
grab two_players
read -r bx by <<<"$(position bots_players_button2)"
e2e_run "tap bots_players_button2"
grab four_players_at_once
[ "$(differ two_players four_players_at_once $((bx - 60)) $((by - 40)) 120 80)" -gt 200 ] ||
  e2e_fail "the chosen button did not change on screen in the frame after the tap"
# Thirty still frames later the game's own screenshot draws the screen again, now from a
# layer that holds all of it.
e2e_run "frames 30"
e2e_shot "$SHOTS/four_players_layered.png"
[ "$(differ four_players_at_once four_players_layered)" = 0 ] ||
  e2e_fail "the screen drawn from the layer differs from the one drawn at the change ($(differ four_players_at_once four_players_layered) pixels)"

# --- a change beneath the layer: the dice's roll ---
e2e_load_2d_match
e2e_run "frames 30"
read -r dx dy <<<"$(position dice0)"
grab still
e2e_run "tap dice0"
grab roll0
[ "$(differ still roll0 $((dx - 60)) $((dy - 60)) 120 120)" -gt 50 ] ||
  e2e_fail "the dice did not start rolling on screen in the frames of the tap"
moved=0
for i in 1 2 3 4 5; do
  e2e_run "frames 3"
  grab "roll$i"
  [ "$(differ "roll$((i - 1))" "roll$i" $((dx - 60)) $((dy - 60)) 120 120)" -gt 50 ] && moved=$((moved + 1))
done
[ "$moved" = 5 ] || e2e_fail "the rolling dice stood still on screen in $((5 - moved)) of 5 steps"

# --- motion over a still screen: the house video, in a new match ---
e2e_run "load Ludo"
e2e_run "wait 2"
for i in $(seq 1 30); do
  e2e_run "wait 1"
  before=$(wc -l <"$E2E_DIR/stdout")
  e2e_send "dump"
  e2e_await_line "$before" '^{"dump"' | grep -q '"is_rewarded_ad_loaded":true' && break
  [ "$i" -lt 30 ] || e2e_fail "no rewarded video became available"
done
e2e_run "tap reward_button"
e2e_run "wait 1.5"
e2e_object ad_overlay | grep -q '"active":true' || e2e_fail "the video did not start"
moved=0
grab video0
for i in 1 2 3 4; do
  e2e_run "wait 0.5"
  grab "video$i"
  [ "$(differ "video$((i - 1))" "video$i")" -gt 100 ] && moved=$((moved + 1))
done
[ "$moved" = 4 ] || e2e_fail "the video stood still on screen in $((4 - moved)) of 4 half seconds"

e2e_close
e2e_send "frames 1"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "the game ended with status $E2E_STATUS"
echo "ok: the layer follows every change beneath it; the dice and the video move on screen"
