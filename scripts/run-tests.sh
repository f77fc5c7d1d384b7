#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (the benchmarks too, compiled but not run), and
# runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The compiler cache keeps objects between runs. Paths below the clone's parent
# are cached relative, and the build folder is left out of the key (the line
# tables name sources relative to it), so a clone in another folder beside this
# one reuses the objects whose flags do not name the clone's folder.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$(pwd)")}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
# One build tree: shared libraries, so that the many test programs do not each
# link a copy of the framework; line tables are enough for sanitizer reports;
# each test suite compiles as a unity build, its sources together.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON \
  -DBUILD_SHARED_LIBS=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DTARNWICK_UNITY_BUILD=ON
cmake --build build/test
cd build/test
# A suite that hangs fails after five minutes instead of stalling the run.
# Both stages run whatever the first found; the run fails if either did.
status=0
ctest --output-on-failure --timeout 300 -j "$(nproc)" -LE x11 || status=$?
# The X11 suites against a virtual server, bounded in time.
timeout 600 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -L x11 --timeout 300 ||
  status=$?
exit "$status"
