#!/usr/bin/env bash
# A whole sale as a cashier makes it, in the real program on a real X server (Xvfb), on a fresh
# demo store: log in; three goods through the serial scanner (a socat pty pair on serial port 1);
# a goods number typed; a quantity changed; the member's card scanned; the sale held and recalled
# from the held-sales board; Esc to the tender window; part in cash, the rest by card through the
# approving card-network simulator; the receipt printed; then reprinted from the quick reprint
# window. The databases must hold the slip, its lines, its tenders, the card (masked), the audit
# rows and the customer's totals exactly once, the printer file the receipt and its reprint, and
# no file or database the card number in clear. Online (the store's main database, a SQLite file
# and, when ZEVPOS_TEST_PG names a cluster, a PostgreSQL database, beside the terminal's own) and
# offline (the terminal's database only). The customer display on a second monitor is chosen; with
# Xvfb's one screen there is no display window. A picture of the sales screen in mid-sale is left in
# the build folder (and one of the screen at a failure).
#   bash tests/e2e/sale.sh BUILD_DIR [online|online-pg|offline]   (one pass only: the test runs each
#   as a test of its own)
set -euo pipefail
build=$(cd "${1:?usage: sale.sh BUILD_DIR [online|online-pg|offline]}" && pwd)
only=${2:-}

work=$(mktemp -d /tmp/zevpos-e2e-sale.XXXXXX)
xvfb_pid="" pos_pid="" socat_pid=""
cleanup() {
  exec 7>&- 2>/dev/null || true
  stop "$pos_pid"; stop "$socat_pid"; stop "$xvfb_pid"
  drop_pg_db
  rm -rf "$work"
}
trap cleanup EXIT
pass=""
fail() {
  echo "sale.sh [$pass]: $*"
  # What the screen showed at the failure, left beside the mid-sale picture.
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-sale-$pass-failed.png" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$work/$pass/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool python3 import socat psql pg_dump
# The X server, shared by both passes.
start_xvfb "$work"


# The card stage, in the tender window: F2 and the cash part typed into the cash box, then F3
# asks the card network for the rest. The approval dialog comes up with sixteen zeros in its
# card box and the cursor in the instalments; Up, a test card number, Enter to the instalments
# and Enter there send the request to the approving simulator, and the approval commits the
# sale at once.
cash_part=3000
typed_card=4111111111111111
card_stage() {
  xdotool key F2
  xdotool type --delay 60 "$cash_part"
  xdotool key F3
  focus_window '^카드승인/취소$' "card approval dialog" >/dev/null
  xdotool key Up
  xdotool type --delay 60 "$typed_card"
  xdotool key Return Return
  wait_for 600 no_window '^카드승인/취소$' || fail "the card approval dialog stayed open"
}

# The reprint stage, on the sales screen after the sale: Page Up opens the quick reprint window
# with the newest slip under the cursor, Enter prints its stored receipt again and closes it.
reprint_stage() {
  cp "$dir/data/receipts.prn" "$dir/first.prn"
  timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus back"
  xdotool key Prior
  focus_window '^영수증 재발행 \(속도용\)$' "quick reprint window" >/dev/null
  xdotool key Return
  wait_for 600 no_window '^영수증 재발행' || fail "the quick reprint window stayed open"
}

# The sale itself; $main is where the slip must land, $local the terminal's database.
sell() {
  local barcodes=("$(sql "$local" "select GcdBarcode from GdsCode where GcdKey = 1")"
                  "$(sql "$local" "select GcdBarcode from GdsCode where GcdKey = 2")"
                  "$(sql "$local" "select GcdBarcode from GdsCode where GcdKey = 3")")
  local n=0
  for code in "${barcodes[@]}"; do
    scan "$code"
    n=$((n + 1))
    wait_for 600 audit_is "$main" 1 "$n" || fail "scan $n ($code) gave no goods line"
  done
  # Goods number 12, typed as the ten digits a goods number takes.
  xdotool type --delay 60 0000000012
  xdotool key Return
  wait_for 600 audit_is "$main" 1 4 || fail "the typed goods number gave no goods line"
  # Up to the typed line, Enter opens its quantity, 3 and Enter.
  xdotool key Up Return
  xdotool type --delay 60 3
  xdotool key Return
  wait_for 600 audit_is "$main" 2 1 || fail "the quantity change was not taken"
  scan "$member_card"
  wait_for 600 audit_is "$main" 101 1 || fail "the member's card did not put the customer on the sale"
  # The sales screen in mid-sale, as the cashier sees it.
  import -window root "$build/e2e-sale-$pass-screen.png" || fail "no screenshot"
  [ -s "$build/e2e-sale-$pass-screen.png" ] || fail "the screenshot is empty"

  # Held (PgDn), then taken up again from the board (PgDn on the empty grid, Enter on the newest).
  xdotool key Next
  wait_for 600 value_is 1 "$local" "select count(*) from WatChitT" || fail "the sale was not held"
  wait_for 600 audit_is "$main" 4 1 || fail "no audit row of the hold"
  xdotool key Next
  focus_window '^대기현황 조회$' "held-sales board" >/dev/null
  xdotool key Return
  wait_for 600 audit_is "$main" 5 1 || fail "the held sale was not loaded back"
  wait_for 600 audit_is "$main" 101 2 || fail "the recalled sale lost its customer"

  # Esc hands the sale to the tender window.
  xdotool key Escape
  focus_window '^계산결과$' "tender window" >/dev/null
  card_stage
  focus_window '^영수증 출력 선택$' "print choice" >/dev/null
  xdotool key Prior
  wait_for 600 no_window '^계산결과$' || fail "the tender window stayed open"
  wait_for 600 audit_is "$main" 9 1 || fail "no audit row of the written sale"
  reprint_stage
}

# What the databases, the settings, the printer file and the stored receipt hold after the sale.
check_sale() {
  python3 - "$pos_lib" "$main" "$local" "$yymm" "$dir" "$cash_part" "$typed_card" "$@" <<'PY' || fail "the written sale is not as expected"
import os, subprocess, sys
sys.path.insert(0, sys.argv[1])
from db import Db
main_target, local_path, yymm, run_dir, cash_part, typed_card, mode = sys.argv[2:9]
main, local = Db(main_target), Db(local_path)
data = os.path.join(run_dir, "data")
cash_part = int(cash_part)
problems = []
def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r}, expected {want!r}")

# Goods 1, 2, 3 once each and goods 12 three times, at their prices.
price = {k: local.one("select GcdMech from GdsCode where GcdKey = ?", k)[0] for k in (1, 2, 3, 12)}
total = price[1] + price[2] + price[3] + 3 * price[12]
card_part = total - cash_part

chit = main.one(f"select count(*), max(PctChtNo), max(PctHab), max(PctCstKey), max(PctDate) from PanChit{yymm}")
expect("slips", chit[0], 1)
expect("slip total", chit[2], total)
expect("slip customer", chit[3], 1)
no, chit_date = chit[1], chit[4]
lines = main.rows(f"select PcgGdsKey, PcgSu, PcgGum from PanGods{yymm} where PcgChtNo = ? order by PcgSeqNo", no)
expect("lines", [(k, q) for k, q, _ in lines], [(1, 1), (2, 1), (3, 1), (12, 3)])
expect("line amounts", sum(a for _, _, a in lines), total)
expect("tender lists", main.one(f"select count(*) from PanList{yymm}")[0], 1)
# The tenders: the cash typed and the rest by card, nothing over; the card as the approving
# simulator answered it (its number 9410851234567890 kept masked), on the slip and on the
# terminal's copy alike.
card_columns = ("PctMoney, PctCard, PctRGum, PctCGum, PctCardNo, PctCmitNo, PctCmitDate, PctCdComNo, "
                "PctCdComName, PctGamyNo, PctCdGubun")
# The simulator approves with the clock's date, the day the sale was written.
written = main.one(f"select max(PctWrtdate) from PanChit{yymm}")[0].strip()
card = (cash_part, card_part, total, 0, "941085******7890", "30012345", written[2:8], "0001", "비씨", "00951234", "00")
expect("tenders and card", main.one(f"select {card_columns} from PanChit{yymm}"), card)
expect("tenders and card of the terminal's copy", local.one(f"select {card_columns} from PanChitT{yymm}"), card)
expect("terminal copies", local.one(f"select count(*) from PanChitT{yymm}")[0], 1)
expect("terminal copy lines", local.one(f"select count(*) from PanGodsT{yymm}")[0], 4)
# One card request: its three trace rows on the terminal's database and the simulator's mark,
# the sequence moved once.
expect("card trace", local.rows("select ClgData, ClgGbn, ClgVanGbn from CardLog order by ClgGbn, ClgChtNo"),
       [(f"KIS_Approval : {card_part:08d}", 0, 10), ("KIS_Approval_OutRet", 1, 10), ("KIS_Approval_OutRet_Ok", 2, 10),
        ("*** 테스트 승인 ***", 2, 10)])
settings = open(os.path.join(run_dir, "config", "ZevVelda.ini"), encoding="utf-8").read().splitlines()
expect("card sequence", [l for l in settings if l.lower().startswith("gcsetcdcount=")], ["gcSetCdCount=1"])
# The audit trail: login, four lines entered, the quantity changed once by hand and each of the
# four recalled lines replayed by four Enters (quantity, price, amount, quantity), the hold, its
# recall, the customer twice (scanned, recalled), the written sale.
for kind, want in ((91, 1), (1, 4), (2, 1 + 4 * 4), (4, 1), (5, 1), (101, 2), (9, 1)):
    expect(f"audit rows of kind {kind}", main.one(f"select count(*) from PosLogs{yymm} where PlgSel = ?", kind)[0], want)
# The member's visit, the amount and the points the sale earned (at the card rate: the goods'
# own points) counted once.
base, earned = main.one(f"select PclGum01, PclGum02 from PanList{yymm}")
if not earned:
    problems.append("the sale earned the member no points")
member = main.one("select CcdTcnt, CcdCnt, CcdVelda, CcdTvelda, CcdJumsu, CcdTjumsu, CcdLpdate from CstCode where CcdKey = 1")
expect("member's visits, purchases, amounts, points, last purchase", tuple(member),
       (1, 1, base, base, earned, earned, chit_date))
expect("held sales left open", local.one("select count(*) from WatChitT where WctCommit = 0 and WctSss2 = 0")[0], 0)
if mode != "offline":
    # The terminal's own database holds its copy only, not the store's slip.
    expect("slips on the terminal's database", local.one(f"select count(*) from PanChit{yymm}")[0], 0)

# The receipt on the printer, as the sale printed it: the customer's and the store's copy (a
# card sale prints both), the store, every goods name, the total, the two tenders, the approval
# and the card number masked (the store's copy as the slip keeps it, the customer's to its
# first twelve characters).
first = open(os.path.join(run_dir, "first.prn"), "rb").read()
text = first.decode("cp949", errors="replace")
expect("receipt copies printed", text.count("식별번호"), 2)
for name in ["제브 데모마트"] + [local.one("select GcdName from GdsCode where GcdKey = ?", k)[0].strip() for k in (1, 2, 3, 12)]:
    if name not in text:
        problems.append(f"the receipt lacks {name!r}")
for label, value in (("총액", f"{total:,}"), ("일 부  입 금 :", f"{cash_part:,}"), ("카 드  매 출 :", f"{card_part:,}"),
                     ("승 인  번 호 :", "30012345")):
    if not any(label in l and l.rstrip().endswith(value) for l in text.splitlines()):
        problems.append(f"the receipt lacks {label} {value}")
expect("masked card numbers printed", (text.count("941085******7890"), text.count("941085**********")), (1, 1))
# The store's name once a copy, and the member's points where the customer block stands.
expect("store names printed", text.count("제브 데모마트"), 2)
points = f"{int(earned):,}"
if not any(l.startswith("현 재  점 수 :") and l.rstrip().endswith(points) for l in text.splitlines()):
    problems.append(f"the receipt lacks the member's points {points}")
# The simulator's approval is marked on both copies.
expect("simulated approval marks printed", text.count("*** 테스트 승인 ***"), 2)
# The reprint sent the stored receipt again, behind its banner, and nothing else.
after = open(os.path.join(data, "receipts.prn"), "rb").read()
banner = "[재 발 행 영 수 증]".encode("cp949") + b"\r\n"
if after != first + banner + first:
    problems.append(f"the printer file after the reprint ({len(after)} bytes) is not the receipt ({len(first)} bytes) "
                    "again behind the reprint banner")
stored = os.path.join(data, "ZevBackup", "Print", str(chit_date), f"{2 if mode == 'offline' else 1}{no}.txt")
if not os.path.isfile(stored):
    problems.append(f"no stored receipt {os.path.relpath(stored, data)}")

# The card number in clear nowhere: neither the simulator's nor the one typed, in no file of the
# run (databases, settings, printer file, stored receipt, logs, program output) and not on the
# PostgreSQL database.
clear = [b"9410851234567890", typed_card.encode()]
for folder, _, files in os.walk(run_dir):
    for f in files:
        path = os.path.join(folder, f)
        if any(c in open(path, "rb").read() for c in clear):
            problems.append(f"a card number in clear in {os.path.relpath(path, run_dir)}")
if main.pg:
    dump = subprocess.run(["pg_dump", "-a"] + main.psql[main.psql.index("-h"):], capture_output=True, check=True).stdout
    if any(c in dump for c in clear):
        problems.append("a card number in clear on the PostgreSQL database")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
}

# The store's main database on the test cluster that ZEVPOS_TEST_PG names (a connection text): a
# database of this run's own, dropped at the end.
pg_db=""
pg_parts() {   # HOST PORT USER of the test cluster
  local server uid
  server=$(sed -n 's/.*server=\([^;]*\).*/\1/p' <<<"$ZEVPOS_TEST_PG")
  uid=$(sed -n 's/.*uid=\([^;]*\).*/\1/p' <<<"$ZEVPOS_TEST_PG")
  echo "${server%%:*} ${server##*:} $uid"
}
drop_pg_db() {
  [ -n "$pg_db" ] || return 0
  read -r host port user < <(pg_parts)
  # Forced: the reader (lib/pos.sh) keeps a link to it while the script lives.
  psql -X -q -h "$host" -p "$port" -U "$user" -d postgres -c "drop database if exists $pg_db with (force)" >/dev/null 2>&1 || true
}

run_pass() {   # run_pass online|online-pg|offline
  pass=$1
  dir="$work/$pass"
  rm -f "$build/e2e-sale-$pass-failed.png"
  mkdir -p "$dir"
  local store=()
  if [ "$pass" = online-pg ]; then
    read -r host port user < <(pg_parts)
    pg_db="zt_e2e_sale_$$"
    store=(--main "server=$host:$port;driver={PostgreSQL};uid=$user;pwd=;database=$pg_db")
  fi
  make_store "${store[@]}"
  local=$dir/data/pos.db
  case $pass in
    online) main=$dir/data/main.db ;;
    online-pg) main="pg:$host:$port:$user:$pg_db" ;;
    offline) main=$local ;;
  esac
  member_card=$(sql "$local" "select CcdBarcode from CstCode where CcdKey = 1")
  [ -n "$member_card" ] || fail "the demo store has no member"
  start_scanner
  set_setting gsSetScan "9600,N,8,1" giSetScanPort 1 gsPortDevCOM1 "$scanner_port"
  # The customer display on a second monitor is chosen, but Xvfb gives one screen: the sale runs
  # without the display window.
  set_setting giSetDisp 5
  start_pos
  if [ "$pass" = offline ]; then login OFFLINE; else login ONLINE; fi
  kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"
  no_window '^고객용 화면$' || fail "a customer display window on a one-screen terminal"
  sell
  check_sale "$pass"
  if [ "$pass" = offline ]; then
    # Nothing of the offline sale reached the store's main database.
    value_is 0 "$dir/data/main.db" "select count(*) from PanChit$yymm" || fail "the offline sale reached the main database"
    value_is 0 "$dir/data/main.db" "select CcdTcnt from CstCode where CcdKey = 1" || fail "the offline sale counted on the main database"
  fi
  stop "$pos_pid"; pos_pid=""
  exec 7>&-
  stop "$socat_pid"; socat_pid=""
  echo "sale.sh [$pass]: sale written and printed"
}

wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }
wanted online && run_pass online
if ! wanted online-pg; then
  :
elif [ -n "${ZEVPOS_TEST_PG:-}" ]; then
  run_pass online-pg
else
  echo "sale.sh: ZEVPOS_TEST_PG is not set, the sale on a PostgreSQL main database is not run"
fi
wanted offline && run_pass offline
exit 0
