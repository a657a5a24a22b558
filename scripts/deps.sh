#!/usr/bin/env bash
# Installs the Debian packages Ostrel needs to build, test and run.
# Only packages that are missing are installed; nothing is downloaded outside apt.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev
  qt6-l10n-tools qt6-translations-l10n
  firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils
  libmpg123-dev libsdl2-dev
  libcurl4-openssl-dev libzip-dev libpugixml-dev
  lame
  fonts-dejavu-core poppler-utils
  python3-openpyxl
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
