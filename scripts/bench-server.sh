#!/bin/sh
# Measures slots-server (not a test): score posts, then the leaderboard page over ~10,000 stored
# players, each for a few seconds with keep-alive connections, through wrk. Prints requests/s
# and latency percentiles.
#   scripts/bench-server.sh [--seconds N] [--connections N] [--threads N]
set -e
cd "$(dirname "$0")/.."
seconds=5
connections=8
threads=8
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    -h|--help) echo "usage: scripts/bench-server.sh [--seconds N] [--connections N] [--threads N]"; exit 0 ;;
    *) echo "bench-server.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libboost1.81-dev libsqlite3-dev wrk
[ -f build-server/build.ninja ] || cmake -S server -B build-server -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-server --target slots-server >/dev/null

work=$(mktemp -d /tmp/slots-bench-XXXXXX)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

build-server/slots-server --port 0 --db "$work/scores.sqlite3" --threads "$threads" >"$work/log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's|.*http://[^:]*:\([0-9]*\)/.*|\1|p' "$work/log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { cat "$work/log" >&2; exit 1; }
base="http://127.0.0.1:$port"

# Posts from 10,000 devices in turn, so the page below ranks a realistic table.
cat >"$work/post.lua" <<'LUA'
local n = 0
request = function()
  n = n + 1
  local body = "status=postScore&deviceID=BENCH" .. (n % 10000) .. "&score=" .. ((n * 7919) % 5000000) ..
    "&userData=%7B%22levelNumber%22%3A%20" .. (n % 34) .. "%7D"
  return wrk.format("POST", "/post/vantoric/score/",
    { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
end
LUA

report() {
  # wrk's own lines: requests/s, the latency percentiles, errors if any.
  awk '/Requests\/sec|Latency Distribution|^ +(50|75|90|99)%|Non-2xx|Socket errors|requests in/ { print "  " $0 }' "$1"
}

echo "slots-server on $base: $threads worker threads, wrk with $connections keep-alive connections, ${seconds}s each"
echo "POST /post/vantoric/score/"
wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$work/post.lua" "$base" >"$work/post.txt"
report "$work/post.txt"
players=$(curl -s "$base/get/vantoric/webviewleaderboard/alltime/50000/BENCH1" | sed -n 's|.*<p class="sub">\([0-9,]*\) players.*|\1|p')
echo "GET /get/vantoric/webviewleaderboard/alltime/50000/BENCH1 (top 50 of $players players)"
wrk -t2 -c"$connections" -d"${seconds}s" --latency "$base/get/vantoric/webviewleaderboard/alltime/50000/BENCH1" >"$work/page.txt"
report "$work/page.txt"
