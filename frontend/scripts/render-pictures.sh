#!/usr/bin/env bash
# Renders the page's pictures from their SVG sources in assets-src/ into src/assets/ (needs rsvg-convert,
# from librsvg2-bin). The PNG files are committed, so the page builds without a renderer; run this after
# changing a source.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$here/assets-src"
out="$here/src/assets"
mkdir -p "$out"

render() { # name width height
  rsvg-convert --width "$2" --height "$3" --format png --output "$out/$1.png" "$src/$1.svg"
}

render logo 968 968
render home 968 968
render new-circuit 80 80
render open-circuit 80 80
render save 24 24
echo "pictures written to $out"
