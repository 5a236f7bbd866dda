#!/usr/bin/env bash
# A cashier's whole day on a fresh demo store, in the real program on a real X server (Xvfb, no
# window manager), by keys, mouse clicks on the sales screen's buttons and the serial scanner (a
# socat pty pair), the receipt printer a file and the card network the approving simulator:
#   1. online login; F1 in the closing window enters the opening float, Esc back;
#   2. goods by scanner, by goods number and by a Korean word through the goods lookup; the member
#      put on the sale through the customer search (last four digits of his mobile number);
#   3. the sale held, another sold for cash; the held one recalled and paid part cash, part card;
#   4. the cash sale recalled by 8888 and its slip number, its goods taken back as a return paid
#      out in cash; the day's sales in the sales inquiry and one reprinted;
#   5. a cash drop (code 4000);
#   6. quit, offline login, one sale; quit, online login: the offline sale uploaded;
#   7. the closing window: totals, the cash counter, the report printed (F7), the reset (F6).
# Then the databases and the printer file are checked. The store's main database is a SQLite file
# and, when ZEVPOS_TEST_PG names a cluster, a PostgreSQL database. A picture of each window on the
# way is kept in the build folder's e2e-day/sqlite and e2e-day/pg (one of the screen at a failure).
#   bash tests/e2e/day.sh BUILD_DIR [sqlite|pg [morning|evening]]
# One store only: the test runs each as a test of its own, and each store's day in two parts, so
# that neither comes near its time limit on a busy machine: the morning (steps 1-5, then the
# program quits) leaves the store, the terminal's folders and its figures in the build folder's
# e2e-day-run; the evening starts the program again on them (steps 6-7 and the checks).
set -euo pipefail
build=$(cd "${1:?usage: day.sh BUILD_DIR [sqlite|pg [morning|evening]]}" && pwd)
only=${2:-}
part=${3:-}
case $part in
  "") work=$(mktemp -d /tmp/zevpos-e2e-day.XXXXXX) ;;
  morning | evening)
    [ -n "$only" ] || { echo "day.sh: a part of the day is of one store (sqlite or pg)"; exit 1; }
    work=$build/e2e-day-run/$only
    # The morning starts the day afresh.
    [ "$part" = morning ] && rm -rf "$work"
    mkdir -p "$work" ;;
  *) echo "day.sh: no part '$part' (morning or evening)"; exit 1 ;;
esac
# Set once the morning has left its day for the evening.
kept=0
xvfb_pid="" pos_pid="" socat_pid=""
# The store's main database: a SQLite file, or a database of this run's own on the PostgreSQL
# cluster that ZEVPOS_TEST_PG names (dropped at the end).
pg_db=""
# The size of most touch terminals: every window of the day must fit it whole.
e2e_screen=1024x768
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

cleanup() {
  exec 7>&- 2>/dev/null || true
  stop "$pos_pid"; stop "$socat_pid"; stop "$xvfb_pid"
  [ "$kept" = 1 ] && return 0
  drop_pg_db
  rm -rf "$work"
}
trap cleanup EXIT
pass="" step="" dir=$work out=$build/e2e-day
fail() {
  echo "day.sh [$pass $step]: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$out/failed.png" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$dir/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool xkbcomp python3 import socat psql

shots=0
shot() {   # shot NAME: the screen as it is now, numbered in the order of the day
  shots=$((shots + 1))
  import -window root "$out/$(printf %02d $shots)-$1.png" || fail "no screenshot of $1"
}
typed() { xdotool type --delay 60 "$1"; xdotool key Return; }
back_to_screen() { timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus back"; }
# A message box by its title: the keys given go to it, and it must close.
answer() {   # answer TITLE-PATTERN WHAT KEY...
  local title=$1 what=$2; shift 2
  focus_window "$title" "$what" >/dev/null
  xdotool key "$@"
  wait_for 600 no_window "$title" || fail "the $what stayed open"
}
# Buttons without a key of their own (the sales screen's command row, the report options' 출력)
# are clicked with the mouse, by their offset from the window's bottom right corner.
inquiry_x=150 exit_x=62 button_y=23
click_in() {   # click_in WINDOW FROM-RIGHT FROM-BOTTOM
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  xdotool mousemove --window "$1" $((WIDTH - $2)) $((HEIGHT - $3)) click 1
}
click_button() { click_in "$screen" "$@"; }


# The paid sale's receipt question: the print choice (PgUp prints) or the yes/no question.
print_receipt() {
  local id
  wait_for 600 eval '[ -n "$(window "^영수증( 출력 선택)?$")" ]' || fail "no receipt question"
  id=$(window "^영수증( 출력 선택)?$")
  timeout 60 xdotool windowfocus --sync "$id" || fail "the receipt question took no focus"
  if [ -n "$(window '^영수증 출력 선택$')" ]; then xdotool key Prior; else xdotool key Return; fi
  wait_for 600 no_window '^계산결과$' || fail "the tender window stayed open"
  back_to_screen
}

run_day() {   # run_day sqlite|pg
  pass=$1
  dir=$work/$pass
  out=$build/e2e-day/$pass
  # What the evening needs of the morning: the store, the cashier, the figures the checks compare.
  local state=$work/$pass.state
  local kept_names=(shots pg_db cashier_id cashier_pwd dirs cash_slip card_slip return_slip float drop word)
  if [ "$part" = evening ]; then
    step=evening
    [ -s "$state" ] || fail "the morning left no day to go on with ($state)"
    source "$state"
    export DAY_WORD=$word
    if [ "$pass" = pg ]; then read -r host port user < <(pg_parts); fi
  else
    shots=0
    rm -rf "$out"
    mkdir -p "$dir" "$out"
    local store=()
    if [ "$pass" = pg ]; then
      read -r host port user < <(pg_parts)
      pg_db="zt_e2e_day_$$"
      store=(--main "server=$host:$port;driver={PostgreSQL};uid=$user;pwd=;database=$pg_db")
    fi
    # The store and the terminal: the demo store, its scanner on the pty pair.
    step=store
    make_store "${store[@]}"
  fi
  local_db=$dir/data/pos.db
  if [ "$pass" = pg ]; then main="pg:$host:$port:$user:$pg_db"; else main=$dir/data/main.db; fi
  printer=$dir/data/receipts.prn
  barcode() { sql "$local_db" "select GcdBarcode from GdsCode where GcdKey = ?" "$1"; }
  # Each run its own pty pair: the program finds the scanner at the run's port.
  start_scanner
  set_setting gsSetScan "9600,N,8,1" giSetScanPort 1 gsPortDevCOM1 "${ptys[0]}"
  slips() { sql "$1" "select count(*) from PanChit$yymm"; }
  slips_are() { [ "$(slips "$1")" = "$2" ]; }
  # Quit by the 종 료 button, Yes.
  quit_pos() {
    back_to_screen
    click_button "$exit_x" "$button_y"
    answer '^종료확인$' "exit question" Return
    wait_for 600 eval '! kill -0 "$pos_pid" 2>/dev/null' || fail "the program did not end"
    wait "$pos_pid" 2>/dev/null || true
    pos_pid=""
  }

  if [ "$part" != evening ]; then

    # 1. Online login; the opening float in the closing window (Esc on the empty grid reaches its
    #    button, Space opens it; F1, the amount, Enter), Esc back to the sales screen.
    step=1-float
    float=50000
    start_pos
    login ONLINE
    shot sales-screen
    xdotool key Escape space
    focus_window '^영업마감 내역$' "closing window" >/dev/null
    shot closing-window
    xdotool key F1
    focus_window '^초기잔액 입력!$' "float box" >/dev/null
    xdotool type --delay 60 "$float"
    shot float
    xdotool key Return
    wait_for 600 no_window '^초기잔액 입력!$' || fail "the float box stayed open"
    float_is() { value_is "$float" "$local_db" "select max(IntInitGum) from InitGum"; }
    wait_for 600 float_is || fail "the float was not stored"
    focus_window '^영업마감 내역$' "closing window" >/dev/null
    xdotool key Escape
    wait_for 600 no_window '^영업마감 내역$' || fail "the closing window stayed open"
    back_to_screen

    # 2. A sale by scanner (goods 1), goods number (goods 12, ten digits) and a Korean word through
    #    the goods lookup (F1, the word, Enter; Enter on the lookup's first row).
    step=2-sell
    scan "$(barcode 1)"
    wait_for 600 audit_is "$main" 1 1 || fail "the scan gave no goods line"
    typed 0000000012
    wait_for 600 audit_is "$main" 1 2 || fail "the goods number gave no goods line"
    word=김치
    export DAY_WORD=$word
    xdotool key F1
    focus_window '^상품찾기!!$' "goods search" >/dev/null
    xdotool type --delay 120 "$word"
    shot goods-search
    xdotool key Return
    focus_window '^상품 코드 조회' "goods lookup" >/dev/null
    shot goods-lookup
    xdotool key Return
    wait_for 600 no_window '^상품 코드 조회' || fail "the goods lookup did not close"
    back_to_screen
    wait_for 600 audit_is "$main" 1 3 || fail "the looked-up goods gave no line"
    # The member through the customer search: F2, "-" and the last four digits of his mobile number,
    # Enter (one customer found goes straight onto the sale, with his membership panel).
    phone=$(sql "$local_db" "select CcdHp from CstCode where CcdKey = 1")
    # The keys after F2 reach the search box it opens.
    xdotool key F2
    xdotool type --delay 60 -- "-${phone: -4}"
    shot customer-search
    xdotool key Return
    wait_for 600 audit_is "$main" 101 1 || fail "the customer search did not put the member on the sale"
    shot member-panel

    # 3. The sale held (PgDn); another sold for cash (Esc, F2, Enter fills what is due, Enter saves);
    #    the held one taken back from the board (PgDn on the empty grid, Enter) and paid part cash (F2
    #    and the amount), the rest by card (F3; the approval dialog: Up, a test card, Enter, Enter).
    step=3-hold
    xdotool key Next
    wait_for 600 value_is 1 "$local_db" "select count(*) from WatChitT" || fail "the sale was not held"
    wait_for 600 audit_is "$main" 4 1 || fail "no audit row of the hold"
    scan "$(barcode 2)"
    wait_for 600 audit_is "$main" 1 4 || fail "the second sale's scan gave no goods line"
    xdotool key Escape
    focus_window '^계산결과$' "tender window" >/dev/null
    shot tender-cash
    xdotool key F2 Return Return
    print_receipt
    wait_for 600 slips_are "$main" 1 || fail "the cash sale was not written"
    cash_slip=$(sql "$main" "select max(PctChtNo) from PanChit$yymm")
    xdotool key Next
    focus_window '^대기현황 조회$' "held-sales board" >/dev/null
    shot held-sales
    xdotool key Return
    wait_for 600 audit_is "$main" 5 1 || fail "the held sale was not taken back"
    back_to_screen
    xdotool key Escape
    focus_window '^계산결과$' "tender window" >/dev/null
    cash_part=3000
    xdotool key F2
    xdotool type --delay 60 "$cash_part"
    xdotool key F3
    focus_window '^카드승인/취소$' "card approval dialog" >/dev/null
    xdotool key Up
    xdotool type --delay 60 4111111111111111
    shot card-approval
    xdotool key Return Return
    wait_for 600 no_window '^카드승인/취소$' || fail "the card approval dialog stayed open"
    print_receipt
    wait_for 600 slips_are "$main" 2 || fail "the card sale was not written"
    card_slip=$(sql "$main" "select max(PctChtNo) from PanChit$yymm")

    # 4. The cash sale back by 8888 and its slip number; its goods taken back (Up, Enter on the
    #    line's quantity, -1, Enter) and the return paid out in cash. Then the sales inquiry (the
    #    판매보기 button) lists the day's slips; F4 reprints the one under the cursor (the first).
    step=4-return
    typed 8888
    typed "$cash_slip"
    wait_for 600 audit_is "$main" 104 1 || fail "the slip recall wrote no audit row"
    wait_for 600 audit_is "$main" 1 5 || fail "the recalled sale's line was not entered"
    shot slip-recalled
    xdotool key Up Return
    xdotool type --delay 60 -- -1
    xdotool key Return
    returned() { [ "$(sql "$1" "select count(*) from PosLogs$yymm where PlgSel = 2")" -ge 1 ]; }
    wait_for 600 returned "$main" || fail "the return's quantity was not taken"
    shot return-line
    xdotool key Escape
    focus_window '^계산결과$' "tender window of the return" >/dev/null
    shot tender-return
    xdotool key F2 Return Return
    print_receipt
    wait_for 600 slips_are "$main" 3 || fail "the return was not written"
    return_slip=$(sql "$main" "select max(PctChtNo) from PanChit$yymm")
    cp "$printer" "$dir/before-reprint.prn"
    back_to_screen
    click_button "$inquiry_x" "$button_y"
    focus_window '^판매조회$' "sales inquiry" >/dev/null
    shot sales-inquiry
    xdotool key F4
    reprinted() { [ "$(stat -c %s "$printer")" -gt "$(stat -c %s "$dir/before-reprint.prn")" ]; }
    wait_for 600 reprinted || fail "the sales inquiry reprinted nothing"
    focus_window '^판매조회$' "sales inquiry" >/dev/null
    xdotool key Escape
    wait_for 600 no_window '^판매조회$' || fail "the sales inquiry stayed open"
    back_to_screen

    # 5. A cash drop: code 4000, the amount, Enter, Yes; Esc.
    step=5-drop
    drop=10000
    typed 4000
    focus_window '^중간입금 내역$' "cash drops" >/dev/null
    xdotool type --delay 60 "$drop"
    shot cash-drop
    xdotool key Return
    answer '^중간입금 변경$' "drop question" Return
    dropped() { value_is "$drop" "$local_db" "select sum(IntMidGum) from InitGumLog where IntGuBun1 = 2"; }
    wait_for 600 dropped || fail "the drop was not stored"
    focus_window '^중간입금 내역$' "cash drops" >/dev/null
    xdotool key Escape
    wait_for 600 no_window '^중간입금 내역$' || fail "the cash drops stayed open"
    back_to_screen

    # 6. Quit (the 종 료 button, Yes), where the morning ends; start again, log in offline and sell
    #    once for cash; quit, start, log in online: the offline sale goes up to the main database.
    step=6-offline
    quit_pos
    if [ "$part" = morning ]; then
      word=$DAY_WORD
      # As globals: the evening reads them back inside this function, its cleanup the store's name.
      declare -p "${kept_names[@]}" | sed 's/^declare /declare -g /' >"$state"
      kept=1
      echo "day.sh [$pass]: the morning sold, held, returned and dropped; the evening goes on from $work"
      return 0
    fi
  fi
  step=6-offline
  start_pos
  login OFFLINE
  shot offline-screen
  scan "$(barcode 3)"
  offline_line() { [ "$(sql "$local_db" "select count(*) from PosLogs$yymm where PlgSel = 1 and PlgSss1 = 0")" -ge 1 ]; }
  wait_for 600 offline_line || fail "the offline scan gave no goods line"
  xdotool key Escape
  focus_window '^계산결과$' "offline tender window" >/dev/null
  xdotool key F2 Return Return
  print_receipt
  wait_for 600 slips_are "$local_db" 1 || fail "the offline sale was not written"
  offline_hab=$(sql "$local_db" "select PctHab from PanChit$yymm")
  slips_are "$main" 3 || fail "the offline sale reached the main database"
  quit_pos
  start_pos
  login ONLINE
  uploaded() { value_is 1 "$local_db" "select count(*) from PanChit$yymm where PctJunsong = 1"; }
  wait_for 600 uploaded || fail "the offline sale was not marked as sent"
  slips_are "$main" 4 || fail "the offline sale is not on the main database"
  shot after-upload

  # 7. The closing window: its totals, the cash counter (M, Esc), the report (F7, then a click on
  #    출력), the reset (F6, Yes, the cashier's password).
  step=7-closing
  xdotool key Escape space
  focus_window '^영업마감 내역$' "closing window" >/dev/null
  shot closing-totals
  xdotool key m
  focus_window '^잔돈계산기!!$' "cash counter" >/dev/null
  shot cash-counter
  xdotool key Escape
  wait_for 600 no_window '^잔돈계산기!!$' || fail "the cash counter stayed open"
  focus_window '^영업마감 내역$' "closing window" >/dev/null
  cp "$printer" "$dir/before-report.prn"
  xdotool key F7
  options=$(focus_window '^출력조건 선택$' "report options")
  shot report-options
  click_in "$options" 35 17
  wait_for 600 no_window '^출력조건 선택$' || fail "the report options stayed open"
  report_printed() { [ "$(stat -c %s "$printer")" -gt "$(stat -c %s "$dir/before-report.prn")" ]; }
  wait_for 600 report_printed || fail "no closing report printed"
  focus_window '^영업마감 내역$' "closing window" >/dev/null
  xdotool key F6
  answer '^마감내역삭제!!$' "reset question" Return
  focus_window '^비밀번호입력$' "password box" >/dev/null
  xdotool key ctrl+a
  xdotool type --delay 60 "$cashier_pwd"
  xdotool key Return
  wait_for 600 no_window '^비밀번호입력$' || fail "the password box stayed open"
  closed() { value_is 1 "$main" "select count(*) from TemData"; }
  wait_for 600 closed || fail "the closing summary is not on the main database"
  shot closed
  focus_window '^영업마감 내역$' "closing window" >/dev/null
  xdotool key Escape
  wait_for 600 no_window '^영업마감 내역$' || fail "the closing window stayed open"
  kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"

  # The day on the databases and the printer file.
  step=check
  python3 - "$pos_lib" "$main" "$local_db" "$yymm" "$dir" "$cash_slip" "$card_slip" "$return_slip" "$float" "$drop" <<'PY' || fail "the day is not as expected"
import os, sys
sys.path.insert(0, sys.argv[1])
from db import Db
main_path, local_path, yymm, run_dir = sys.argv[2:6]
cash_slip, card_slip, return_slip, float_, drop = (int(a) for a in sys.argv[6:11])
main, local = Db(main_path), Db(local_path)
problems = []
def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r}, expected {want!r}")

# Amounts as whole won (PostgreSQL gives them as decimals).
price = {k: int(local.one("select GcdMech from GdsCode where GcdKey = ?", k)[0]) for k in (1, 2, 3, 12)}
# The goods the lookup gave: the card sale's third line, named by the word typed.
word = os.environ["DAY_WORD"]
looked_up, name = main.one(f"select PcgGdsKey, GcdName from PanGods{yymm} join GdsCode on GcdKey = PcgGdsKey "
                           "where PcgChtNo = ? and PcgSeqNo = 3", card_slip)
if word not in name:
    problems.append(f"the looked-up goods {name!r} is not named {word!r}")
price[looked_up] = int(local.one("select GcdMech from GdsCode where GcdKey = ?", looked_up)[0])

# Four slips on the main database: the cash sale, the card sale, the return and the offline sale.
slips = main.rows(f"select PctChtNo, PctHab, PctMoney, PctCard, PctCardNo from PanChit{yymm} order by PctWrtdate, PctWrttime, PctChtNo")
expect("slips on the main database", len(slips), 4)
totals = {int(no): int(hab) for no, hab, *_ in slips}
expect("the cash sale", totals.get(cash_slip), price[2])
expect("the card sale", totals.get(card_slip), price[1] + price[12] + price[looked_up])
expect("the return, negated", totals.get(return_slip), -price[2])
expect("the offline sale", [h for no, h in totals.items() if no not in (cash_slip, card_slip, return_slip)], [price[3]])
card = main.one(f"select PctCardNo, PctMoney, PctCard from PanChit{yymm} where PctChtNo = ?", card_slip)
expect("the card sale's card and tenders", tuple(card), ("941085******7890", 3000, totals.get(card_slip, 0) - 3000))
# Each slip once on the terminal too, as its copies with the same sums; the offline one also as
# its own slip, now marked sent.
copies = dict(local.rows(f"select PctChtNo, PctHab from PanChitT{yymm}"))
expect("the terminal's copies", copies, totals)
expect("the offline slip on the terminal, marked sent", local.rows(f"select PctHab, PctJunsong from PanChit{yymm}"),
       [(price[3], 1)])
expect("slips marked sent on the main database", main.one(f"select count(*) from PanChit{yymm} where PctJunsong = 1")[0], 4)
# The audit trail of the day on the main database, the offline session's rows uploaded: three
# logins, two exits, six goods lines entered (three, one, the recalled one, the offline one), the
# hold and its recall, the customer (found, then recalled with the held sale), the slip recall,
# four sales written.
def audit(kind):
    return main.one(f"select count(*) from PosLogs{yymm} where PlgSel = ?", kind)[0]
for kind, want in ((91, 3), (92, 2), (1, 6), (4, 1), (5, 1), (101, 2), (104, 1), (9, 4)):
    expect(f"audit rows of kind {kind}", audit(kind), want)
expect("audit rows left unsent on the terminal", local.one(f"select count(*) from PosLogs{yymm} where PlgSss1 = 0")[0], 0)
# The float log (entered, then the drop) on the terminal, and the closing summary once on the main
# database: the float, the drop, the sales and what the drawer holds.
expect("the float log", local.rows("select IntInitGum, IntMidGum from InitGumLog where IntGuBun = 0 order by IntSeqNo"),
       [(float_, 0), (float_, drop)])
day_total = sum(totals.values())
cash = sum(h for no, h in totals.items() if no != card_slip) + 3000
summary = main.rows("select TemMnyInitGum, TemMnyDpsGum, TemHab, TemMoney, TemCard, TemMnyNowGum from TemData")
expect("the closing summary", summary, [(float_, drop, day_total, cash, day_total - cash, float_ + cash - drop)])
expect("closing summaries on the terminal", local.one("select count(*) from TemData")[0], 0)

# The printer file: the receipts (the card sale's two copies, the cash sale, the return, the
# offline sale, the reprint), the reprint behind its banner, and the closing report with the
# figures of the closing window.
text = open(os.path.join(run_dir, "data", "receipts.prn"), "rb").read().decode("cp949", errors="replace")
expect("receipts printed", text.count("식별번호"), 6)
expect("reprint banners", text.count("[재 발 행 영 수 증]"), 1)
expect("offline receipts", text.count("[오 프 라 인 모 드]"), 1)
for what, amount in (("cash sale", price[2]), ("return", -price[2]), ("offline sale", price[3])):
    if not any("총액:" in l and l.rstrip().endswith(f"{amount:,}") for l in text.splitlines()):
        problems.append(f"the {what}'s receipt is not printed ({amount:,})")
report = text[text.find("[영업 마감 내역]"):]
if not report.startswith("[영업 마감 내역]"):
    problems.append("no closing report printed")
for label, amount in (("기초잔액 :", float_), ("중간출금 :", drop), ("판매합계 :", day_total), ("(현금 +) :", cash),
                      ("(신용 -) :", day_total - cash), ("실 현 금 :", float_ + cash - drop)):
    if not any(label in l and l.rstrip().endswith(f"{amount:,}") for l in report.splitlines()):
        problems.append(f"the closing report lacks {label} {amount:,}")
# The card number in clear nowhere.
for folder, _, files in os.walk(run_dir):
    for f in files:
        path = os.path.join(folder, f)
        if any(c in open(path, "rb").read() for c in (b"9410851234567890", b"4111111111111111")):
            problems.append(f"a card number in clear in {os.path.relpath(path, run_dir)}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
  stop "$pos_pid"; pos_pid=""
  exec 7>&-
  stop "$socat_pid"; socat_pid=""
  echo "day.sh [$pass]: the whole day sold, returned, dropped, uploaded and closed"
}

start_xvfb "$work"
x_keys "김치" || fail "the keymap took no keys for the search word"
[ "$only" = pg ] || run_day sqlite
if [ "$only" = sqlite ]; then
  :
elif [ -n "${ZEVPOS_TEST_PG:-}" ]; then
  run_day pg
else
  echo "day.sh: ZEVPOS_TEST_PG is not set, the day on a PostgreSQL main database is not run"
fi
