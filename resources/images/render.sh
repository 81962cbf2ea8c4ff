#!/bin/sh
# Renders the drawn toolbar images from their SVG sources; the PNGs are kept
# in the tree so that building needs no SVG renderer (rsvg-convert,
# Debian package librsvg2-bin).
set -e
cd "$(dirname "$0")"
for svg in *.svg; do
    for size in 16 24; do
        rsvg-convert -w "$size" -h "$size" -o "${svg%.svg}_$size.png" "$svg"
    done
done
