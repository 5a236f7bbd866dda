#!/usr/bin/env bash
# End in the goods lookup as a cashier presses it: the real program on an X server with no window
# manager, offline on a fresh demo store. F1, a word that lists many goods and Enter open the
# lookup; End (the key alone, no Ctrl) and Enter must enter the list's last goods. The sale, paid in
# cash, must carry that goods line.
#   bash tests/e2e/goods_end.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: goods_end.sh BUILD_DIR}" && pwd)

work=$(mktemp -d /tmp/zevpos-e2e-end.XXXXXX)
dir=$work
xvfb_pid="" pos_pid=""
cleanup() {
  stop "$pos_pid"; stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "goods_end.sh: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-goods-end-failed.png" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$dir/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool python3 import
rm -f "$build/e2e-goods-end-failed.png"

make_store
db=$dir/data/pos.db
# More goods of the word than the lookup reads at once (a page of 200 rows): End reads the rest.
python3 - "$db" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executemany("insert into GdsCode (GcdKey, GcdNo, GcdName, GcdKyg) values (?, ?, ?, ?)",
              [(90000 + i, 9000000000 + i, "생수 %03d" % i, "%dml" % (100 + i)) for i in range(500)])
c.commit()
PY
# "ml" stands in many sizes; the lookup lists by name, then size, then goods number (the demo
# cashier has no stored order), the comparisons blind to letter case as the columns are.
word=ml
where="lower(GcdName) like '%$word%' or lower(GcdKyg) like '%$word%' or GcdBarcode like '%$word%'"
found=$(sql "$db" "select count(*) from GdsCode where $where")
[ "$found" -gt 500 ] || fail "the demo store has too few goods with $word ($found)"
last=$(sql "$db" "select GcdKey from GdsCode where $where order by GcdName desc, GcdKyg desc, GcdNo desc limit 1")

start_xvfb "$work"
start_pos
login OFFLINE

xdotool key F1
focus_window '^상품찾기!!$' "goods search" >/dev/null
xdotool type --delay 120 "$word"
xdotool key Return
focus_window '^상품 코드 조회' "goods lookup" >/dev/null
xdotool key End
xdotool key Return
wait_for 600 no_window '^상품 코드 조회' || fail "the goods lookup did not close on Enter"
timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
wait_for 600 audit_is "$db" 1 1 || fail "the goods picked gave no line"

xdotool key Escape
focus_window '^계산결과$' "tender window" >/dev/null
xdotool key F2 Return Return
focus_window '^영수증 출력 선택$' "print choice" >/dev/null
xdotool key Prior
wait_for 600 audit_is "$db" 9 1 || fail "the sale was not written"
got=$(sql "$db" "select PcgGdsKey from PanGods$yymm")
[ "$got" = "$last" ] || fail "End and Enter entered goods $got, not the list's last ($last of $found)"

kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"
echo "goods_end.sh: End went to the last of $found goods listed"
