#!/usr/bin/env bash
# The quick goods search (F1) as a new cashier would use it on a fresh demo store (offline, the
# real program on an X server with no window manager): a partner's name with "+" and Enter on the
# partner lookup makes it the sale's account (the cashier has the designated-price option on, so
# the price level goes to "지정#A가격(지정)"); a customer's name with "-" and Enter on the customer
# lookup enters the member's card; "3" lists the goods of the range ㄷ, and F2 and Enter enter the
# first of them. The sale, paid in cash, must carry the partner, the member and that goods line.
# A picture of the sales screen before the payment is left in the build folder.
#   bash tests/e2e/quick_search.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: quick_search.sh BUILD_DIR}" && pwd)

work=$(mktemp -d /tmp/zevpos-e2e-quick.XXXXXX)
dir=$work
xvfb_pid="" pos_pid=""
cleanup() {
  stop "$pos_pid"; stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "quick_search.sh: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-quick-failed.png" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$dir/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool xkbcomp python3 import
rm -f "$build/e2e-quick-failed.png"

make_store
db=$dir/data/pos.db
# The cashier's option of the partner lookups: a picked partner sells at the designated price.
python3 - "$db" "$cashier_id" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("insert into ZevEnvironment (EnvID, EnvKey, EnvInt) values (?, 'TrsHelpPricePrisSelect_Pos', 1)", (sys.argv[2],))
c.commit()
PY
first=$(sql "$db" "select GcdKey from GdsCode where GcdName >= '다' and GcdName < '라' order by GcdName, GcdKey limit 1")
[ -n "$first" ] || fail "the demo store has no goods in the range ㄷ"

start_xvfb "$work"
x_keys "한빛이서연" || fail "the keymap took no keys for the names searched"
start_pos
login OFFLINE

quick() {   # quick TEXT LOOKUP-TITLE: F1, the text and Enter, then Enter on the lookup's first row
  xdotool key F1
  focus_window '^상품찾기!!$' "quick goods search" >/dev/null
  xdotool type --delay 120 "$1"
  xdotool key Return
  focus_window "$2" "lookup window for $1" >/dev/null
  xdotool key Return
  wait_for 300 no_window "$2" || fail "the lookup for $1 did not close"
  timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
}

quick "한빛+" '^거래처 코드 조회$'
partner_audit() { [ "$(sql "$db" "select count(*) from PosLogs$yymm where PlgSel = 103 and PlgText1 || PlgText2 || PlgText3 like '%88001%'")" != 0 ]; }
wait_for 600 partner_audit || fail "the partner did not become the sale's account"
quick "이서연-" '^고객 코드 조회$'

# "3": the range ㄷ in the search's own list; F2 to the list, Enter enters the first goods item.
xdotool key F1
focus_window '^상품찾기!!$' "quick goods search" >/dev/null
xdotool type --delay 120 "3"
xdotool key Return
sleep 0.5
xdotool key F2 Return
wait_for 300 no_window '^상품찾기!!$' || fail "the quick goods search did not close on Enter"
timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
wait_for 600 audit_is "$db" 1 1 || fail "the goods picked in the list gave no line"
sleep 0.5
import -window root "$build/e2e-quick-search.png" 2>/dev/null || true

# Paid in cash: the slip carries the partner, the member and the line.
xdotool key Escape
focus_window '^계산결과$' "tender window" >/dev/null
xdotool key F2 Return Return
focus_window '^영수증 출력 선택$' "print choice" >/dev/null
xdotool key Prior
wait_for 600 audit_is "$db" 9 1 || fail "the sale was not written"
value_is 2 "$db" "select PctTrsKey from PanChit$yymm" || fail "the sale's account is not the partner picked"
value_is 1 "$db" "select PctCSTKey from PanChit$yymm" || fail "the sale's customer is not the member picked"
value_is "$first" "$db" "select PcgGdsKey from PanGods$yymm" || fail "the sale's line is not the first goods of ㄷ"

kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"
echo "quick_search.sh: partner by \"+\", member by \"-\", goods by range 3, sold"
