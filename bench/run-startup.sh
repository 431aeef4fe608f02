#!/usr/bin/env bash
# Start-up benchmark of the desktop window against a bare WebKitGTK window,
# under Xvfb. Extra argument: the number of measured starts of each (default 11).
set -euo pipefail
cd "$(dirname "$0")/.."
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  build/bench/corvello_startup_bench build/corvello build/bench/corvello_bare_webview "${1:-11}"
