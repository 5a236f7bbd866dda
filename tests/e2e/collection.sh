#!/usr/bin/env bash
# A partner's credit collection as a new cashier takes it, in the real program on an X server
# (Xvfb), on a fresh demo store online: the partner 한빛식당 owes 20,000 from a credit sale at the
# main database; the partner is made the sale's account through the quick search, code 5000 in
# the code cell opens the collection window "외매회수", which takes
# 7,000 in cash; code 5000 again takes 5,000 by card through the approving card-network
# simulator (F2, the card number and the amount in the approval dialog). The receivable shown
# is kept in a picture in the build folder. Both collection slips
# must be on the main database and the terminal's copy once each, with the audit row of the cash
# one, and the collection receipts printed.
#   bash tests/e2e/collection.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: collection.sh BUILD_DIR}" && pwd)

work=$(mktemp -d /tmp/zevpos-e2e-collect.XXXXXX)
dir=$work
xvfb_pid="" pos_pid=""
cleanup() {
  stop "$pos_pid"; stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "collection.sh: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-collection-failed.png" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$dir/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool xkbcomp python3 import
rm -f "$build/e2e-collection-failed.png"

make_store
main=$dir/data/main.db
local=$dir/data/pos.db
today=$(date +%Y%m%d)
# The partner's credit sale of the day, already at the main database.
python3 - "$main" "$yymm" "$today" <<'PY'
import sqlite3, sys
path, yymm, today = sys.argv[1:]
c = sqlite3.connect(path)
c.execute(f"insert into PanChit{yymm} (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, PctPsnKey, PctTrsKey, "
          "PctHab, PctOiSang, PctRGum, PctJunsong, PctSss2) values (?, ?, ?, ?, 20001, 9, 1, 2, 20000, 20000, 0, 1, 0)",
          (int(today[:4]), int(today[4:6]), int(today[6:]), today))
c.commit()
PY

start_xvfb "$work"
x_keys "한빛" || fail "the keymap took no keys for the partner's name"
start_pos
login ONLINE

# The partner made the sale's account through the quick search ("한빛+" and Enter, Enter on the
# partner lookup's row), then code 5000 and Enter in the code cell.
# The code is typed once the partner is the sale's account (its audit row), as the cashier types it
# once the screen shows the partner.
account_rows() {
  echo $(($(sql "$main" "select count(*) from PosLogs$yymm where PlgSel = 103") + $(sql "$local" "select count(*) from PosLogs$yymm where PlgSel = 103")))
}
open_collection() {
  local accounts
  accounts=$(account_rows)
  account_set() { [ "$(account_rows)" -gt "$accounts" ]; }
  xdotool key F1
  focus_window '^상품찾기!!$' "quick goods search" >/dev/null
  xdotool type --delay 120 "한빛+"
  xdotool key Return
  focus_window '^거래처 코드 조회' "partner lookup" >/dev/null
  xdotool key Return
  wait_for 600 no_window '^거래처 코드 조회' || fail "the partner lookup did not close"
  wait_for 600 account_set || fail "the partner did not become the sale's account"
  timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
  xdotool type --delay 60 5000
  xdotool key Return
  focus_window '^외매회수$' "credit collection window" >/dev/null
}
collections() { sql "$main" "select count(*) from PanChit$yymm where PctSss2 = 9"; }

open_collection
sleep 0.5
import -window root "$build/e2e-collection.png" 2>/dev/null || true
xdotool type --delay 60 7000
xdotool key Return
wait_for 600 no_window '^외매회수$' || fail "the collection window stayed open after the cash"
wait_for 600 value_is 1 "$main" "select count(*) from PanChit$yymm where PctSss2 = 9" || fail "no cash collection slip"
timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus back"

# By card: F2 opens the approval dialog with the card box's amount (0); a card number, Enter to
# the instalments, Enter to the amount, 5000 and Enter send the request.
open_collection
xdotool key F2
# Without name resolution (no network here) the question comes first; its answer changes nothing.
# The lookup may wait on the resolver's own time-outs first, so either window is waited for as
# long as any other.
question_or_dialog() { [ -n "$(window '^인터넷연결실패!!$')" ] || [ -n "$(window '^카드승인/취소$')" ]; }
wait_for 600 question_or_dialog || fail "neither the reachability question nor the card approval dialog came"
if [ -n "$(window '^인터넷연결실패!!$')" ]; then
  focus_window '^인터넷연결실패!!$' "reachability question" >/dev/null
  xdotool key Return
fi
focus_window '^카드승인/취소$' "card approval dialog" >/dev/null
xdotool key Up
xdotool type --delay 60 4111111111111111
xdotool key Return Return
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 5000
xdotool key Return
wait_for 600 no_window '^카드승인/취소$' || fail "the card approval dialog stayed open"
wait_for 600 no_window '^외매회수$' || fail "the collection window stayed open after the card"
wait_for 600 value_is 2 "$main" "select count(*) from PanChit$yymm where PctSss2 = 9" || fail "no card collection slip"

python3 - "$pos_lib" "$main" "$local" "$yymm" "$dir" <<'PY' || fail "the collections are not as expected"
import os, sys
sys.path.insert(0, sys.argv[1])
from db import Db
main, local, yymm, run_dir = Db(sys.argv[2]), Db(sys.argv[3]), sys.argv[4], sys.argv[5]
problems = []
def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r}, expected {want!r}")
cols = "PctTrsKey, PctMoney, PctCard, PctRGum, PctHab, PctOiSang, PctJunsong"
expect("collection slips", main.rows(f"select {cols} from PanChit{yymm} where PctSss2 = 9 order by PctCard"),
       [(2, 7000, 0, 7000, 0, 0, 1), (2, 0, 5000, 5000, 0, 0, 1)])
expect("terminal's copies", local.rows(f"select {cols} from PanChitT{yymm} where PctSss2 = 9 order by PctCard"),
       [(2, 7000, 0, 7000, 0, 0, 1), (2, 0, 5000, 5000, 0, 0, 1)])
expect("their tender lists", main.one(f"select count(*) from PanList{yymm}")[0], 2)
expect("goods lines", main.one(f"select count(*) from PanGods{yymm}")[0], 0)
expect("approval of the card collection", main.one(f"select PctCmitNo from PanChit{yymm} where PctCard = 5000")[0], "30012345")
expect("audit rows of the cash collection", main.one(f"select count(*) from PosLogs{yymm} where PlgSel = 107")[0], 1)
text = open(os.path.join(run_dir, "data", "receipts.prn"), "rb").read().decode("cp949", errors="replace")
# A partner's slip prints two copies (the partner's and the store's), each collection once.
expect("collection receipts printed", text.count("[외매회수 영 수 증]"), 4)
expect("collections printed", (text.count("외매회수:      7,000"), text.count("외매회수:      5,000")), (2, 2))
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
echo "collection.sh: cash and card collections written and printed"
