#!/usr/bin/env bash
# Builds the installer and the sample product, then installs the sample
# product for real into a fresh sandbox root under /tmp, below which every
# system and user folder lies: in an X11 window when DISPLAY is set, else
# headless with the default answers of data/sample/answers.txt.
#   bash scripts/run-installer.sh                   install into a new sandbox
#   bash scripts/run-installer.sh uninstall <root>  run that sandbox's installed "setup.exe", without building
#   bash scripts/run-installer.sh update <root>     the same with the argument "update"
# TARNWICK_SETUP_BUILD names a build of the sample product to use instead of
# building one (the folder holding tarnwick-sample-setup).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

command=${1:-install}
case "$command" in
install) [ $# -le 1 ] || { echo "usage: $0 [uninstall|update <root>]" >&2; exit 2; } ;;
uninstall | update) [ $# -eq 2 ] && [ -d "$2" ] || { echo "usage: $0 $command <sandbox root>" >&2; exit 2; } ;;
*) echo "usage: $0 [uninstall|update <root>]" >&2; exit 2 ;;
esac

build=${TARNWICK_SETUP_BUILD:-}
if [ -z "$build" ] && [ "$command" = install ]; then
  bash scripts/install-deps.sh
  # The sample product's updates are signed with its own committed key pair.
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=OFF \
    -DTARNWICK_UPDATE_PUBLIC_KEY="$(cat data/sample/update.pub)"
  cmake --build build/release
  build=build/release/data/sample
fi

# Runs the program in the sandbox: in a window on the display, else headless.
run_in_sandbox() {
  local code=0
  if [ -n "${DISPLAY:-}" ]; then
    TARNWICK_SYSTEM_ROOT="$root" TARNWICK_WINDOW_SYSTEM=x11 "$@" || code=$?
  else
    TARNWICK_SYSTEM_ROOT="$root" TARNWICK_WINDOW_SYSTEM=headless \
      TARNWICK_HEADLESS_ANSWERS="$repo/data/sample/answers.txt" "$@" || code=$?
  fi
  echo "The installer ended with exit code $code."
  return "$code"
}

# The installation's main path: the folder holding "setup.state".
main_path() { find "$root" -name setup.state -type f -printf '%h\n' | head -n 1; }

if [ "$command" != install ]; then
  root=$(cd "$2" && pwd)
  main=$(main_path)
  [ -n "$main" ] || { echo "No installation below $root." >&2; exit 1; }
  echo "Sandbox root: $root"
  arguments=()
  [ "$command" = update ] && arguments=(update)
  run_in_sandbox "$main/setup.exe" "${arguments[@]}"
  exit
fi

root=$(mktemp -d)
echo "Sandbox root: $root"
code=0
run_in_sandbox "$(cd "$build" && pwd)/tarnwick-sample-setup" || code=$?
main=$(main_path)
if [ -z "$main" ]; then
  echo "Nothing was installed."
  exit "$code"
fi
echo "Main path: $main"
echo "Written below the main path:"
(cd "$main" && find . -mindepth 1 \( -type f -o -type l \) -printf '  %P\n' | sort)
echo "Written elsewhere in the sandbox (other destinations, InstallerLog.txt, the uninstall entry, the links):"
(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | sort | awk -v below="${main#"$root"/}/" 'index($0, below) != 1 { print "  " $0 }')
echo "Next:"
echo "  bash scripts/run-installer.sh uninstall $root"
echo "  bash scripts/run-installer.sh update $root"
exit "$code"
