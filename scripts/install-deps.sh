#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build and run
# (`make run`); with --tests also what the tests, the package and the
# fuzzers need (`make test`). Safe to run again: packages already present are
# left alone.
#   scripts/install-deps.sh [--tests]
set -euo pipefail

GAME_PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  libsdl2-dev libepoxy-dev libfreetype-dev libharfbuzz-dev libstb-dev libjpeg62-turbo-dev
  librsvg2-dev libopenal-dev libphysfs-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libcpp-httplib-dev libzip-dev
  # the configure builds the tests and benchmarks with the rest of the tree
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libglx-mesa0 ca-certificates
)
TEST_PACKAGES=(
  # a private X server for the windowed tests
  xvfb xauth mesa-utils
  # certificates of the loopback servers
  openssl
  # the package and its checks: the Debian packages and lintian, the
  # hardening check, the fonts the package takes from Debian, the launcher
  # validators, a real web server for publishing patches
  dpkg-dev debhelper lintian devscripts fonts-dejavu-core fonts-noto-color-emoji
  desktop-file-utils appstream nginx curl
  # the fuzzers: clang with libFuzzer and the sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # the readability audit (make a11y) reads its frames through ImageMagick
  python3 imagemagick
)

packages=("${GAME_PACKAGES[@]}")
case "${1:-}" in
  --tests) packages+=("${TEST_PACKAGES[@]}") ;;
  "") ;;
  *) echo "usage: install-deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The tests start nginx themselves, as this user on a loopback port: the
# system's own service would take port 80 and run on at every boot. While
# the packages go in, services may not start (policy-rc.d answers 101, "not
# allowed", unless the machine already has a policy of its own); afterwards
# nginx is disabled and, should it run all the same, stopped.
installs_nginx=""
for p in "${missing[@]}"; do [ "$p" = nginx ] && installs_nginx=1; done
policy=/usr/sbin/policy-rc.d
own_policy=""
if [ -n "$installs_nginx" ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  own_policy=1
fi
release_policy() { if [ -n "$own_policy" ]; then $SUDO rm -f "$policy"; fi; }
trap release_policy EXIT

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"

if [ -n "$installs_nginx" ]; then
  $SUDO systemctl disable nginx >/dev/null 2>&1 || $SUDO update-rc.d nginx disable >/dev/null 2>&1 || true
  if [ -d /run/systemd/system ]; then
    $SUDO systemctl stop nginx || true
  elif [ -s /run/nginx.pid ] && $SUDO kill -0 "$(cat /run/nginx.pid)" 2>/dev/null; then
    $SUDO service nginx stop || true
  fi
fi
