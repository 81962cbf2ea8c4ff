#!/usr/bin/env bash
# Checks that each folder includes only the folders on the floors below it,
# and that nothing below app/ reaches the frame or the application through
# GetMainFrame() or wxGetApp().
#
#   platform/ resources/                       floor 0
#   common/                                    floor 1
#   prefs/                                     floor 2
#   editor/                                    floor 3
#   designplate/ compiler/ wizard/ update/     floor 4 (none includes another)
#   app/                                       floor 5
# The libraries in CMake say the same: an upward include fails to link too.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

found=$(mktemp)
trap 'rm -f "$found"' EXIT
folders="platform resources common prefs editor designplate compiler wizard update"
{
  # One pass over every include line: "file:#include "folder/header.h"".
  grep -rHE '^[[:space:]]*#[[:space:]]*include "[a-z_]+/' $folders --include='*.cpp' --include='*.h' \
    | awk -F: '
        function floor(f) {
          if (f == "platform" || f == "resources") return 0
          if (f == "common") return 1
          if (f == "prefs") return 2
          if (f == "editor") return 3
          if (f == "designplate" || f == "compiler" || f == "wizard" || f == "update") return 4
          if (f == "app") return 5
          return -1
        }
        {
          file = $1
          split(file, parts, "/")
          header = $0
          sub(/^[^"]*"/, "", header); sub(/".*$/, "", header)
          split(header, hparts, "/")
          mine = floor(parts[1]); theirs = floor(hparts[1])
          if (theirs >= 0 && hparts[1] != parts[1] && theirs >= mine)
            print file " includes " header
        }' || true
  grep -rlE '\b(GetMainFrame|wxGetApp)[[:space:]]*\(' $folders --include='*.cpp' --include='*.h' \
    | sed 's/$/ calls up to the frame or the application/' || true
} | LC_ALL=C sort -u >"$found"

if [ -s "$found" ]; then
  echo "Dependencies that point up, from a folder to one on its own floor or above:"
  cat "$found"
  exit 1
fi
echo "Floors hold."
