#!/bin/bash
# The 3D renderer in the real window: the probe's test view (boxes on a floor under a
# directional light) must show the lit box in its own colour, a shadow on the floor that is
# clearly darker than the sunlit floor, the camera's clear colour where nothing stands, the
# canvas colour above the camera's viewport, and smooth (multisampled) edges where it is asked
# to multisample; and frames are drawn only when the world changed; the still world kept as a
# picture follows every change under it, and every frame of a walk and of the fireworks is
# drawn. Without multisampling frames are drawn straight into the window, repairing only
# what changed over the frame it holds: each such frame must equal the same frame drawn
# whole, and with the back buffer's keeping turned off every frame is drawn whole.
set -u
if [ -z "${RENDER3D_UNDER_XVFB:-}" ]; then
  RENDER3D_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 720x1280x24" bash "$0" "$@"
fi
: "${RENDER3D_PROBE:?set RENDER3D_PROBE to the render3d_probe executable}"
work=$(mktemp -d "${TMPDIR:-/tmp}/render3d-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

fail() {
  echo "FAIL: $*" >&2
  echo "--- probe stderr:" >&2
  cat "$work/stderr" >&2
  exit 1
}

# The multisampled path (phones and graphics cards), asked for by name on this machine.
"$RENDER3D_PROBE" --view test --multisampling on --out "$work/test.png" >"$work/points" \
  2>"$work/stderr" || fail "the probe failed"
[ -s "$work/test.png" ] || fail "no screenshot"

# "r g b" of a window pixel.
pixel() {
  /usr/bin/convert "$work/test.png" -format \
    "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]\n" info:
}
# The pixel where the probe says a named world point shows.
point() {
  local line
  line=$(grep "\"point\":\"$1\"" "$work/points") || fail "the probe did not place $1"
  pixel "$(sed 's/.*"x":\([0-9]*\).*/\1/' <<<"$line")" "$(sed 's/.*"y":\([0-9]*\).*/\1/' <<<"$line")"
}

read -r r g b <<<"$(point red_box_top)"
[ "$r" -gt 150 ] && [ "$r" -gt $((g * 3)) ] && [ "$r" -gt $((b * 3)) ] ||
  fail "the lit top of the red box is $r,$g,$b, not a bright red"

read -r sr sg sb <<<"$(point shadowed_ground)"
read -r lr lg lb <<<"$(point sunlit_ground)"
# The shadow keeps only the ambient light: well under the sunlit floor, yet not black.
[ $((sr + sg + sb)) -lt $(((lr + lg + lb) * 3 / 4)) ] ||
  fail "the floor in the box's shadow ($sr,$sg,$sb) is not darker than in the sun ($lr,$lg,$lb)"
[ $((sr + sg + sb)) -gt 60 ] || fail "the shadow is black ($sr,$sg,$sb): the ambient light is missing"
# In the sun the floor keeps its grey-green (the shadow takes the sky's blue, rightly).
[ "$lg" -gt "$lb" ] && [ "$lg" -ge "$lr" ] || fail "the sunlit floor lost its colour: $lr,$lg,$lb"

# The camera's clear colour (0.55, 0.7, 0.85) beyond the floor.
read -r r g b <<<"$(point sky)"
[ "$((r - 140))" -ge -3 ] && [ "$((r - 140))" -le 3 ] && [ "$((b - 216))" -ge -3 ] &&
  [ "$((b - 216))" -le 3 ] || fail "the sky is $r,$g,$b, not the camera's clear colour"

# Above the viewport (the top 100 of 1280 canvas units) the canvas shows, not the world.
read -r r g b <<<"$(pixel 360 20)"
[ $((r + g + b)) -lt 90 ] || fail "above the camera's viewport the picture is $r,$g,$b"

# Multisampled edges: across the red box's unlit side and the shadowed floor behind it,
# both flat colours, a multisampled edge adds the blends of the two.
read -r x y <<<"$(grep '"point":"red_box_edge"' "$work/points" | sed 's/.*"x":\([0-9]*\),"y":\([0-9]*\).*/\1 \2/')"
[ -n "$y" ] || fail "the probe did not place red_box_edge"
colours=$(/usr/bin/convert "$work/test.png" -crop "24x20+$((x - 12))+$((y - 10))" +repage -format '%k' info:)
[ "$colours" -ge 3 ] || fail "the box's edge shows only $colours colours: it is jagged"
grep -q "multisampling" "$work/stderr" || fail "the probe did not say how its window samples"
# A still world costs nothing: frames are presented only when something changed.
"$RENDER3D_PROBE" --view test --multisampling on --redraw-check >"$work/redraw" 2>"$work/stderr" ||
  fail "the window did not redraw exactly when the world changed: $(grep -v '"presented":\([0-9]*\),"expected":\1}' "$work/redraw" | tr '\n' ' ')"
[ "$(grep -c '"redraw"' "$work/redraw")" -ge 7 ] || fail "the redraw check stopped early"

# The still world kept as a picture (see render3d_probe --still-check): the red box moves
# over it every frame; the ground changes colour under it; the box goes elsewhere.
mkdir -p "$work/still"
"$RENDER3D_PROBE" --view test --multisampling on --still-check "$work/still" >"$work/still.out" \
  2>"$work/stderr" ||
  fail "the still check failed"
# "presented builds over_picture" of a step.
step() {
  grep "\"still\":\"$1\"" "$work/still.out" |
    sed 's/.*"presented":\([0-9]*\),"builds":\([0-9]*\),"over_picture":\([0-9]*\).*/\1 \2 \3/'
}
read -r presented builds over <<<"$(step kept)"
[ "$presented" = 40 ] || fail "the moving box over the kept picture was presented $presented times in 40 frames"
[ "${over:-0}" -ge 5 ] || fail "the still world was not drawn from its kept picture ($(step kept))"
# The shadow map is kept while the box moves by less than it can show, and drawn again for a
# step it does show; while it goes on moving, the casters that stay go into a map of their
# own and the box is drawn over a copy of that. Each new kept picture draws the still
# casters' map for the picture besides.
shadow_redraws() { grep "\"still\":\"$1\"" "$work/still.out" | sed 's/.*"shadow_redraws":\([0-9]*\).*/\1/'; }
hair=$(shadow_redraws kept_again)
read -r _ builds_before _ <<<"$(step changed)"
read -r _ builds_after _ <<<"$(step kept_again)"
[ "${hair:-99}" -le $((2 * (builds_after - builds_before))) ] ||
  fail "the shadow map was drawn $hair times in 40 frames for a box moving a hair ($(step kept_again))"
stepped=$(shadow_redraws box_stepped)
[ "${stepped:-0}" = 1 ] || fail "the shadow map was not drawn again once when the box stepped (${stepped:-none})"
shot_pixel() {
  local line x y
  line=$(grep "\"point\":\"$2\"" "$work/points") || fail "the probe did not place $2"
  x=$(sed 's/.*"x":\([0-9]*\).*/\1/' <<<"$line")
  y=$(sed 's/.*"y":\([0-9]*\).*/\1/' <<<"$line")
  /usr/bin/convert "$work/still/$1.png" -format \
    "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]\n" info:
}
# Fails with the message unless, in the shot, the point is in shadow ("dark": under 3/4 of
# the sunlit ground's light) or in the sun ("lit": over 9/10 of it).
expect_ground() {
  local shot=$1 point=$2 want=$3 message=$4 sr sg sb lr lg lb
  read -r sr sg sb <<<"$(shot_pixel "$shot" "$point")"
  read -r lr lg lb <<<"$(shot_pixel "$shot" sunlit_ground)"
  if [ "$want" = dark ]; then
    [ $((sr + sg + sb)) -lt $(((lr + lg + lb) * 3 / 4)) ]
  else
    [ $((sr + sg + sb)) -gt $(((lr + lg + lb) * 9 / 10)) ]
  fi || fail "$message ($sr,$sg,$sb against the sunlit $lr,$lg,$lb)"
}
read -r r g b <<<"$(shot_pixel kept red_box_top)"
[ "$r" -gt 150 ] && [ "$r" -gt $((g * 3)) ] || fail "over the kept picture the box's top is $r,$g,$b, not red"
expect_ground kept shadowed_ground dark "the moving box casts no shadow on the kept ground"
# The next frame after the ground turned magenta shows it so, and so does the picture kept
# after it.
for shot in changed kept_again; do
  read -r r g b <<<"$(shot_pixel $shot sunlit_ground)"
  [ "$r" -gt $((g + 60)) ] && [ "$b" -gt $((g + 60)) ] ||
    fail "$shot: the ground is $r,$g,$b after it turned magenta under the kept picture"
done
read -r _ builds_again _ <<<"$(step kept_again)"
[ "$builds_again" -gt "$builds" ] || fail "the picture was not made again after the ground changed"
# Two movers, one of them still between its steps: its rectangle was kept as drawn, and the
# next frame after the red box came to shadow it from elsewhere shows that shadow.
kept_rects=$(grep '"kept":"two_movers"' "$work/still.out" | sed 's/.*"kept_rects":\([0-9]*\).*/\1/')
[ "${kept_rects:-0}" -ge 10 ] || fail "the resting mover's rectangle was kept ${kept_rects:-0} times in 30 frames"
read -r lr lg lb <<<"$(shot_pixel two_movers blue_box_top)"
read -r sr sg sb <<<"$(shot_pixel blue_shadowed blue_box_top)"
[ "$lb" -gt $((lr + 60)) ] || fail "the blue box's top is $lr,$lg,$lb, not blue"
[ $((sr + sg + sb)) -lt $(((lr + lg + lb) * 3 / 4)) ] ||
  fail "the red box's shadow does not show on the resting blue box ($sr,$sg,$sb against $lr,$lg,$lb)"
# After its step the box still throws its shadow.
expect_ground box_stepped shadowed_ground dark "after its step the box casts no shadow"
# The next frame after the box went elsewhere: its old shadow and its old place show the
# ground; nothing of it stayed in the picture, nor in the shadow map.
expect_ground box_moved shadowed_ground lit "the box's shadow stayed where it was"
read -r r g b <<<"$(shot_pixel box_moved red_box_top)"
[ "$b" -gt $((g + 60)) ] || fail "where the box stood the picture shows $r,$g,$b, not the ground"
expect_ground box_shifted shadowed_ground lit "after a short step the box's old shadow stayed"
# Those moves and the step before them drew the map again only round the box.
for moved in box_stepped box_shifted box_moved; do
  grep "\"still\":\"$moved\"" "$work/still.out" | grep -q '"partial":1' ||
    fail "$moved: the shadow map was not drawn again round the box alone"
done
# Moved in front of the glass box, the box is not tinted by the glass behind it, and it
# throws its shadow at its new place.
read -r r g b <<<"$(shot_pixel before_glass red_box_before_glass_top)"
[ "$r" -gt 150 ] && [ "$r" -gt $((g * 3)) ] || fail "in front of the glass the box's top is $r,$g,$b, not red"
expect_ground before_glass before_glass_shadow dark "in front of the glass the box casts no shadow"
read -r _ _ over_moved <<<"$(step box_moved)"
read -r _ _ over_again <<<"$(step kept_again)"
[ "$over_moved" -gt "$over_again" ] || fail "the box's move was not drawn over the kept picture"

# The red box flies over the turning blue box and behind the glass, on both paths. With one
# sample a pixel, as a software rasteriser gets by itself, every frame repaired over the one
# before matches the same frame drawn whole, to the pixel; X11 here has the copy of part of
# the back buffer, so each repaired frame puts only its rectangles on the screen: what the X
# server shows after it must still be all of that frame. Multisampled, frames are drawn over
# the kept picture with the movers' rectangles kept from frame to frame where nothing in them
# changed: every few frames one matches the same frame drawn from nothing but at the edges.
for smoothing in auto on; do
  "$RENDER3D_PROBE" --view test --repair-check --multisampling $smoothing --out "$work/repair.png" \
    >"$work/repair" 2>"$work/stderr" ||
    fail "$smoothing: frames over the window's picture differ from whole ones: $(grep '"repair"' "$work/repair" | tr '\n' ' ')"
  [ "$(grep -c '"repair"' "$work/repair")" = 5 ] || fail "$smoothing: the repair check stopped early"
  # Sunk half into the ground, the box's lower half stays hidden.
  grep -q '"repair":"sunk_hidden".*"hidden":true' "$work/repair" ||
    fail "$smoothing: the ground does not hide the sunk box: $(grep sunk_hidden "$work/repair")"
  # The glass drawn over the box behind it: the box's dark red face shows bluish through it.
  line=$(grep '"point":"red_behind_glass_front"' "$work/repair")
  x=$(sed 's/.*"x":\([0-9]*\).*/\1/' <<<"$line")
  y=$(sed 's/.*"y":\([0-9]*\).*/\1/' <<<"$line")
  read -r r g b <<<"$(/usr/bin/convert "$work/repair.png" -format \
    "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]\n" info:)"
  [ $((r + g + b)) -lt 330 ] && [ "$b" -ge "$r" ] ||
    fail "$smoothing: behind the glass the box shows $r,$g,$b, not its face through the glass"
  if [ $smoothing = on ]; then
    grep -q '"multisampled":true' "$work/repair" || fail "the multisampled path was not taken"
    kept=$(sed -n 's/.*"kept_rects":\([0-9]*\).*/\1/p' "$work/repair")
    [ "${kept:-0}" -ge 10 ] || fail "multisampled: only ${kept:-0} movers' rectangles were kept as drawn"
    continue
  fi
  grep -q "3D edges: one sample a pixel (a software rasteriser" "$work/stderr" ||
    fail "the software rasteriser was not drawn with one sample a pixel"
  repaired=$(sed -n 's/.*"repaired_frames":\([0-9]*\).*/\1/p' "$work/repair")
  [ "${repaired:-0}" -ge 75 ] || fail "only ${repaired:-0} frames were repaired over the window's picture"
  grep -q "Repaired frames put only their changed rectangles on the screen" "$work/stderr" &&
    grep -q '"presents_damage_only":true' "$work/repair" ||
    fail "repaired frames did not put only their rectangles on the screen"
done
# With the back buffer's keeping turned off, frames are drawn whole and still match.
"$RENDER3D_PROBE" --view test --repair-check --kept-back-buffer off >"$work/repair_off" \
  2>"$work/stderr" || fail "with the back buffer not kept the frames differ"
grep -q "Every frame is drawn whole" "$work/stderr" || fail "the back buffer's keeping was not turned off"
grep -q '"repaired_frames":0,' "$work/repair_off" ||
  fail "frames were repaired over a back buffer not kept: $(grep repaired_frames "$work/repair_off")"
grep -q '"presents_damage_only":false' "$work/repair_off" ||
  fail "with the back buffer not kept, frames did not present the whole buffer"

# Drawn straight into the window, a mover throws a soft disc on the still world under it
# instead of a shadow from the light's map; the disc goes where the box goes and leaves
# nothing behind.
mkdir -p "$work/disc"
"$RENDER3D_PROBE" --view test --disc-check "$work/disc" >"$work/disc.out" 2>"$work/stderr" ||
  fail "the disc check failed"
disc_pixel() {
  local line x y
  line=$(grep "\"point\":\"$2\"" "$work/disc.out") || fail "the probe did not place $2"
  x=$(sed 's/.*"x":\([0-9]*\).*/\1/' <<<"$line")
  y=$(sed 's/.*"y":\([0-9]*\).*/\1/' <<<"$line")
  /usr/bin/convert "$work/disc/$1.png" -format \
    "%[fx:int(255*p{$x,$y}.r)+int(255*p{$x,$y}.g)+int(255*p{$x,$y}.b)]\n" info:
}
for here in a b; do
  there=$([ $here = a ] && echo b || echo a)
  under=$(disc_pixel "disc_$here" "disc_${here}_ground")
  bare=$(disc_pixel "disc_$there" "disc_${here}_ground")
  [ "$under" -lt $((bare * 4 / 5)) ] ||
    fail "with the box over $here the ground under it is $under, against $bare without the box: no disc"
done

# In the match: every frame of a walk and of the fireworks reaches the screen, the walk's
# drawn over the kept picture of the board; and the picture moves between frame 20 and 40.
if [ -n "${LUDO_BINARY:-}" ]; then
  printf 'set players 4\n' >"$work/players"
  for case in walk winner; do
    for n in 20 40; do
      "$LUDO_BINARY" --data-dir "$work/data" --seed 1 --script "$work/players" --bench-render "$n" \
        --bench-scene main --bench-case "$case" --bench-screenshot "$work/$case$n.png" \
        >"$work/$case$n.out" 2>"$work/stderr" || fail "the $case benchmark failed"
    done
    line=$(grep '"render_bench"' "$work/${case}40.out")
    presented=$(sed 's/.*"presented":\([0-9]*\).*/\1/' <<<"$line")
    kept=$(sed 's/.*"still_frames":\([0-9]*\).*/\1/' <<<"$line")
    [ "$presented" = 40 ] || fail "$case: $presented of 40 frames reached the screen"
    [ "$case" = winner ] || [ "$kept" -ge 30 ] || fail "$case: only $kept of 40 frames over the kept picture"
    changed=$(/usr/bin/compare -metric AE -fuzz 10% "$work/${case}20.png" "$work/${case}40.png" null: 2>&1 | sed 's/ .*//')
    [ "${changed%.*}" -gt 300 ] || fail "$case: frames 20 and 40 differ in only $changed pixels"
    # The same frames drawn whole every time: the repaired ones left no trail anywhere.
    repaired=$(sed 's/.*"repaired_frames":\([0-9]*\).*/\1/' <<<"$line")
    [ "$repaired" -ge 20 ] || fail "$case: only $repaired of 40 frames repaired over the one before"
    "$LUDO_BINARY" --data-dir "$work/data" --seed 1 --script "$work/players" --bench-render 40 \
      --bench-scene main --bench-case "$case" --bench-screenshot "$work/${case}40_whole.png" \
      --kept-back-buffer off >"$work/${case}40_whole.out" 2>"$work/stderr" ||
      fail "the $case benchmark failed with frames drawn whole"
    # A repaired frame may round a colour one level apart from the frame drawn whole (blended
    # passes summed in another order); a trail or a stale patch is far more than 1% off.
    differ=$(/usr/bin/compare -metric AE -fuzz 1% "$work/${case}40.png" "$work/${case}40_whole.png" null: 2>&1 | sed 's/ .*//')
    [ "$differ" = 0 ] || fail "$case: after 40 frames repaired, $differ pixels differ from frames drawn whole"
  done
fi

# A capture (the attack, the fall, the walk home) and the turns round it, played by the
# autoplayer with seed 4: every second of it, repaired over the frames before, matches the
# same play drawn whole every frame.
if [ -n "${LUDO_BINARY:-}" ]; then
  for mode in auto off; do
    {
      printf 'set players 4\nload main\nwait 1\nautoplay 45\n'
      for i in 1 2 3 4 5 6; do printf 'autoplay 1\nscreenshot %s\n' "$work/capture_${mode}_$i.png"; done
    } >"$work/capture_$mode.txt"
    "$LUDO_BINARY" --data-dir "$work/capture_data_$mode" --seed 4 --fps 15 \
      --script "$work/capture_$mode.txt" --kept-back-buffer "$mode" >"$work/capture_$mode.out" \
      2>"$work/stderr" || fail "the capture play ($mode) failed"
  done
  grep -q '"sound":"attack3d"' "$work/capture_auto.out" || fail "the play held no capture"
  for i in 1 2 3 4 5 6; do
    differ=$(/usr/bin/compare -metric AE -fuzz 1% "$work/capture_auto_$i.png" "$work/capture_off_$i.png" null: 2>&1 | sed 's/ .*//')
    [ "$differ" = 0 ] || fail "capture, second $i: $differ pixels differ from the play drawn whole"
  done
  # Multisampled, at a walk (second 2) and at the capture's close-up (second 5) of the same
  # play, the frame shown over the kept pictures matches the same moment drawn from nothing
  # but at edges, of the characters and of their shadows (see patch_pixels in the probe).
  for second in 2 5; do
    {
      printf 'set players 4\nload main\nwait 1\nautoplay 45\n'
      for i in $(seq "$second"); do printf 'autoplay 1\n'; done
      printf 'screenshot %s\n' "$work/smoothed_$second.png"
    } >"$work/smoothed_$second.txt"
    "$LUDO_BINARY" --data-dir "$work/smoothed_data_$second" --seed 4 --fps 15 --multisampling on \
      --script "$work/smoothed_$second.txt" --bench-render 1 \
      --bench-screenshot "$work/smoothed_${second}_whole.png" >"$work/smoothed_$second.out" \
      2>"$work/stderr" || fail "the multisampled play (second $second) failed"
    patch=$(/usr/bin/convert "$work/smoothed_$second.png" "$work/smoothed_${second}_whole.png" \
      -compose difference -composite -separate -evaluate-sequence max -threshold 12.5% \
      -morphology Erode Square:2 -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "$patch" = 0 ] ||
      fail "multisampled, second $second: $patch pixels in patches differ from the moment drawn from nothing"
  done
fi

# The match's meshes let their arrays go once they are on the card; a renderer made anew (a
# window and GL context of its own, as after a lost context) must draw them all the same.
mkdir -p "$work/again"
"$RENDER3D_PROBE" --view all --frames 3 --again-check "$work/again" >/dev/null 2>"$work/stderr" ||
  fail "the probe could not draw the match's view twice"
cmp -s "$work/again/first.png" "$work/again/again.png" ||
  fail "a second renderer drew the match's view differently from the first"

echo "render3d: lit box, shadow, sky and canvas colours as expected; $colours colours on an edge; the kept still picture follows every change"
