# Shared by the install and package tests: a scratch folder, an install of the
# build into it, and the files an install must hold.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A scratch folder, removed when the test ends.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# install_build BUILD_DIR DESTDIR [PART]: `cmake --install` with prefix /usr
# under DESTDIR; only PART (player or video) when given.
install_build() {
  local part=()
  if [[ -n ${3:-} ]]; then part=(--component "$3"); fi
  DESTDIR=$2 cmake --install "$1" --prefix /usr "${part[@]}" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$scratch/install.log")"
}

# require_dos_program DOS_PROGRAM: stops the test, saying how to make it, when
# the build installs a DOS program that is not there.
require_dos_program() {
  [[ -z $1 || -f $1 ]] || fail "no $1 to install: build it first (cmake --workflow --preset dos)"
}

# expected_files PART DOS_PROGRAM LIBDIR: the files of PART (player, video or
# all) under prefix /usr, sorted: intro.com among the player's when the build
# installs one, the video module in the build's LIBDIR.
expected_files() {
  local here
  here=$(dirname "${BASH_SOURCE[0]}")
  {
    if [[ $1 != video ]]; then
      cat "$here/installed-files.txt"
      if [[ -n $2 ]]; then echo usr/share/kobaltmuehle95/intro.com; fi
    fi
    if [[ $1 != player ]]; then sed "s|^LIBDIR/|usr/$3/|" "$here/installed-files-video.txt"; fi
  } | LC_ALL=C sort
}

# files_under DIR: every file and link under DIR, relative to it, sorted.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}
