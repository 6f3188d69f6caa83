#!/bin/bash
# The least program behind scripts/measure-render's drawing floors runs both its cases to
# the end on a virtual display and prints its figure; its figures themselves are not judged.
set -euo pipefail
: "${FRAME_FLOOR:?the frame_floor program}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for c in walk winner; do
  out=$(xvfb-run -a -s "-screen 0 720x1280x24" "$FRAME_FLOOR" --case "$c" --frames 20 \
        --shot "$work/$c.png")
  echo "$out"
  [[ "$out" == "floor: "*" ms/frame, bare "*"ratio "*"($c; "* ]] ||
    { echo "frame_floor --case $c printed no figure" >&2; exit 1; }
  [ -s "$work/$c.png" ] || { echo "frame_floor --case $c wrote no picture" >&2; exit 1; }
done
if "$FRAME_FLOOR" --case nothing >/dev/null 2>&1; then
  echo "frame_floor took a case it does not have" >&2
  exit 1
fi
