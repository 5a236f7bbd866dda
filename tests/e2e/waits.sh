#!/usr/bin/env bash
# The long waits of a large store on the real window: the real program on an X server of its own
# (Xvfb, 1024x768), a store of 200,000 goods made from the demo store in seconds, and last year's
# twelve months on the terminal's file. Each wait is watched from the screen by zevpos_wait_watch:
# now and then part of the window is covered by another window and uncovered, and the time until
# the program has painted that part again is taken from the screen's pixels; the part that shows
# the wait's counts is looked at every 50 ms, and the longest time it stood still is noted. The
# waits: the first login's upload and master download with the goods' word index and 100,000
# customers (the login window), the purge at the sales screen's first activation, "CC" with a
# changed catalogue (the sales screen's wait panel; the customers come again in it) and, when
# ZEVPOS_TEST_PG names a cluster, the customers of the customer server (a database of this run's
# own there) taken by the sales screen's "통합고객" button (their own window), and the next login's
# code download in its own small window (the terminal set to it). Each must have been uncovered at
# least once and repainted within ZEVPOS_WAIT_REPAINT_MS (3000: the goal is 250 ms, the bound
# leaves room for the sanitized program on a loaded machine; before the waits let the window system
# through, parts stayed unpainted for tens of seconds), its counts never still for longer than
# ZEVPOS_WAIT_STILL_MS (3000: the goal is a change every second; before, minutes). The figures of each wait print either way.
#   bash tests/e2e/waits.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: waits.sh BUILD_DIR}" && pwd)
dir=$(mktemp -d /tmp/zevpos-e2e-waits.XXXXXX)
repaint_bound=${ZEVPOS_WAIT_REPAINT_MS:-3000}
still_bound=${ZEVPOS_WAIT_STILL_MS:-3000}
goods=${ZEVPOS_WAIT_GOODS:-200000}
customers=${ZEVPOS_WAIT_CUSTOMERS:-100000}
xvfb_pid="" pos_pid="" watch_pid="" landed_pid="" cst_db=""
cleanup() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null || true
  stop "$landed_pid"; stop "$pos_pid"; stop "$xvfb_pid"
  # Forced: the reader (lib/pos.sh) may keep a link to it while the script lives.
  [ -n "$cst_db" ] && psql -X -q -w -h "$pg_host" -p "$pg_port" -U "$pg_user" -d postgres \
    -c "drop database if exists $cst_db with (force)" >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "waits.sh: $*"
  x_state
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-waits-failed.png" 2>/dev/null || true
  echo "--- program output"; tail -n 40 "$dir/pos.log" 2>/dev/null || true
  exit 1
}
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/session.sh"
source "$lib/pos.sh"
need_tools Xvfb xdotool python3 import

# --- the store
SECONDS=0
make_store
python3 "$lib/large_store.py" goods "$dir/data/main.db" "$goods" || fail "goods not made"
python3 "$lib/large_store.py" months "$dir/data/pos.db" "$dir/data/main.db" 10000 || fail "old months not made"
python3 "$lib/large_store.py" customers "$dir/data/main.db" "$customers" 0 || fail "customers not made"
main_customers=$((customers + 3))
# The customer server: a demo store's database on the test cluster, its customers those of store 1
# (the terminal's on that server), named in the main's settings.
if [ -n "${ZEVPOS_TEST_PG:-}" ]; then
  need_tools psql
  pg_host=$(sed -n 's/.*server=\([^;:]*\).*/\1/p' <<<"$ZEVPOS_TEST_PG")
  pg_port=$(sed -n 's/.*server=[^;:]*:\([^;]*\).*/\1/p' <<<"$ZEVPOS_TEST_PG")
  pg_user=$(sed -n 's/.*uid=\([^;]*\).*/\1/p' <<<"$ZEVPOS_TEST_PG")
  cst_db="zt_e2e_waits_cst_$$"
  cst="pg:$pg_host:$pg_port:$pg_user:$cst_db"
  mkdir -p "$dir/cst"
  "$build/zevpos_demo" --data-dir "$dir/cst" --config-dir "$dir/cst" \
    --main "server=$pg_host:$pg_port;driver={PostgreSQL};uid=$pg_user;pwd=;database=$cst_db" >"$dir/cst/demo.log" 2>&1 \
    || { cat "$dir/cst/demo.log"; fail "the customer server not made"; }
  python3 "$lib/large_store.py" customers "$cst" "$customers" 1 || fail "the customer server's customers not made"
  python3 "$lib/large_store.py" cst_server "$dir/data/main.db" "$cst" 1 || fail "the customer server not named"
fi
echo "store made in ${SECONDS} s: $((goods + 300)) goods, $main_customers customers, 12 old months of 10,000 slips"

e2e_screen=1024x768
start_xvfb "$dir"
# A part of a window, inside it: X,Y,W,H.
login_cover=20,56,150,40 login_counts=10,200,400,22
screen_cover=660,470,200,120 screen_counts=306,316,308,48
# The small download windows (the customers' own, the code download's) and the sales screen's
# buttons that open the customers' and end the program (X Y inside the screen). The windows have
# no title of their own: the X server is told the program's name only as the newer name property,
# which xdotool's search by name does not read, so each window shown is asked.
cst_cover=20,8,140,22 cst_counts=10,60,340,70 cst_button="869 362" exit_button="973 746"
cst_window() {
  local id
  for id in $(windows ''); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = ZevPOS ] && { echo "$id"; return 0; }
  done
  return 0
}

# --- the watch of one wait
watch_start() {   # watch_start WINDOW COVER COUNTS
  exec {watch_in}> >(exec "$build/zevpos_wait_watch" "$1" "$2" "$3" >"$dir/watch.txt" 2>&1)
  watch_pid=$!
  wait_for 100 grep -q '^watching' "$dir/watch.txt" || fail "the watch did not start: $(cat "$dir/watch.txt")"
}
checked=0
# The customers are copied in one transaction after the tables before them: the time from the
# commit before to theirs is how long the cashier watched their part, which must last long enough
# to be checked.
customers_landed() {
  rm -f "$dir/landed.txt"
  python3 "$lib/large_store.py" landed "$dir/data/pos.db" CstCode "$main_customers" >"$dir/landed.txt" 2>&1 &
  landed_pid=$!
}
customers_part() {   # customers_part WHAT
  wait_for 600 grep -q '^landed' "$dir/landed.txt" || fail "$1: the customers did not come ($(cat "$dir/landed.txt"))"
  stop "$landed_pid"
  local ms; ms=$(sed -n 's/^landed //p' "$dir/landed.txt")
  echo "WAIT $1: the customers' part lasted at least $ms ms"
  [ "$ms" -ge 1000 ] || fail "$1: the customers' part ($ms ms) was too short to watch"
}
watch_end() {   # watch_end WHAT: the wait's figures, checked against the bounds
  exec {watch_in}>&-
  wait_for 600 grep -q '^uncovered' "$dir/watch.txt" || fail "$1: the watch did not end"
  watch_pid=""
  local line; line=$(grep '^uncovered' "$dir/watch.txt")
  echo "WAIT $1: $line"
  read -r _ uncovered _ unpainted _ still _ lasted _ each <<<"$line"
  [ "$uncovered" -ge 1 ] || fail "$1 ($lasted ms) was never uncovered: too short to watch"
  [ "$unpainted" -le "$repaint_bound" ] || fail "$1: a part uncovered stayed unpainted $unpainted ms (each: $each)"
  [ "$still" -le "$still_bound" ] || fail "$1: its counts stood still $still ms"
  checked=$((checked + 1))
}

# --- the login: the master download of the new catalogue and its word index
start_pos
login_window=$(await_window '^로그인$') || fail "no login window"
timeout 60 xdotool windowfocus --sync "$login_window" || fail "the login window took no focus"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "$cashier_id"
xdotool key Tab
xdotool type --delay 60 "$cashier_pwd"
watch_start "$login_window" "$login_cover" "$login_counts"
customers_landed
xdotool key Return
# The watch ends when the login window goes, the sales screen then comes.
wait_for 18000 grep -q '^uncovered' "$dir/watch.txt" || fail "the login did not end"
watch_end "login's download"
customers_part "login's download"
screen=$(await_window '^POS 판매') || fail "the sales screen did not open"

# --- the purge at the sales screen's first activation: last year's months go
year=$(($(date +%Y) - 1))
old_months() { sql "$dir/data/pos.db" "select count(*) from PanChitT where PctYear = ?" "$year"; }
watch_start "$screen" "$screen_cover" "$screen_counts"
wait_for 6000 eval '[ "$(old_months)" = 0 ]' || fail "the purge did not end"
until_gone() { [ -z "$(sql "$dir/data/pos.db" "select name from sqlite_master where name = ?" "PanGods${year: -2}12")" ]; }
wait_for 6000 until_gone || fail "the purge left last year's tables"
watch_end "purge"

# --- "CC" with a changed catalogue: every 50th goods renamed on the main
python3 "$lib/large_store.py" rename "$dir/data/main.db" 50 || fail "goods not renamed"
python3 "$lib/large_store.py" customers "$dir/data/main.db" 1000 0 || fail "customers not added"
main_customers=$((main_customers + 1000))
timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
eval "$(xdotool getwindowgeometry --shell "$screen" | grep -E '^(WIDTH|HEIGHT)=')"
xdotool mousemove --window "$screen" $((WIDTH * 46 / 100)) $((HEIGHT - 23)) click 1   # CC
ask=$(await_window '^코드수신$') || fail "CC asked nothing"
timeout 60 xdotool windowfocus --sync "$ask" || fail "the question took no focus"
watch_start "$screen" "$screen_cover" "$screen_counts"
customers_landed
xdotool key Return
renamed() { [ "$(sql "$dir/data/pos.db" "select count(*) from GdsCode where GcdName like '%*'")" -gt 0 ]; }
wait_for 6000 eval 'renamed && [ -n "$(window "^코드수신$")" ]' || fail "CC did not end"
watch_end "CC"
customers_part "CC"
xdotool windowfocus --sync "$(window '^코드수신$')" && xdotool key Return

# --- the customer server's customers, by the sales screen's "통합고객(1)" button
if [ -n "$cst_db" ]; then
  wait_for 600 no_window '^코드수신$' || fail "CC's message did not close"
  timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
  xdotool mousemove --window "$screen" $cst_button click 1
  ask=$(await_window '^고객수신$') || fail "the customers' button asked nothing"
  timeout 60 xdotool windowfocus --sync "$ask" || fail "the question took no focus"
  xdotool key Return
  # Their window, found once it is up.
  wait_for 600 eval '[ -n "$(cst_window)" ]' || fail "no window of the customers' download"
  watch_start "$(cst_window)" "$cst_cover" "$cst_counts"
  wait_for 6000 eval '[ -z "$(cst_window)" ]' || fail "the customers' download did not end"
  watch_end "customer server's customers"
  [ -z "$(window '^고객수신$')" ] || fail "the customers' download failed"
  value_is "$customers" "$dir/data/pos.db" "select count(*) from CstCodeTs" || fail "the customers' download left $(sql "$dir/data/pos.db" "select count(*) from CstCodeTs") customers of $customers"
else
  echo "waits.sh: ZEVPOS_TEST_PG is not set, the customer server's download is not watched"
fi

# --- the next morning's code download in its own window (the terminal set to it), 1,000 customers more
timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
xdotool mousemove --window "$screen" $exit_button click 1
ask=$(await_window '^종료확인$') || fail "the exit asked nothing"
timeout 60 xdotool windowfocus --sync "$ask" || fail "the exit question took no focus"
xdotool key Return
wait_for 600 eval '! kill -0 "$pos_pid" 2>/dev/null' || fail "the program did not end"
wait "$pos_pid" 2>/dev/null || true
pos_pid=""
python3 "$lib/large_store.py" customers "$dir/data/main.db" 1000 0 || fail "customers not added"
main_customers=$((main_customers + 1000))
set_setting giSetCcBcp 1 gsCodeDate 20000101
start_pos
login_window=$(await_window '^로그인$') || fail "no login window the second time"
timeout 60 xdotool windowfocus --sync "$login_window" || fail "the login window took no focus"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "$cashier_id"
xdotool key Tab
xdotool type --delay 60 "$cashier_pwd"
customers_landed
xdotool key Return
wait_for 600 eval '[ -n "$(cst_window)" ]' || fail "no window of the code download"
watch_start "$(cst_window)" "$cst_cover" "$cst_counts"
wait_for 18000 eval '[ -z "$(cst_window)" ]' || fail "the code download did not end"
watch_end "code download's window"
customers_part "code download's window"
await_window '^POS 판매' >/dev/null || fail "the sales screen did not open the second time"

echo "waits watched: $checked in ${SECONDS} s"
