#!/usr/bin/env bash
# Refuses a tracked C or C++ source that differs from what clang-format makes
# of it with the project's .clang-format. ./quillet test runs it before
# building; `tools/check_format.sh --fix` rewrites the files that differ.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
((${#files[@]})) || exit 0

if [[ ${1:-} == --fix ]]; then
  exec clang-format -i -- "${files[@]}"
fi
if ! clang-format --dry-run --Werror -- "${files[@]}" 2>/tmp/quillet-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/quillet-format.$$ | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  rm -f /tmp/quillet-format.$$
  echo "run tools/check_format.sh --fix, or clang-format -i on the files above" >&2
  exit 1
fi
rm -f /tmp/quillet-format.$$
