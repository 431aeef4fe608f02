#!/usr/bin/env bash
# Runs every benchmark and prints one table: each command against its bare
# statements, the window's start against a bare WebKitGTK window, and the
# billing screen's scans, in Chromium and in the desktop window. Not part of
# the tests. Needs scripts/build first.
#
#   bench/run-all.sh                    # everything, 5 repetitions (a long run)
#   BENCH_REPS=3 CORVELLO_YEAR_SCALE=0.1 CORVELLO_BENCH_SALES=100000 bench/run-all.sh
#   BENCH_SKIP="startup scan window bridge" bench/run-all.sh   # leave some out
#
# Every raw output is kept in $BENCH_OUT (default a fresh folder under /tmp).
set -uo pipefail
cd "$(dirname "$0")/.."
reps="${BENCH_REPS:-5}"
out="${BENCH_OUT:-$(mktemp -d /tmp/corvello-bench-XXXXXX)}"
mkdir -p "$out"
skip=" ${BENCH_SKIP:-} "
wanted() { [[ "$skip" != *" $1 "* ]]; }

gbench() {  # name binary [args...]: median of the repetitions, as JSON
  local name="$1" bin="build/bench/$2"
  shift 2
  wanted "$name" || return 0
  if [[ ! -x "$bin" ]]; then echo "missing $bin" >&2; return 0; fi
  echo "== $name" >&2
  "$bin" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >"$out/$name.txt" 2>&1 ||
    echo "$name failed, see $out/$name.txt" >&2
}

gbench settings corvello_bench
gbench catalog corvello_catalog_bench
gbench year corvello_year_bench
gbench sales corvello_sales_bench
gbench purchases corvello_purchases_bench
gbench reports corvello_reports_bench
if wanted returns && [[ -x build/bench/corvello_returns_bench ]]; then
  echo "== returns" >&2
  build/bench/corvello_returns_bench >"$out/returns.txt" 2>&1 || echo "returns failed" >&2
fi
if wanted bridge && [[ -x build/bench/corvello_bridge_bench ]]; then
  echo "== bridge" >&2
  build/bench/corvello_bridge_bench "${BENCH_BRIDGE_SECONDS:-20}" >"$out/bridge.txt" 2>&1 || echo "bridge failed" >&2
fi
if wanted startup; then
  echo "== startup" >&2
  bash bench/run-startup.sh "${BENCH_STARTS:-11}" >"$out/startup.txt" 2>&1 || echo "startup failed" >&2
fi
if wanted scan; then
  echo "== scan" >&2
  bash bench/run-billing-scan.sh "${BENCH_SCANS:-200}" >"$out/scan.txt" 2>&1 || echo "scan failed" >&2
fi
if wanted window; then
  echo "== window" >&2
  bash bench/run-window-scan.sh "${BENCH_WINDOW_RUNS:-3}" "${BENCH_WINDOW_SCANS:-20}" >"$out/window.txt" 2>&1 ||
    echo "window failed" >&2
fi

python3 - "$out" <<'PY'
import json, pathlib, re, sys

out = pathlib.Path(sys.argv[1])
rows = []  # (benchmark, measured, baseline, ratio, target)

for f in sorted(out.glob("*.json")):
    for b in json.loads(f.read_text()).get("benchmarks", []):
        if b.get("aggregate_name") != "median" or "ratio" not in b:
            continue
        unit = "us" if "dispatch_us" in b else "ns"
        name = f"{f.stem}: {b['run_name']}"
        rows.append((name, f"{b['dispatch_' + unit]:.1f} {unit}", f"{b['bare_' + unit]:.1f} {unit}",
                     f"{b['ratio']:.2f}", "<= 1.30"))

bridge = out / "bridge.txt"
if bridge.exists():
    for line in bridge.read_text().splitlines():
        if re.match(r"\d\. ", line):  # the bridge's own figures against their targets
            rows.append(("bridge " + line.strip(), "", "", "", ""))

returns = out / "returns.txt"
if returns.exists():
    for m in re.finditer(r"^  (first return|second return|read back)\s+([\d.]+)$", returns.read_text(), re.M):
        rows.append((f"returns: {m[1]}, 16,000 / 4,000 lines", "", "", m[2], "<= 6.00"))

startup = out / "startup.txt"
if startup.exists():
    text = startup.read_text()
    for m in re.finditer(r"against (.+?)\s+time ([\d.]+)x .*?memory ([\d.]+)x", text):
        rows.append((f"startup: first frame against {m[1]}", "", "", m[2], "<= 1.20"))
        rows.append((f"startup: memory against {m[1]}", "", "", m[3], "<= 1.00"))

scan = out / "scan.txt"
if scan.exists():
    m = re.search(r"median ([\d.]+) ms, p95 ([\d.]+) ms", scan.read_text())
    if m:
        rows.append(("scan to line: median", f"{m[1]} ms", "16 ms", f"{float(m[1]) / 16:.2f}", "<= 1.00"))
        rows.append(("scan to line: p95", f"{m[2]} ms", "33 ms", f"{float(m[2]) / 33:.2f}", "<= 1.00"))
    m = re.search(r"first scan after opening: median ([\d.]+) ms", scan.read_text())
    if m:
        rows.append(("scan: first scan after opening, median", f"{m[1]} ms", "300 ms", f"{float(m[1]) / 300:.2f}",
                     "<= 1.00"))

def paint_rows(where, text):  # the frame after the scan's line, against its targets
    m = re.search(r"^painted .*?: median ([\d.]+) ms, p95 ([\d.]+) ms", text, re.M)
    if m:
        rows.append((f"{where}: scan painted, median", f"{m[1]} ms", "33 ms", f"{float(m[1]) / 33:.2f}", "<= 1.00"))
        rows.append((f"{where}: scan painted, p95", f"{m[2]} ms", "50 ms", f"{float(m[2]) / 50:.2f}", "<= 1.00"))

if scan.exists():
    paint_rows("chromium", scan.read_text())
window = out / "window.txt"
if window.exists():
    text = window.read_text()
    # The summary of all runs is the last one printed.
    tail = text[text.rfind("the desktop window,"):] if "the desktop window," in text else ""
    for m in re.finditer(r"^(lookup|line in the page) .*?: median ([\d.]+) ms, p95 ([\d.]+) ms", tail, re.M):
        rows.append((f"window: {m[1]}, median / p95", f"{m[2]} / {m[3]} ms", "", "", ""))
    paint_rows("window", tail)

width = max([len(r[0]) for r in rows] + [10])
print(f"\n{'benchmark':<{width}} {'measured':>14} {'bare/target':>14} {'ratio':>7} {'target':>8}")
for r in rows:
    print(f"{r[0]:<{width}} {r[1]:>14} {r[2]:>14} {r[3]:>7} {r[4]:>8}")
print(f"\nraw outputs in {out}")
PY
