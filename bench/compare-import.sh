#!/usr/bin/env bash
# Times the whole "gobbleroo --import-blocked" process on EasyList and EasyPrivacy (release build,
# an empty blocked list, no program running), and, beside it, a widely used ad-block engine from
# npm (@ghostery/adblocker 2.18.2, a different product) loading the same two lists, installed
# into a temporary folder. Prints the median of RUNS runs (default 5) of each and the ratio.
# Usage: bench/compare-import.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
scripts/setup
# Its own tree, named unlike any folder of a "cmake -B build" tree, so the two never mix.
cmake -S . -B build/release-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOBBLEROO_TESTS=OFF >/dev/null
cmake --build build/release-bench --target gobbleroo >/dev/null
lists=build/release-bench/blocklists
scripts/fetch-block-lists "$lists"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { # command... : wall seconds of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  LC_ALL=C awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

ours=()
for _ in $(seq "$runs"); do
  rm -rf "$work/home" "$work/run" && mkdir -p "$work/run" && chmod 700 "$work/run"
  ours+=("$(GOBBLEROO_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/cfg" \
    QT_QPA_PLATFORM=offscreen seconds build/release-bench/src/app/gobbleroo --import-blocked \
    "$lists/easylist.txt" "$lists/easyprivacy.txt")")
done
ourMedian=$(printf '%s\n' "${ours[@]}" | median)
echo "gobbleroo --import-blocked, whole process: median ${ourMedian} s (${ours[*]})"

if ! (cd "$work" && npm install --silent --no-audit --no-fund --prefix "$work/peer" \
  @ghostery/adblocker@2.18.2 >/dev/null 2>&1); then
  echo "the peer engine could not be installed from npm; no comparison" >&2
  exit 0
fi
cat >"$work/peer/load.mjs" <<'JS'
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
const require = createRequire(import.meta.url);
const { FiltersEngine } = require('@ghostery/adblocker');
const [a, b] = process.argv.slice(2);
const start = process.hrtime.bigint();
const engine = FiltersEngine.parse(readFileSync(a, 'utf8') + '\n' + readFileSync(b, 'utf8'));
const ms = Number(process.hrtime.bigint() - start) / 1e6;
console.log(ms.toFixed(0));
JS
peer=()
peerLoad=()
for _ in $(seq "$runs"); do
  peer+=("$(seconds node "$work/peer/load.mjs" "$lists/easylist.txt" "$lists/easyprivacy.txt")")
  peerLoad+=("$(node "$work/peer/load.mjs" "$lists/easylist.txt" "$lists/easyprivacy.txt" | cut -d' ' -f1)")
done
peerMedian=$(printf '%s\n' "${peer[@]}" | median)
echo "peer engine, whole node process: median ${peerMedian} s (${peer[*]})"
echo "peer engine, load of the two lists in-process: median $(printf '%s\n' "${peerLoad[@]}" | median) ms"
LC_ALL=C awk -v o="$ourMedian" -v p="$peerMedian" \
  'BEGIN { printf "whole process: the peer takes %.2f times as long\n", p / o }'
