#!/bin/sh
# Measures slots-server (not a test), side by side in one run: score posts against raw SQLite
# one-row commits with the same settings, their latency at 64 keep-alive connections, and the
# leaderboard page over ~10,000 stored players, each for a few seconds through wrk; then posts
# on the Redis store beside redis-benchmark's ZADD on a redis-server of its own. Prints
# requests/s, latency percentiles and the ratios.
#   scripts/bench-server.sh [--seconds N] [--connections N] [--threads N]
set -e
cd "$(dirname "$0")/.."
. scripts/server-address.sh
seconds=5
connections=64
threads=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    -h|--help) echo "usage: scripts/bench-server.sh [--seconds N] [--connections N] [--threads N]"; exit 0 ;;
    *) echo "bench-server.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libboost1.81-dev libsqlite3-dev libhiredis-dev libssl-dev \
  redis-server wrk curl python3
[ -f build-server/build.ninja ] || cmake -S server -B build-server -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-server --target slots-server slots-raw-sqlite-bench >/dev/null

work=$(mktemp -d /tmp/slots-bench-XXXXXX)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Starts slots-server with the given options; sets $base.
start_server() {
  log="$work/server-$(date +%s%N).log"
  # shellcheck disable=SC2086
  build-server/slots-server --port 0 ${threads:+--threads "$threads"} --max-per-address 0 \
    --device-posts 0 --address-posts 0 "$@" >"$log" 2>&1 &
  pids="$pids $!"
  wait_for_server "$log"
}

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
rate() { awk '/Requests\/sec/ { printf "%.0f", $2 }' "$1"; }
p99() { awk '$1 == "99%" { print $2 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "Raw SQLite: one connection, one-row commits (WAL, synchronous=NORMAL, the store's table), ${seconds}s"
raw=$(build-server/slots-raw-sqlite-bench "$work/raw.sqlite3" "$seconds" | awk '{ print $2 }')
echo "  commits/s $raw"

start_server --db "$work/scores.sqlite3"
echo "slots-server on $base (SQLite): wrk with $connections keep-alive connections, ${seconds}s each"
echo "POST /post/vantoric/score/"
wrk -t4 -c"$connections" -d"${seconds}s" --latency -s "$work/post.lua" "$base" >"$work/post.txt"
report "$work/post.txt"
page="/get/vantoric/webviewleaderboard/alltime/50000/BENCH1"
players=$(curl -s "$base$page" | sed -n 's|.*<p class="sub">\([0-9,]*\) players.*|\1|p')
echo "GET $page (top 50 of $players players)"
wrk -t4 -c"$connections" -d"${seconds}s" --latency "$base$page" >"$work/page.txt"
report "$work/page.txt"
echo "GET $page while 50 slow clients hold connections (a header line or a body byte each 100 ms)"
python3 - "$port" "$((seconds + 2))" <<'PY' &
import socket, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
held = []
for i in range(50):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n" if i % 2 else
              b"POST /post/vantoric/score/ HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n")
    held.append((s, b"X-Slow: 1\r\n" if i % 2 else b"s"))
end = time.time() + seconds
while time.time() < end:
    for s, piece in held:
        try:
            s.sendall(piece)
        except OSError:
            pass
    time.sleep(0.1)
PY
slow_pid=$!
pids="$pids $slow_pid"
sleep 0.5
wrk -t2 -c8 -d"${seconds}s" --latency "$base$page" >"$work/page-slow.txt"
report "$work/page-slow.txt"
wait "$slow_pid" 2>/dev/null || true

# A redis-server of its own, on the first free port from a few tried, nothing saved to disk.
redis_port=""
for try in 1 2 3 4 5; do
  p=$(( 20000 + ($$ * 7 + try * 131) % 40000 ))
  redis-server --port "$p" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" --daemonize no \
    >"$work/redis-$try.log" 2>&1 &
  rpid=$!
  for _ in $(seq 1 100); do
    redis-cli -p "$p" ping >/dev/null 2>&1 && break
    kill -0 "$rpid" 2>/dev/null || break
    sleep 0.05
  done
  if redis-cli -p "$p" ping >/dev/null 2>&1; then
    redis_port=$p
    pids="$pids $rpid"
    break
  fi
  kill "$rpid" 2>/dev/null || true
done
[ -n "$redis_port" ] || { echo "bench-server.sh: redis-server would not start" >&2; exit 1; }
echo "redis-benchmark ZADD on 127.0.0.1:$redis_port: $connections connections, one command per request"
zadd=$(redis-benchmark -p "$redis_port" -c "$connections" -n 300000 -r 10000 -q -t zadd 2>/dev/null |
  tr '\r' '\n' | awk '/^ZADD/ { print int($2) }' | tail -1)
echo "  requests/s $zadd"
redis-cli -p "$redis_port" flushall >/dev/null
start_server --store "redis://127.0.0.1:$redis_port"
echo "slots-server on $base (Redis): POST /post/vantoric/score/"
wrk -t4 -c"$connections" -d"${seconds}s" --latency -s "$work/post.lua" "$base" >"$work/redis-post.txt"
report "$work/redis-post.txt"

echo
echo "Side by side (goals: posts >= 0.7 x raw, p99 < 5 ms at 64 connections, pages >= 10,000/s):"
echo "  posts/s $(rate "$work/post.txt") vs raw SQLite commits/s $raw: $(ratio "$(rate "$work/post.txt")" "$raw") x"
echo "  post latency p99 $(p99 "$work/post.txt") at $connections connections"
echo "  page views/s $(rate "$work/page.txt")"
echo "  page p50/p99 $(awk '$1 == "50%" { print $2 }' "$work/page-slow.txt")/$(p99 "$work/page-slow.txt") at 8 connections" \
  "with 50 slow clients held (goal: within 100 ms)"
echo "  Redis store: posts/s $(rate "$work/redis-post.txt") vs redis-benchmark ZADD/s $zadd:" \
  "$(ratio "$(rate "$work/redis-post.txt")" "$zadd") x (p99 $(p99 "$work/redis-post.txt"))"
