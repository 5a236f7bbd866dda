#!/usr/bin/env bash
# One terminal of a store's day in the real program, driven through its windows by the line
# protocol of the headless sale peer's command mode. A command a line on stdin, each answered by
# "DONE command" or "FAIL command why":
#   login            the login window, online (the sales kept offline go up there); a
#                    logged-in terminal quits and starts again first
#   sell N [member K] N sales by scanner, paid in the tender window, the receipt printed; every
#                    second to customer K (found by his number through the customer search),
#                    every third by card through the approving simulator
#   close            the closing window: the report printed (F7), the reset (F6); answered
#                    "CLOSED number total kept|sent" first, the total the report's
#   quit             the program ends, and this script with it
# Each message the program showed the cashier comes out as "MSG text" (the program logs them),
# and the switch to the terminal's own database as "OFFLINE". The terminal has its own X server,
# settings and data folders, local SQLite file, scanner (a socat pty pair) and printer file, and
# reaches the main database and the customer server through the relay its caller gives. It stops
# only what it started, also on failure (a picture of the screen then goes beside PICTURE).
#   day_terminal.sh BUILD_DIR WORK_DIR POS MAIN_TEXT MAIN_DB CST_DB CST_PORT [PICTURE]
#     MAIN_TEXT         the main database as the terminal reaches it (through the relay)
#     MAIN_DB, CST_DB   the main database and the customer server as this script reads them
#                       ("pg:HOST:PORT:USER:NAME", not through the relay)
#     CST_PORT          the customer server's port as the terminal reaches it (the relay's)
#     PICTURE           where the sales screen's picture goes once it has switched offline
set -euo pipefail
build=$(cd "$1" && pwd)
dir=$2 pos_no=$3 main_text=$4 main_db=$5 cst_db=$6 cst_port=$7 picture=${8:-}
mkdir -p "$dir"
# The protocol on fd 5; what the tools say goes to the script's log.
exec 5>&1 >>"$dir/script.log" 2>&1
say() { printf '%s\n' "$*" >&5; echo ">> $*"; }

command="" xvfb_pid="" pos_pid="" socat_pid=""
cleanup() {
  exec 7>&- 2>/dev/null || true
  stop "$pos_pid"; stop "$socat_pid"; stop "$xvfb_pid"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# A failure: the screen, the windows and the program's output beside PICTURE (the caller ends
# the script once it reads the FAIL line), then the FAIL line.
fail() {
  echo "${command:-start}: $*"
  if [ -n "${DISPLAY:-}" ]; then
    echo "--- windows:"; xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null || true
    [ -n "$picture" ] && import -window root "$(dirname "$picture")/gui-terminal-failed.png" 2>/dev/null || true
  fi
  echo "--- program output"; tail -n 80 "$dir/pos.log" 2>/dev/null || true
  [ -n "$picture" ] && cp "$dir/script.log" "$(dirname "$picture")/gui-terminal-failed.log" 2>/dev/null || true
  say "FAIL ${command:-start} $*"
  exit 1
}
lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$lib/session.sh"
source "$lib/pos.sh"
need_tools Xvfb xdotool socat import python3 psql

# The store as the terminal sees it: the demo store's masters and cashier loaded into the day's
# main database where its tables are still empty, the terminal's own SQLite file beside.
make_store --main "$main_text"
local_db=$dir/data/pos.db
printer=$dir/data/receipts.prn
start_scanner
# The customers are fetched from the customer server at the day's first link, for the offline
# hours (giSetCcBcp, giSetCcNot).
set_setting giSetPosNo "$pos_no" gsSetScan "9600,N,8,1" giSetScanPort 1 gsPortDevCOM1 "$scanner_port" \
  giSetCcBcp 1 giSetCcNot 0
start_xvfb "$dir"
: >"$dir/pos.log"

# --- what the program says
log_seen=0 offline=0 cst_offline=0
# The program's messages since the last look, one MSG line each; OFFLINE after the switch's.
report_messages() {
  local n line text
  n=$(wc -l <"$dir/pos.log")
  [ "$n" -gt "$log_seen" ] || return 1
  while IFS= read -r line; do
    case $line in
      "message: "*)
        text=${line#message: }
        say "MSG $text"
        if [ "$text" = "오프라인으로 전환합니다 !" ]; then say OFFLINE; offline=1; fi
        if [ "$text" = "통합고객 오프라인으로 전환합니다 !" ]; then cst_offline=1; fi ;;
    esac
  done < <(sed -n "$((log_seen + 1)),${n}p" "$dir/pos.log")
  log_seen=$n
}
messages_seen() { grep -c '^message: ' "$dir/pos.log" || true; }
# The link checks' messages (통신오류) are answered as the cashier does, whenever they come.
gone() { ! windows "$1" | grep -qx "$2"; }
answer_boxes() {
  local id
  id=$(window '^통신오류$')
  [ -n "$id" ] || return 1
  timeout 60 xdotool windowfocus --sync "$id" || true
  xdotool key Return
  wait_for 600 gone '^통신오류$' "$id" || fail "the 통신오류 message stayed open"
  report_messages || true
  return 0
}
# until_ready WHAT TENTHS CONDITION...: polls the condition, answering the link checks meanwhile.
until_ready() {
  local what=$1 tries=$2 t; shift 2
  for ((t = 0; t < tries; t++)); do
    if "$@"; then return 0; fi
    answer_boxes || tick
  done
  fail "$what"
}
# has_window TITLE: a window of that title shows; its id in found (each look is a process).
has_window() { found=$(window "$1"); [ -n "$found" ]; }
open_window() {   # open_window TITLE WHAT: waits for it and gives it the keyboard
  until_ready "no $2" 600 has_window "$1"
  timeout 60 xdotool windowfocus --sync "$found" || fail "the $2 took no focus"
}
close_window() { until_ready "the $2 stayed open" 600 no_window "$1"; }
# The sales screen is looked for once a run of the program (a program started again may give its
# windows the ids of the last one's).
screen=""
back_to_screen() {
  if [ -z "$screen" ]; then
    until_ready "no sales screen" 600 has_window '^POS 판매'
    screen=$found
  fi
  timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
}

# --- what the databases hold (the main database read directly, the terminal's own file)
yymm=$(date +%y%m)
count_on() {   # count_on MAIN-QUERY LOCAL-QUERY [ARGS]: the sum of both
  echo $(($(sql "$main_db" "$1" "${@:3}") + $(sql "$local_db" "$2" "${@:3}")))
}
# Audit rows of a kind: this terminal's on main, and those on its own database.
audits() {
  count_on "select count(*) from PosLogs$yymm where PlgSel = ? and PlgPosNo = $pos_no" \
    "select count(*) from PosLogs$yymm where PlgSel = ?" "$1"
}
more_audits() { [ "$(audits "$1")" -gt "$2" ]; }
copies() { sql "$local_db" "select count(*) from PanChitT$yymm"; }
more_copies() { [ "$(copies)" -gt "$1" ]; }
barcode() { sql "$local_db" "select GcdBarcode from GdsCode where GcdKey = ?" "$1"; }
printed_more() { [ "$(stat -c %s "$printer" 2>/dev/null || echo 0)" -gt "$1" ]; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# --- the commands
logged_in=0 index=0
click_in() {   # click_in WINDOW FROM-RIGHT FROM-BOTTOM
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  xdotool mousemove --window "$1" $((WIDTH - $2)) $((HEIGHT - $3)) click 1
}
# The sales screen's command buttons have no keys: clicked by their offset from its bottom right
# corner.
click_screen() { back_to_screen; click_in "$screen" "$@"; }
quit_pos() {
  click_screen 62 23   # 종 료
  open_window '^종료확인$' "exit question"
  xdotool key Return
  until_ready "the program did not end" 600 eval '! kill -0 "$pos_pid" 2>/dev/null'
  wait "$pos_pid" 2>/dev/null || true
  pos_pid="" screen=""
  report_messages || true
}
unsent() {
  echo $(($(sql "$local_db" "select count(*) from PanChit$yymm where PctJunsong = 0") \
    + $(sql "$local_db" "select count(*) from PosLogs$yymm where PlgSss1 = 0") \
    + $(sql "$local_db" "select count(*) from PanChitOff") + $(sql "$local_db" "select count(*) from TemData")))
}
settled_online() {
  [ "$(unsent)" = 0 ] && [ "$(sql "$local_db" "select count(*) from CstCodeTs")" -gt 0 ]
}
do_login() {
  if [ "$logged_in" = 1 ]; then quit_pos; fi
  start_pos
  screen="" log_seen=0 offline=0 cst_offline=0
  open_window '^로그인$' "login window"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 60 "$cashier_id"
  xdotool key Tab
  xdotool type --delay 60 "$cashier_pwd"
  xdotool key Return
  back_to_screen
  logged_in=1
  # Online the sales kept offline go up, the customers' queue goes to their server and the
  # customers come down once a day.
  until_ready "the login left work undone ($(unsent) rows)" 1800 settled_online
  back_to_screen
}

# The paid sale's receipt question: the print choice (PgUp prints) or the yes/no question.
print_receipt() {
  local size=$1
  until_ready "no receipt question" 1200 has_window '^영수증( 출력 선택)?$'
  timeout 60 xdotool windowfocus --sync "$found" || fail "the receipt question took no focus"
  if [ -n "$(window '^영수증 출력 선택$')" ]; then xdotool key Prior; else xdotool key Return; fi
  close_window '^계산결과$' "tender window"
  until_ready "no receipt printed" 600 printed_more "$size"
}

# A sale's stamp is the second it is written in: the next one is paid in a later second (waited
# for once its goods and member are on, which mostly take longer).
sold_at=0
second_passed() { [ "$EPOCHSECONDS" -gt "$sold_at" ]; }
sell_one() {   # sell_one MEMBER-NUMBER (empty for none)
  index=$((index + 1))
  local member=$1 goods=$((index % 7 + 1)) n
  back_to_screen
  n=$(audits 1)
  until_ready "the scanner port stayed closed" 600 scanner_open
  scan "$(barcode "$goods")"
  until_ready "the scan gave no goods line" 1200 more_audits 1 "$n"
  # The picture once both links are lost, with a goods on the sale.
  if [ "$offline" = 1 ] && [ "$cst_offline" = 1 ] && [ -n "$picture" ] && [ ! -s "$picture" ]; then
    back_to_screen
    import -window root "$picture" || fail "no picture of the offline sales screen"
  fi
  if [ -n "$member" ]; then
    # F2 opens the customer search after the link checks: a message they bring swallows what was
    # typed, which is then typed again.
    n=$(audits 101)
    local seen tries
    for ((tries = 0; tries < 3; tries++)); do
      back_to_screen
      seen=$(messages_seen)
      [ "$tries" = 0 ] && xdotool key F2
      xdotool type --delay 60 "$member"
      xdotool key Return
      for ((t = 0; t < 600; t++)); do
        more_audits 101 "$n" && break 2
        [ "$(messages_seen)" != "$seen" ] && { answer_boxes || true; break; }
        tick
      done
    done
    more_audits 101 "$n" || fail "the customer search did not put the member on the sale"
  fi
  local slips size
  slips=$(copies) size=$(size_of "$printer")
  until_ready "the clock stood still" 50 second_passed
  back_to_screen
  xdotool key Escape
  open_window '^계산결과$' "tender window"
  if ((index % 3 == 0)); then
    # Part cash, the rest by card: the approval dialog (Up, a test card, Enter, Enter).
    xdotool key F2
    xdotool type --delay 60 1000
    xdotool key F3
    open_window '^카드승인/취소$' "card approval dialog"
    xdotool key Up
    xdotool type --delay 60 4111111111111111
    xdotool key Return Return
    close_window '^카드승인/취소$' "card approval dialog"
  else
    xdotool key F2 Return Return
  fi
  print_receipt "$size"
  until_ready "the sale was not written" 600 more_copies "$slips"
  sold_at=$EPOCHSECONDS
  report_messages || true
  say "OK $index $(sql "$local_db" "select max(PctChtNo) from PanChitT$yymm")"
}

do_sell() {   # do_sell N [member K]
  local n=$1 member_no=""
  [ "${2:-}" = member ] && member_no=$(sql "$cst_db" "select CcdNo from CstCode where CcdKey = ?" "$3")
  for ((s = 0; s < n; s++)); do
    if (((index + 1) % 2 == 0)) && [ -n "$member_no" ]; then sell_one "$member_no"; else sell_one ""; fi
  done
}

closings() { count_on "select count(*) from TemData where TemPosNo = $pos_no" "select count(*) from TemData"; }
do_close() {
  local before size
  before=$(closings) size=$(size_of "$printer")
  # The 영업마감 button, by its offset from the sales screen's bottom right corner.
  click_screen 587 23
  open_window '^영업마감 내역$' "closing window"
  xdotool key F7
  open_window '^출력조건 선택$' "report options"
  click_in "$found" 35 17   # 출력
  close_window '^출력조건 선택$' "report options"
  until_ready "no closing report printed" 600 printed_more "$size"
  open_window '^영업마감 내역$' "closing window"
  xdotool key F6
  open_window '^마감내역삭제!!$' "reset question"
  xdotool key Return
  open_window '^비밀번호입력$' "password box"
  xdotool key ctrl+a
  xdotool type --delay 60 "$cashier_pwd"
  xdotool key Return
  close_window '^비밀번호입력$' "password box"
  more_closings() { [ "$(closings)" -gt "$before" ]; }
  until_ready "the closing summary was not written" 600 more_closings
  open_window '^영업마감 내역$' "closing window"
  xdotool key Escape
  close_window '^영업마감 내역$' "closing window"
  report_messages || true
  # The total as the report printed it (the closing window's figures).
  local total no how=sent
  total=$(python3 - "$printer" <<'PY'
import sys
text = open(sys.argv[1], "rb").read().decode("cp949", errors="replace")
report = text[text.rfind("[영업 마감 내역]"):]
for line in report.splitlines():
    if "판매합계 :" in line:
        print(line.split()[-1].replace(",", ""))
        break
PY
)
  [ -n "$total" ] || fail "the closing report has no sales total"
  no=$(sql "$main_db" "select max(TemChtNo) from TemData where TemPosNo = ?" "$pos_no")
  [ "$offline" = 1 ] && how=kept
  say "CLOSED ${no:-0} $total $how"
}

while IFS= read -r line; do
  read -r -a words <<<"$line"
  [ "${#words[@]}" -gt 0 ] || continue
  command=${words[0]}
  case $command in
    quit) break ;;
    login) do_login ;;
    sell) do_sell "${words[1]:-0}" "${words[2]:-}" "${words[3]:-}" ;;
    close) do_close ;;
    *) say "FAIL $command unknown command"; continue ;;
  esac
  report_messages || true
  say "DONE $command"
done
command=quit
[ "$logged_in" = 1 ] && quit_pos
exit 0
