#!/usr/bin/env bash
# End-to-end suite of the real program: starts a virtual display (Xvfb) with a window manager, a D-Bus
# session bus, and runs tests/*.test.mjs one file at a time; each test starts the program itself (directly or
# through WebKitWebDriver). Ends everything it started. `run.sh tests/x.test.mjs` runs the named files only,
# `run.sh --bench [bench/x.bench.mjs]` the benchmarks instead of the tests.
# ZINTOREL_PROGRAM names another program binary than build/dev/app/zintorel.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
cd "$here"

mode=tests
if [ "${1:-}" = "--bench" ]; then mode=bench; shift; fi

for tool in Xvfb WebKitWebDriver xdotool xprop node; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "e2e: $tool is missing (scripts/setup.sh installs it)" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
done
if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error || { echo "0 passed, 1 failed"; exit 1; }
fi

program="${ZINTOREL_PROGRAM:-$root/build/dev/app/zintorel}"
# Bring the program up to date (quick when it is), and in any case the bound methods' call indices that the
# harness reads (harness/boundMethods.generated.mjs), which the back end's build writes.
targets=(zintorel_bound_method_modules)
if [ -z "${ZINTOREL_PROGRAM:-}" ]; then targets+=(zintorel); fi
if [ ! -f "$root/build/dev/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset dev >/dev/null) || { echo "0 passed, 1 failed"; exit 1; }
fi
cmake --build "$root/build/dev" -j 8 --target "${targets[@]}" || { echo "e2e: the program does not build"; echo "0 passed, 1 failed"; exit 1; }
if [ ! -x "$program" ]; then
  echo "e2e: no program at $program" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
export ZINTOREL_PROGRAM="$program"

work="$(mktemp -d "${TMPDIR:-/tmp}/zintorel-e2e-run-XXXXXX")"
pids=()
cleanup() {
  local pid
  for ((i=${#pids[@]}-1; i>=0; i--)); do
    pid="${pids[$i]}"
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display of its own, numbered by the server.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "e2e: Xvfb did not start"; cat "$work/xvfb.log"
  echo "0 passed, 1 failed"
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

if command -v dbus-daemon >/dev/null 2>&1; then
  dbus-daemon --session --fork --print-address=4 --print-pid=5 4>"$work/dbus-address" 5>"$work/dbus-pid" 2>/dev/null &&
    { export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/dbus-address")"; pids+=("$(head -n1 "$work/dbus-pid")"); }
fi
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi

if [ "$mode" = bench ]; then
  shopt -s nullglob
  benches=("$@")
  if [ ${#benches[@]} -eq 0 ]; then benches=(bench/*.bench.mjs); fi
  status=0
  for bench in "${benches[@]}"; do node "$bench" || status=1; done
  exit $status
fi

shopt -s nullglob
files=("$@")
if [ ${#files[@]} -eq 0 ]; then files=(tests/*.test.mjs); fi
node --test --test-concurrency=1 --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$work/results.tap" "${files[@]}"
status=$?
passed="$(grep -E '^# pass ' "$work/results.tap" | awk '{print $3}')"
failed="$(grep -E '^# fail ' "$work/results.tap" | awk '{print $3}')"
passed="${passed:-0}"
failed="${failed:-0}"
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
echo "e2e: ${passed} passed, ${failed} failed"
exit "$status"
