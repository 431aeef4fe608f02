#!/usr/bin/env bash
# Scan benchmark of the billing screen in Chromium (not a test).
# Needs scripts/build first. Argument: the number of scans (default 200).
set -euo pipefail
cd "$(dirname "$0")/.."
ln -sfn ../ui/node_modules e2e/node_modules
exec ui/node_modules/.bin/vite-node bench/billing_scan_bench.ts "$@"
