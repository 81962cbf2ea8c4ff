#!/usr/bin/env bash
# Runs the window tests on the X server that xvfb-run started, with a window
# manager: without one, X gives the keyboard focus away whenever a popup (a
# call tip) appears and never reports a window as maximised.
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
