#!/usr/bin/env bash
# Installs the dependencies, builds the program and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=OFF
cmake --build build/release
exec build/release/setup/tarnwick-setup "$@"
