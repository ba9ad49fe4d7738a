#!/bin/sh
# Measures the dealer's route (not a test): a slots-server of its own on SQLite, N players
# registered, each dealing spins in turn on a keep-alive connection of its own (wrk) for a few
# seconds, back to back and then at the pace of the quickest spin; prints deals a second and the
# latency percentiles a deal adds to a spin (any answer but 200 is counted as Non-2xx). Every
# deal carries its spin's journal lines and is stored before it is answered. Then the server's
# memory per active player: M more players register, each deals more spins than the server
# keeps in memory for it, and the growth of the server's resident memory (VmRSS, read while
# nothing is asked) is divided by M.
#   scripts/bench-deals.sh [--players N] [--seconds N] [--memory-players M]
set -e
cd "$(dirname "$0")/.."
. scripts/server-address.sh
players=64
seconds=5
memoryPlayers=2000
while [ $# -gt 0 ]; do
  case "$1" in
    --players) players="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --memory-players) memoryPlayers="$2"; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "bench-deals.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libboost1.81-dev libsqlite3-dev libhiredis-dev \
  libssl-dev python3 wrk
[ -f build-server/build.ninja ] || cmake -S server -B build-server -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-server -j8 --target slots-server >/dev/null

work=$(mktemp -d /tmp/slots-bench-deals-XXXXXX)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
build-server/slots-server --port 0 --db "$work/scores.sqlite3" --max-per-address 0 --address-posts 0 \
  --device-posts 0 >"$work/server.log" 2>&1 &
server=$!
wait_for_server "$work/server.log"

# The players register first; each wrk thread then deals as one of them on one connection,
# so that its numbers go in turn.
python3 - "$port" "$players" >"$work/tokens" <<'PY'
import http.client, json, sys
port, players = int(sys.argv[1]), int(sys.argv[2])
c = http.client.HTTPConnection("127.0.0.1", port)
for i in range(players):
    c.request("POST", "/post/vantoric/register/", f"deviceID=bench-{i}",
              {"Content-Type": "application/x-www-form-urlencoded"})
    print(json.loads(c.getresponse().read())["token"])
PY
cat >"$work/deal.lua" <<LUA
local tokens, next = {}, 0
for line in io.lines("$work/tokens") do tokens[#tokens + 1] = line end
function setup(thread)
  next = next + 1
  thread:set("device", next - 1)
  thread:set("token", tokens[next])
end
-- Each deal carries the two journal lines of its spin, as the game sends them.
local seq, lines = 0, 0
local pause = tonumber(os.getenv("DEAL_PAUSE_MS") or "0")
function delay() return pause end
function request()
  seq = seq + 1
  return wrk.format("POST", "/post/vantoric/deal/", {
    ["Content-Type"] = "application/x-www-form-urlencoded", ["X-Device-Token"] = token },
    "deviceID=bench-" .. device .. "&seq=" .. seq .. "&kind=spin&machine=gameOne&bet=5" ..
    "&journalAt=" .. lines .. "&journal=advance+870%0Atap+gameOne.buttonCont.spinBtn")
end
-- wrk builds one request before it starts: the number and the line it took are resynchronised
-- from the refusal (one or two refusals per player and run).
function response(status, headers, body)
  local held = string.match(body, '"journalAt":(%d+)')
  if held then lines = tonumber(held) end
  local next = status ~= 200 and string.match(body, '"next":(%d+)')
  if next then seq = tonumber(next) - 1 end
  if status == 409 and held and not next then seq = seq - 1 end
end
function done(summary, latency)
  io.write(string.format("deals/s %.0f; latency ms p50 %.2f p90 %.2f p99 %.2f max %.2f\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(90) / 1000, latency:percentile(99) / 1000, latency.max / 1000))
end
LUA
echo "== $players players dealing spins back to back, one keep-alive connection each, ${seconds} s"
wrk -t "$players" -c "$players" -d "${seconds}s" -s "$work/deal.lua" "http://127.0.0.1:$port" |
  grep -E "deals/s|Non-2xx|Socket errors"
echo "== $players players at the quickest spin's pace (a deal every 870 ms each), $((seconds * 3)) s"
DEAL_PAUSE_MS=870 wrk -t "$players" -c "$players" -d "$((seconds * 3))s" -s "$work/deal.lua" \
  "http://127.0.0.1:$port" | grep -E "deals/s|Non-2xx|Socket errors"

rss() { sed -n "s/^VmRSS:[[:space:]]*\\([0-9]*\\) kB/\\1/p" "/proc/$server/status"; }
echo "== memory per active player: $memoryPlayers players, 70 spins dealt each"
python3 - "$port" "$memoryPlayers" register >"$work/memory-tokens" <<'PY'
import http.client, json, sys
port, players = int(sys.argv[1]), int(sys.argv[2])
c = http.client.HTTPConnection("127.0.0.1", port)
for i in range(players):
    c.request("POST", "/post/vantoric/register/", f"deviceID=memory-{i}",
              {"Content-Type": "application/x-www-form-urlencoded"})
    print(json.loads(c.getresponse().read())["token"])
PY
before=$(rss)
python3 - "$port" "$work/memory-tokens" <<'PY'
import http.client, multiprocessing, sys
port, tokens = int(sys.argv[1]), open(sys.argv[2]).read().split()
def deal(part):
    c = http.client.HTTPConnection("127.0.0.1", port)
    for i in range(part, len(tokens), 8):
        for seq in range(1, 71):
            c.request("POST", "/post/vantoric/deal/",
                      f"deviceID=memory-{i}&seq={seq}&kind=spin&machine=gameOne&bet=5"
                      f"&journalAt={seq - 1}&journal=advance+1000",
                      {"Content-Type": "application/x-www-form-urlencoded",
                       "X-Device-Token": tokens[i]})
            r = c.getresponse()
            r.read()
            if r.status != 200:
                sys.exit(f"deal {seq} of memory-{i}: {r.status}")
with multiprocessing.Pool(8) as pool:
    pool.map(deal, range(8))
PY
after=$(rss)
echo "server VmRSS $before kB before, $after kB after; $(( (after - before) * 1024 / memoryPlayers )) B per active player (goal: 65536)"
kill "$server" && wait "$server" 2>/dev/null
server=""
python3 - "$work/scores.sqlite3" "$memoryPlayers" <<'PY'
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
deals = db.execute("SELECT count(*) FROM deals").fetchone()[0]
size = os.path.getsize(sys.argv[1])
print(f"SQLite file: {size} B for {deals} deals ({int(sys.argv[2]) * 70} of them with a journal "
      f"line), about {size // deals} B a deal")
PY
