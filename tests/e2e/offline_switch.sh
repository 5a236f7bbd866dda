#!/usr/bin/env bash
# The store's server goes away in mid-sale, as a cashier meets it, in the real program on a real
# X server: the demo store on the PostgreSQL cluster that ZEVPOS_TEST_PG names, reached through
# the relay (tools/zevpos_relay); log in online, scan a goods, then the relay resets every link
# and refuses new ones (the server is gone). The next scan brings "통신오류" once; after OK the
# goods is priced from the terminal's own database and its audit row lands there; a further scan
# brings no message. Skipped without ZEVPOS_TEST_PG.
#   bash tests/e2e/offline_switch.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: offline_switch.sh BUILD_DIR}" && pwd)
if [ -z "${ZEVPOS_TEST_PG:-}" ]; then
  echo "offline_switch.sh: ZEVPOS_TEST_PG is not set, nothing to switch from"
  exit 0
fi

work=$(mktemp -d /tmp/zevpos-e2e-offline.XXXXXX)
xvfb_pid="" pos_pid="" socat_pid="" relay_pid="" pg_db=""
read -r host port user < <(
  server=$(sed -n 's/.*server=\([^;]*\).*/\1/p' <<<"$ZEVPOS_TEST_PG")
  uid=$(sed -n 's/.*uid=\([^;]*\).*/\1/p' <<<"$ZEVPOS_TEST_PG")
  echo "${server%%:*} ${server##*:} $uid")
cleanup() {
  exec 7>&- 2>/dev/null || true
  stop "$pos_pid"; stop "$socat_pid"; stop "$relay_pid"; stop "$xvfb_pid"
  # Forced: the reader (lib/pos.sh) keeps a link to it while the script lives.
  [ -n "$pg_db" ] && psql -X -q -h "$host" -p "$port" -U "$user" -d postgres \
    -c "drop database if exists $pg_db with (force)" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "offline_switch.sh: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e-offline-switch-failed.png" 2>/dev/null || true
  x_state; echo "--- program output"; cat "$work/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
source "$(dirname "$0")/lib/pos.sh"
need_tools Xvfb xdotool python3 import socat psql
yymm=$(date +%y%m)
audit_is() { [ "$(sql "$1" "select count(*) from PosLogs$yymm where PlgSel = 1")" = "$2" ]; }

start_xvfb "$work"

# The relay, told through a pipe what the network does.
mkfifo "$work/relay.in"
"$build/zevpos_relay" --to "$host:$port" <"$work/relay.in" >"$work/relay.out" 2>&1 &
relay_pid=$!
exec 8>"$work/relay.in"
wait_for 100 grep -q '^LISTEN ' "$work/relay.out" || fail "the relay did not start"
relay_port=$(sed -n 's/^LISTEN //p' "$work/relay.out")
relay() { echo "$1" >&8; wait_for 100 grep -qx "OK $1" "$work/relay.out" || fail "the relay did not $1"; }

dir=$work
dirs=(--data-dir "$dir/data" --config-dir "$dir/config")
pg_db="zt_e2e_offline_$$"
"$build/zevpos_demo" "${dirs[@]}" --main "server=127.0.0.1:$relay_port;driver={PostgreSQL};uid=$user;pwd=;database=$pg_db" \
  >"$dir/demo.log" 2>&1 || { cat "$dir/demo.log"; fail "demo store not made"; }
read -r cashier_id cashier_pwd < <(sed -n 's/^Cashier ID \(.*\), password \(.*\)$/\1 \2/p' "$dir/demo.log")
local_db=$dir/data/pos.db
main="pg:$host:$port:$user:$pg_db"

# The scanner on a pty pair, as the sale test has it.
start_scanner
set_setting() {   # set_setting KEY VALUE: as the program keeps them (INI, section ZevPosSet)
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
set_setting gsSetScan "9600,N,8,1"
set_setting giSetScanPort 1
set_setting gsPortDevCOM1 "${ptys[0]}"

QT_QPA_PLATFORM=xcb "$build/zevpos" "${dirs[@]}" >"$dir/pos.log" 2>&1 </dev/null &
pos_pid=$!
id=$(await_window '^로그인$') || fail "no login window"
timeout 60 xdotool windowfocus --sync "$id" || fail "the login window took no focus"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "$cashier_id"
xdotool key Tab
xdotool type --delay 60 "$cashier_pwd"
xdotool key Return
screen=$(await_window '^POS 판매') || fail "the sales screen did not open"
timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus"

barcode() { sql "$local_db" "select GcdBarcode from GdsCode where GcdKey = ?" "$1"; }
scan "$(barcode 1)"
wait_for 600 audit_is "$main" 1 || fail "the first scan gave no goods line on the store's server"

# The server goes away.
relay reset
relay refuse
scan "$(barcode 2)"
box=$(await_window '^통신오류$' 1200) || fail "no 통신오류 message"
timeout 60 xdotool windowfocus --sync "$box" || fail "the message took no focus"
import -window root "$build/e2e-offline-switch-message.png" || true
xdotool key Return
wait_for 600 audit_is "$local_db" 1 || fail "the scan after the switch gave no goods line on the terminal's database"
kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"

# Offline now: the next scan says nothing and goes on.
timeout 60 xdotool windowfocus --sync "$screen" || fail "the sales screen took no focus back"
scan "$(barcode 3)"
wait_for 600 audit_is "$local_db" 2 || fail "the second scan after the switch gave no goods line"
[ -z "$(window '^통신오류$')" ] || fail "a second 통신오류 message"
import -window root "$build/e2e-offline-switch-screen.png" || true
echo "offline_switch.sh: offline after one message, the sale goes on"
