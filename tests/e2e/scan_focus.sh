#!/usr/bin/env bash
# Keyboard scans after a message box, on a kiosk terminal: the real program on an X server with no
# window manager, offline on a fresh demo store. One goods line scanned, the sale paid in cash, the
# receipt question answered; then three scans of a keyboard scanner (typed keys, nobody giving any
# window the focus) must each become a goods line of the next sale. Without the program taking the
# keyboard back after each box and window, they went to the root window and were lost.
#   bash tests/e2e/scan_focus.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: scan_focus.sh BUILD_DIR}" && pwd)

work=$(mktemp -d /tmp/zevpos-e2e-focus.XXXXXX)
dir=$work
xvfb_pid="" pos_pid=""
cleanup() {
  stop "$pos_pid"; stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "scan_focus.sh: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-scan-focus-failed.png" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$dir/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool python3 import
rm -f "$build/e2e-scan-focus-failed.png"

make_store
db=$dir/data/pos.db
mapfile -t codes < <(sql "$db" "select GcdBarcode from GdsCode where GcdKey = 1"
                     sql "$db" "select GcdBarcode from GdsCode where GcdKey = 2"
                     sql "$db" "select GcdBarcode from GdsCode where GcdKey = 3")
[ "${#codes[@]}" = 3 ] && [ -n "${codes[2]}" ] || fail "the demo store lacks goods 1 to 3"
# A keyboard scanner: the code's digits and Enter as keys, to whichever window has the keyboard.
key_scan() { xdotool type --delay 40 "$1"; xdotool key Return; }

start_xvfb "$work"
start_pos
login OFFLINE

key_scan "${codes[0]}"
wait_for 600 audit_is "$db" 1 1 || fail "the first scan gave no goods line"
# Esc hands the sale to the tender window; F2 the cash box, Enter fills it with what is due and
# moves to the save button, Enter saves; PgUp in the print choice prints.
xdotool key Escape
focus_window '^계산결과$' "tender window" >/dev/null
xdotool key F2 Return Return
focus_window '^영수증 출력 선택$' "print choice" >/dev/null
xdotool key Prior
wait_for 600 no_window '^계산결과$' || fail "the tender window stayed open"
wait_for 600 audit_is "$db" 9 1 || fail "the sale was not written"

# From here on no one gives any window the keyboard.
n=1
for code in "${codes[@]}"; do
  key_scan "$code"
  n=$((n + 1))
  wait_for 300 audit_is "$db" 1 "$n" || fail "scan $((n - 1)) after the receipt question ($code) was lost"
done
kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"
echo "scan_focus.sh: three scans after the receipt question all arrived"
