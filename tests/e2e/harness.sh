# The e2e harness: drives the real `ludo` window on a virtual X display, as a person
# would. A test is a bash script that sources this file; see README.md.
#
#   source "$LUDO_SOURCE_DIR/tests/e2e/harness.sh" "$@"   # re-runs the script under Xvfb
#   e2e_start [ludo options...]       # starts the game, waits for its window
#   e2e_start_script [ludo options...]  # the same, reading automation commands from e2e_send
#   e2e_send LINE                     # one automation command (runs when the game reads it)
#   e2e_object NAME                   # the `dump_object` JSON line of an object
#   e2e_object_position NAME          # "x y": its world position in canvas units
#   e2e_resize W H                    # resizes the window (the canvas is letterboxed in it)
#   e2e_click X Y                     # clicks at a canvas point (units, y upward)
#   e2e_key KEY                       # presses a key in the window (Escape, ...)
#   e2e_screenshot FILE               # the screen as a PNG (ImageMagick's import)
#   e2e_shot FILE                     # the window's own frame as a PNG, through the automation
#   e2e_colours FILE [X Y W H]        # number of distinct colours (optionally of a region)
#   e2e_pixel FILE X Y                # "r,g,b" of a canvas point in a screenshot
#   e2e_run LINE                      # one automation command, waiting until it has run
#   e2e_load_2d_match                 # the 2D match, seat 1 human and seats 2-4 bots
#   e2e_close                         # asks the window to close (like its close button)
#   e2e_wait_exit [SECONDS]           # waits for the game to end; its status in E2E_STATUS
#   e2e_fail MESSAGE                  # prints the message and the game's stderr, exits 1
#
# Variables after e2e_start: E2E_PID, E2E_WINDOW (X id), E2E_DIR (scratch folder with the
# game's stdout and stderr), and the window's geometry E2E_WX E2E_WY E2E_WW E2E_WH.

set -u

# The screen must be portrait and at least as tall as the window, or the window lands
# partly off screen and clicks below the screen's edge are clamped.
E2E_SCREEN="-screen 0 720x1280x24"

if [ -z "${E2E_UNDER_XVFB:-}" ]; then
  E2E_UNDER_XVFB=1 exec xvfb-run -a -s "$E2E_SCREEN" bash "$0" "$@"
fi

: "${LUDO_BINARY:?set LUDO_BINARY to the ludo executable}"
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/ludo-e2e.XXXXXX")
E2E_PID=""
E2E_WINDOW=""
# The game's settings folder; it stays across starts unless a test points it elsewhere.
E2E_DATA="$E2E_DIR/data"

# No sound card on these machines: the dummy driver takes the sound. A browser stub
# records every address the game opens, one a line, in $E2E_DIR/urls.
export SDL_AUDIODRIVER=dummy
export LUDO_REPORT_FIRST_FRAME=1
cat >"$E2E_DIR/browser" <<STUB
#!/bin/sh
echo "\$1" >> "$E2E_DIR/urls"
STUB
chmod +x "$E2E_DIR/browser"
export BROWSER="$E2E_DIR/browser"

e2e_cleanup() {
  exec 3>&-
  if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
    kill "$E2E_PID" 2>/dev/null
    wait "$E2E_PID" 2>/dev/null
  fi
  if [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_DIR"; else echo "e2e: kept $E2E_DIR" >&2; fi
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -s "$E2E_DIR/stderr" ]; then
    echo "--- ludo stderr:" >&2
    tail -n 40 "$E2E_DIR/stderr" >&2
  fi
  exit 1
}

e2e_start() {
  e2e_launch /dev/null "$@"
}

# Starts the game with its standard input from $1 and waits for its window.
e2e_launch() {
  local input=$1
  shift
  "$LUDO_BINARY" --data-dir "$E2E_DATA" "$@" <"$input" >"$E2E_DIR/stdout" 2>"$E2E_DIR/stderr" &
  E2E_PID=$!
  # A pipe opens once both ends are open: the game's end opens as it starts.
  if [ -p "$input" ]; then exec 3>"$input"; fi
  E2E_WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --pid "$E2E_PID" 2>/dev/null | head -n 1)
  [ -n "$E2E_WINDOW" ] || e2e_fail "no window appeared within 30 s"
  e2e_geometry
  # The game says when its first frame is on the screen; nothing is worth looking at before.
  local i=0
  until grep -q "^first frame presented" "$E2E_DIR/stderr"; do
    i=$((i + 1))
    [ "$i" -le 300 ] || e2e_fail "no frame was presented within 30 s"
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended before its first frame"
    sleep 0.1
  done
  sleep 0.2
}

# The game reads its commands from a pipe; a test writes them with e2e_send and reads the
# JSON lines from $E2E_DIR/stdout.
e2e_start_script() {
  mkfifo "$E2E_DIR/commands"
  e2e_launch "$E2E_DIR/commands" --script - "$@"
}

e2e_send() {
  printf '%s\n' "$1" >&3
}

# Sends a command and waits until the game has run it (a setting read after it has come
# back): a grab that follows shows its end.
e2e_run() {
  local before
  before=$(wc -l <"$E2E_DIR/stdout")
  e2e_send "$1"
  e2e_send "get my_color"
  e2e_await_line "$before" '^{"setting":"my_color"' >/dev/null
}

# The 2D match with a human in seat 1 and bots in seats 2 to 4, two seconds in.
e2e_load_2d_match() {
  local seat
  for seat in 1 2 3 4; do
    e2e_run "set is_bot$seat $((seat == 1 ? 0 : 1))"
    e2e_run "set is_player_playing$seat 1"
  done
  e2e_run "load Ludo"
  e2e_run "wait 2"
}

# Waits until the game has printed a line matching the pattern after line $1; prints it.
e2e_await_line() {
  local after=$1 pattern=$2 i=0 line
  while :; do
    line=$(tail -n +"$((after + 1))" "$E2E_DIR/stdout" | grep -m 1 -e "$pattern" || true)
    [ -z "$line" ] || break
    i=$((i + 1))
    [ "$i" -le 300 ] || e2e_fail "no output matching $pattern"
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended while waiting for $pattern"
    sleep 0.1
  done
  printf '%s\n' "$line"
}

e2e_object() {
  local before
  before=$(wc -l <"$E2E_DIR/stdout")
  e2e_send "dump_object \"$1\""
  e2e_await_line "$before" "^{\"object\":{.*\"name\":\"$1\""
}

e2e_object_position() {
  e2e_object "$1" | sed -n 's/.*"position":\[\([^],]*\),\([^],]*\),.*/\1 \2/p'
}

e2e_resize() {
  xdotool windowsize --sync "$E2E_WINDOW" "$1" "$2" 2>/dev/null || xdotool windowsize "$E2E_WINDOW" "$1" "$2"
  sleep 0.3
  e2e_geometry
}

e2e_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW" | sed -e 's/^X=/E2E_WX=/' \
    -e 's/^Y=/E2E_WY=/' -e 's/^WIDTH=/E2E_WW=/' -e 's/^HEIGHT=/E2E_WH=/' | grep '^E2E_')"
}

# A canvas point (720 x 1280 units, y upward from the bottom left) as a screen pixel: the
# canvas is scaled uniformly to fit the window and centred (the same rule as the game's
# letterbox, offsets rounded down to whole pixels).
e2e_canvas_to_screen() {
  awk -v x="$1" -v y="$2" -v wx="$E2E_WX" -v wy="$E2E_WY" -v ww="$E2E_WW" -v wh="$E2E_WH" 'BEGIN {
    s = ww / 720; if (wh / 1280 < s) s = wh / 1280
    ew = int(720 * s + 0.5); eh = int(1280 * s + 0.5)
    ox = int((ww - ew) / 2); oy = int((wh - eh) / 2)
    printf "%d %d\n", wx + ox + x / 720 * ew, wy + oy + (1280 - y) / 1280 * eh
  }'
}

e2e_click() {
  local p
  p=$(e2e_canvas_to_screen "$1" "$2")
  # shellcheck disable=SC2086
  xdotool mousemove --sync $p
  sleep 0.05
  xdotool mousedown 1
  sleep 0.05
  xdotool mouseup 1
  sleep 0.2
}

e2e_key() {
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null
  xdotool key --clearmodifiers "$1"
  sleep 0.2
}

# The automation's screenshot is the window's own frame; with the 720 x 1280 window one
# pixel is one canvas unit, y counted from the top. Returns once the file is written.
e2e_shot() {
  local before
  before=$(wc -l <"$E2E_DIR/stdout")
  e2e_send "screenshot $1"
  e2e_send "get screenshot_done"
  e2e_await_line "$before" '"setting":"screenshot_done"' >/dev/null
  [ "$(/usr/bin/convert "$1" -format '%wx%h' info:)" = 720x1280 ] ||
    e2e_fail "the screenshot $1 is not the 720 x 1280 window"
}

e2e_screenshot() {
  import -window root "$1" || e2e_fail "import could not take a screenshot"
}

e2e_colours() {
  local file=$1
  if [ $# -ge 5 ]; then
    /usr/bin/convert "$file" -crop "$4x$5+$2+$3" +repage -format '%k\n' info:
  else
    /usr/bin/convert "$file" -format '%k\n' info:
  fi
}

e2e_pixel() {
  local p
  p=$(e2e_canvas_to_screen "$2" "$3")
  # shellcheck disable=SC2086
  set -- "$1" $p
  /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]\n" info:
}

# Sends the window manager's "close" request, as the title bar's close button does.
# E2E_CLOSE_WINDOW is the close_window helper built next to the tests.
e2e_close() {
  "${E2E_CLOSE_WINDOW:?set E2E_CLOSE_WINDOW to the close_window helper}" "$E2E_WINDOW" ||
    e2e_fail "could not send the close request"
}

e2e_wait_exit() {
  local limit=${1:-10} i=0
  while kill -0 "$E2E_PID" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le $((limit * 10)) ] || e2e_fail "the game did not end within $limit s"
    sleep 0.1
  done
  E2E_STATUS=0
  wait "$E2E_PID" || E2E_STATUS=$?
  E2E_PID=""
}
