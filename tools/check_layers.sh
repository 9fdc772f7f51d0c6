#!/usr/bin/env bash
# Refuses an #include that points up the layers (README.md, "Layers").
#
# The layers and their order are the folders the build adds, in the order it
# adds them: the add_subdirectory() calls of the root CMakeLists.txt, each
# followed by the folders its own CMakeLists.txt adds (app/ and app/ui/ rank
# their libraries this way). A folder the build does not add belongs to the
# layer of the nearest folder above it (plugins/hot_key/linux to plugins/,
# engine/windows to engine/). A product file may include a file of its own
# layer or of a layer before it; an include that names a later layer, or a
# folder outside every layer, is refused with the file, the line and the two
# layers. tests/ and bench/ are not product code and may include any layer.
#
# The linker sees only the arrows of compiled code; this check sees those of
# header-only code too. ./quillet test runs it before building.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

# Prints the folders that <dir>/CMakeLists.txt adds, in order, each followed
# by the folders it adds in turn.
layers_added_by() {
  local dir=$1 sub path
  while read -r sub; do
    path=${dir:+$dir/}$sub
    case $path in tests | tests/* | bench | bench/*) continue ;; esac
    echo "$path"
    layers_added_by "$path"
  done < <(sed -n 's/^[[:space:]]*add_subdirectory([[:space:]]*\([^)[:space:]]*\).*/\1/p' \
             "${dir:-.}/CMakeLists.txt")
}

mapfile -t layers < <(layers_added_by "")

find "${layers[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.mm' \) |
  sort -u |
  xargs grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v layerList="${layers[*]}" '
    BEGIN {
      count = split(layerList, names, " ")
      for (i = 1; i <= count; ++i) rank[names[i]] = i
    }
    # The layer of a file named from the project root: its nearest folder
    # that the build adds, or "" when there is none.
    function layerOf(path,   dir) {
      dir = path
      while (dir ~ /\//) {
        sub(/\/[^\/]*$/, "", dir)
        if (dir in rank) return dir
      }
      return ""
    }
    {
      split($0, part, ":")
      file = part[1]; line = part[2]
      included = $0
      sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
      if (included !~ /\//) next  # beside the file: its own folder
      from = layerOf(file); to = layerOf(included)
      if (to == "") {
        printf "%s:%s: #include \"%s\": layer %s includes a folder outside every layer\n",
               file, line, included, from
        ++refused
      } else if (rank[to] > rank[from]) {
        printf "%s:%s: #include \"%s\": layer %s (%d) includes layer %s (%d), which comes after it\n",
               file, line, included, from, rank[from], to, rank[to]
        ++refused
      }
    }
    END {
      if (refused) {
        printf "%d include(s) point up the layers. The order, bottom first:\n", refused
        for (i = 1; i <= count; ++i) printf "  %2d %s\n", i, names[i]
        exit 1
      }
    }'
