#!/bin/sh
# The Wine prefix the Windows tests share in one test run (and the Windows
# benchmarks in one run of theirs): made once (about 10 to 40 s), with its
# server kept alive between the programs, and ended at the close.
#   wine_prefix.sh setup <prefix>    a fresh prefix on $DISPLAY
#   wine_prefix.sh cleanup <prefix>  ends its server
set -eu
prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
  setup)
    [ -n "${DISPLAY:-}" ] || { echo "needs the test desktop (DISPLAY)"; exit 1; }
    # A server of an earlier run may still hold the prefix.
    [ -d "$prefix" ] && wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    # Kept running for a while after the last program ends, so that the tests
    # do not start the desktop's services again each time. Started before
    # the prefix is made: a server that is already running refuses -p. Its
    # output goes nowhere, or ctest would wait for it to end.
    wineserver -p120 >/dev/null 2>&1 </dev/null
    wineboot -i >/dev/null 2>&1
    ;;
  cleanup)
    wineserver -k 2>/dev/null || true
    ;;
esac
