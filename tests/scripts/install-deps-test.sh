#!/usr/bin/env bash
# scripts/install-deps.sh while another package manager holds its locks: the
# script runs over stand-ins on the path (every package missing, the runner
# root, an apt-get that fails as the real one does while its lists lock is
# held) and lock files in a temporary folder, which other processes lock as
# apt does. The system's own locks and package manager are not touched.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh
work=$(mktemp -d)
trap 'release; rm -rf "$work"' EXIT

mkdir "$work/bin" "$work/locks"
touch "$work/holders"
locks=()
for name in dpkg-lock-frontend dpkg-lock lists-lock archives-lock; do
  touch "$work/locks/$name"
  locks+=("$work/locks/$name")
done
lists_lock=$work/locks/lists-lock

# Holds a write lock on the file as apt does, "ofd" through an open file
# description, "posix" as a process, for a minute at most; the file named last
# is made once the lock is held.
cat >"$work/hold.py" <<'EOF'
import fcntl, os, struct, sys, time
kind, path, ready = sys.argv[1:]
fd = os.open(path, os.O_RDWR)
command = fcntl.F_OFD_SETLK if kind == "ofd" else fcntl.F_SETLK
fcntl.fcntl(fd, command, struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 0, 0))
open(ready, "w").close()
time.sleep(60)
EOF
# Starts a holder in the background and returns once it holds the lock; the
# holders' process ids are kept in the file "holders".
hold() {
  local ready=$work/ready.$RANDOM
  python3 "$work/hold.py" "$@" "$ready" &
  echo $! >>"$work/holders"
  for _ in $(seq 300); do
    [[ -e $ready ]] && return 0
    sleep 0.1
  done
  echo "the lock holder did not start" >&2
  exit 1
}
# Ends every holder: their locks go with them.
release() {
  local holders
  mapfile -t holders <"$work/holders"
  ((${#holders[@]} == 0)) || kill "${holders[@]}" 2>/dev/null || true
  : >"$work/holders"
}

# The stand-ins: no package installed, the runner root, and an apt-get that
# notes each call; its "update" fails with apt's exit code 100 while the lists
# lock is held, and the first one starts another holder of it first when told
# to by the file "take-lock-on-update".
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
cat >"$work/bin/apt-get" <<EOF
#!/usr/bin/env bash
set -u
$(declare -f hold)
work=$(printf %q "$work")
if [[ \$1 == update ]]; then
  if [[ -e \$work/take-lock-on-update ]]; then
    rm "\$work/take-lock-on-update"
    hold posix $(printf %q "$lists_lock") >/dev/null
  fi
  if ! python3 -c 'import fcntl, sys; fcntl.lockf(open(sys.argv[1], "w"), fcntl.LOCK_EX | fcntl.LOCK_NB)' \
    $(printf %q "$lists_lock") 2>/dev/null; then
    echo "update failed" >>"\$work/apt-get.log"
    echo "E: Could not get lock $(printf %q "$lists_lock")" >&2
    exit 100
  fi
fi
echo "\$1" >>"\$work/apt-get.log"
EOF
chmod +x "$work/bin/"*

failures=0
# Runs the script over the stand-ins with the wait given, the locks released
# once it says that it waits when "release" is given; fails the case unless it
# ends with the code given, its standard error holds each text given and
# apt-get was called as given (one call a line).
run_case() {
  local case=$1 wait=$2 release=$3 code=$4 calls=$5
  shift 5
  local status=0 text run
  # Emptied first: the run opens its standard error only when it starts, maybe after the first look below.
  : >"$work/apt-get.log"
  : >"$work/stderr"
  PATH="$work/bin:$PATH" TARNWICK_APT_LOCKS=$(IFS=:; echo "${locks[*]}") TARNWICK_APT_LOCK_WAIT=$wait \
    timeout 30 bash "$script" 2>"$work/stderr" &
  run=$!
  if [[ $release == release ]]; then
    while kill -0 "$run" 2>/dev/null && ! grep -q "waiting up to" "$work/stderr"; do
      sleep 0.1
    done
    release
  fi
  wait "$run" || status=$?
  local problems=()
  ((status == code)) || problems+=("ended with $status, not $code")
  for text in "$@"; do
    grep -qF -- "$text" "$work/stderr" || problems+=("said nothing of \"$text\"")
  done
  [[ $(cat "$work/apt-get.log") == "$calls" ]] || problems+=("called apt-get: $(paste -sd, "$work/apt-get.log"), not ${calls//$'\n'/,}")
  if ((${#problems[@]})); then
    echo "FAIL: $case: ${problems[*]}"
    sed 's/^/  stderr: /' "$work/stderr"
    failures=$((failures + 1))
  else
    echo "ok: $case"
  fi
  release
}

hold ofd "$lists_lock"
run_case "a lock held through an open file description is named and waited for" 30 release 0 $'update\ninstall' \
  "another package manager is running: $lists_lock, held by another process; waiting up to 30 s" \
  "the package manager is free after"

touch "$work/take-lock-on-update"
run_case "an update that fails while another process takes the lock is tried again once it is free" 30 release 0 \
  $'update failed\nupdate\ninstall' \
  "another package manager is running: $lists_lock, held by process " "the package manager is free after"

hold ofd "$lists_lock"
run_case "a lock held past the wait ends the update after the wait" 2 keep 100 'update failed' \
  "waiting up to 2 s" "gave up waiting after 2 s: $lists_lock, held by another process"

if ((failures)); then
  echo "install-deps lock handling: $failures case(s) failed"
  exit 1
fi
echo "install-deps lock handling: every case passed"
