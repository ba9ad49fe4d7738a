#!/bin/sh
# Runs every test: installs what is missing, checks the C++ layout (.clang-format), builds the
# native game, runs the native tests (plain and under the sanitizers), runs each fuzz target for
# a few seconds, checks that both builds' JSON readers agree, then builds the web build and its
# test build (scripts/web-tests.sh) and runs the browser tests.
set -e
cd "$(dirname "$0")/.."
sh scripts/ensure-packages.sh g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev pkg-config libboost1.81-dev libsqlite3-dev libhiredis-dev libssl-dev \
  redis-server nginx brotli clang libclang-rt-14-dev
sh scripts/format.sh --check
# Both native builds treat a compiler warning as an error (SLOTS_WERROR, cmake/warnings.cmake).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLOTS_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The native tests again under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan-ubsan:
# a memory fault, a leak or undefined behaviour stops the program, and so fails its test.
cmake --preset asan-ubsan -DSLOTS_WERROR=ON >/dev/null
cmake --build --preset asan-ubsan -j"$(nproc)"
ctest --preset asan-ubsan -j"$(nproc)"
# Each libFuzzer target for a few seconds from its seed corpus, in build-fuzz (clang's libFuzzer
# comes with libclang-rt-14-dev); scripts/fuzz.sh runs them for longer.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
ctest --preset fuzz
sh scripts/json-agreement.sh
if [ -f scripts/web-tests.sh ]; then
  sh scripts/web-tests.sh
fi
