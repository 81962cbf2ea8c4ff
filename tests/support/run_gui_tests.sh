#!/usr/bin/env bash
# Runs the window tests on the X server that xvfb-run started, with a window
# manager: without one, X gives the keyboard focus away whenever a popup (a
# call tip) appears and never reports a window as maximised.
set -u
log=$(mktemp)
wm=
start_wm() {
  openbox --sm-disable >>"$log" 2>&1 &
  wm=$!
}
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_wm
# Five seconds on a quiet machine, scaled as the tests scale their waits.
scale=${ORVIK_TEST_TIME_SCALE:-$([ -n "${CI:-}" ] && echo 10 || echo 5)}
tries=$(awk -v s="$scale" 'BEGIN { t = int(100 * s); print (t < 100 ? 100 : t) }')
for _ in $(seq "$tries"); do
  wm_up && break
  # A window manager that ended at its start is started again.
  kill -0 "$wm" 2>/dev/null || start_wm
  sleep 0.05
done
if ! wm_up; then
  echo "run_gui_tests.sh: no window manager came up on $DISPLAY; the window tests may fail" >&2
  cat "$log" >&2
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -f "$log"
exit $status
