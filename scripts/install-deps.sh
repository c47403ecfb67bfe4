#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config mold
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-translations-l10n
  libsqlite3-dev libpq-dev libqpdf-dev libxlsxwriter-dev libfreexl-dev libzip-dev zlib1g-dev libssl-dev
  libgtest-dev libbenchmark-dev
  postgresql poppler-utils fonts-dejavu-core
  # The usual printing fonts, which put Nimbus Sans or Liberation Sans in the place of "Helvetica":
  # the tests check that the prints stay the same beside them.
  fonts-urw-base35 fonts-liberation2
  python3-stdnum python3-codicefiscale python3-xlwt
  openjdk-17-jdk-headless
  libqt6sql6-ibase firebird3.0-server-core firebird3.0-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
