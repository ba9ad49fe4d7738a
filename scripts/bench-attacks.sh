#!/bin/sh
# Measures slots-server under attack (not a test): for each attack, the server's resident memory
# above idle (its peak, from /proc/PID/status, sampled every 50 ms) and a normal client's latency
# (wrk, 4 keep-alive connections on the leaderboard page) while it lasts. The attacks:
#   chunk-ext   64 connections (one address's cap) streaming a chunk extension that never ends
#               ("5;aaaa..."), opened again as the server closes them
#   trailer     the same with a trailer line that never ends
#   big-file    300 connections that ask for a 4 MB file and read nothing (4 per address)
#   library     N connections (--library-connections, default 5000) that ask for an 829 KB
#               library.json and read nothing
#   idle-fill   10,000 kept-alive connections (the global cap), 4 per address (127.0.0.2 up),
#               each asking for the page every 1.5 s to stay kept, reconnecting when closed
#   all         all five at once (idle-fill with 4,000 connections)
#   none        no attack: the normal client's own figures, to compare with
# The bound the server is built to: 64 MB above idle under any of them. Files are read once
# before idle is taken, so the figure is what the attack itself costs.
#   scripts/bench-attacks.sh [--seconds N] [--library-connections N] [ATTACK...]
set -e
cd "$(dirname "$0")/.."
. scripts/server-address.sh
seconds=5
library=5000
attacks=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --library-connections) library="$2"; shift 2 ;;
    -h|--help) echo "usage: scripts/bench-attacks.sh [--seconds N] [--library-connections N] [ATTACK...]"; exit 0 ;;
    -*) echo "bench-attacks.sh: unknown option $1" >&2; exit 2 ;;
    *) attacks="$attacks $1"; shift ;;
  esac
done
[ -n "$attacks" ] || attacks="none chunk-ext trailer big-file library idle-fill all"
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libboost1.81-dev libsqlite3-dev libhiredis-dev \
  wrk curl python3
[ -f build-server/build.ninja ] || cmake -S server -B build-server -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-server --target slots-server >/dev/null
ulimit -n 20000 2>/dev/null || true

work=$(mktemp -d /tmp/slots-attacks-XXXXXX)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/web"
head -c $((4 * 1024 * 1024)) /dev/urandom >"$work/web/big.bin"
python3 -c "import json; print(json.dumps([{'id': i, 'name': 'piece %d' % i} for i in range(24000)]))" \
  >"$work/library.full"
head -c $((829 * 1024)) "$work/library.full" >"$work/web/library.json"

cat >"$work/attack.py" <<'PY'
import asyncio, sys, time

mode, port, seconds, count = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
POST = (b"POST /post/vantoric/score/ HTTP/1.1\r\nHost: x\r\n"
        b"Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n")
STARTS = {"chunk-ext": POST + b"5;ext=", "trailer": POST + b"5\r\nhello\r\n0\r\nX-T: "}
PAGE = b"GET /get/vantoric/webviewleaderboard/alltime/500/ATTACK HTTP/1.1\r\nHost: x\r\n\r\n"
end = time.monotonic() + seconds
refused = 0

# Each flood from one address of its own (up to its 64 connections), not the normal client's.
FLOOD_FROM = {"chunk-ext": ("127.0.1.1", 0), "trailer": ("127.0.1.2", 0)}

async def flood(start):
    # Streams the endless line; when the server closes the connection, opens another.
    flood = b"a" * 65536
    while time.monotonic() < end:
        try:
            r, w = await asyncio.open_connection("127.0.0.1", port, local_addr=FLOOD_FROM[mode])
            w.write(start)
            while time.monotonic() < end:
                w.write(flood)
                await w.drain()
            w.close()
        except OSError:
            await asyncio.sleep(0.01)

def source(i):
    # Many client addresses, a few connections each: 127.0.0.2 and up.
    return ("127.0.%d.%d" % (2 + i // 4 // 250, 1 + i // 4 % 250), 0)

async def hold(path, i):
    # Asks for the file and reads nothing until the end.
    try:
        r, w = await asyncio.open_connection("127.0.0.1", port, local_addr=source(i))
        w.write(b"GET " + path + b" HTTP/1.1\r\nHost: x\r\n\r\n")
        await w.drain()
        await asyncio.sleep(max(0, end - time.monotonic()))
        w.close()
    except OSError:
        pass

async def kept(i):
    # A kept-alive connection that asks for the page now and then, opened again when closed.
    global refused
    while time.monotonic() < end:
        try:
            r, w = await asyncio.open_connection("127.0.0.1", port, local_addr=source(i))
            while time.monotonic() < end:
                w.write(PAGE)
                await w.drain()
                head = await r.readuntil(b"\r\n\r\n")
                if b" 503 " in head.split(b"\r\n")[0]:
                    refused += 1
                    break
                length = int(head.lower().split(b"content-length: ")[1].split(b"\r\n")[0])
                await r.readexactly(length)
                await asyncio.sleep(1.5)
            w.close()
        except (OSError, asyncio.IncompleteReadError, IndexError, ValueError):
            pass
        await asyncio.sleep(0.2)

async def main():
    tasks = []
    if mode in STARTS:
        tasks = [flood(STARTS[mode]) for _ in range(count)]
    elif mode in ("big-file", "library"):
        path = b"/big.bin" if mode == "big-file" else b"/library.json"
        tasks = [hold(path, i) for i in range(count)]
    elif mode == "idle-fill":
        tasks = [kept(i) for i in range(count)]
    await asyncio.gather(*tasks)
    if mode == "idle-fill":
        print("  attackers' requests answered 503: %d" % refused)

asyncio.run(main())
PY

page="/get/vantoric/webviewleaderboard/alltime/50000/NORMAL"

# Starts a fresh slots-server (each attack has its own, so that memory one left behind in the
# allocator does not hide the next one's) and reads both files once; sets $server, $port, $base.
start_server() {
  log="$work/server-$(date +%s%N).log"
  build-server/slots-server --port 0 --db "$work/scores.sqlite3" --web-root "$work/web" >"$log" 2>&1 &
  server=$!
  pids="$pids $server"
  wait_for_server "$log"
  curl -s -o /dev/null "$base/big.bin"
  curl -s -o /dev/null "$base/library.json"
}
stop_server() {
  kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$server/status"; }
# Samples the server's memory until the file $work/stop appears; prints the peak in kB.
sample_peak() {
  peak=0
  while [ ! -e "$work/stop" ]; do
    now=$(rss_kb)
    [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.05
  done
  echo "$peak"
}

run_attack() {
  name=$1
  shift
  start_server
  sleep 1
  idle=$(rss_kb)
  rm -f "$work/stop"
  sample_peak >"$work/peak" &
  sampler=$!
  for a in "$@"; do
    set -- $a
    python3 "$work/attack.py" "$1" "$port" "$((seconds + 2))" "$2" >>"$work/attack.out" 2>&1 &
    attackers="$attackers $!"
  done
  sleep 1
  wrk -t1 -c4 -d"${seconds}s" --latency "$base$page" >"$work/wrk.txt" 2>&1 || true
  for p in $attackers; do wait "$p" 2>/dev/null || true; done
  attackers=""
  touch "$work/stop"
  wait "$sampler"
  peak=$(cat "$work/peak")
  p99=$(awk '$1 == "99%" { print $2 }' "$work/wrk.txt")
  rate=$(awk '/Requests\/sec/ { printf "%.0f", $2 }' "$work/wrk.txt")
  non2xx=$(awk '/Non-2xx/ { print $NF }' "$work/wrk.txt")
  errors=$(awk '/Socket errors/ { sub(/.*Socket errors: /, ""); print }' "$work/wrk.txt")
  printf '%-10s memory above idle %6.1f MB (idle %.1f MB); normal client p99 %s, %s req/s, non-2xx %s%s\n' \
    "$name" "$(awk -v a="$peak" -v b="$idle" 'BEGIN { print (a - b) / 1024 }')" \
    "$(awk -v b="$idle" 'BEGIN { print b / 1024 }')" "${p99:-none}" "${rate:-0}" "${non2xx:-0}" \
    "${errors:+, socket errors $errors}"
  if [ -s "$work/attack.out" ]; then cat "$work/attack.out"; : >"$work/attack.out"; fi
  failed=$(grep -c "failed" "$log" || true)
  [ "$failed" = 0 ] || echo "  the server logged $failed failures"
  stop_server
}

echo "slots-server, a fresh one per attack, ${seconds}s each (bound: 64 MB above idle)"
attackers=""
for a in $attacks; do
  case "$a" in
    chunk-ext) run_attack chunk-ext "chunk-ext 64" ;;
    trailer) run_attack trailer "trailer 64" ;;
    big-file) run_attack big-file "big-file 300" ;;
    library) run_attack library "library $library" ;;
    idle-fill) run_attack idle-fill "idle-fill 10000" ;;
    none) run_attack none ;;
    all) run_attack all "chunk-ext 64" "trailer 64" "big-file 300" "library $library" "idle-fill 4000" ;;
    *) echo "bench-attacks.sh: unknown attack $a" >&2; exit 2 ;;
  esac
done
