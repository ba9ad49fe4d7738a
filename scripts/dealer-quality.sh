#!/bin/sh
# Measures the dealer's randomness (not a test): the generator's raw bytes through the whole
# dieharder battery, and each machine's dealt stops against their exact distribution by a
# chi-square test at 99 %. Prints dieharder's table and the p-values; exits 1 when either fails.
#   scripts/dealer-quality.sh [--spins N] [--test N] [--skip-dieharder]
#     --spins N        dealt spins per machine (default 200000)
#     --test N         one dieharder test (-d N) instead of all of them (-a), for a quick look
#     --skip-dieharder only the stops' check
set -e
cd "$(dirname "$0")/.."
spins=200000
battery="-a"
dieharder=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --spins) spins="$2"; shift 2 ;;
    --test) battery="-d $2"; shift 2 ;;
    --skip-dieharder) dieharder=no; shift ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "dealer-quality.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libgtest-dev libboost1.81-dev libsqlite3-dev \
  libhiredis-dev libssl-dev dieharder
[ -f build-quality/build.ninja ] || cmake -S . -B build-quality -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-quality -j8 --target slots-drbg-bytes slots-deal-check >/dev/null

status=0
if [ "$dieharder" = yes ]; then
  echo "== dieharder $battery on the dealer's generator (HMAC_DRBG, SHA-256)"
  out=$(mktemp /tmp/slots-dieharder-XXXXXX)
  # -g 200: raw bytes from stdin. The generator runs until dieharder closes the pipe.
  # shellcheck disable=SC2086
  build-quality/server/slots-drbg-bytes | dieharder $battery -g 200 | tee "$out"
  passed=$(grep -c "PASSED" "$out" || true)
  weak=$(grep -c "WEAK" "$out" || true)
  failed=$(grep -c "FAILED" "$out" || true)
  echo "dieharder: $passed passed, $weak weak, $failed failed"
  # A weak result comes by chance in a battery of this size; a failed one does not.
  [ "$failed" -eq 0 ] || status=1
  rm -f "$out"
fi

echo "== dealt stops against the exact stop distribution, $spins spins per machine"
build-quality/slots-deal-check --spins "$spins" || status=1
exit $status
