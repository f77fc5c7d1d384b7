#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON -DTARNWICK_BENCH=OFF
cmake --build build/test
# The benchmarks are only built (without sanitizers), so that they keep compiling.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF
cmake --build build/bench
cd build/test
# A suite that hangs fails after five minutes instead of stalling the run.
ctest --output-on-failure --timeout 300 -j "$(nproc)" -LE x11
# The X11 suites against a virtual server, bounded in time.
timeout 600 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -L x11 --timeout 300
