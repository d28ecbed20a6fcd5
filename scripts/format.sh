#!/usr/bin/env bash
# Formats the tree: clang-format (after .clang-format) for the C++ sources and the .inc files they include,
# prettier (after each folder's .prettierrc.json) for the page in frontend/ and the end-to-end suite in
# e2e/. With --check it changes nothing, names every file that is not formatted and fails when there is one.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

# One version of clang-format for everyone: another version lays out some constructs differently.
clang_format="${CLANG_FORMAT:-clang-format-14}"
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "format: $clang_format is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

status=0
# The C++ sources git knows of or would take (tracked, or new and not ignored).
mapfile -t cxx < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.inc' | sort -u)
if [ ${#cxx[@]} -gt 0 ]; then
  if [ $check -eq 1 ]; then
    printf '%s\0' "${cxx[@]}" | xargs -0 -n 50 -P 4 "$clang_format" --style=file --dry-run --Werror || status=1
  else
    printf '%s\0' "${cxx[@]}" | xargs -0 -n 50 -P 4 "$clang_format" --style=file -i || status=1
  fi
fi

for dir in frontend e2e; do
  if [ ! -x "$dir/node_modules/.bin/prettier" ]; then
    echo "format: prettier is missing in $dir/node_modules (scripts/setup.sh installs it)" >&2
    status=1
    continue
  fi
  if [ $check -eq 1 ]; then
    (cd "$dir" && node_modules/.bin/prettier --check --log-level warn .) || status=1
  else
    (cd "$dir" && node_modules/.bin/prettier --write --log-level warn .) || status=1
  fi
done

if [ $check -eq 1 ] && [ $status -ne 0 ]; then
  echo "format: the files named above are not formatted; scripts/format.sh formats them" >&2
fi
exit $status
