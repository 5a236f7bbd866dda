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
# the script sets it); its pid in xvfb_pid, DISPLAY exported.
start_xvfb() {
  # A folder used before may hold an earlier server's number.
  rm -f "$1/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${e2e_screen:-1280x1024}x24" 3>"$1/display" 2>"$1/xvfb.log" </dev/null &
  xvfb_pid=$!
  wait_for 100 test -s "$1/display" || { cat "$1/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -n1 "$1/display")"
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
