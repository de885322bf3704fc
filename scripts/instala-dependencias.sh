#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build, the tests and the screenshots need.
set -euo pipefail

paquetes=(
  build-essential cmake pkg-config ninja-build
  googletest libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core
  libzip-dev zip unzip libisal-dev isal time
  libcurl4-openssl-dev
  libsodium-dev minisign
  libsqlite3-dev sqlite3 lemon
  mdbtools-dev mdbtools
  xvfb xauth imagemagick
  python3 python3-aiosmtpd
  strace
  help2man man-db file dpkg-dev
  # The real-Wine test: a prefix, a setting, an update and a batch file run by Wine's cmd.
  wine
)

faltan=()
for p in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done
[ ${#faltan[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${faltan[@]}"
