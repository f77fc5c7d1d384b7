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
# what changed below the sandbox root (a link by its target's text), and
# names what the runner may not read there instead of comparing it. "update" serves the sample's update of
# the build; "uninstall" needs none (the server only takes the feedback note).
# TARNWICK_SETUP_BUILD names a build of the sample product to use instead of
# building one (the folder holding tarnwick-sample-setup, such as
# build/test/data/sample); without it the commands use build/release.
set -euo pipefail
# Each pipeline's last command runs in the script itself, so that it fills its arrays.
shopt -s lastpipe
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

# Everything the script starts goes with it, however it ends: an error, the
# end of its work, or TERM, HUP or INT, each of which ends the installer and
# the server, removes the work folder and then ends the script by that signal.
# The installer runs as a job of its own (the signals' traps run only while
# the script waits for a job, not while a command in the foreground runs).
work=
end_all() {
  trap '' TERM HUP INT
  local tries=0
  # Every job the script has started, one started the moment before included.
  # A job still between its fork and its program takes TERM as the script's
  # trap, which its program never sees: it is sent again until every job has
  # ended (KILL after five seconds).
  while [ -n "$(jobs -pr)" ]; do
    if [ "$tries" -lt 50 ]; then kill $(jobs -pr) 2>/dev/null || true; else kill -KILL $(jobs -pr) 2>/dev/null || true; fi
    tries=$((tries + 1))
    sleep 0.1
  done
  wait 2>/dev/null || true
  # The work folder is named before it is made (below), so that a signal
  # between the two finds it; only the script's own folder goes.
  if [ -n "$work" ] && [ -d "$work" ] && [ ! -L "$work" ] && [ -O "$work" ]; then rm -rf -- "$work"; fi
}
trap end_all EXIT
for signal in TERM HUP INT; do
  trap "end_all; trap - $signal EXIT; kill -$signal \$\$" "$signal"
done

# Runs the program in the sandbox: in a window on the display, else headless
# with the answers file given first.
run_in_sandbox() {
  local code=0 answers=$1
  shift
  if [ -n "${DISPLAY:-}" ]; then
    TARNWICK_SYSTEM_ROOT="$root" TARNWICK_WINDOW_SYSTEM=x11 "$@" <&0 &
  else
    TARNWICK_SYSTEM_ROOT="$root" TARNWICK_WINDOW_SYSTEM=headless \
      TARNWICK_HEADLESS_ANSWERS="$answers" "$@" <&0 &
  fi
  wait "$!" || code=$?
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

# A name below the sandbox root as one line, after the text given: as it is,
# or, where it holds a character that is not printable, a quote or a
# backslash, in the shell's quoting (printf %q), so that every name stays one
# entry and none reads as another.
show() {
  case "$2" in
  *[![:print:]]* | *[\\\'\"]*) printf '%s%q\n' "$1" "$2" ;;
  *) printf '%s%s\n' "$1" "$2" ;;
  esac
}

# Folders this user may not list are passed over by the searches below.
unlisted=(-type d ! \( -readable -executable \))

# The installation's main path: the folder holding "setup.state", with "/"
# after it (which keeps a name's own last newline).
main_path() { find "$root" \( "${unlisted[@]}" -prune \) -o -name setup.state -type f -printf '%h/' -quit; }

# Fills the associative array named with every file and link below the
# sandbox root, by name: a file by its bytes' digest, a link by the text it
# points to, never through it. What this user may not read (a file) or list
# (a folder) is named instead in the file given, NUL after each name, so that
# an installation of another user can be compared where it can be read.
list_files() {
  local -n into=$1
  local kind name target
  (cd "$root" && find . -mindepth 1 \( "${unlisted[@]}" -prune -o -type f ! -readable \) -fprintf "$2" '%P\0' \
    -o -type l -printf 'l\0%P\0%l\0' -o -type f -printf 'f\0%P\0') |
    while IFS= read -r -d '' kind && IFS= read -r -d '' name; do
      if [ "$kind" = l ]; then
        IFS= read -r -d '' target
        into[$name]="link to $target"
      else
        into[$name]=$(md5sum <"$root/$name")
      fi
    done
}

if [ "$command" != install ]; then
  if [ ! -r "$2" ] || [ ! -x "$2" ]; then
    echo "This user ($(id -un)) may not enter the sandbox root $2, which belongs to $(stat -c %U -- "$2") (mode $(stat -c %a -- "$2")): run the command as that user or as root." >&2
    exit 1
  fi
  root=$(cd "$2" && pwd)
  main=$(main_path)
  main=${main%/}
  [ -n "$main" ] || { echo "No installation below $root." >&2; exit 1; }
  updates=${build:-build/release/data/sample}/update
  if [ "$command" = update ] && [ ! -f "$updates/index.xml.sig" ]; then
    echo "No build of the sample's update in $updates (TARNWICK_SETUP_BUILD names another build)." >&2
    exit 1
  fi
  echo "Sandbox root: $root"
  # Named first, then made (it must not exist yet): see end_all.
  work=$(mktemp -u)
  mkdir -m 700 -- "$work"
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
  declare -A before=() after=()
  list_files before "$work/before.unreadable"
  arguments=()
  [ "$command" = update ] && arguments=(update)
  code=0
  TARNWICK_WEB_SERVER="127.0.0.1:$port" run_in_sandbox "$repo/data/sample/$command-answers.txt" \
    "$main/setup.exe" "${arguments[@]}" || code=$?
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  echo "The update server said:"
  sed -n '/^port /!s/^/  /p' "$work/server.log"
  list_files after "$work/after.unreadable"
  echo "Changed below the sandbox root:"
  printf '%s\0' "${!before[@]}" "${!after[@]}" | sort -zu | while IFS= read -r -d '' name; do
    if [ -z "$name" ]; then
      continue # none before and none after
    elif [ -z "${before[$name]+x}" ]; then
      show "  added   " "$name"
    elif [ -z "${after[$name]+x}" ]; then
      show "  removed " "$name"
    elif [ "${before[$name]}" != "${after[$name]}" ]; then
      show "  changed " "$name"
    fi
  done
  if [ -s "$work/before.unreadable" ] || [ -s "$work/after.unreadable" ]; then
    echo "Not readable by this user, so not compared:"
    sort -zu "$work/before.unreadable" "$work/after.unreadable" | while IFS= read -r -d '' name; do
      show "  " "$name"
    done
  fi
  [ -r "$main/setup.state" ] && echo "Installed build time: $(sed -n 's/.* time="\([^"]*\)".*/\1/p' "$main/setup.state" | head -n 1)"
  exit "$code"
fi

root=$(mktemp -d)
echo "Sandbox root: $root"
code=0
run_in_sandbox "$repo/data/sample/answers.txt" "$(cd "$build" && pwd)/tarnwick-sample-setup" || code=$?
main=$(main_path)
main=${main%/}
if [ -z "$main" ]; then
  echo "Nothing was installed."
  exit "$code"
fi
echo "Main path: $main"
echo "Written below the main path:"
(cd "$main" && find . -mindepth 1 \( -type f -o -type l \) -printf '%P\0') | sort -z |
  while IFS= read -r -d '' name; do show "  " "$name"; done
echo "Written elsewhere in the sandbox (other destinations, InstallerLog.txt, the uninstall entry, the links):"
below=${main#"$root"/}/
(cd "$root" && find . -mindepth 1 \( -type f -o -type l \) -printf '%P\0') | sort -z |
  while IFS= read -r -d '' name; do [[ $name == "$below"* ]] || show "  " "$name"; done
# Links go on a desktop only where one exists, and a fresh sandbox has none.
[ -d "$root/home/Desktop" ] ||
  echo "The desktop link was skipped: the sandbox has no desktop folder ($root/home/Desktop)."
echo "Next:"
echo "  bash scripts/run-installer.sh uninstall $root"
echo "  bash scripts/run-installer.sh update $root"
exit "$code"
