#!/usr/bin/env bash
# Runs a Windows program under Wine without touching the user's home or needing a display:
# a private prefix (WINEPREFIX, default a folder under the temporary directory), no debug
# output, and no Mono or Gecko installer dialogs.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/pimconv-wine-$(id -u)}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
exec wine "$@"
