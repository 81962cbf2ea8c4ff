#!/usr/bin/env bash
# Runs the window tests on the X server that xvfb-run started, with a window
# manager: without one, X gives the keyboard focus away whenever a popup (a
# call tip) appears and never reports a window as maximised.
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Five seconds on a quiet machine, scaled as the tests scale their waits.
scale=${ORVIK_TEST_TIME_SCALE:-$([ -n "${CI:-}" ] && echo 10 || echo 5)}
tries=$(awk -v s="$scale" 'BEGIN { t = int(100 * s); print (t < 100 ? 100 : t) }')
for _ in $(seq "$tries"); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  echo "run_gui_tests.sh: no window manager came up on $DISPLAY; the window tests may fail" >&2
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
