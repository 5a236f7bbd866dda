#!/usr/bin/env bash
# A written sale taken up again, as a new cashier would on a fresh demo store (offline, the real
# program on an X server with no window manager): one goods line sold for cash; code 8888 and the
# slip number bring the sale back onto the grid, its line entered again as typed; then Del, the
# slip number, F2 and OK cancel the sale, whose reversal is paid and written once.
#   bash tests/e2e/recall.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: recall.sh BUILD_DIR}" && pwd)

work=$(mktemp -d /tmp/zevpos-e2e-recall.XXXXXX)
dir=$work
xvfb_pid="" pos_pid=""
cleanup() {
  stop "$pos_pid"; stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "recall.sh: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-recall-failed.png" 2>/dev/null || true
  echo "--- typed: ${typed_codes[*]:-nothing} (the code cell in $build/e2e-recall-failed.png)"
  x_state; echo "--- program output"; cat "$dir/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool python3 import
rm -f "$build/e2e-recall-failed.png"

make_store
db=$dir/data/pos.db
code=$(sql "$db" "select GcdBarcode from GdsCode where GcdKey = 1")
[ -n "$code" ] || fail "the demo store lacks goods 1"
typed_codes=()
typed() { typed_codes+=("$1"); xdotool type --delay 40 "$1"; xdotool key Return; }

start_xvfb "$work"
start_pos
login OFFLINE

# The sale: one line, Esc to the tender window, cash for what is due, the print choice (PgUp prints).
typed "$code"
wait_for 600 audit_is "$db" 1 1 || fail "the scan gave no goods line"
xdotool key Escape
focus_window '^계산결과$' "tender window" >/dev/null
xdotool key F2 Return Return
focus_window '^영수증 출력 선택$' "print choice" >/dev/null
xdotool key Prior
wait_for 600 audit_is "$db" 9 1 || fail "the sale was not written"
slip=$(sql "$db" "select max(PctChtNo) from PanChit$yymm")

# 8888 and the slip number: the sale back on the grid, its line entered as typed.
# Keys are taken in order: those after an Enter reach what that Enter focused.
typed 8888
typed "$slip"
wait_for 600 audit_is "$db" 104 1 || fail "the slip recall wrote no audit row"
wait_for 600 audit_is "$db" 1 2 || fail "the recalled sale's line was not entered"

# Del, the slip number, F2 (cancel), Enter and Space on OK, typed straight on: the keys after the
# Enter wait for the recall it starts and reach the OK it focused. The reversal's tender window
# opens with the refund due.
hab=$(sql "$db" "select PctHab from PanChit$yymm where PctChtNo = ?" "$slip")
xdotool key Delete
xdotool type --delay 40 "$slip"
xdotool key F2 Return space
focus_window '^계산결과$' "reversal's tender window" >/dev/null
xdotool key F2 Return
focus_window '^영수증 출력 선택$' "reversal's print choice" >/dev/null
xdotool key Prior
reversed() { value_is 1 "$db" "select count(*) from PanChit$yymm where PctHab < 0"; }
wait_for 600 reversed || fail "the reversal was not written"
wait_for 600 no_window '^계산결과$' || fail "the reversal's tender window stayed open"
value_is 2 "$db" "select count(*) from PanChit$yymm" || fail "not one sale and one reversal"
value_is "$((-hab))" "$db" "select PctHab from PanChit$yymm where PctHab < 0" || fail "the reversal is not the sale's refund"
value_is "-1" "$db" "select sum(PcgSu) from PanGods$yymm where PcgChtNo <> ?" "$slip" || fail "the reversal's line is not the sold one returned"
wait_for 600 audit_is "$db" 9 2 || fail "the reversal was not audited as written"

kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"
echo "recall.sh: sold, recalled by 8888 and the slip number, cancelled by Del, F2 and OK"
