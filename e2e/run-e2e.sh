#!/usr/bin/env bash
# Browser tests: Vitest specs in e2e/ driving Debian's Chromium against
# build/corvello --serve. Extra arguments go to Vitest (a file filter, say).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [[ ! -f ui/package.json ]]; then
  echo "e2e: skipped, the ui/ project is not there yet"
  exit 0
fi
if [[ ! -d ui/node_modules/playwright-core || ! -x ui/node_modules/.bin/vitest ]]; then
  echo "e2e: ui/node_modules lacks playwright-core or vitest: run scripts/setup" >&2
  exit 1
fi
export CORVELLO_BIN="${CORVELLO_BIN:-$root/build/corvello}"
[[ -x $CORVELLO_BIN ]] || { echo "e2e: $CORVELLO_BIN missing: run scripts/build" >&2; exit 1; }

# The specs resolve their packages (vitest, playwright-core) from ui/.
ln -sfn ../ui/node_modules e2e/node_modules
cd e2e
exec ../ui/node_modules/.bin/vitest run --config vitest.config.ts "$@"
