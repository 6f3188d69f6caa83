#!/bin/bash
# The 2D match's menus in a real window: pause through the pause button, open the
# switch-to-human sub-panel, close it with Escape, resume with Escape, then watch a house
# rewarded video to its end and pick the next roll on the reward panel.
#
# Usage: LUDO_BINARY=... menus_e2e.sh [SCREENSHOT_DIR]   (the screenshots are kept there)
source "$(dirname "$0")/harness.sh" "$@"

SHOTS=${1:-$E2E_DIR/shots}
mkdir -p "$SHOTS"

# The game only runs frames, and so only sees clicks and keys, while a command runs.
run() { e2e_send "frames ${1:-6}"; }

click() {
  local x y
  read -r x y <<<"$(e2e_object_position "$1")"
  [ -n "$x" ] || e2e_fail "the game did not say where $1 is"
  e2e_click "$x" "$y"
  run
}

key() {
  e2e_key "$1"
  run
}

shot() {
  e2e_send "screenshot $SHOTS/$1.png"
  # Commands run in order: once the game answers the next one, the picture is written.
  e2e_object board >/dev/null
  local n
  n=$(e2e_colours "$SHOTS/$1.png")
  [ "$n" -gt 500 ] || e2e_fail "$1.png has only $n colours"
}

expect_active() {
  e2e_object "$1" | grep -q "\"active\":$2" || e2e_fail "$1 should have active $2: $(e2e_object "$1")"
}

expect_field() {
  local before line
  before=$(wc -l <"$E2E_DIR/stdout")
  e2e_send "dump"
  line=$(e2e_await_line "$before" '^{"dump"')
  printf '%s\n' "$line" | grep -q "$1" || e2e_fail "the dump lacks $1"
}

e2e_start_script --ads house --seed 11

# One human at seat 0 against three bots, so that the reward dice is offered.
for s in 1 2 3 4; do
  e2e_send "set is_player_playing$s 1"
  e2e_send "set is_bot$s $([ "$s" = 1 ] && echo 0 || echo 1)"
done
e2e_send "set my_color 0"
e2e_send "load Ludo"
run 10
shot match

click pause_button
expect_active pause_panel true
expect_field '"is_paused":true'
shot paused

click to_human_open_button
expect_active to_human_panel true
expect_field '"is_change_to_player_open":true'
run 2
shot to_human_panel

key Escape
expect_active to_human_panel false
expect_active pause_panel true
expect_field '"is_change_to_player_open":false'

key Escape
expect_active pause_panel false
expect_active pause_button true
expect_field '"is_paused":false'

# The house network fills its first video within a few seconds, or retries after a failure.
for i in $(seq 1 30); do
  e2e_send "wait 1"
  before=$(wc -l <"$E2E_DIR/stdout")
  e2e_send "dump"
  e2e_await_line "$before" '^{"dump"' | grep -q '"is_rewarded_ad_loaded":true' && break
  [ "$i" -lt 30 ] || e2e_fail "no rewarded video became available"
done

click reward_button
expect_active message_box true
e2e_object message_text | grep -q "ad showing soon. Please don't click anywhere" ||
  e2e_fail "wrong message: $(e2e_object message_text)"
expect_active ad_overlay true
shot video

# Watched to its end (the house video lasts 5 s), then closed with the overlay's button.
e2e_send "wait 6"
run 2
shot video_done
click ad_close_button
expect_active ad_overlay false
expect_active reward_panel true
expect_field '"ad_left":3'
e2e_object rewards_left_text | grep -q '"text":"3"' || e2e_fail "the counter does not show 3"
shot reward_panel

click reward_value_button6
expect_active reward_panel false
expect_field '"is_reward_user":true'
expect_field '"reward_value":6'
shot after_reward

e2e_close
run 1
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "closing the window ended the game with status $E2E_STATUS"
echo "menus e2e: ok"
