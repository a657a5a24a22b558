#!/usr/bin/env bash
# Builds the request reader's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time; prints executions and crashes.
# Not part of the build or of ctest.
#   bench/fuzz_http_parser/run.sh [SECONDS] [JOBS]     (defaults: 300 s, 2 jobs)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-300}
jobs=${2:-2}
out=${FUZZ_OUT:-/tmp/ostrel-fuzz-http}
mkdir -p "$out/corpus" "$out/crashes"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$here/fuzz_http_parser.cpp" "$root/exchange/HttpRequestParser.cpp" -o "$out/fuzz_http_parser"
# Seeds: requests of the kinds the server meets.
printf '\0GET / HTTP/1.0\r\n\r\n' > "$out/corpus/get"
printf '\3\5\1\7POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 9\r\n\r\nRESID=1\r\nGET / HTTP/1.1\r\n\r\n' > "$out/corpus/post"
printf '\0GET /\r\n' > "$out/corpus/bare"
printf '\0POST / HTTP/1.0\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n' > "$out/corpus/chunked"
log="$out/fuzz.log"
: > "$log"
for j in $(seq 1 "$jobs"); do
  (cd "$out/crashes" && "$out/fuzz_http_parser" -max_total_time="$seconds" -max_len=20000 -print_final_stats=1 \
      "$out/corpus" > "$out/job$j.log" 2>&1 || true) &
done
wait
cat "$out"/job*.log >> "$log"
execs=$(grep -h 'stat::number_of_executed_units' "$out"/job*.log | awk '{s+=$2} END {print s+0}')
crashes=$(ls "$out/crashes" | grep -c -E '^(crash|leak|timeout|oom)-' || true)
echo "fuzz_http_parser: ${jobs} job(s) x ${seconds} s, ${execs} executions, ${crashes} crash(es); corpus $(ls "$out/corpus" | wc -l) inputs"
[ "$crashes" -eq 0 ]
