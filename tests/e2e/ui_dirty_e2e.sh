#!/bin/bash
# The 2D screens drawn by dirty rectangles in a real window: where the back buffer keeps its
# picture, a frame draws only the rectangles that changed and puts only those on the screen.
# What the screen shows must then be what it shows when every frame is drawn whole
# (--kept-back-buffer off): the same commands are played twice, once each way, and the
# screen is grabbed at the same points. A panel that closes, a dice that rolls or a button
# that changes must leave no trail and no stale patch. Frames drawn whole copy the still part
# of the screen from the UI's layer, which can round a quad's edge one level apart from the
# same quad drawn straight into the window: the comparison allows that one level, far less
# than any trail.
source "$(dirname "$0")/harness.sh" "$@"

SHOTS=$E2E_DIR/shots
mkdir -p "$SHOTS"


# The points where the screen is grabbed, in order; both sessions grab at all of them.
points=()
grab() {
  [ "$mode" = auto ] && points+=("$1")
  e2e_screenshot "$SHOTS/${mode}_$1.png"
}

session() {
  mode=$1
  E2E_DATA="$E2E_DIR/data_$mode"
  rm -f "$E2E_DIR/commands"
  e2e_start_script --seed 3 --kept-back-buffer "$mode"
  if [ "$mode" = auto ]; then
    grep -q "Repaired frames put only their changed rectangles on the screen" "$E2E_DIR/stdout" ||
      e2e_fail "the window does not put only changed rectangles on the screen here"
  fi
  # The first run's consent panel, and the launcher once it is answered.
  e2e_run "frames 30"
  grab consent
  e2e_run "tap consent_yes_button"
  e2e_run "frames 2"
  grab consent_closed
  # The setup panel opening, a choice changing on it.
  e2e_run 'load "Main Menu"'
  e2e_run "wait 2"
  e2e_run "tap play_with_bots_button"
  e2e_run "frames 2"
  grab setup_opening
  e2e_run "frames 30"
  e2e_run "tap bots_players_button1"
  e2e_run "frames 1"
  grab setup_choice
  # The 2D match: the dice rolling, the pawns moving after it, the pause panel opening and
  # closing over them.
  e2e_load_2d_match
  e2e_run "tap dice0"
  e2e_run "frames 4"
  grab rolling
  e2e_run "frames 12"
  grab rolled
  e2e_run "wait 3"
  grab turns
  e2e_run "tap pause_button"
  e2e_run "frames 2"
  grab pause_opening
  e2e_run "frames 30"
  grab paused
  e2e_run "tap resume_panel_button"
  e2e_run "frames 2"
  grab resumed
  e2e_run "wait 2"
  grab resumed_later
  e2e_close
  e2e_send "frames 1"
  e2e_wait_exit 10
  [ "$E2E_STATUS" = 0 ] || e2e_fail "the game ($mode) ended with status $E2E_STATUS"
  cp "$E2E_DIR/stderr" "$E2E_DIR/stderr_$mode"
}

session auto
session off

for p in "${points[@]}"; do
  differ=$(/usr/bin/compare -metric AE -fuzz 1% "$SHOTS/auto_$p.png" "$SHOTS/off_$p.png" null: 2>&1 | sed 's/ .*//')
  [ "$differ" = 0 ] ||
    e2e_fail "$p: the screen drawn by dirty rectangles differs from the one drawn whole in $differ pixels"
done
# The grabs must show the screens moving, or the comparison shows nothing.
moved() {
  /usr/bin/compare -metric AE "$SHOTS/auto_$1.png" "$SHOTS/auto_$2.png" null: 2>&1 | sed 's/ .*//'
}
for pair in "consent consent_closed" "setup_opening setup_choice" "rolling rolled" \
            "turns pause_opening" "paused resumed"; do
  # shellcheck disable=SC2086
  [ "$(moved $pair)" -gt 500 ] || e2e_fail "the screen hardly changed between $pair"
done
# The frames of a dice roll went to the screen as dirty rectangles, and only where the back
# buffer is kept.
printf 'set is_bot1 0\nset is_player_playing1 1\nset is_bot2 1\nset is_player_playing2 1\n' >"$E2E_DIR/roll.txt"
printf 'load Ludo\nwait 2\ntap dice0\n' >>"$E2E_DIR/roll.txt"
for mode in auto off; do
  line=$("$LUDO_BINARY" --seed 3 --data-dir "$E2E_DIR/roll_$mode" --script "$E2E_DIR/roll.txt" \
    --bench-render 40 --bench-case idle --kept-back-buffer "$mode" 2>>"$E2E_DIR/stderr" |
    grep '"render_bench"') || e2e_fail "the roll's frames could not be timed ($mode)"
  presented=$(sed 's/.*"presented":\([0-9]*\).*/\1/' <<<"$line")
  repaired=$(sed 's/.*"repaired_frames":\([0-9]*\).*/\1/' <<<"$line")
  [ "$presented" -ge 10 ] || e2e_fail "$mode: only $presented frames of the roll were presented"
  if [ "$mode" = auto ]; then
    [ "$repaired" = "$presented" ] ||
      e2e_fail "only $repaired of the roll's $presented frames were drawn as dirty rectangles"
  else
    [ "$repaired" = 0 ] || e2e_fail "$repaired frames drawn as dirty rectangles with --kept-back-buffer off"
  fi
done
echo "ok: ${#points[@]} screens drawn by dirty rectangles match the same screens drawn whole"
