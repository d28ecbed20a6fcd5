#!/usr/bin/env bash
# The static check: clang-tidy (after .clang-tidy) over the project's C++ sources, one clang-tidy per source,
# nproc of them at a time. The sources and their flags come from the dev build's compile_commands.json, and
# the fuzz targets' (which only the fuzz build builds, with clang) from the fuzz build's. Sources the build
# writes (under build/) and anything under node_modules are left out; headers are checked through the
# sources that include them. Only configures the two builds: clang-tidy needs no object file.
#
# Prints the findings, grouped by source, and fails when there is one. An argument narrows the check to the
# sources whose path (from the root) matches it, as an extended regular expression: scripts/tidy.sh app/backend
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [ $# -gt 1 ]; then
  echo "usage: scripts/tidy.sh [pattern]" >&2
  exit 2
fi
pattern="${1:-.}"

# One version for everyone: another version has other checks, and other findings.
clang_tidy="${CLANG_TIDY:-clang-tidy-14}"
if ! command -v "$clang_tidy" >/dev/null 2>&1; then
  echo "tidy: $clang_tidy is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

start=$SECONDS
cmake --preset dev >/dev/null || exit 1
cmake --preset fuzz >/dev/null || exit 1

# Two lines for each source to check: the build folder whose compile command it takes, and its path.
list_sources() {
  local build="$1" take="$2"
  grep -o '"file": *"[^"]*"' "$build/compile_commands.json" | sed 's/^"file": *"//; s/"$//' |
    while IFS= read -r file; do
      local relative="${file#"$root"/}"
      case "$relative" in /* | build/* | build-*/* | */node_modules/*) continue ;; esac
      if [[ "$relative" =~ $take ]] && [[ "$relative" =~ $pattern ]]; then
        printf '%s\n%s\n' "$build" "$relative"
      fi
    done | awk 'NR % 2 == 1 { build = $0; next } !seen[$0]++ { print build; print $0 }'
}

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
{
  list_sources build/dev '.'
  list_sources build/fuzz '^fuzz/'
} >"$results/sources"
count=$(($(wc -l <"$results/sources") / 2))
if [ "$count" -eq 0 ]; then
  echo "tidy: no source matches '$pattern'" >&2
  exit 1
fi

# Each source's findings go to a file of its own, so that the report comes in a fixed order. The count of
# warnings clang-tidy prints to standard error is dropped: the findings are the report.
check_source() {
  local build="$1" source="$2" output
  if ! output="$("$clang_tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option "$source" 2>&1)"; then
    printf '%s\n' "$output" | grep -Ev '^[0-9]+ (warning|error)s? generated\.$' >"$results/${source//\//__}.findings"
    return 1
  fi
}
export -f check_source
export clang_tidy results

jobs="${TIDY_JOBS:-$(nproc)}"
xargs -d '\n' -n 2 -P "$jobs" bash -c 'check_source "$@"' _ <"$results/sources"

shopt -s nullglob
reports=("$results"/*.findings)
for report in "${reports[@]}"; do
  cat "$report"
done
elapsed=$((SECONDS - start))
if [ ${#reports[@]} -gt 0 ]; then
  # A finding in a header comes once for each source that includes it: the list names each once.
  echo
  echo "tidy: the findings, each once:"
  cat "${reports[@]}" | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): .*\[[^]]+\]$' |
    sed -E "s|^$root/||; s/: (warning|error): .*\[([^],]+).*\]$/: \2/" | sort -u | sort -t: -k1,1 -k2,2n -k3,3n
  echo "tidy: findings in ${#reports[@]} of $count sources (${elapsed}s); fix them, or suppress a wrong one with NOLINT(check) and the reason" >&2
  exit 1
fi
echo "tidy: $count sources, no findings (${elapsed}s)"
