#!/bin/bash
# The front end in a real window, played as a person would: the first-run consent prompt,
# the launcher, the setup screen against bots with three players and yellow, then Play.
# Afterwards the game itself reads back what Play stored, headless on the same data folder.
#
# Usage: LUDO_BINARY=... frontend_e2e.sh [SCREENSHOT_DIR]   (the screenshots are kept there)
source "$(dirname "$0")/harness.sh" "$@"

SHOTS=${1:-$E2E_DIR/shots}
mkdir -p "$SHOTS"

# Where the controls are, asked of the game itself (headless, on a scratch data folder), so
# that the test clicks what a player sees and does not copy the layout.
declare -A POS
positions() {
  local out name x y
  out=$(printf '%s' "$1" | "$LUDO_BINARY" --headless --script - --data-dir "$E2E_DIR/layout" 2>/dev/null)
  while read -r name x y; do POS[$name]="$x $y"; done < <(
    printf '%s\n' "$out" | sed -n 's/^{"object":{.*"name":"\([a-z_0-9]*\)".*"position":\[\([^],]*\),\([^],]*\),.*/\1 \2 \3/p')
}
launcher_controls=(consent_yes_button ludo_offline_button)
setup_controls=(play_with_bots_button bots_players_button0 bots_players_button1 bots_players_button2
  bots_color_button0 bots_color_button1 bots_color_button2 bots_color_button3 bots_play_button)
positions "$(printf 'dump_object %s\n' "${launcher_controls[@]}")
load \"Main Menu\"
frames 3
$(printf 'dump_object %s\n' "${setup_controls[@]}")
"
for n in "${launcher_controls[@]}" "${setup_controls[@]}"; do
  [ -n "${POS[$n]:-}" ] || e2e_fail "the game did not say where $n is"
done

# A click, then time for the game to draw its answer.
click() {
  # shellcheck disable=SC2086
  e2e_click ${POS[$1]}
  sleep 0.3
}

# The orange face of a highlighted choice button, sampled left of its caption or pawn; an
# unselected button is near white there.
is_highlighted() {
  local x y r g b
  read -r x y <<<"${POS[$2]}"
  IFS=, read -r r g b <<<"$(e2e_pixel "$1" "$(awk -v x="$x" 'BEGIN { print x - 45 }')" "$y")"
  [ "$r" -gt 220 ] && [ "$g" -gt 120 ] && [ "$g" -lt 210 ] && [ "$b" -lt 120 ]
}

# A screenshot with a real picture in it, not a blank or single-colour window.
expect_picture() {
  local n
  n=$(e2e_colours "$1")
  [ "$n" -gt 500 ] || e2e_fail "$1 has only $n colours"
}

e2e_start

e2e_screenshot "$SHOTS/consent.png"
expect_picture "$SHOTS/consent.png"
click consent_yes_button
sleep 0.3
e2e_screenshot "$SHOTS/launcher.png"
expect_picture "$SHOTS/launcher.png"
# The answer closed the prompt: the launcher shows undimmed where the prompt was.
[ "$(e2e_colours "$SHOTS/consent.png" 0 0 720 1280)" != "$(e2e_colours "$SHOTS/launcher.png" 0 0 720 1280)" ] ||
  e2e_fail "the consent prompt did not close"

click ludo_offline_button
sleep 1
e2e_screenshot "$SHOTS/setup.png"
expect_picture "$SHOTS/setup.png"

click play_with_bots_button
sleep 0.3
e2e_screenshot "$SHOTS/bots_default.png"
is_highlighted "$SHOTS/bots_default.png" bots_players_button0 || e2e_fail "2 players is not lit at first"
is_highlighted "$SHOTS/bots_default.png" bots_color_button0 || e2e_fail "red is not lit at first"

click bots_players_button1
click bots_color_button2
sleep 0.3
e2e_screenshot "$SHOTS/bots_chosen.png"
expect_picture "$SHOTS/bots_chosen.png"
for i in 0 1 2; do
  if [ "$i" = 1 ]; then
    is_highlighted "$SHOTS/bots_chosen.png" bots_players_button$i || e2e_fail "3 players is not lit"
  elif is_highlighted "$SHOTS/bots_chosen.png" bots_players_button$i; then
    e2e_fail "players button $i is lit"
  fi
done
for c in 0 1 2 3; do
  if [ "$c" = 2 ]; then
    is_highlighted "$SHOTS/bots_chosen.png" bots_color_button$c || e2e_fail "yellow is not lit"
  elif is_highlighted "$SHOTS/bots_chosen.png" bots_color_button$c; then
    e2e_fail "colour $c is lit"
  fi
done

click bots_play_button
sleep 1.5
e2e_screenshot "$SHOTS/after_play.png"
expect_picture "$SHOTS/after_play.png"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended after Play"
if [ -n "${E2E_CLOSE_WINDOW:-}" ]; then
  e2e_close
  e2e_wait_exit 10
  [ "$E2E_STATUS" = 0 ] || e2e_fail "closing the window ended the game with status $E2E_STATUS"
else
  # Without the close helper the game is stopped; every setting was written when it was made.
  kill "$E2E_PID"
  e2e_wait_exit 10
fi

got=$(printf 'get %s\n' my_color is_bot1 is_bot2 is_bot3 is_bot4 is_player_playing1 \
  is_player_playing2 is_player_playing3 is_player_playing4 play_session |
  "$LUDO_BINARY" --headless --script - --data-dir "$E2E_DATA" 2>/dev/null |
  sed -n 's/^{"setting":"\([a-z_0-9]*\)","value":\(-\{0,1\}[0-9]*\)}$/\1=\2/p' | tr '\n' ' ')
want="my_color=2 is_bot1=0 is_bot2=1 is_bot3=1 is_bot4=0 is_player_playing1=1 is_player_playing2=1 is_player_playing3=1 is_player_playing4=0 play_session=1 "
[ "$got" = "$want" ] || e2e_fail "stored settings: got '$got', want '$want'"
echo "frontend e2e: ok"
