#!/bin/sh
# Runs a Windows program under wine in a prefix of its own, on a private X display when Xvfb is
# installed (headless otherwise), and waits for wine to shut down so that nothing outlives it.
# usage: run_under_wine.sh <wine> <wineserver> <prefix> <program> [arguments...]
set -u
if [ $# -lt 4 ]; then
  echo "usage: $0 <wine> <wineserver> <prefix> <program> [arguments...]" >&2
  exit 2
fi

if [ -z "${TESSALY_WINE_ON_XVFB:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  TESSALY_WINE_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi
[ -n "${TESSALY_WINE_ON_XVFB:-}" ] || unset DISPLAY WAYLAND_DISPLAY

wine=$1 wineserver=$2 prefix=$3
shift 3
# No Mono or Gecko downloads when the prefix is first made; no debug chatter.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"

# A server left by an interrupted run may be tied to a display that is gone.
"$wineserver" -k >/dev/null 2>&1

# The first run creates the prefix, which takes a while.
timeout -k 10 300 "$wine" "$@"
rc=$?
if [ $rc -ge 124 ]; then
  echo "wine did not finish in time (exit $rc)" >&2
  "$wineserver" -k >/dev/null 2>&1
else
  timeout 60 "$wineserver" -w || "$wineserver" -k >/dev/null 2>&1
fi
exit $rc
