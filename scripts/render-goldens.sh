#!/bin/sh
# Renders every golden image (tests/data/...) again from the current code:
# each test program runs its golden tests with TARNWICK_WRITE_GOLDENS set.
# Run after a deliberate change of how things draw, then look at every changed
# image before committing it. Render headless, with the fonts that
# scripts/install-deps.sh installs.
set -e
build=${1:-build/test}
for program in "$build"/tests/test_*; do
    [ -x "$program" ] || continue
    if "$program" --gtest_list_tests | grep -q 'Golden'; then
        TARNWICK_WRITE_GOLDENS=1 TARNWICK_WINDOW_SYSTEM=headless "$program" --gtest_filter='*Golden*'
    fi
done
