#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server, started on a free
# display for this command alone and stopped when it ends. When Xvfb is missing
# or does not come up, the command runs without a display (DISPLAY unset) and
# its X11 tests skip, saying so. XVFB_SCREEN sets the screen (WIDTHxHEIGHTxDEPTH,
# 1024x768x24 when unset).
set -u
screen=${XVFB_SCREEN:-1024x768x24}
xvfb=$(command -v Xvfb || true)
if [ -z "$xvfb" ]; then
  echo "with_xvfb: Xvfb is not installed; running without a display" >&2
  unset DISPLAY
  exec "$@"
fi

fifo_dir=$(mktemp -d)
fifo="$fifo_dir/display"
mkfifo "$fifo"
# -displayfd lets the server pick a free display and write its number once it
# accepts connections, so parallel runs never race for one. -noreset: tests
# close and reopen their connection, and a server resetting after its last
# client left would refuse the next one.
"$xvfb" -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" 3>"$fifo" 2>"$fifo_dir/xvfb.log" &
server=$!
display=""
if read -r -t 15 display <"$fifo"; then :; fi
rm -rf "$fifo_dir"

if [ -z "$display" ]; then
  echo "with_xvfb: Xvfb did not start; running without a display" >&2
  unset DISPLAY
else
  export DISPLAY=":$display"
fi
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
