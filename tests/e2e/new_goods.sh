#!/usr/bin/env bash
# A barcode the store does not know, as a new cashier meets it, in the real program on a real X
# server with the goods price service's stand-in (tools/zevpos_http_sim) serving its price data:
# the scan opens the new-goods window; Tab to "가격" and Space ask the service, F3 takes both
# prices of the newest record; Tab to "이름", Space, F1 take its name and size; Enter through the
# boxes saves. Scanned again, the barcode sells at the price taken.
#   bash tests/e2e/new_goods.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: new_goods.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d /tmp/zevpos-e2e-newgoods.XXXXXX)
dir=$work
xvfb_pid="" pos_pid="" sim_pid=""
cleanup() {
  stop "$pos_pid"; stop "$sim_pid"; stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "new_goods.sh: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-new-goods-failed.png" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$dir/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool python3 import
rm -f "$build/e2e-new-goods-failed.png"

barcode=8809999000017
# A keyboard scanner: the code's digits and Enter as keys.
key_scan() { xdotool type --delay 40 "$1"; xdotool key Return; }
"$build/zevpos_http_sim" --port 0 --data "$root/tools/price_data.txt" >"$dir/sim.log" 2>&1 </dev/null &
sim_pid=$!
wait_for 100 grep -q "listening on" "$dir/sim.log" || fail "the price service's stand-in did not start"
service="http://$(sed -n 's/.*listening on \(\S*\).*/\1/p' "$dir/sim.log")/"

make_store --price-service "$service"
db=$dir/data/main.db
[ "$(sql "$db" "select count(*) from GdsCode where GcdBarcode = ?" "$barcode")" = 0 ] || fail "the demo store knows $barcode"

start_xvfb "$work"
start_pos
login ONLINE

key_scan "$barcode"
focus_window '^신규상품등록$' "new-goods window" >/dev/null
# From the name box: size, box quantity, tax, purchase, sale price, then "가격".
xdotool key Tab Tab Tab Tab Tab Tab space
focus_window '^상품가격,이름 찾기\.\.$' "price lookup" >/dev/null
xdotool key F3
focus_window '^신규상품등록$' "new-goods window after the price pick" >/dev/null
xdotool key Tab Tab Tab Tab Tab Tab Tab space
focus_window '^상품가격,이름 찾기\.\.$' "name lookup" >/dev/null
xdotool key F1
focus_window '^신규상품등록$' "new-goods window after the name pick" >/dev/null
xdotool key Return Return Return Return Return Return
wait_for 600 no_window '^신규상품등록$' || fail "the new-goods window stayed open"
wait_for 100 value_is 1500 "$db" "select GcdMech from GdsCode where GcdBarcode = ?" "$barcode" \
  || fail "the new goods was not stored at the service's sale price"
[ "$(sql "$db" "select GcdName from GdsCode where GcdBarcode = ?" "$barcode")" = "새우맛 칩" ] || fail "the name was not taken"
[ "$(sql "$db" "select GcdMeip from GdsCode where GcdBarcode = ?" "$barcode")" = 900 ] || fail "the purchase price was not taken"
[ "$(sql "$db" "select count(*) from BarCode where BarBarCode = ?" "$barcode")" = 1 ] || fail "no barcode row"

timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus back"
key_scan "$barcode"
wait_for 600 audit_is "$db" 1 1 || fail "the new goods did not sell"
line=$(sql "$db" "select PlgText1 from PosLogs$yymm where PlgSel = 1")
[[ $line == *",1,1500,1500"* ]] || fail "the new goods sold as '$line'"
import -window root "$build/e2e-new-goods-screen.png" || fail "no screenshot"
kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"
echo "new_goods.sh: $barcode registered from the price service and sold at 1500"
