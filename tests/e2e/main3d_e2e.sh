#!/bin/bash
# The 3D match in a real window, played by clicks: the board shows its four seat colours in
# its corners under the camera, the characters stand on it, and the strip at the top stays
# free for the banner; a six rolled by clicking seat 0's die marks its four characters, and a
# click on one of them sends it off its yard onto its start square.
#
# Usage: LUDO_BINARY=... main3d_e2e.sh [SCREENSHOT_DIR]   (the screenshots are kept there)
source "$(dirname "$0")/harness.sh" "$@"

SHOTS=${1:-$E2E_DIR/shots}
mkdir -p "$SHOTS"

# The scripted ad network draws nothing, so the banner's strip shows what the game leaves
# there: no world.
e2e_start_script --seed 5 --ads scripted
for line in "set players 4" "load main" "wait 1.5"; do e2e_send "$line"; done

shot() { e2e_shot "$SHOTS/$1.png"; }
# "r g b" of a canvas point (units, y up) of a screenshot; one pixel is one unit.
rgb() {
  local y=$((1280 - $3))
  /usr/bin/convert "$SHOTS/$1.png" -format "%[fx:int(255*p{$2,$y}.r)] %[fx:int(255*p{$2,$y}.g)] %[fx:int(255*p{$2,$y}.b)]\n" info:
}
# Where a 3D object shows: the canvas point that a tap on it reaches, rounded.
screen() {
  e2e_object "$1" | sed -n 's/.*"screen":\[\([^],]*\),\([^],]*\)\].*/\1 \2/p' |
    awk '{ printf "%d %d\n", $1 + 0.5, $2 + 0.5 }'
}
# Where a point of the board shows, through the match camera as dumped (position and pitch),
# with its field of view and viewport (the canvas under the 100-unit banner strip).
board_point() {
  local cam
  cam=$(e2e_object main_camera)
  awk -v cam="$cam" -v x="$1" -v z="$2" 'BEGIN {
    match(cam, /"position":\[[^]]*\]/); split(substr(cam, RSTART + 12, RLENGTH - 13), p, ",")
    match(cam, /"rotation":\[[^]]*\]/); split(substr(cam, RSTART + 12, RLENGTH - 13), r, ",")
    pi = atan2(0, -1); a = r[1] * pi / 180; t = sin(55 * pi / 360) / cos(55 * pi / 360)
    dx = x - p[1]; dy = -p[2]; dz = z - p[3]
    cy = dy * cos(a) + dz * sin(a); cz = -dy * sin(a) + dz * cos(a)
    aspect = 720 / 1180
    printf "%d %d\n", (dx / (cz * t * aspect) + 1) / 2 * 720 + 0.5, (cy / (cz * t) + 1) / 2 * 1180 + 0.5
  }'
}
is_colour() {
  local r=$2 g=$3 b=$4
  case $1 in
    red) [ "$r" -gt $((g + 60)) ] && [ "$r" -gt $((b + 60)) ] ;;
    green) [ "$g" -gt $((r + 40)) ] && [ "$g" -gt $((b + 40)) ] ;;
    yellow) [ "$r" -gt $((b + 60)) ] && [ "$g" -gt $((b + 60)) ] ;;
    blue) [ "$b" -gt $((r + 60)) ] && [ "$b" -gt $((g + 20)) ] ;;
  esac
}

shot start
# The corners of the board, by seat: red, green, yellow, blue as in the 2D match (their
# outer rims, beyond the yards' white courts).
check_corner() {
  local px py r g b
  read -r px py <<<"$(board_point "$2" "$3")"
  read -r r g b <<<"$(rgb start "$px" "$py")"
  is_colour "$1" "$r" "$g" "$b" || e2e_fail "the board at ($2, $3), canvas $px,$py, shows $r,$g,$b, not $1"
}
check_corner red -21.3 -21.3
check_corner green -21.3 21.3
check_corner yellow 21.3 21.3
check_corner blue 21.3 -21.3
# Seat 0's yard is at the bottom left of the picture.
read -r x0 y0 <<<"$(board_point -21.3 -21.3)"
[ "$x0" -lt 300 ] && [ "$y0" -lt 700 ] || e2e_fail "seat 0's corner shows at $x0,$y0, not bottom left"

# The characters are drawn: where one shows, its own colours are, not its yard's white: the
# dark armour of the green seat's warriors, the yellow robes of the mages.
character_colour() {
  local x y r g b
  read -r x y <<<"$(screen "$1")"
  [ -n "$x" ] || e2e_fail "$1 is not on screen"
  # The mean of a small box, since a chest badge or a beard may sit just where it shows.
  read -r r g b <<<"$(/usr/bin/convert "$SHOTS/start.png[9x9+$((x - 4))+$((1280 - y - 4))]" \
    -format "%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]\n" info:)"
  case $2 in
    dark) [ $((r + g + b)) -lt 300 ] ;;
    *) is_colour "$2" "$r" "$g" "$b" ;;
  esac || e2e_fail "$1 at $x,$y shows $r,$g,$b, not its $2"
}
character_colour ChaosKnightWarrior2 dark
character_colour Ekard3 yellow

# The strip at the top is the banner's: one colour, not the table under the board.
[ "$(e2e_colours "$SHOTS/start.png" 0 0 720 96)" -le 2 ] || e2e_fail "the banner strip is not free"
read -r r g b <<<"$(rgb start 360 1230)"
read -r tr tg tb <<<"$(rgb start 360 1150)"
[ "$r $g $b" != "$tr $tg $tb" ] || e2e_fail "the banner strip shows the table"

# A six: the six counter is drawn first (3), then the roll (6). The die is clicked.
e2e_send "random 3 6"
read -r dx dy <<<"$(screen dice1)"
e2e_click "$dx" "$dy"
e2e_send "wait 1.5"
e2e_object arthur1 | grep -q '"collider":{"enabled":true}' || e2e_fail "arthur1 cannot be tapped after a six: $(e2e_object arthur1)"
e2e_object marker0 | grep -q '"mesh":{"enabled":true}' || e2e_fail "arthur1's marker is not shown: $(e2e_object marker0)"
shot marked

read -r ax ay <<<"$(screen arthur2)"
e2e_click "$ax" "$ay"
# The walk crosses the yard to the square beside the start square, then steps onto it.
e2e_send "wait 3"
obj=$(e2e_object arthur2)
read -r px pz <<<"$(printf '%s' "$obj" | sed -n 's/.*"position":\[\([^],]*\),[^],]*,\([^],]*\)\].*/\1 \2/p')"
awk -v x="$px" -v z="$pz" 'BEGIN { exit !((x + 3) ^ 2 + (z + 18) ^ 2 < 1) }' ||
  e2e_fail "arthur2 stands at $px, $pz, not on its start square (-3, -18)"
grep -q '"log":"arthur 1 is clicked"' "$E2E_DIR/stdout" || e2e_fail "the click on arthur2 was not logged"
shot moved
read -r sx sy <<<"$(board_point -3 -18)"
n=$(/usr/bin/compare -metric AE -fuzz 8% "$SHOTS/start.png[60x60+$((sx - 30))+$((1280 - sy - 45))]" \
  "$SHOTS/moved.png[60x60+$((sx - 30))+$((1280 - sy - 45))]" null: 2>&1 | sed 's/ .*//')
[ "$n" -gt 150 ] || e2e_fail "no character appeared on the start square ($n pixels changed)"

e2e_close
e2e_send "frames 1"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "closing the window ended the game with status $E2E_STATUS"
