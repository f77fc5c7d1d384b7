#!/usr/bin/env bash
# Builds the installer and the sample product, then installs the sample
# product for real into a fresh sandbox root under /tmp, below which every
# system and user folder lies: in an X11 window when DISPLAY is set, else
# headless with the default answers of data/sample/answers.txt.
#   bash scripts/run-installer.sh                   install into a new sandbox
#   bash scripts/run-installer.sh update <root>     that sandbox's installed "setup.exe" with the argument
#                                                   "update", against the sample's update server
#   bash scripts/run-installer.sh uninstall <root>  that sandbox's installed "setup.exe" without arguments;
#                                                   the server prints the feedback note it receives
# The last two start scripts/update-server.py on a loopback port the system
# chooses (printed) and point the installed copy at it; headless they answer
# from data/sample/update-answers.txt and uninstall-answers.txt. Each prints
# what changed below the sandbox root, and names what the runner may not read
# there instead of comparing it. "update" serves the sample's update of
# the build; "uninstall" needs none (the server only takes the feedback note).
# TARNWICK_SETUP_BUILD names a build of the sample product to use instead of
# building one (the folder holding tarnwick-sample-setup, such as
# build/test/data/sample); without it the commands use build/release.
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

# Runs the program in the sandbox: in a window on the display, else headless
# with the answers file given first.
run_in_sandbox() {
  local code=0 answers=$1
  shift
  if [ -n "${DISPLAY:-}" ]; then
    TARNWICK_SYSTEM_ROOT="$root" TARNWICK_WINDOW_SYSTEM=x11 "$@" || code=$?
  else
    TARNWICK_SYSTEM_ROOT="$root" TARNWICK_WINDOW_SYSTEM=headless \
      TARNWICK_HEADLESS_ANSWERS="$answers" "$@" || code=$?
  fi
  echo "The installer ended with exit code $code$(exit_meaning "$code")."
  return "$code"
}

# What the installer's exit code says (README: exit codes).
exit_meaning() {
  case "$1" in
  0) ;;
  3) echo " (a headless window found no answer, as in a run without a display and without answers, or one that fits none of its controls, or the answers file could not be read)" ;;
  4) echo " (the installation, the download, the update check or the update failed, the uninstallation was refused, the run needs administrator rights (an installation for all users, run by a user who may not write the machine's folders), or the installer could not start: no display to open, or its own file could not be opened)" ;;
  5) echo " (the installation was left before it was done)" ;;
  255) echo " (corrupt install data declined, or an unforeseen failure named on standard error)" ;;
  esac
}

# Folders this user may not list are passed over by the searches below.
unlisted=(-type d ! \( -readable -executable \))

# The installation's main path: the folder holding "setup.state".
main_path() { find "$root" \( "${unlisted[@]}" -prune \) -o -name setup.state -type f -printf '%h\n' -quit; }

# Every file and link below the sandbox root with its digest, one line each,
# into the file named; what this user may not read is left out and named in
# that file with ".unreadable" added, so that an installation of another user
# can be compared where it can be read.
files_with_digests() {
  (cd "$root" && find . \( "${unlisted[@]}" -prune -o \( -type f -o -type l \) ! -readable \) -fprintf "$1.unreadable" '%P\n' \
    -o \( -type f -o -type l \) -print0 | sort -z | xargs -0 -r md5sum >"$1")
}

if [ "$command" != install ]; then
  root=$(cd "$2" && pwd)
  main=$(main_path)
  [ -n "$main" ] || { echo "No installation below $root." >&2; exit 1; }
  updates=${build:-build/release/data/sample}/update
  if [ "$command" = update ] && [ ! -f "$updates/index.xml.sig" ]; then
    echo "No build of the sample's update in $updates (TARNWICK_SETUP_BUILD names another build)." >&2
    exit 1
  fi
  echo "Sandbox root: $root"
  work=$(mktemp -d)
  server=
  stop_server() {
    [ -n "$server" ] || return 0
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=
  }
  # However the script ends (an error, or a signal that ends bash, which runs
  # this trap too), the server goes with it.
  trap 'stop_server; rm -rf "$work"' EXIT
  # The log is there before the server starts: it is read at once, the port
  # coming when the server has one.
  : >"$work/server.log"
  python3 scripts/update-server.py "$updates" >"$work/server.log" 2>&1 &
  server=$!
  port=
  for _ in $(seq 600); do
    port=$(sed -n 's/^port \([0-9][0-9]*\)$/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$work/server.log" >&2; echo "The update server did not start." >&2; exit 1; }
  echo "Update server: http://127.0.0.1:$port"
  files_with_digests "$work/before"
  arguments=()
  [ "$command" = update ] && arguments=(update)
  code=0
  TARNWICK_WEB_SERVER="127.0.0.1:$port" run_in_sandbox "$repo/data/sample/$command-answers.txt" \
    "$main/setup.exe" "${arguments[@]}" || code=$?
  stop_server
  echo "The update server said:"
  sed -n '/^port /!s/^/  /p' "$work/server.log"
  files_with_digests "$work/after"
  echo "Changed below the sandbox root:"
  awk 'FNR == NR { before[substr($0, 37)] = $1; next }
       { path = substr($0, 37); if (!(path in before)) print "  added   " path;
         else if (before[path] != $1) print "  changed " path; delete before[path] }
       END { for (path in before) print "  removed " path }' "$work/before" "$work/after" | sort -k2
  if [ -s "$work/before.unreadable" ] || [ -s "$work/after.unreadable" ]; then
    echo "Not readable by this user, so not compared:"
    sort -u "$work/before.unreadable" "$work/after.unreadable" | sed 's/^/  /'
  fi
  [ -r "$main/setup.state" ] && echo "Installed build time: $(sed -n 's/.* time="\([^"]*\)".*/\1/p' "$main/setup.state" | head -n 1)"
  exit "$code"
fi

root=$(mktemp -d)
echo "Sandbox root: $root"
code=0
run_in_sandbox "$repo/data/sample/answers.txt" "$(cd "$build" && pwd)/tarnwick-sample-setup" || code=$?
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
# Links go on a desktop only where one exists, and a fresh sandbox has none.
[ -d "$root/home/Desktop" ] ||
  echo "The desktop link was skipped: the sandbox has no desktop folder ($root/home/Desktop)."
echo "Next:"
echo "  bash scripts/run-installer.sh uninstall $root"
echo "  bash scripts/run-installer.sh update $root"
exit "$code"
