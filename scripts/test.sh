#!/usr/bin/env bash
# Builds everything and runs every test suite: the page's checks and unit tests, the C++ tests (plain,
# AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer), the fuzz targets for a bounded time and
# the end-to-end suite under Xvfb, and checks the formatting and runs the static check (scripts/tidy.sh).
# Every suite runs; the script fails when any of them failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/setup.sh || exit 1

jobs="$(nproc)"
failed=()
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1 halt_on_error=1}"

step() {
  local name="$1"; shift
  echo
  echo "==== $name"
  if ! "$@"; then
    failed+=("$name")
    echo "==== $name FAILED"
  fi
}

cxx_suite() {
  local preset="$1"
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs"
}

# The bound methods' call indices that the page and the end-to-end harness read are written by the back
# end's build; the page's checks need them first.
bound_methods() {
  cmake --preset dev >/dev/null && cmake --build --preset dev -j "$jobs" --target zintorel_bound_method_modules
}

step "formatting" scripts/format.sh --check
step "static check (clang-tidy)" scripts/tidy.sh
step "bound methods' call indices" bound_methods
step "page: type checks and lint" bash -c "cd frontend && npm run --silent check"
step "page: unit tests" bash -c "cd frontend && npm test --silent"
step "end-to-end harness: lint" bash -c "cd e2e && npm run --silent lint"

step "C++ tests" cxx_suite dev
step "C++ tests under AddressSanitizer + UndefinedBehaviorSanitizer" cxx_suite asan
step "C++ tests under ThreadSanitizer" cxx_suite tsan

step "fuzz targets" scripts/fuzz.sh
step "end-to-end suite" e2e/run.sh

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
