# Sourced by the server benchmarks (not run on its own).
# wait_for_server LOG: waits until the slots-server writing LOG says where it listens, then sets
# $port and $base; prints the log and exits when it never does.
wait_for_server() {
  port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's|.*http://[^:]*:\([0-9]*\)/.*|\1|p' "$1" | head -1)
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { cat "$1" >&2; exit 1; }
  base="http://127.0.0.1:$port"
}
