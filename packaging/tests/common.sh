# Shared by the install and package tests: a scratch folder, an install of the
# build into it, and the files an install must hold.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A scratch folder, removed when the test ends.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# install_build BUILD_DIR DESTDIR: `cmake --install` with prefix /usr under DESTDIR.
install_build() {
  DESTDIR=$2 cmake --install "$1" --prefix /usr >"$scratch/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$scratch/install.log")"
}

# require_dos_program DOS_PROGRAM: stops the test, saying how to make it, when
# the build installs a DOS program that is not there.
require_dos_program() {
  [[ -z $1 || -f $1 ]] || fail "no $1 to install: build it first (cmake --workflow --preset dos)"
}

# expected_files DOS_PROGRAM: the files of an install under prefix /usr, sorted;
# intro.com among them when the build installs one.
expected_files() {
  {
    cat "$(dirname "${BASH_SOURCE[0]}")/installed-files.txt"
    if [[ -n $1 ]]; then echo usr/share/kobaltmuehle95/intro.com; fi
  } | LC_ALL=C sort
}

# files_under DIR: every file and link under DIR, relative to it, sorted.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}
