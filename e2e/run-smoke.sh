#!/usr/bin/env bash
# Smoke tests of the native window under Xvfb: the compiled-in page loads and
# answers through the web-view bridge, opens and closes a print window, and
# saves downloads (to a given folder, or through the save dialog, which is
# cancelled here); closing the window exits with 0; without a display the
# program exits with 101.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bin="${CORVELLO_BIN:-$root/build/corvello}"
close_tool="$root/build/corvello_close_window"
for f in "$bin" "$close_tool"; do
  [[ -x $f ]] || { echo "smoke: $f missing: run scripts/build" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
passed=0

echo "smoke: the window loads the page, answers through the web-view bridge, prints and saves downloads"
mkdir "$work/downloads"
if ! CORVELLO_SELF_TEST=1 CORVELLO_SAVE_DOWNLOADS_TO="$work/downloads" \
  timeout 120 xvfb-run -a "$bin" >"$work/probe.json" 2>"$work/probe.err"; then
  cat "$work/probe.err" "$work/probe.json" >&2
  echo "smoke: the window's self-test failed" >&2
  exit 1
fi
node "$root/e2e/smoke-check.mjs" "$work/probe.json" "$bin" "$work/downloads"
passed=$((passed + 1))

echo "smoke: a download asks where to save it; cancelling the dialog cancels it"
# The dialog opens in the user's Downloads folder; the stand-in window
# manager closes every save dialog until the self-test has reported.
mkdir -p "$work/home/Downloads" "$work/config"
echo 'XDG_DOWNLOAD_DIR="$HOME/Downloads"' >"$work/config/user-dirs.dirs"
cat >"$work/dialog.sh" <<'SH'
set -u
CORVELLO_SELF_TEST=1 "$1" >"$2" 2>"$3" &
pid=$!
while kill -0 "$pid" 2>/dev/null; do "$4" "Save File" 1 2>/dev/null || true; done
wait "$pid"
SH
if ! HOME="$work/home" GSETTINGS_BACKEND=memory timeout 120 xvfb-run -a bash "$work/dialog.sh" "$bin" \
  "$work/dialog.json" "$work/dialog.err" "$close_tool"; then
  cat "$work/dialog.err" "$work/dialog.json" >&2
  echo "smoke: the self-test with the save dialog failed" >&2
  exit 1
fi
node "$root/e2e/smoke-check.mjs" --dialog "$work/dialog.json" "$work/home"
passed=$((passed + 1))

echo "smoke: closing the window ends the program with exit code 0"
cat >"$work/close.sh" <<'SH'
set -u
CORVELLO_REPORT_FIRST_FRAME=1 "$1" >"$3" 2>&1 &
pid=$!
# Wait for the page's first frame, then close as the window manager would.
for _ in $(seq 600); do
  grep -q '^first-frame' "$3" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
"$2" Corvello 20 || { kill "$pid"; exit 90; }
wait "$pid"
SH
code=0
timeout 120 xvfb-run -a bash "$work/close.sh" "$bin" "$close_tool" "$work/close.out" || code=$?
if [[ $code -ne 0 ]]; then
  cat "$work/close.out" >&2
  echo "smoke: closing the window exited with $code, not 0" >&2
  exit 1
fi
passed=$((passed + 1))

echo "smoke: without a display the program exits with 101"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" 2>"$work/nodisplay.err" >/dev/null || code=$?
if [[ $code -ne 101 ]] || ! grep -q "cannot open the display" "$work/nodisplay.err"; then
  cat "$work/nodisplay.err" >&2
  echo "smoke: expected exit code 101 and the display message, got $code" >&2
  exit 1
fi
passed=$((passed + 1))

echo "smoke: $passed passed, 0 failed"
