# The program and its windows, for the scripts that drive a whole run; sourced after session.sh.
# Expects build (the build folder), dir (this run's folder) and fail().

# Waits for a window and gives it the keyboard (there is no window manager to do it): keys sent
# before would reach the window under it. Prints its id (a failure says why on stderr: callers
# often drop the id).
focus_window() {   # focus_window TITLE-PATTERN WHAT
  local id
  id=$(await_window "$1") || fail "no $2" >&2
  timeout 60 xdotool windowfocus --sync "$id" || fail "the $2 took no focus" >&2
  echo "$id"
}

# One value from a database (a SQLite file or "pg:HOST:PORT:USER:NAME"): sql DB QUERY [ARGS...]
# (an absent table counts 0 rows).
# The looks go to one reader that lives as long as the script (db.py --serve), through a pair of
# fifos opened once; a Python a look would cost more than the look on a busy machine.
pos_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pos_db_fifos=$(mktemp -d /tmp/zevpos-e2e-db.XXXXXX)
mkfifo "$pos_db_fifos/ask" "$pos_db_fifos/answer"
python3 "$pos_lib/db.py" --serve <"$pos_db_fifos/ask" >"$pos_db_fifos/answer" &
exec {pos_db_ask}>"$pos_db_fifos/ask" {pos_db_answer}<"$pos_db_fifos/answer"
rm -rf "$pos_db_fifos"
sql() {
  local reply
  printf '%s\0' "$#" "$@" >&"$pos_db_ask" || return 1
  IFS= read -r -d '' -t 300 -u "$pos_db_answer" reply || { echo "sql: no answer from the reader" >&2; return 1; }
  [ "${reply:0:1}" = 0 ] || return 1
  printf '%s\n' "${reply:1}"
}
yymm=$(date +%y%m)
# Audit rows of a kind on a database.
audit() { sql "$1" "select count(*) from PosLogs$yymm where PlgSel = ?" "$2"; }
audit_is() { [ "$(audit "$1" "$2")" = "$3" ]; }
value_is() { local want=$1; shift; [ "$(sql "$@")" = "$want" ]; }

# make_store [--main CONNECTION]: a fresh demo store in $dir; its cashier in cashier_id and
# cashier_pwd, the program's folder options in dirs.
make_store() {
  dirs=(--data-dir "$dir/data" --config-dir "$dir/config")
  "$build/zevpos_demo" "${dirs[@]}" "$@" >"$dir/demo.log" 2>&1 || { cat "$dir/demo.log"; fail "demo store not made"; }
  read -r cashier_id cashier_pwd < <(sed -n 's/^Cashier ID \(.*\), password \(.*\)$/\1 \2/p' "$dir/demo.log")
  [ -n "${cashier_id:-}" ] || fail "the demo store named no cashier"
}

# Stored settings of the terminal, written as the program keeps them (INI, section ZevPosSet):
# set_setting KEY VALUE [KEY VALUE...] (one Python for them all: a start is long on a busy machine).
set_setting() {
  python3 - "$dir/config/ZevVelda.ini" "$@" <<'PY'
import re, sys
path, pairs = sys.argv[1], sys.argv[2:]
text = open(path, encoding="utf-8").read()
for key, value in zip(pairs[::2], pairs[1::2]):
    pattern = re.compile(rf"^{re.escape(key)}=.*$", re.IGNORECASE | re.MULTILINE)
    line = f"{key}={value}"
    text = pattern.sub(lambda _: line, text) if pattern.search(text) else text.replace("[ZevPosSet]\n", f"[ZevPosSet]\n{line}\n", 1)
open(path, "w", encoding="utf-8").write(text)
PY
}

# The serial scanner: the program opens one end of a pty pair (scanner_port), the test writes at
# the other (fd 7, held open: the pair lives while the test's end does); socat's pid in socat_pid.
start_scanner() {
  # A folder used before holds an earlier pair's log.
  rm -f "$dir/socat.log"
  socat -d -d pty,raw,echo=0 pty,raw,echo=0 2>"$dir/socat.log" </dev/null &
  socat_pid=$!
  wait_for 100 grep -q "starting data transfer loop" "$dir/socat.log" || fail "socat gave no pty pair"
  mapfile -t ptys < <(sed -n 's/.*PTY is \(\S*\).*/\1/p' "$dir/socat.log")
  scanner_port=${ptys[0]}
  exec 7<>"${ptys[1]}"
}
scan() { printf '%s\r' "$1" >&7; }
# The program holds the scanner's end open: it closes it while a window of its own is up, and what
# is scanned while it is closed never reaches it (on a busy machine the first activation's windows
# can still be up when the test is ready to scan).
scanner_open() {
  local fd
  for fd in /proc/"$pos_pid"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$scanner_port" ] && return 0
  done
  return 1
}

# The program on the X server; its pid in pos_pid, its output in $dir/pos.log. The session has no
# message bus, and one that cannot be reached is refused at once: without an address the bus
# library would fork a launcher while the program starts its threads, and a sanitized build's
# child could hang there before its exec (the login window then never comes). No script reads the
# program's exit status, so its leak check at the exit, seconds of a sanitized build's on a busy
# machine before the program can start again, is left out.
start_pos() {
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus" \
    QT_QPA_PLATFORM=xcb "$build/zevpos" "${dirs[@]}" >"$dir/pos.log" 2>&1 </dev/null &
  pos_pid=$!
}

# login ONLINE|OFFLINE: the demo cashier logs in; the sales screen's window id in screen.
login() {
  local id
  id=$(await_window '^로그인$') || fail "no login window"
  timeout 60 xdotool windowfocus --sync "$id" || fail "the login window took no focus"
  [ "$1" = OFFLINE ] && xdotool key F2
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 60 "$cashier_id"
  xdotool key Tab
  xdotool type --delay 60 "$cashier_pwd"
  xdotool key Return
  screen=$(await_window '^POS 판매') || fail "the sales screen did not open"
  timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"
}
