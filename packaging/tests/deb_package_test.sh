#!/usr/bin/env bash
# deb_package_test.sh BUILD_DIR VERSION [DOS_PROGRAM]: CPack makes a .deb of the
# build that lintian finds no error or warning in, whose fields are filled in,
# whose dependencies are those dpkg-shlibdeps finds, and that holds exactly
# the files of the install.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 version=$2 dos_program=${3:-}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb=$scratch/package/kobaltmuehle95_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb; cpack made: $(ls "$scratch/package")"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == kobaltmuehle95 ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), not $version"
[[ $(field Section) == misc ]] || fail "Section: $(field Section)"
[[ $(field Priority) == optional ]] || fail "Priority: $(field Priority)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Description | wc -l) -gt 3 ]] || fail "the Description has no long description"

# Every file as the install has it, owned by root, and nothing else.
contents=$scratch/contents
dpkg-deb --contents "$deb" >"$contents"
diff -u <(expected_files "$dos_program") \
  <(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$contents" | LC_ALL=C sort) ||
  fail "the package's files differ from installed-files.txt (- expected, + packaged)"
awk '$2 != "root/root" { exit 1 }' "$contents" || fail "files not owned by root: $(cat "$contents")"
awk '$1 !~ /^d/ && $6 != "./usr/bin/kobaltmuehle95" && $1 != "-rw-r--r--" { exit 1 }' \
  "$contents" || fail "data files not mode 644: $(cat "$contents")"

# Depends as dpkg-shlibdeps finds it for the packaged program, unpacked where
# a Debian source tree keeps a package's files.
root=$scratch/source/debian/kobaltmuehle95
mkdir -p "$root"
dpkg-deb --raw-extract "$deb" "$root"
printf 'Source: kobaltmuehle95\n\nPackage: kobaltmuehle95\nArchitecture: any\n' \
  >"$scratch/source/debian/control"
found=$(cd "$scratch/source" &&
  dpkg-shlibdeps -O debian/kobaltmuehle95/usr/bin/kobaltmuehle95 2>"$scratch/shlibdeps.log") ||
  fail "dpkg-shlibdeps: $(cat "$scratch/shlibdeps.log")"
[[ "shlibs:Depends=$(field Depends)" == "$found" ]] ||
  fail "Depends: $(field Depends); dpkg-shlibdeps finds ${found#shlibs:Depends=}"
for library in libc6 libpng16-16 libsdl2-2.0-0; do
  grep -q "$library (>= " <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
done

[[ $("$root/usr/bin/kobaltmuehle95" --version) == "kobaltmuehle95 $version" ]] ||
  fail "the packaged program does not say it is version $version"

report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) ||
  fail "lintian: $report"
echo "$report"
echo "the package $(basename "$deb") passes lintian and holds the install"
