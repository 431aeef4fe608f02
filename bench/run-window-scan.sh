#!/usr/bin/env bash
# Scan benchmark of the billing screen in the desktop window (build/corvello)
# under Xvfb (not a test). Needs scripts/build first, and xdotool (scripts/setup
# installs it). Arguments: the number of runs (default 3) and of scans a run
# (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
ln -sfn ../ui/node_modules e2e/node_modules
export NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--experimental-websocket --no-warnings"
exec xvfb-run -a -s "-screen 0 1920x1080x24" ui/node_modules/.bin/vite-node bench/window_scan_bench.ts "$@"
