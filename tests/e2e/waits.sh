#!/usr/bin/env bash
# The long waits of a large store on the real window: the real program on an X server of its own
# (Xvfb, 1024x768), a store of 200,000 goods made from the demo store in seconds, and last year's
# twelve months on the terminal's file. Each wait is watched from the screen by zevpos_wait_watch:
# now and then part of the window is covered by another window and uncovered, and the time until
# the program has painted that part again is taken from the screen's pixels; the part that shows
# the wait's counts is looked at every 50 ms, and the longest time it stood still is noted. The
# waits: the first login's upload and master download with the goods' word index (the login
# window), the purge at the sales screen's first activation and "CC" with a changed catalogue (the
# sales screen's wait panel). Each must have been uncovered at least once and repainted within
# ZEVPOS_WAIT_REPAINT_MS (3000: the goal is 250 ms, the bound leaves room for the sanitized program
# on a loaded machine; before the waits let the window system through, parts stayed unpainted for
# tens of seconds), its counts never still for longer than ZEVPOS_WAIT_STILL_MS (3000: the goal is
# a change every second; before, minutes). The figures of each wait print either way.
#   bash tests/e2e/waits.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: waits.sh BUILD_DIR}" && pwd)
dir=$(mktemp -d /tmp/zevpos-e2e-waits.XXXXXX)
repaint_bound=${ZEVPOS_WAIT_REPAINT_MS:-3000}
still_bound=${ZEVPOS_WAIT_STILL_MS:-3000}
goods=${ZEVPOS_WAIT_GOODS:-200000}
xvfb_pid="" pos_pid="" watch_pid=""
cleanup() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null || true
  stop "$pos_pid"; stop "$xvfb_pid"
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
echo "store made in ${SECONDS} s: $((goods + 300)) goods, 12 old months of 10,000 slips"

e2e_screen=1024x768
start_xvfb "$dir"
# A part of a window, inside it: X,Y,W,H.
login_cover=20,56,150,40 login_counts=10,200,400,22
screen_cover=660,470,200,120 screen_counts=306,316,308,48

# --- the watch of one wait
watch_start() {   # watch_start WINDOW COVER COUNTS
  exec {watch_in}> >(exec "$build/zevpos_wait_watch" "$1" "$2" "$3" >"$dir/watch.txt" 2>&1)
  watch_pid=$!
  wait_for 100 grep -q '^watching' "$dir/watch.txt" || fail "the watch did not start: $(cat "$dir/watch.txt")"
}
checked=0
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
xdotool key Return
# The watch ends when the login window goes, the sales screen then comes.
wait_for 18000 grep -q '^uncovered' "$dir/watch.txt" || fail "the login did not end"
watch_end "login's download"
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
timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
eval "$(xdotool getwindowgeometry --shell "$screen" | grep -E '^(WIDTH|HEIGHT)=')"
xdotool mousemove --window "$screen" $((WIDTH * 46 / 100)) $((HEIGHT - 23)) click 1   # CC
ask=$(await_window '^코드수신$') || fail "CC asked nothing"
timeout 60 xdotool windowfocus --sync "$ask" || fail "the question took no focus"
watch_start "$screen" "$screen_cover" "$screen_counts"
xdotool key Return
renamed() { [ "$(sql "$dir/data/pos.db" "select count(*) from GdsCode where GcdName like '%*'")" -gt 0 ]; }
wait_for 6000 eval 'renamed && [ -n "$(window "^코드수신$")" ]' || fail "CC did not end"
watch_end "CC"
xdotool windowfocus --sync "$(window '^코드수신$')" && xdotool key Return

echo "waits watched: $checked in ${SECONDS} s"
