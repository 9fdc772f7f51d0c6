#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given number of seconds,
# starting from (and adding to) its seed corpus.
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for target in "$build"/tests/fuzz/fuzz_*; do
  [[ -f $target && -x $target ]] || continue
  name=$(basename "$target")
  corpus="$here/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  # The event stream brings whole nodes, large clips among them: let it see
  # inputs far beyond libFuzzer's usual 4 KB.
  options=()
  [[ $name == fuzz_event_stream ]] && options=(-max_len=1048576)
  # Event streams for the observers: large enough for huge keys and values.
  [[ $name == fuzz_clip_observers ]] && options=(-max_len=65536)
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 "${options[@]}" \
       -artifact_prefix="$build/tests/fuzz/$name-" "$work" "$corpus" 2>"$build/tests/fuzz/$name.log"; then
    echo "   FINDING: see $build/tests/fuzz/$name.log"
    status=1
  else
    tail -n 1 "$build/tests/fuzz/$name.log"
  fi
  rm -rf "$work"
done
exit $status
