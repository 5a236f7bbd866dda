#!/usr/bin/env bash
# A cashier's first minute, end to end: the real program on a real X server (Xvfb) and a fresh demo
# store, the demo cashier's ID and password typed as keys, then the sales screen must open and the
# login must be in the store's audit log. A screenshot of the sales screen is left in the build folder.
#   bash tests/e2e/login.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: login.sh BUILD_DIR}" && pwd)
work=$(mktemp -d /tmp/zevpos-e2e-login.XXXXXX)
xvfb_pid=""
pos_pid=""
cleanup() {
  [ -n "$pos_pid" ] && kill "$pos_pid" 2>/dev/null && wait "$pos_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "login.sh: $*"
  x_state; echo "--- program output"; cat "$work/pos.log" 2>/dev/null || true
  exit 1
}
source "$(dirname "$0")/lib/session.sh"
need_tools Xvfb xdotool python3 import

dirs=(--data-dir "$work/data" --config-dir "$work/config")
"$build/zevpos_demo" "${dirs[@]}" >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; fail "demo store not made"; }
read -r cashier_id cashier_pwd < <(sed -n 's/^Cashier ID \(.*\), password \(.*\)$/\1 \2/p' "$work/demo.log")
[ -n "${cashier_id:-}" ] || fail "the demo store named no cashier"

start_xvfb "$work"

QT_QPA_PLATFORM=xcb "$build/zevpos" "${dirs[@]}" >"$work/pos.log" 2>&1 </dev/null &
pos_pid=$!

login=$(await_window '^로그인$') || fail "no login window"
timeout 20 xdotool windowfocus --sync "$login" || fail "the login window took no focus"
# The ID box has the focus; its text is replaced by what is typed.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "$cashier_id"
xdotool key Tab
xdotool type --delay 60 "$cashier_pwd"
xdotool key Return

screen=$(await_window '^POS 판매') || fail "the sales screen did not open"
kill -0 "$pos_pid" 2>/dev/null || fail "the program ended"
# The real sales screen, not a stand-in: its caption carries the program's version.
title=$(xdotool getwindowname "$screen")
[ "$title" = "POS 판매 for Windows (IC) [V.8.0.0]" ] || fail "the sales screen's caption is '$title'"
# A picture of the screen as the cashier sees it, kept beside the build for a look afterwards.
import -window root "$build/e2e-login-sales-screen.png" || fail "no screenshot"
[ -s "$build/e2e-login-sales-screen.png" ] || fail "the screenshot is empty"

python3 - "$work/data/main.db" <<'PY' || fail "no login row in the audit log"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
tables = [r[0] for r in db.execute("select name from sqlite_master where type='table' and name like 'PosLogs%'")]
rows = sum(db.execute(f"select count(*) from {t} where PlgSel = 91").fetchone()[0] for t in tables)
print(f"login rows: {rows} in {tables}")
sys.exit(0 if rows == 1 else 1)
PY
