#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the intro need,
# leaving alone those already installed. Usage: tools/install-deps.sh [--tests | --checks]
# --checks: clang with libFuzzer for the fuzz targets (tools/fuzz.sh) and valgrind.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libxext-dev libpng-dev zlib1g-dev
          libcli11-dev libgif-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev)
if [[ "${1:-}" == "--tests" ]]; then
  # The window test drives Xvfb from Python, with openbox for full screen; the
  # same Python and font also regenerate the logo (tools/make_logo.py). DOSBox
  # runs intro.com in the DOS tests. The web page, which ./test.sh builds with
  # emscripten: its tests run it in headless Chromium through selenium, and its
  # trace program under Node. The window test's captures find the pictures
  # folder through xdg-user-dir (xdg-user-dirs).
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick openbox xdg-user-dirs
             clang-format python3 python3-pil fonts-dejavu-core dosbox
             emscripten chromium chromium-driver python3-selenium nodejs)
  # The install and package tests: CPack's .deb needs dpkg-shlibdeps (dpkg-dev);
  # lintian, desktop-file-validate, groff and man check what is installed.
  packages+=(dpkg-dev lintian desktop-file-utils groff-base man-db bsdextrautils file)
elif [[ "${1:-}" == "--checks" ]]; then
  packages+=(clang libclang-rt-14-dev valgrind)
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
