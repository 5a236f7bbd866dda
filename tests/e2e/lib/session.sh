# What the end-to-end scripts share; sourced after they define fail(). The X server starts on a
# free display with -noreset: it would otherwise reset, refusing connections meanwhile, whenever
# its last client left.
export LC_ALL=C.UTF-8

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

# Polls a condition for at most $1 tenths of a second.
wait_for() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# start_xvfb WORKDIR: an X server of the script's own, of e2e_screen's size (1280x1024 unless
# the script sets it); its pid in xvfb_pid, DISPLAY exported.
start_xvfb() {
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${e2e_screen:-1280x1024}x24" 3>"$1/display" 2>"$1/xvfb.log" </dev/null &
  xvfb_pid=$!
  wait_for 100 test -s "$1/display" || { cat "$1/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -n1 "$1/display")"
}
