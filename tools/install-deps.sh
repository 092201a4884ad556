#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the intro need,
# leaving alone those already installed.
# Usage: tools/install-deps.sh [--tests | --package | --checks]
# --package: what making the .deb needs beside the build (the package workflow).
# --checks: clang with libFuzzer for the fuzz targets (tools/fuzz.sh) and valgrind.
set -euo pipefail

# CPack's .deb: dpkg-shlibdeps (dpkg-dev) finds its dependencies, file tells
# its binaries from its data; lintian checks it.
package_tools=(dpkg-dev file lintian)
# nasm assembles the unpacker at the front of the DOS program, intro.com.
packages=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libxext-dev libpng-dev zlib1g-dev
          libcli11-dev libgif-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev nasm)
if [[ "${1:-}" == "--tests" ]]; then
  # The window test drives Xvfb from Python, with openbox for full screen; the
  # same Python and font also regenerate the logo (tools/make_logo.py). DOSBox
  # runs intro.com in the DOS tests; QEMU with SeaBIOS too, from a boot floppy
  # that nasm (a build package) assembles, and Bochs (its BIOS, VGA BIOS and terminal display)
  # times it. The web page, which ./test.sh builds with emscripten: its tests
  # run it in three engines, headless Chromium through selenium, headless
  # Firefox through its own Marionette protocol and WebKitGTK's MiniBrowser
  # through selenium, and its trace program under Node. The window test's
  # captures find the pictures folder through xdg-user-dir (xdg-user-dirs).
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick openbox xdg-user-dirs
             clang-format python3 python3-pil fonts-dejavu-core dosbox
             qemu-system-x86 seabios bochs bochsbios vgabios bochs-term
             emscripten chromium chromium-driver python3-selenium firefox-esr
             webkit2gtk-driver nodejs)
  # The install and package tests: desktop-file-validate, groff and man check
  # what is installed.
  packages+=("${package_tools[@]}" desktop-file-utils groff-base man-db bsdextrautils)
elif [[ "${1:-}" == "--package" ]]; then
  packages+=("${package_tools[@]}")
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
