# What the end-to-end scripts share; sourced after they define fail(). The X server starts on a
# free display with -noreset: it would otherwise reset, refusing connections meanwhile, whenever
# its last client left.
export LC_ALL=C.UTF-8
# ZEVPOS_E2E_TRACE=FILE: each command the script runs goes to FILE with the time it began, which
# shows where a run spends its time.
if [ -n "${ZEVPOS_E2E_TRACE:-}" ]; then
  PS4='+ ${EPOCHREALTIME} '
  exec {e2e_trace}>>"$ZEVPOS_E2E_TRACE"
  BASH_XTRACEFD=$e2e_trace
  set -x
fi
# Python by its own path: a version manager's shim in front of it (pyenv's is a shell script) costs
# half a second a start, seconds on a busy machine, which the scripts' many short helpers paid each
# time. The first python3 on the PATH that is a program, not a script; what they use is the
# standard library's.
e2e_python=""
IFS=: read -r -a e2e_path <<<"$PATH"
for e2e_dir in "${e2e_path[@]}"; do
  if [ -f "${e2e_dir:-.}/python3" ] && [ -x "${e2e_dir:-.}/python3" ]; then
    IFS= read -r -n 2 e2e_magic <"${e2e_dir:-.}/python3" || true
    if [ "$e2e_magic" != "#!" ]; then e2e_python=${e2e_dir:-.}/python3; break; fi
  fi
done
if [ -n "$e2e_python" ]; then
  python3() { "$e2e_python" "$@"; }
fi

# A run drives its program key by key: each key passes xdotool, the X server and the program in
# turn, and on a machine busy with other tests and builds each of them waits for the processor at
# every step. Where it may (as root), the script and all it starts go ahead of that batch work;
# elsewhere they run as before. A caller already further ahead (the store's day) keeps its place.
read -r -a e2e_stat </proc/$$/stat
[ "${e2e_stat[18]}" -gt -5 ] && { renice -n -5 -p $$ >/dev/null 2>&1 || true; }

# need_tools NAME...: every tool on the PATH, or the script ends saying how to install them.
need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$(basename "$0"): $tool is missing (bash scripts/deps.sh --test)"; exit 1; }
  done
}

# stop PID: ends a process the script started (its cleanup calls it at exit).
stop() {
  [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null || true
}

# A tenth of a second between two looks, without a process (a sleep started for each look costs
# more than the look on a busy machine): a read that times out on a pipe no one writes to.
exec {e2e_tick}<> <(:)
tick() { read -r -t 0.1 -u "$e2e_tick" e2e_none || true; }

# Polls a condition for at most $1 tenths of a second.
wait_for() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do
    if "$@"; then return 0; fi
    tick
  done
  return 1
}

# start_xvfb WORKDIR: an X server of the script's own, of e2e_screen's size (1280x1024 unless
# the script sets it); its pid in xvfb_pid, DISPLAY exported. Its keys do not repeat (-r): xdotool
# holds each key it types down until its next turn on the processor, and on a busy machine that
# can outlast the server's repeat delay (660 ms): the server then typed the digit again and again
# (a scan of 8800010000135 came as 8800010000000..., found no goods and opened the new-goods
# registration). A scanner's or a cashier's key does not repeat.
start_xvfb() {
  # A folder used before may hold an earlier server's number.
  rm -f "$1/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -r -screen 0 "${e2e_screen:-1280x1024}x24" 3>"$1/display" 2>"$1/xvfb.log" </dev/null &
  xvfb_pid=$!
  wait_for 100 test -s "$1/display" || { cat "$1/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -n1 "$1/display")"
}

# x_keys CHARS: a key of its own in the X server's keymap for each character given (Hangul the
# scripts type). xdotool types a character the keymap lacks by binding it to a spare key for that
# one key press and unbinding it after; the program reads the keymap again when told of the change,
# and on a busy machine it read it after the unbinding: the character came as nothing (a search
# word typed as "" and the lookup never opened). Called before the program starts.
x_keys() {
  local map rc
  map=$(mktemp /tmp/zevpos-e2e-keymap.XXXXXX)
  xkbcomp -xkb "$DISPLAY" "$map" 2>/dev/null || { rm -f "$map"; return 1; }
  python3 - "$map" "$1" <<'PY' || { rm -f "$map"; return 1; }
import re, sys
path, chars = sys.argv[1:]
s = open(path, encoding="utf-8").read()
codes = s[s.index("xkb_keycodes"):s.index("xkb_types")]
at = s.index("xkb_symbols")
used = set(re.findall(r"key\s+<([^>]+)>", s[at:]))
free = [n for n in re.findall(r"^\s*<([^>]+)>\s*=\s*\d+;", codes, re.M) if n not in used]
wanted = list(dict.fromkeys(chars))
if len(wanted) > len(free):
    sys.exit("no spare keys for " + chars)
end = s.index("\n};", at)
keys = "".join(f"\n    key <{n}> {{ [ U{ord(c):04X} ] }};" for n, c in zip(free, wanted))
open(path, "w", encoding="utf-8").write(s[:end] + keys + s[end:])
PY
  xkbcomp -w 0 "$map" "$DISPLAY" 2>/dev/null
  rc=$?
  rm -f "$map"
  return $rc
}

# Visible windows by their title (a pattern), one id a line, nothing when there is none. The search
# walks the window tree, and a window destroyed meanwhile (the login window after its Enter) ends
# xdotool with an X error (BadWindow): that search is made again, not read as "no such window".
windows() {
  local out tries
  for ((tries = 0; tries < 50; tries++)); do
    if out=$(xdotool search --onlyvisible --name "$1" 2>&1); then
      grep -E '^[0-9]+$' <<<"$out" || true
      return 0
    fi
    [[ $out == *"X Error"* ]] || return 0
  done
  return 1
}
window() { windows "$1" | head -n1; }
no_window() { [ -z "$(window "$1")" ]; }
# await_window TITLE-PATTERN [TENTHS]: waits for a visible window (600 tenths of a second unless
# told) and prints its id.
await_window() {
  local id t
  for ((t = 0; t < ${2:-600}; t++)); do
    id=$(window "$1")
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    tick
  done
  return 1
}
# What a failed run leaves for whoever reads only the test's output (the screenshot stays in the
# build folder, which a CI clone does not keep): the windows on the X server, the one with the
# keyboard, and whether the program still runs.
x_state() {
  [ -n "${DISPLAY:-}" ] || return 0
  echo "--- windows shown"
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  $id $(xdotool getwindowname "$id" 2>/dev/null) $(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')"
  done
  echo "--- keyboard on: $(xdotool getwindowfocus getwindowname 2>/dev/null || echo nothing)"
  if [ -n "${pos_pid:-}" ]; then
    if kill -0 "$pos_pid" 2>/dev/null; then echo "--- the program still runs"; else echo "--- the program has ended"; fi
  fi
}
