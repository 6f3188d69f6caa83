#!/bin/bash
# The 2D match in a real window, played by clicks: with the colour choice 3 the board is
# turned so that seat 0, at the bottom left, plays blue; a six makes seat 0's four pawns
# movable, and only they change on screen (enlarged, ring and star); a click on one moves it
# onto its start square; a few autoplayed turns later every pawn still stands on a square.
#
# Usage: LUDO_BINARY=... ludo_match_e2e.sh [SCREENSHOT_DIR]   (the screenshots are kept there)
source "$(dirname "$0")/harness.sh" "$@"

SHOTS=${1:-$E2E_DIR/shots}
mkdir -p "$SHOTS"

e2e_start_script --seed 5
for line in "set my_color 3" "set is_bot1 0" "set is_bot2 1" "set is_bot3 1" "set is_bot4 1" \
  "set is_player_playing1 1" "set is_player_playing2 1" "set is_player_playing3 1" \
  "set is_player_playing4 1" "load Ludo" "frames 30"; do
  e2e_send "$line"
done
e2e_object board | grep -q '"rotation":\[0.0,0.0,270.0\]' || e2e_fail "the board is not turned: $(e2e_object board)"

shot() { e2e_shot "$SHOTS/$1.png"; }
rgb() {
  /usr/bin/convert "$SHOTS/$1.png" -format "%[fx:int(255*p{$2,$((1280 - $3))}.r)] %[fx:int(255*p{$2,$((1280 - $3))}.g)] %[fx:int(255*p{$2,$((1280 - $3))}.b)]\n" info:
}
# Pixels that differ between two screenshots in the 64 x 64 box around a canvas point.
changed() {
  local x=$(($3 - 32)) y=$((1280 - $4 - 32))
  /usr/bin/compare -metric AE -fuzz 8% "$SHOTS/$1.png[64x64+$x+$y]" "$SHOTS/$2.png[64x64+$x+$y]" null: 2>&1 |
    sed 's/ .*//'
}
position() {
  e2e_object_position "$1" | awk '{ printf "%d %d\n", $1 + ($1 < 0 ? -0.5 : 0.5), $2 + ($2 < 0 ? -0.5 : 0.5) }'
}

shot turned
# The outer rim of each yard, by seat: colour (seat + 3) mod 4, i.e. blue, red, green, yellow.
read -r bx by <<<"$(position board)"
check_rim() {
  local r g b
  read -r r g b <<<"$(rgb turned $(($3 + bx)) $(($4 + by)))"
  case $2 in
    blue) [ "$b" -gt $((r + 60)) ] && [ "$b" -gt $((g + 40)) ] ;;
    red) [ "$r" -gt $((g + 60)) ] && [ "$r" -gt $((b + 60)) ] ;;
    green) [ "$g" -gt $((r + 40)) ] && [ "$g" -gt $((b + 40)) ] ;;
    yellow) [ "$r" -gt $((b + 60)) ] && [ "$g" -gt $((b + 60)) ] ;;
  esac || e2e_fail "seat $1's yard shows $r,$g,$b, not $2"
}
check_rim 0 blue -330 -216
check_rim 1 red -330 216
check_rim 2 green 330 216
check_rim 3 yellow 330 -216

# A six for seat 0, the human: its dice is clicked like a player does.
read -r dx dy <<<"$(position dice0)"
e2e_send "random 6"
e2e_click "$dx" "$dy"
e2e_send "wait 0.8"
e2e_object pawn0 | grep -q '"scale":\[1.2' || e2e_fail "pawn0 is not enlarged: $(e2e_object pawn0)"
shot movable
for p in 0 1 2 3; do
  read -r x y <<<"$(position pawn$p)"
  n=$(changed turned movable "$x" "$y")
  [ "$n" -gt 300 ] || e2e_fail "movable pawn$p looks the same on screen ($n pixels changed)"
done
for p in 4 8 12; do
  read -r x y <<<"$(position pawn$p)"
  n=$(changed turned movable "$x" "$y")
  [ "$n" -lt 20 ] || e2e_fail "pawn$p of another seat changed on screen ($n pixels)"
done

# A click on pawn 1 takes it out of the yard onto cube 1, seat 0's start square.
read -r x y <<<"$(position pawn1)"
e2e_click "$x" "$y"
e2e_send "wait 0.5"
[ "$(position pawn1)" = "$(position cube1)" ] || e2e_fail "pawn1 is at $(position pawn1), not on cube1 ($(position cube1))"
shot moved
read -r cx cy <<<"$(position cube1)"
n=$(changed turned moved "$cx" "$cy")
[ "$n" -gt 300 ] || e2e_fail "no pawn appeared on the start square ($n pixels changed)"

# A few turns more, played by the automation through the same clicks.
e2e_send "autoplay 40"
shot later
[ "$(e2e_colours "$SHOTS/later.png")" -ge 1000 ] || e2e_fail "the board after a few turns is nearly blank"
before=$(wc -l <"$E2E_DIR/stdout")
e2e_send "dump"
dump=$(e2e_await_line "$before" '^{"dump"')
pos=$(printf '%s' "$dump" | sed -n 's/.*"player_pos":\[\([^]]*\)\].*/\1/p')
[ -n "$pos" ] || e2e_fail "no player_pos in the dump"
moved=0
for step in ${pos//,/ }; do
  [ "$step" -ge 0 ] && [ "$step" -le 57 ] || e2e_fail "a pawn is at route step $step"
  [ "$step" -gt 0 ] && moved=$((moved + 1))
done
[ "$moved" -ge 2 ] || e2e_fail "after 40 s of play only $moved pawns left their yards"

e2e_close
e2e_send "frames 1"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "closing the window ended the game with status $E2E_STATUS"
