#!/usr/bin/env bash
# Installs the dependencies, builds the installer and the sample product, and
# starts the sample product's self-extracting installer with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The sample product's updates are signed with its own committed key pair.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=OFF \
  -DTARNWICK_UPDATE_PUBLIC_KEY="$(cat data/sample/update.pub)"
cmake --build build/release
exec build/release/data/sample/tarnwick-sample-setup "$@"
