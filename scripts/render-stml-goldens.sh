#!/bin/sh
# Renders the rich-text golden images again from the current code, into
# tests/data/graphics/stml/. Look at every image before committing it.
set -e
build=${1:-build/test}
TARNWICK_WRITE_STML_GOLDEN=1 "$build/tests/test_graphics_stml" --gtest_filter='MSTMLGolden.*'
