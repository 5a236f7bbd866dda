#!/usr/bin/env bash
# A member sale on the demo store, end to end: the real program on Xvfb, the member's card typed
# into the grid, so the membership panel asks the service's stand-in; the paid sale is reported
# and its slip marked as sent. Then the service is unreachable: the next member sale is still
# written within the time-out and its slip marked as failed.
#   bash tests/e2e/onemoa.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: onemoa.sh BUILD_DIR}" && pwd)
dir=$(mktemp -d /tmp/zevpos-e2e-onemoa.XXXXXX)
xvfb_pid=""
pos_pid=""
cleanup() {
  [ -n "$pos_pid" ] && kill "$pos_pid" 2>/dev/null && wait "$pos_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "onemoa.sh: $*"
  echo "--- requests"; cat "$dir/data/OneMoaRequests.txt" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$dir/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool python3 import

make_store
set_setting OneMoaTimeOut 2
start_xvfb "$dir"
start_pos
login ONLINE
main="$dir/data/main.db"
requests="$dir/data/OneMoaRequests.txt"
requested() { [ -f "$requests" ] && [ "$(grep -c "mode=$1" "$requests")" -ge "$2" ]; }

# The member's card puts him on the sale; his mobile number is asked of the service.
sell_to_member() {
  xdotool type --delay 60 2900000010017
  xdotool key Return
  wait_for 600 requested proc_pos_personfind "$1" || fail "the member was not looked up"
  # The member on the screen, as the cashier sees it.
  [ "$1" = 1 ] && { import -window root "$build/e2e-onemoa-screen.png" || true; }
  # The service can go away after the member was found.
  [ -n "${2:-}" ] && set_setting OneMoaHost "$2"
  xdotool type --delay 60 8800010000135
  xdotool key Return
  xdotool key Escape
  focus_window '^계산결과$' "tender window" >/dev/null
  xdotool key F2 Return Return
  focus_window '^영수증 출력 선택$' "print choice" >/dev/null
  xdotool key Prior
  wait_for 600 no_window '^계산결과$' || fail "the tender window stayed open"
  timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus back"
}
mark_is() { value_is "$1" "$main" "select PctSss1 from PanChit$yymm order by PctChtNo desc limit 1"; }

sell_to_member 1
wait_for 600 requested proc_pos_sells 1 || fail "the sale was not reported"
wait_for 600 mark_is 1 || fail "the reported slip is not marked as sent"

# The service goes away once the member is found: the sale is written all the same, and its
# slip is marked 2.
sell_to_member 3 127.0.0.1:9
wait_for 600 value_is 2 "$main" "select count(*) from PanChit$yymm" || fail "the second sale was not written"
wait_for 600 mark_is 2 || fail "the unreported slip is not marked as failed"
grep -q "^X," "$dir/data/ZevBackup/OneMoaError"*.Txt || fail "no failed report in the log"
echo "onemoa.sh: ok"
