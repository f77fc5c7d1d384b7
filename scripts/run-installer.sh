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
# The last two take the sandbox root that the main command printed (a folder
# other than / that holds var/lib/Tarnwick, which the sample's installation
# makes there), and only where no other user than the runner and root could
# have written it or the folders to it; any other folder, such as the program
# folder, is refused with the sandbox root above it where there is one. They
# run the installation that the sample's uninstall entry names, only where
# no such user could have written the store, the installation or its
# "setup.exe" (scripts/sandbox-owners.py judges them and reads the entry);
# without an entry, "uninstall" completes the uninstallation of the sample's
# program folder that was ended after it removed its entry. They start
# scripts/update-server.py on a loopback port the system chooses (printed) and
# point the installed copy at it; headless they answer from
# data/sample/update-answers.txt and uninstall-answers.txt. Each prints what
# changed below the sandbox root (scripts/list-sandbox.py lists it), and
# names what the runner may not read there instead of comparing it. "update" serves the sample's update of
# the build; "uninstall" needs none (the server only takes the feedback note).
# TARNWICK_SETUP_BUILD names a build of the sample product to use instead of
# building one (the folder holding tarnwick-sample-setup, such as
# build/test/data/sample, from the folder the command runs in); without it
# the commands use build/release.
#
# Everything the script starts goes with it, however it ends: an error, the
# end of its work, or TERM, HUP or INT at any moment, each of which ends what
# the script started, removes its work folder and then ends the script by
# that signal. Bash runs a trap only after the command in the foreground has
# ended, and may drop an INT that comes while it waits for such a command or
# for a command substitution: every program therefore runs as a job that the
# script waits for (run_job), and commands are substituted only in the
# clean-up, where the signals are ignored. The file is read whole before the
# traps are set (up to the block at its end it only defines functions), so
# that no trap runs while a command is being read.
set -euo pipefail

# Runs the program as a job with the script's standard input and waits for
# it: a trapped signal ends the wait at once. Its exit code is the program's.
# Each job leads a session and process group of its own (setsid), which
# end_all ends whole, with whatever the program has started.
run_job() {
  setsid -w "$@" <&0 &
  wait "$!"
}

# Ends every job that still runs and removes the work folder; the exit trap,
# and the first step of a signal's. Signals are ignored from here on, which
# also makes the command substitution safe.
end_all() {
  trap '' TERM HUP INT
  local tries=0 signal=TERM pid folder running
  # Every job the script has started, one started the moment before included.
  # A job still between its fork and its program takes TERM as the script's
  # trap, which its program never sees: it is sent again until every job has
  # ended (KILL after five seconds). A job is ended with its process group,
  # or alone while it has none yet.
  while :; do
    running=()
    for pid in $(jobs -pr); do
      if is_child "$pid"; then running+=("$pid"); fi
    done
    [ "${#running[@]}" -gt 0 ] || break
    [ "$tries" -lt 50 ] || signal=KILL
    for pid in "${running[@]}"; do
      kill -s "$signal" -- "-$pid" 2>/dev/null || kill -s "$signal" "$pid" 2>/dev/null || true
    done
    tries=$((tries + 1))
    sleep 0.1
  done
  wait 2>/dev/null || true
  # The work folder by the start of its name (see make_work), so that it goes
  # even when a signal came before the script had read its name; only the
  # script's own folder goes.
  for folder in "$work_prefix"*; do
    if [ -d "$folder" ] && [ ! -L "$folder" ] && [ -O "$folder" ]; then rm -rf -- "$folder"; fi
  done
}

# Whether the process with the id given is still a child of the script. A
# signal that interrupts a wait as its job ends can leave bash taking the job
# for running after it has reaped it, and the id may be another's by now.
is_child() {
  local stat
  { IFS= read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  # The parent's id follows the program's name (in brackets) and the state.
  stat=${stat##*) }
  stat=${stat#* }
  [ "${stat%% *}" = "$$" ]
}

# The trap of TERM, HUP and INT: everything ends, then the script by the signal.
on_signal() {
  end_all
  trap - "$1" EXIT
  kill -s "$1" "$$"
}

# Makes the work folder "work": mktemp -d makes it in one step, under a name
# that no other user can take first, which starts with work_prefix (the
# script's process id and start time). end_all removes what starts with it,
# so that a signal between the making and the reading of the name leaves no
# folder behind.
make_work() {
  run_job mktemp -d "${work_prefix}XXXXXXXXXX" >/dev/null
  for work in "$work_prefix"*; do
    if [ -d "$work" ] && [ ! -L "$work" ] && [ -O "$work" ]; then return; fi
  done
  echo "The work folder that mktemp made in ${work_prefix%/*} is gone." >&2
  exit 1
}

# Runs the program in the sandbox: in a window on the display, else headless
# with the answers file given first.
run_in_sandbox() {
  local code=0 answers=$1
  shift
  if [ -n "${DISPLAY:-}" ]; then
    TARNWICK_SYSTEM_ROOT="$root" TARNWICK_WINDOW_SYSTEM=x11 setsid -w "$@" <&0 &
  else
    TARNWICK_SYSTEM_ROOT="$root" TARNWICK_WINDOW_SYSTEM=headless \
      TARNWICK_HEADLESS_ANSWERS="$answers" setsid -w "$@" <&0 &
  fi
  wait "$!" || code=$?
  if [ "$code" = 126 ] || [ "$code" = 127 ]; then
    # setsid's own: the program could not be run (a file system mounted
    # noexec, a missing interpreter), so the installer never ran.
    quote_name "${1##*/}"
    echo "$shown could not be started (exit code $code)."
  else
    printf 'The installer ended with exit code %s' "$code"
    exit_meaning "$code"
    echo .
  fi
  return "$code"
}

# What the installer's exit code says (README: exit codes).
exit_meaning() {
  case "$1" in
  0) ;;
  3) printf '%s' " (a headless window found no answer, as in a run without a display and without answers, or one that fits none of its controls, or the answers file could not be read)" ;;
  4) printf '%s' " (the installation, the download, the update check or the update failed, the uninstallation was refused, the run needs administrator rights (an installation for all users, run by a user who may not write the machine's folders), or the installer could not start: no display to open, its own file could not be opened, no font for its window, or a style it could not load)" ;;
  5) printf '%s' " (the installation was left before it was done)" ;;
  255) printf '%s' " (corrupt install data declined, or an unforeseen failure named on standard error)" ;;
  esac
}

# A name below the sandbox root as one line, after the text given: as it is,
# or, where it holds a character that is not printable, a quote or a
# backslash, in the shell's quoting (printf %q), so that every name stays one
# entry and none reads as another. A bidirectional control (U+202A to U+202E,
# U+2066 to U+2069), which a terminal obeys and which a UTF-8 locale counts as
# printable, is quoted as its bytes (%q in the C locale), so that no line
# shows reversed.
show() {
  quote_name "$2"
  printf '%s%s\n' "$1" "$shown"
}

# The name given as show gives it, into "shown".
quote_name() {
  case "$1" in
  *[![:print:]]* | *[\\\'\"]* | *["$bidi_controls"]*) shell_quote "$1" ;;
  *) shown=$1 ;;
  esac
}

# The name given in the shell's quoting, into "shown"; bytes where it holds a
# bidirectional control.
bidi_controls=$'\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9'
shell_quote() {
  case "$1" in
  *["$bidi_controls"]*) LC_ALL=C printf -v shown '%q' "$1" ;;
  *) printf -v shown '%q' "$1" ;;
  esac
}

# The name given after the text given, in the shell's quoting whatever it
# holds, so that the line can be pasted as it is.
show_quoted() {
  shell_quote "$2"
  printf '%s%s\n' "$1" "$shown"
}

# Each name of the files given (NUL after each), sorted and once, shown after the text given first.
show_sorted() {
  local name
  run_job sort -zu -- "${@:2}" >"$work/sorted"
  while IFS= read -r -d '' name; do show "$1" "$name"; done <"$work/sorted"
}

# Runs scripts/sandbox-owners.py with the arguments given, its verdict and
# fields into "judged" (NUL after each field in its output): it judges who
# could have written a sandbox root and an installation, and reads the
# uninstall entry, by descriptor from /. A judge that fails (a fault, an
# error of its own) has judged nothing: the script says so in one line and
# ends with the code of a refusal of what was to be judged, 2 for the sandbox
# root and 1 for the installation.
judge() {
  local field code=0
  # Its standard error, and bash's own line on a job that a signal ended,
  # stay in the work folder: the line below says what failed.
  run_job python3 "$repo/scripts/sandbox-owners.py" "$@" >"$work/judged" 2>"$work/judge.log" || code=$?
  if [ "$code" != 0 ]; then
    quote_name "$root"
    if [ "$1" = root ]; then
      echo "The sandbox root $shown could not be judged: scripts/sandbox-owners.py ended with exit code $code." >&2
      exit 2
    fi
    echo "The installation below $shown could not be judged: scripts/sandbox-owners.py ended with exit code $code." >&2
    exit 1
  fi
  judged=()
  while IFS= read -r -d '' field; do judged+=("$field"); done <"$work/judged"
}

# Says what another user could have written, from the fields that judge
# gives for it: the entry, why (its "{}" the user's or group's name), that
# name, quoted as a path is, and the remedy; or, where the remedy is "link",
# that the way to what is named fifth goes through that link.
tell_written() {
  local name
  if [ "$4" = link ]; then
    show "The way to $5 goes through a link, which is not followed: " "$1"
    return
  fi
  quote_name "$3"
  name=$shown
  quote_name "$1"
  echo "Another user could have written $shown: ${2/"{}"/"$name"}."
}

# What the runner can do about a refusal for the entry given, by the remedy
# and the name given (as judge gives them): run the command as the entry's
# owner, or take away from an entry of the runner's own what lets another
# user write it (running as its owner would change nothing).
advise() {
  local what name
  quote_name "$3"
  name=$shown
  quote_name "$1"
  case "$2" in
  link) return ;;
  others) what="Take away others' write to $shown" ;;
  group) what="Take away the group's write to $shown" ;;
  list) what="Take away the access-list entry of $name from $shown" ;;
  unreadable) what="Take away the access list of $shown" ;;
  *) what="Run the command as the user who owns $shown" ;;
  esac
  echo "$what, or give a sandbox root of your own (the main command makes one)."
}

# Finds the installation that the sample's uninstall entry names below the
# sandbox root, for the command given: "main" becomes its folder (a physical
# path) where it holds "setup.state", else empty; another folder holding one,
# such as another user's, is never taken for it. Without an entry,
# "uninstall" takes the sample's program folder (an uninstallation ended
# after it removed its entry). A folder on the way that this user may not
# enter is named in "unsearched". It ends the script with 1 where another
# user could have written the store, the installation or its "setup.exe",
# or the store cannot be read. A link of the runner's or root's on the way to
# the installation is named, and not followed: no installation is found.
find_installation() {
  judge installation "$root" "$1"
  main= unsearched=
  case "${judged[0]}" in
  found) main=${judged[1]} ;;
  none) unsearched=${judged[1]} ;;
  linked)
    if [ "${judged[2]}" = entry ]; then
      show "The location of the sample's uninstall entry goes through a link, which is not followed: " \
        "${judged[1]}" >&2
    else
      show "The sample's program folder goes through a link, which is not followed: " "${judged[1]}" >&2
    fi
    ;;
  store-written)
    {
      tell_written "${judged[2]}" "${judged[3]}" "${judged[4]}" "${judged[5]}" "the machine store"
      show "The machine store is not read: " "${judged[1]}"
      advise "${judged[2]}" "${judged[5]}" "${judged[4]}"
    } >&2
    exit 1
    ;;
  store-damaged)
    quote_name "${judged[1]}"
    echo "The machine store $shown cannot be read: ${judged[2]}." >&2
    exit 1
    ;;
  written)
    {
      tell_written "${judged[2]}" "${judged[3]}" "${judged[4]}" "${judged[5]}"
      show "The installation's setup.exe is not run: " "${judged[1]}/setup.exe"
      advise "${judged[2]}" "${judged[5]}" "${judged[4]}"
    } >&2
    exit 1
    ;;
  esac
}

# Fills the associative array named (before or after) with every entry below
# the sandbox root, by name, as scripts/list-sandbox.py gives it. What this
# user may not read (a file) or list (a folder) is named instead in
# $work/<name>.unreadable, NUL after each name, so that an installation of
# another user can be compared where it can be read.
list_files() {
  local -n into=$1
  local name text
  run_job python3 scripts/list-sandbox.py "$root" "$work/$1.unreadable" >"$work/$1"
  while IFS= read -r -d '' name && IFS= read -r -d '' text; do
    into[$name]=$text
  done <"$work/$1"
}

# The files and links below the folder given, sorted, into the file given, NUL after each.
names_below() {
  run_job find "$1" -mindepth 1 \( -type f -o -type l \) -printf '%P\0' >"$2.found"
  run_job sort -z "$2.found" >"$2"
}

# Whether the job with the process id given still runs, as bash knows it:
# once the process has ended its id may belong to another.
job_runs() {
  local pid
  jobs -pr >"$work/jobs"
  while IFS= read -r pid; do [ "$pid" != "$1" ] || return 0; done <"$work/jobs"
  return 1
}

# The port the update server has printed ("port N", a whole line), into
# "port"; empty while there is none.
read_port() {
  local line
  port=
  while IFS= read -r line; do
    if [[ $line =~ ^port\ ([0-9]+)$ ]]; then
      port=${BASH_REMATCH[1]}
      return
    fi
  done <"$work/server.log"
}

# Refuses the folder given (a physical path), which is not a sandbox root
# (judged: "refused", what another user could have written with why, the
# name for it and the remedy, empty where the folder holds no
# var/lib/Tarnwick or is /, and the sandbox root above it), naming the
# sandbox root above it where there is one: never a folder another user
# could have made to look like one.
refuse_root() {
  show "Not a sandbox root: " "$1"
  if [ -n "${judged[1]}" ]; then
    tell_written "${judged[1]}" "${judged[2]}" "${judged[3]}" "${judged[4]}" "its machine folder"
    advise "${judged[1]}" "${judged[4]}" "${judged[3]}"
  fi
  if [ -n "${judged[5]}" ]; then
    echo "Give the sandbox root above it, the folder that holds var/lib/Tarnwick:"
    show "  " "${judged[5]}"
  else
    echo "Give the sandbox root that the main command printed, the folder that holds var/lib/Tarnwick."
  fi
  exit 2
}

# The sandbox root given, which this user must be able to enter, into
# "root": from the folder the command runs in, without links.
take_root() {
  local user='\u' given=$1
  # As a path below the folder the command runs in: cd takes "-", even
  # after "--", for the folder before.
  [[ $given == /* ]] || given=./$given
  if [ ! -r "$given" ] || [ ! -x "$given" ]; then
    # This user's name as a prompt shows it (\u), and the root's owner and mode.
    user=${user@P}
    run_job stat -c "This user (${user//%/%%}) may not enter the sandbox root %n, which belongs to %U (mode %a): run the command as that user." -- "$given" >&2
    exit 1
  fi
  cd -P -- "$given"
  root=$PWD
  cd -- "$OLDPWD"
  # Bash keeps two leading slashes, which name / here as one does.
  [[ $root != //* ]] || root=${root#/}
  # A sandbox root is a folder other than / (which the installer takes for
  # no sandbox at all), by whatever path, that holds var/lib/Tarnwick (the
  # machine folder that the sample's installation makes below its sandbox
  # root), which no other user than this one and root could have written,
  # nor a folder above it or one down to the machine folder.
  judge root "$root"
  [ "${judged[0]}" = taken ] || refuse_root "$root" >&2
}

# The command "update" or "uninstall" (given) on the sandbox root.
run_installed() {
  local command=$1 name tries
  find_installation "$command"
  if [ -z "$main" ]; then
    {
      quote_name "$root"
      echo "No installation below $shown."
      if [ -n "$unsearched" ]; then
        echo "Not searched, as this user may not list them:"
        show "  " "$unsearched"
      fi
    } >&2
    exit 1
  fi
  updates=$build/update
  if [ "$command" = update ] && [ ! -f "$updates/index.xml.sig" ]; then
    quote_name "$updates"
    echo "No build of the sample's update in $shown (TARNWICK_SETUP_BUILD names another build)." >&2
    exit 1
  fi
  show_quoted "Sandbox root: " "$root"
  # The log is there before the server starts: it is read at once, the port
  # coming when the server has one.
  : >"$work/server.log"
  setsid -w python3 scripts/update-server.py "$updates" >"$work/server.log" 2>&1 &
  server=$!
  for ((tries = 0; tries < 600; tries++)); do
    read_port
    [ -z "$port" ] || break
    job_runs "$server" || break
    run_job sleep 0.1
  done
  if [ -z "$port" ]; then
    run_job cat "$work/server.log" >&2
    echo "The update server did not start." >&2
    exit 1
  fi
  echo "Update server: http://127.0.0.1:$port"
  declare -A before=() after=()
  list_files before
  arguments=()
  [ "$command" = update ] && arguments=(update)
  code=0
  TARNWICK_WEB_SERVER="127.0.0.1:$port" run_in_sandbox "$repo/data/sample/$command-answers.txt" \
    "$main/setup.exe" "${arguments[@]}" || code=$?
  # Only while it runs: the server may have ended long before, and its
  # process id been given to another.
  if job_runs "$server"; then kill "$server" 2>/dev/null || true; fi
  wait "$server" 2>/dev/null || true
  echo "The update server said:"
  run_job sed -n '/^port /!s/^/  /p' "$work/server.log"
  list_files after
  echo "Changed below the sandbox root:"
  printf '%s\0' "${!before[@]}" "${!after[@]}" >"$work/names"
  run_job sort -zu "$work/names" >"$work/names.sorted"
  while IFS= read -r -d '' name; do
    if [ -z "$name" ]; then
      continue # none before and none after
    elif [ -z "${before[$name]+x}" ]; then
      show "  added   " "$name"
    elif [ -z "${after[$name]+x}" ]; then
      show "  removed " "$name"
    elif [ "${before[$name]}" != "${after[$name]}" ]; then
      show "  changed " "$name"
    fi
  done <"$work/names.sorted"
  if [ -s "$work/before.unreadable" ] || [ -s "$work/after.unreadable" ]; then
    echo "Not readable by this user, so not compared:"
    show_sorted "  " "$work/before.unreadable" "$work/after.unreadable"
  fi
  if [ -r "$main/setup.state" ]; then
    run_job sed -n '/ time="/{s/.* time="\([^"]*\)".*/Installed build time: \1/p;q}' "$main/setup.state"
  fi
  exit "$code"
}

# The main command: builds unless TARNWICK_SETUP_BUILD names a build, then
# installs into a fresh sandbox root.
install_sample() {
  local name below key setup
  if [ -z "$build" ]; then
    run_job bash scripts/install-deps.sh
    # The sample product's updates are signed with its own committed key pair.
    IFS= read -r key <data/sample/update.pub || true
    run_job cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF \
      -DTARNWICK_BENCH=OFF -DTARNWICK_UPDATE_PUBLIC_KEY="$key"
    run_job cmake --build build/release
    build=$repo/build/release/data/sample
  fi
  run_job mktemp -d >"$work/root"
  IFS= read -r root <"$work/root"
  # Without links, as the installation records its folders.
  cd -P -- "$root"
  root=$PWD
  cd -- "$repo"
  show_quoted "Sandbox root: " "$root"
  setup=$build/tarnwick-sample-setup
  code=0
  run_in_sandbox "$repo/data/sample/answers.txt" "$setup" || code=$?
  find_installation install
  if [ -z "$main" ]; then
    echo "Nothing was installed."
    exit "$code"
  fi
  show_quoted "Main path: " "$main"
  echo "Written below the main path:"
  names_below "$main" "$work/written"
  while IFS= read -r -d '' name; do show "  " "$name"; done <"$work/written"
  echo "Written elsewhere in the sandbox (other destinations, InstallerLog.txt, the uninstall entry, the links):"
  names_below "$root" "$work/sandbox"
  below=${main#"$root"/}/
  while IFS= read -r -d '' name; do [[ $name == "$below"* ]] || show "  " "$name"; done <"$work/sandbox"
  # Links go on a desktop only where one exists, and a fresh sandbox has none.
  if [ ! -d "$root/home/Desktop" ]; then
    quote_name "$root/home/Desktop"
    echo "The desktop link was skipped: the sandbox has no desktop folder ($shown)."
  fi
  echo "Next:"
  show_quoted "  bash scripts/run-installer.sh uninstall " "$root"
  show_quoted "  bash scripts/run-installer.sh update " "$root"
  exit "$code"
}

# TMPDIR (/tmp without it), which holds the work folder and the main
# command's sandbox root, checked before anything is made: a folder this user
# may write into, whose path holds no backslash (the installer takes one for
# a folder separator in the sandbox root's path, and would write beside it)
# and no line break (the root is read as one line).
check_tmpdir() {
  local folder=${TMPDIR:-/tmp} why=
  case "$folder" in
  *\\*) why="its path holds a backslash, which the installer takes for a folder separator" ;;
  *$'\n'*) why="its path holds a line break" ;;
  *) [ -d "$folder" ] && [ -w "$folder" ] && [ -x "$folder" ] || why="it is no folder this user may write into" ;;
  esac
  [ -n "$why" ] || return 0
  shell_quote "$folder"
  echo "TMPDIR names $shown, which cannot hold the sandbox root: $why." >&2
  exit 2
}

# TARNWICK_SETUP_BUILD into "build", as a path from the folder the command
# runs in (as the sandbox root is), checked before anything is made; empty
# without it.
take_build() {
  build=${TARNWICK_SETUP_BUILD:-}
  [ -n "$build" ] || return 0
  [[ $build == /* ]] || build=$PWD/$build
  quote_name "$TARNWICK_SETUP_BUILD"
  if [ ! -d "$build" ]; then
    echo "TARNWICK_SETUP_BUILD names $shown, which is no folder." >&2
  elif [ ! -f "$build/tarnwick-sample-setup" ] || [ ! -x "$build/tarnwick-sample-setup" ]; then
    echo "TARNWICK_SETUP_BUILD names $shown, which holds no program tarnwick-sample-setup." >&2
  else
    return 0
  fi
  echo "Give the folder of a build of the sample installer, the one that holds tarnwick-sample-setup (such as build/test/data/sample), as a path from the folder the command runs in." >&2
  exit 1
}

main() {
  command=${1:-install}
  case "$command" in
  install) [ $# -le 1 ] || { echo "usage: $0 [uninstall|update <root>]" >&2; exit 2; } ;;
  uninstall | update)
    [ $# -eq 2 ] && [ -n "$2" ] || { echo "usage: $0 $command <sandbox root>" >&2; exit 2; }
    if [ ! -d "$2" ]; then
      quote_name "$2"
      echo "There is no folder $shown: give the sandbox root that the main command printed." >&2
      exit 2
    fi
    ;;
  *) echo "usage: $0 [uninstall|update <root>]" >&2; exit 2 ;;
  esac
  # A relative folder is one below the folder the command runs in, never one of CDPATH.
  unset CDPATH
  check_tmpdir
  take_build
  make_work
  case "$0" in
  */*) cd -- "${0%/*}/.." ;;
  *) cd .. ;;
  esac
  repo=$PWD
  # The sandbox root as a path from the folder the command runs in.
  cd -- "$OLDPWD"
  [ "$command" = install ] || take_root "$2"
  cd -- "$repo"
  [ -n "$build" ] || [ "$command" = install ] || build=$repo/build/release/data/sample
  if [ "$command" = install ]; then
    install_sample
  else
    run_installed "$command"
  fi
}

# The traps before anything else. A signal that comes before them ends the
# script by its default action, with nothing yet to clean up; one that is
# ignored when the script starts (nohup ignores HUP; a background command of
# a shell without job control ignores INT) cannot be trapped and stays ignored.
{
  work=
  work_prefix=${TMPDIR:-/tmp}/run-installer.$$.${EPOCHREALTIME/[.,]/}.
  # The script changes its folder: the prefix holds for every one.
  [[ $work_prefix == /* ]] || work_prefix=$PWD/$work_prefix
  trap end_all EXIT
  trap 'on_signal TERM' TERM
  trap 'on_signal HUP' HUP
  trap 'on_signal INT' INT
  main "$@"
  exit
}
