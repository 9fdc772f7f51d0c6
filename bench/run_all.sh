#!/usr/bin/env bash
# Runs every benchmark driver of an optimised build. Each prints its figures as
#   <figure>: <value> <unit> (reference <value> <unit>, ratio <r>, target <= <t>)
# with the reference measured in the same run.
set -euo pipefail
build=$1
shift || true
status=0
for driver in "$build"/bench/bench_*; do
  [[ -x $driver && ! -d $driver ]] || continue
  echo "== $(basename "$driver")"
  "$driver" "$@" || status=1
done
exit $status
