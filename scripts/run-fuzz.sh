#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time, seeded
# with the test fixtures. Usage: run-fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

bash scripts/install-deps.sh --fuzz
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_FUZZ=ON \
  -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=OFF
cmake --build build/fuzz
for target in build/fuzz/fuzz/fuzz_*; do
  corpus="$(mktemp -d)"
  # Seeds: the audio fixtures that the tests write, or the XML fixtures.
  case "$target" in
    *AudioReaderFuzz) /usr/bin/python3 -I tests/audio/files/write_audio_fixtures.py "$corpus" > /dev/null ;;
    *) cp tests/data/xml/*.xml "$corpus"/ ;;
  esac
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus"
  rm -rf "$corpus"
done
