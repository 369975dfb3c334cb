#!/usr/bin/env bash
# Installs the Debian 12 packages familybooks needs to build, run and test.
# Does nothing when all of them are present. As root it runs apt-get itself,
# otherwise through sudo; without either it prints the apt-get line and stops.
set -euo pipefail

FB_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libjpeg-dev
  qt6-base-dev libgl-dev qt6-image-formats-plugins
  clang lld
)

missing=()
for p in "${FB_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  runner=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  runner=(sudo)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
  runner=(sudo)
else
  echo "familybooks needs these packages. Install them as root and run this again:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${runner[@]}" apt-get update -qq
"${runner[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
