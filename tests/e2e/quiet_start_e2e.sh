#!/bin/bash
# What a player sees on the terminal when the game starts in a window: on a machine without
# a sound card, the game's own one-line notice and none of the sound library's error lines.
source "$(dirname "$0")/harness.sh" "$@"

# The harness picks the silent driver; here the game has to find out for itself.
unset SDL_AUDIODRIVER
e2e_start_script
e2e_send "frames 2"
e2e_object background >/dev/null

! grep -q '^ALSA lib' "$E2E_DIR/stderr" || e2e_fail "the sound library printed its own errors"
if grep -q 'no soundcards' /proc/asound/cards 2>/dev/null || [ ! -e /proc/asound/cards ]; then
  n=$(grep -c 'No sound device' "$E2E_DIR/stdout" "$E2E_DIR/stderr" | awk -F: '{s += $2} END {print s}')
  [ "$n" = 1 ] || e2e_fail "expected the one no-sound notice, saw it $n times"
fi

e2e_close
e2e_send "frames 1"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "status $E2E_STATUS"
echo "quiet start e2e: ok"
