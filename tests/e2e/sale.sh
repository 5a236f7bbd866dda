#!/usr/bin/env bash
# A whole sale as a cashier makes it, in the real program on a real X server (Xvfb), on a fresh
# demo store: log in; three goods through the serial scanner (a socat pty pair on serial port 1);
# a goods number typed; a quantity changed; the member's card scanned; the sale held and recalled
# from the held-sales board; Esc to the tender window; cash; save; the receipt printed. Then the
# databases must hold the slip, its lines, its tenders, the audit rows and the customer's totals
# exactly once and the printer file the receipt. Online (the store's main database, a SQLite file
# and, when ZEVPOS_TEST_PG names a cluster, a PostgreSQL database, beside the terminal's own) and
# offline (the terminal's database only). A picture of the sales screen in
# mid-sale is left in the build folder.
#   bash tests/e2e/sale.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: sale.sh BUILD_DIR}" && pwd)

work=$(mktemp -d /tmp/zevpos-e2e-sale.XXXXXX)
xvfb_pid="" pos_pid="" socat_pid=""
stop() {   # stop PID: ends a process this script started
  [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null || true
}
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
  echo "--- program output"; cat "$work/$pass/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
need_tools Xvfb xdotool python3 import socat psql
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
no_window() { [ -z "$(window "$1")" ]; }

# One value from a database (a SQLite file or "pg:HOST:PORT:USER:NAME"): sql DB QUERY [ARGS...]
# (an absent table counts 0 rows).
lib=$(cd "$(dirname "$0")/lib" && pwd)
sql() { python3 "$lib/db.py" "$@"; }
yymm=$(date +%y%m)
# Audit rows of a kind on a database.
audit() { sql "$1" "select count(*) from PosLogs$yymm where PlgSel = ?" "$2"; }
audit_is() { [ "$(audit "$1" "$2")" = "$3" ]; }
value_is() { local want=$1; shift; [ "$(sql "$@")" = "$want" ]; }

# The X server, shared by both passes.
start_xvfb "$work"

# A serial line: the program opens one end as its scanner port, the test writes at the other.
start_scanner() {
  socat -d -d pty,raw,echo=0 pty,raw,echo=0 2>"$dir/socat.log" </dev/null &
  socat_pid=$!
  wait_for 100 grep -q "starting data transfer loop" "$dir/socat.log" || fail "socat gave no pty pair"
  mapfile -t ptys < <(sed -n 's/.*PTY is \(\S*\).*/\1/p' "$dir/socat.log")
  scanner_port=${ptys[0]}
  exec 7<>"${ptys[1]}"   # held open: the pair lives while the test's end does
}
scan() { printf '%s\r' "$1" >&7; }

# A stored setting of the terminal, written as the program keeps them (INI, section ZevPosSet).
set_setting() {
  python3 - "$dir/config/ZevVelda.ini" "$1" "$2" <<'PY'
import re, sys
path, key, value = sys.argv[1:]
text = open(path, encoding="utf-8").read()
pattern = re.compile(rf"^{re.escape(key)}=.*$", re.IGNORECASE | re.MULTILINE)
line = f"{key}={value}"
text = pattern.sub(line, text) if pattern.search(text) else text.replace("[ZevPosSet]\n", f"[ZevPosSet]\n{line}\n", 1)
open(path, "w", encoding="utf-8").write(text)
PY
}

start_pos() {
  QT_QPA_PLATFORM=xcb "$build/zevpos" "${dirs[@]}" >"$dir/pos.log" 2>&1 </dev/null &
  pos_pid=$!
}

login() {   # login ONLINE|OFFLINE
  local id
  id=$(timeout 60 xdotool search --sync --onlyvisible --name '^로그인$' | head -n1) || fail "no login window"
  timeout 60 xdotool windowfocus --sync "$id" || fail "the login window took no focus"
  [ "$1" = OFFLINE ] && xdotool key F2
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 60 "$cashier_id"
  xdotool key Tab
  xdotool type --delay 60 "$cashier_pwd"
  xdotool key Return
  screen=$(timeout 60 xdotool search --sync --onlyvisible --name '^POS 판매' | head -n1) || fail "the sales screen did not open"
  timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
}

# The card stage: part of the sale paid by card through the approving simulator, and afterwards
# its card row (the number masked) checked on the databases. It waits for the card approval
# dialog, which is not on this branch yet; until then the whole sale is paid in cash.
card_stage() {
  echo "sale.sh [$pass]: card stage not run (the card approval dialog is not built yet)"
}

# The reprint stage: the quick reprint window prints the stored receipt of the sale again. It
# waits for the quick reprint window, which is not on this branch yet.
reprint_stage() {
  echo "sale.sh [$pass]: reprint stage not run (the quick reprint window is not built yet)"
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
  timeout 60 xdotool search --sync --onlyvisible --name '^대기현황 조회$' >/dev/null || fail "no held-sales board"
  xdotool key Return
  wait_for 600 audit_is "$main" 5 1 || fail "the held sale was not loaded back"
  wait_for 600 audit_is "$main" 101 2 || fail "the recalled sale lost its customer"

  # Esc hands the sale to the tender window.
  xdotool key Escape
  local cash
  cash=$(timeout 60 xdotool search --sync --onlyvisible --name '^계산결과$' | head -n1) || fail "no tender window"
  card_stage
  # F2: the rest in cash; Enter fills the cash box and goes to the save button, Enter saves.
  xdotool key F2 Return
  xdotool key Return
  timeout 60 xdotool search --sync --onlyvisible --name '^영수증$' >/dev/null || fail "the receipt was not offered"
  xdotool key Return
  wait_for 600 no_window '^계산결과$' || fail "the tender window stayed open"
  wait_for 600 audit_is "$main" 9 1 || fail "no audit row of the written sale"
  reprint_stage
}

# What the databases and the printer file hold after the sale.
check_sale() {
  python3 - "$lib" "$main" "$local" "$yymm" "$dir/data/receipts.prn" "$@" <<'PY' || fail "the written sale is not as expected"
import sys
sys.path.insert(0, sys.argv[1])
from db import Db
main_spec, local_path, yymm, printer, mode = sys.argv[2:7]
main, local = Db(main_spec), Db(local_path)
problems = []
def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r}, expected {want!r}")

# Goods 1, 2, 3 once each and goods 12 three times, at their prices.
price = {k: local.one("select GcdMech from GdsCode where GcdKey = ?", k)[0] for k in (1, 2, 3, 12)}
total = price[1] + price[2] + price[3] + 3 * price[12]

chit = main.one(f"select count(*), max(PctChtNo), max(PctHab), max(PctCstKey), max(PctDate) from PanChit{yymm}")
expect("slips", chit[0], 1)
expect("slip total", chit[2], total)
expect("slip customer", chit[3], 1)
no, chit_date = chit[1], chit[4]
lines = main.rows(f"select PcgGdsKey, PcgSu, PcgGum from PanGods{yymm} where PcgChtNo = ? order by PcgSeqNo", no)
expect("lines", [(k, q) for k, q, _ in lines], [(1, 1), (2, 1), (3, 1), (12, 3)])
expect("line amounts", sum(a for _, _, a in lines), total)
expect("tender lists", main.one(f"select count(*) from PanList{yymm}")[0], 1)
expect("cash", main.one(f"select PctMoney from PanChit{yymm}")[0], total)
expect("terminal copies", local.one(f"select count(*) from PanChitT{yymm}")[0], 1)
expect("terminal copy lines", local.one(f"select count(*) from PanGodsT{yymm}")[0], 4)
# The audit trail: login, four lines entered, the hold, its recall, the customer twice (scanned,
# recalled), the written sale.
for kind, want in ((91, 1), (1, 4), (4, 1), (5, 1), (101, 2), (9, 1)):
    expect(f"audit rows of kind {kind}", main.one(f"select count(*) from PosLogs{yymm} where PlgSel = ?", kind)[0], want)
# The member's visit and the sale's points counted once.
points = main.one(f"select PclGum09 from PanList{yymm}")[0]
if not points:
    problems.append("the sale gave the member no points")
member = main.one("select CcdTcnt, CcdCnt, CcdJumsu, CcdLpdate from CstCode where CcdKey = 1")
expect("member's visits, purchases, points, last purchase", tuple(member), (1, 1, points, chit_date))
expect("held sales left open", local.one("select count(*) from WatChitT where WctCommit = 0 and WctSss2 = 0")[0], 0)
if mode != "offline":
    # The terminal's own database holds its copy only, not the store's slip.
    expect("slips on the terminal's database", local.one(f"select count(*) from PanChit{yymm}")[0], 0)

# The receipt on the printer: once, with the store, every goods name and the total.
text = open(printer, "rb").read().decode("cp949", errors="replace")
expect("receipts printed", text.count("식별번호"), 1)
for name in ["제브 데모마트"] + [local.one("select GcdName from GdsCode where GcdKey = ?", k)[0].strip() for k in (1, 2, 3, 12)]:
    if name not in text:
        problems.append(f"the receipt lacks {name!r}")
if f"{total:,}" not in text:
    problems.append(f"the receipt lacks the total {total:,}")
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
  psql -X -q -h "$host" -p "$port" -U "$user" -d postgres -c "drop database if exists $pg_db" >/dev/null 2>&1 || true
}

run_pass() {   # run_pass online|online-pg|offline
  pass=$1
  dir="$work/$pass"
  mkdir -p "$dir"
  dirs=(--data-dir "$dir/data" --config-dir "$dir/config")
  local store=()
  if [ "$pass" = online-pg ]; then
    read -r host port user < <(pg_parts)
    pg_db="zt_e2e_sale_$$"
    store=(--main "server=$host:$port;driver={PostgreSQL};uid=$user;pwd=;database=$pg_db")
  fi
  "$build/zevpos_demo" "${dirs[@]}" "${store[@]}" >"$dir/demo.log" 2>&1 || { cat "$dir/demo.log"; fail "demo store not made"; }
  read -r cashier_id cashier_pwd < <(sed -n 's/^Cashier ID \(.*\), password \(.*\)$/\1 \2/p' "$dir/demo.log")
  [ -n "${cashier_id:-}" ] || fail "the demo store named no cashier"
  local=$dir/data/pos.db
  case $pass in
    online) main=$dir/data/main.db ;;
    online-pg) main="pg:$host:$port:$user:$pg_db" ;;
    offline) main=$local ;;
  esac
  member_card=$(sql "$local" "select CcdBarcode from CstCode where CcdKey = 1")
  [ -n "$member_card" ] || fail "the demo store has no member"
  start_scanner
  set_setting gsSetScan "9600,N,8,1"
  set_setting giSetScanPort 1
  set_setting gsPortDevCOM1 "$scanner_port"
  start_pos
  if [ "$pass" = offline ]; then login OFFLINE; else login ONLINE; fi
  kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"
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

run_pass online
if [ -n "${ZEVPOS_TEST_PG:-}" ]; then
  run_pass online-pg
else
  echo "sale.sh: ZEVPOS_TEST_PG is not set, the sale on a PostgreSQL main database is not run"
fi
run_pass offline
