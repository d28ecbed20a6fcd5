#!/usr/bin/env bash
# Builds everything and starts the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
program="$root/build/dev/app/zintorel"
if [ ! -x "$program" ]; then
  echo "The program was not built ($program is missing); see the build output above." >&2
  exit 1
fi
exec "$program"
