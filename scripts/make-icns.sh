#!/usr/bin/env bash
# Draws the macOS icon file from the SVG: make-icns.sh ICON.svg OUT.icns
# Needs rsvg-convert (Homebrew: librsvg) and iconutil (part of macOS).
set -euo pipefail
svg="$1" out="$2"
set_dir="$(mktemp -d)/Cartwheel.iconset"
mkdir -p "$set_dir"
for size in 16 32 128 256 512; do
  rsvg-convert --width=$size --height=$size --output="$set_dir/icon_${size}x${size}.png" "$svg"
  double=$((size * 2))
  rsvg-convert --width=$double --height=$double --output="$set_dir/icon_${size}x${size}@2x.png" "$svg"
done
iconutil --convert icns --output "$out" "$set_dir"
rm -rf "$(dirname "$set_dir")"
