#!/usr/bin/env bash
# Installs every Debian 12 package the project builds, tests or runs with (with
# --fuzz also what the fuzz targets need). Idempotent: does nothing when all
# packages are present; otherwise one 'apt-get update' and one non-interactive
# install. Run as root.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  cmake ninja-build g++ pkg-config ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the XML oracle of the tests (xmllint)
  libxml2-utils
  # libraries the framework wraps
  zlib1g-dev libbz2-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libflac-dev
  libglew-dev libmpg123-dev libsodium-dev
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

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
