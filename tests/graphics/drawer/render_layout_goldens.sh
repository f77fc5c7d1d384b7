#!/bin/sh
# Renders the bitmap layout and style rectangle golden images (tests/data/layouts)
# again with the software drawer. Run after a deliberate change of how they draw,
# then look at the images before committing them.
set -e
build=${1:-build/test}
TARNWICK_RENDER_GOLDENS=1 "$build/tests/test_graphics_drawer" --gtest_filter='MBitmapLayoutPixels.Golden*'
