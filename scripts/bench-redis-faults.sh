#!/bin/sh
# Measures slots-server on Redis under faults (not a test), with Redis run on deploy/redis.conf:
#   1. Redis frozen (SIGSTOP) for a few seconds: the web build's files, answered and their p99,
#      beside the page and the post (503 and how long they took), and the first page after it
#      goes on (SIGCONT).
#   2. Redis killed (kill -9) while posts come in, then started again on its files: the posts
#      acknowledged (200) that are missing after the restart, in each of several kills.
#   scripts/bench-redis-faults.sh [--kills N] [--stall-seconds N] [--fsync everysec|always]
set -e
cd "$(dirname "$0")/.."
kills=5
stall=6
fsync=""
while [ $# -gt 0 ]; do
  case "$1" in
    --kills) kills="$2"; shift 2 ;;
    --stall-seconds) stall="$2"; shift 2 ;;
    --fsync) fsync="$2"; shift 2 ;;
    -h|--help) echo "usage: scripts/bench-redis-faults.sh [--kills N] [--stall-seconds N] [--fsync everysec|always]"; exit 0 ;;
    *) echo "bench-redis-faults.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libboost1.81-dev libsqlite3-dev libhiredis-dev \
  redis-server redis-tools python3
[ -f build-server/build.ninja ] || cmake -S server -B build-server -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-server --target slots-server >/dev/null

work=$(mktemp -d /tmp/slots-faults-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
python3 - "$work" "$kills" "$stall" "$fsync" <<'PY'
import http.client, os, signal, socket, subprocess, sys, threading, time

work, kills, stall, fsync = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
procs = []

def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p

redis_port = free_port()
os.makedirs(f"{work}/redis")
def start_redis():
    args = ["redis-server", "deploy/redis.conf", "--port", str(redis_port), "--bind", "127.0.0.1",
            "--dir", f"{work}/redis", "--logfile", f"{work}/redis.log", "--daemonize", "no"]
    if fsync:
        args += ["--appendfsync", fsync]
    p = subprocess.Popen(args)
    procs.append(p)
    for _ in range(400):
        r = subprocess.run(["redis-cli", "-p", str(redis_port), "ping"], capture_output=True, text=True)
        if r.stdout.strip() == "PONG":
            return p
        time.sleep(0.025)
    sys.exit("redis-server would not start (or load its files)")

web = f"{work}/web"
os.makedirs(web)
with open(f"{web}/index.html", "w") as f:
    f.write("<!doctype html><title>game</title>" + "x" * 4000)

redis = start_redis()
log = open(f"{work}/server.log", "w")
server = subprocess.Popen(["build-server/slots-server", "--port", "0", "--store",
                           f"redis://127.0.0.1:{redis_port}", "--web-root", web, "--max-per-address", "0",
                           "--device-posts", "0", "--address-posts", "0"], stdout=subprocess.PIPE, stderr=log,
                          text=True)
procs.append(server)
line = server.stdout.readline()
port = int(line.split("http://")[1].split("/")[0].rsplit(":", 1)[1])

PAGE = "/get/vantoric/webviewleaderboard/alltime/500/faults"
def body(device, score):
    return f"status=postScore&deviceID={device}&score={score}&userData=%7B%22levelNumber%22%3A%201%7D"

class Client:
    def __init__(self):
        self.c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    def request(self, method, path, data=None):
        for attempt in range(2):
            try:
                headers = {"Content-Type": "application/x-www-form-urlencoded"} if data else {}
                t = time.perf_counter()
                self.c.request(method, path, body=data, headers=headers)
                r = self.c.getresponse()
                r.read()
                if r.getheader("Connection", "").lower() == "close":
                    self.c.close()
                return r.status, time.perf_counter() - t
            except (OSError, http.client.HTTPException):
                self.c.close()
                self.c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        return -1, 0.0

def pct(xs, q):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(q * len(xs)))] * 1000 if xs else 0.0

# 1. The stall.
def loop(kind, until, out):
    c = Client()
    n = 0
    while time.time() < until:
        n += 1
        if kind == "file":
            out.append(c.request("GET", "/index.html"))
        elif kind == "page":
            out.append(c.request("GET", PAGE))
        else:
            out.append(c.request("POST", "/post/vantoric/score/", body(f"stall{threading.get_ident()}-{n}", n)))

def phase(seconds, during=None):
    until = time.time() + seconds
    results = {k: [] for k in ("file", "page", "post")}
    threads = [threading.Thread(target=loop, args=(k, until, results[k])) for k in ("file", "page", "post")
               for _ in range(2)]
    for t in threads:
        t.start()
    if during:
        during()
    for t in threads:
        t.join()
    return results

def summary(name, rs):
    codes = {}
    for s, _ in rs:
        codes[s] = codes.get(s, 0) + 1
    lat = [d for _, d in rs]
    shown = ", ".join(f"{k}: {v}" for k, v in sorted(codes.items()))
    print(f"    {name:5} {len(rs):6} answers ({shown}); p50 {pct(lat, .5):.1f} ms, p99 {pct(lat, .99):.1f} ms,"
          f" max {max(lat) * 1000 if lat else 0:.1f} ms")

print(f"Redis on deploy/redis.conf{' (appendfsync ' + fsync + ')' if fsync else ''}, slots-server on port {port}")
print("  2 s as usual (2 clients each: a 4 KB file, the page, posts):")
for k, v in phase(2).items():
    summary(k, v)
print(f"  {stall:g} s with Redis frozen (SIGSTOP):")
stopped = phase(stall, lambda: redis.send_signal(signal.SIGSTOP))
redis.send_signal(signal.SIGCONT)
for k, v in stopped.items():
    summary(k, v)
t = time.perf_counter()
c = Client()
while c.request("GET", PAGE)[0] != 200:
    time.sleep(0.01)
print(f"  after SIGCONT: the first page answered 200 in {(time.perf_counter() - t) * 1000:.0f} ms")

# 2. The kills.
print(f"  {kills} kill -9 of Redis while 16 clients post, each post a new device:")
lost_all = acked_all = 0
for k in range(kills):
    acked = []
    stop = time.time() + 2.0
    def poster(i):
        c = Client()
        n = 0
        while time.time() < stop:
            n += 1
            dev = f"k{k}-{i}-{n}"
            if c.request("POST", "/post/vantoric/score/", body(dev, n))[0] == 200:
                acked.append(dev)
    threads = [threading.Thread(target=poster, args=(i,)) for i in range(16)]
    for th in threads:
        th.start()
    time.sleep(1.2)
    redis.kill()
    redis.wait()
    for th in threads:
        th.join()
    redis = start_redis()
    stored = set(subprocess.run(["redis-cli", "-p", str(redis_port), "--raw", "HKEYS", "slots:rows"],
                                capture_output=True, text=True).stdout.split())
    lost = sum(1 for d in acked if d not in stored)
    lost_all += lost
    acked_all += len(acked)
    print(f"    kill {k + 1}: {len(acked)} acknowledged, {lost} lost")
print(f"  posts lost across {kills} Redis kills: {lost_all} of {acked_all} acknowledged")

for p in reversed(procs):
    if p.poll() is None:
        p.send_signal(signal.SIGCONT)
        p.terminate()
        p.wait()
PY
