#!/usr/bin/env bash
# Installs every Debian 12 package the project builds, tests or runs with (with
# --fuzz also what the fuzz targets need). Idempotent: does nothing when all
# packages are present; otherwise one 'apt-get update' and one non-interactive
# install. Run as root. While another package manager holds its locks (on a
# fresh machine, the system's own updates at boot) it says so and waits, up to
# TARNWICK_APT_LOCK_WAIT seconds (600) each time, then lets apt report the lock.
# TARNWICK_APT_LOCKS names the lock files to watch instead of the package
# manager's own, separated by ":" (as the script's test does).
set -euo pipefail

lock_wait=${TARNWICK_APT_LOCK_WAIT:-600}
if [[ ! $lock_wait =~ ^[0-9]{1,9}$ ]]; then
  echo "install-deps: TARNWICK_APT_LOCK_WAIT is \"$lock_wait\"; it must be a whole number of seconds (600 when unset)" >&2
  exit 1
fi
# A leading zero is not an octal number here.
lock_wait=$((10#$lock_wait))
IFS=: read -r -a locks <<<"${TARNWICK_APT_LOCKS:-/var/lib/dpkg/lock-frontend:/var/lib/dpkg/lock:/var/lib/apt/lists/lock:/var/cache/apt/archives/lock}"

packages=(
  # toolchain and test frameworks
  cmake ninja-build g++ pkg-config ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the XML oracle of the tests (xmllint)
  libxml2-utils
  # libraries the framework wraps
  zlib1g-dev libbz2-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libflac-dev
  libglew-dev libmpg123-dev libsodium-dev libacl1-dev
  # window system and OpenGL
  libx11-dev libxext-dev libxcursor-dev libxtst-dev libgl-dev libglu1-mesa-dev libosmesa6-dev xvfb xauth
  # fonts
  fonts-dejavu-core fonts-liberation2
  # benchmark peers (never linked into the system)
  libpixman-1-dev libfftw3-dev libsndfile1-dev
  # test oracles
  python3 bzip2 coreutils openssl python3-cryptography python3-pil pngcheck
  python3-fonttools fontconfig python3-numpy python3-scipy
  # generators of committed tables
  python3-mpmath
  # icons of files and folders
  adwaita-icon-theme
  # desktop integration: opening documents and addresses, checking shortcut files
  xdg-utils desktop-file-utils
)
# The fuzz targets need clang and its libFuzzer runtime (scripts/run-fuzz.sh).
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

# The first lock of the package manager that is held, and by whom; nothing when
# none is. apt and dpkg take fcntl locks (POSIX, or OFDLCK, which conflict with
# them), which /proc/locks lists by device and inode; a flock lock on the same
# file does not stop them. A lock held through an open file description, or by
# a process this one cannot see, is listed with no process id (-1 or 0).
held_lock() {
  local lock major minor inode id pid name
  for lock in "${locks[@]}"; do
    [[ -e $lock ]] || continue
    read -r major minor inode < <(stat -c '%Hd %Ld %i' "$lock")
    id=$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")
    # A waiting request ("->" before the type) holds nothing.
    pid=$(awk -v id="$id" '($2 == "POSIX" || $2 == "OFDLCK") && $6 == id { print $5; exit }' /proc/locks)
    [[ -n $pid ]] || continue
    if ((pid > 0)); then
      name=$(cat "/proc/$pid/comm" 2>/dev/null || true)
      echo "$lock, held by process $pid${name:+ ($name)}"
    else
      echo "$lock, held by another process"
    fi
    return
  done
}

# Waits up to the seconds given (lock_wait when none) while a lock is held;
# says nothing when none is.
wait_for_package_manager() {
  local limit=${1:-$lock_wait} holder waited=0
  holder=$(held_lock)
  [[ -n $holder ]] || return 0
  echo "install-deps: another package manager is running: $holder; waiting up to $limit s for it to finish" >&2
  while [[ -n $holder ]] && ((waited < limit)); do
    sleep 1
    waited=$((waited + 1))
    holder=$(held_lock)
  done
  if [[ -n $holder ]]; then
    echo "install-deps: gave up waiting after $limit s: $holder" >&2
  else
    echo "install-deps: the package manager is free after $waited s" >&2
  fi
}

# apt-get waits for the dpkg lock by itself (DPkg::Lock::Timeout) but not for
# the lists lock of 'apt-get update', which fails at once when another process
# takes it first: while a lock is held after such a failure, the update waits
# and is tried again, for no longer in all than the install may wait.
update_package_lists() {
  local deadline=$((SECONDS + lock_wait)) status
  wait_for_package_manager
  until apt-get update -q; do
    status=$?
    if ((SECONDS >= deadline)) || [[ -z $(held_lock) ]]; then
      return "$status"
    fi
    wait_for_package_manager $((deadline - SECONDS))
  done
}

export DEBIAN_FRONTEND=noninteractive
update_package_lists
wait_for_package_manager
apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout="$lock_wait" "${missing[@]}"
