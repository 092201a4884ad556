#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the intro need,
# leaving alone those already installed. Usage: tools/install-deps.sh [--tests]
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libcli11-dev
          python3 python3-pil fonts-dejavu-core)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick clang-format)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
