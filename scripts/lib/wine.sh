# shellcheck shell=bash
# Sourced by the Windows build and its check: Wine set up to run the build's programs.

# prepare_wine FOLDER: runs Windows programs in the Wine folder FOLDER (made the first time,
# once, before two programs could start making it at the same time), quietly: no Wine
# diagnostics, and no dialog offering to install Mono or Gecko.
prepare_wine() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    echo "Making the Wine folder $WINEPREFIX"
    DISPLAY='' wine wineboot --init >/dev/null 2>&1 || true
    wineserver --wait
  fi
}
