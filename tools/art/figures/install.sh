#!/bin/bash
# Regenerates the figure SVGs (bartender, guests, dancers) into assets/art/. The SVGs in
# assets/art/ are the sources the build uses; this generator is how they were made, so
# that a change to a character shows in every one of its frames.
set -e
here=$(cd "$(dirname "$0")" && pwd)
art="$here/../../../assets/art"
out=$(mktemp -d)
cd "$here"
mkdir -p "$out/bartender" "$out/barsnubbar" "$out/dansare"
python3 bartender.py "$out/bartender" && python3 guests.py "$out/barsnubbar" && python3 dancers.py "$out/dansare"
for s in bartender barsnubbar dansare; do
  cp "$out/$s"/*.svg "$art/$s/"
done
rm -rf "$out"
