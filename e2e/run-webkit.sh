#!/usr/bin/env bash
# The key specs (e2e/*_keys.spec.ts) in WebKitGTK, the engine of the
# application's window: Debian's WebKitWebDriver drives its MiniBrowser under
# Xvfb, and the driver's own spec (webdriver.spec.ts). Chromium runs the key
# specs in run-e2e.sh. Extra arguments go to Vitest (a file filter, say).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [[ ! -f ui/package.json ]]; then
  echo "webkit: skipped, the ui/ project is not there yet"
  exit 0
fi
export WEBKIT_WEBDRIVER="${WEBKIT_WEBDRIVER:-/usr/bin/WebKitWebDriver}"
export WEBKIT_MINIBROWSER="${WEBKIT_MINIBROWSER:-/usr/lib/$(gcc -dumpmachine 2>/dev/null || echo x86_64-linux-gnu)/webkit2gtk-4.1/MiniBrowser}"
[[ -x $WEBKIT_WEBDRIVER ]] || { echo "webkit: $WEBKIT_WEBDRIVER missing: run scripts/setup (package webkit2gtk-driver)" >&2; exit 1; }
[[ -x $WEBKIT_MINIBROWSER ]] || { echo "webkit: $WEBKIT_MINIBROWSER missing: run scripts/setup (package libwebkit2gtk-4.1-0)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "webkit: xvfb-run missing: run scripts/setup (package xvfb)" >&2; exit 1; }
if [[ ! -x ui/node_modules/.bin/vitest ]]; then
  echo "webkit: ui/node_modules lacks vitest: run scripts/setup" >&2
  exit 1
fi
export CORVELLO_BIN="${CORVELLO_BIN:-$root/build/corvello}"
[[ -x $CORVELLO_BIN ]] || { echo "webkit: $CORVELLO_BIN missing: run scripts/build" >&2; exit 1; }

ln -sfn ../ui/node_modules e2e/node_modules
cd e2e
export E2E_ENGINE=webkit
filters=("$@")
(($#)) || filters=(_keys.spec webdriver.spec)
run() {
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ../ui/node_modules/.bin/vitest run --config vitest.config.ts "$@"
}
# WebKitGTK's web process now and then dies under the driver ("page crash or
# hang"), which ends the session and fails the rest of that file. Only when
# that happened are the failed files run once more; otherwise a failure stands.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if run "${filters[@]}" 2>&1 | tee "$log"; then exit 0; fi
grep -q 'page crash or hang' "$log" || exit 1
mapfile -t crashed < <(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -oE 'FAIL +[A-Za-z0-9_.]+\.spec\.ts' | awk '{print $2}' | sort -u)
((${#crashed[@]})) || exit 1
echo "webkit: the engine's page crashed; running again once: ${crashed[*]}"
run "${crashed[@]}"
