#!/usr/bin/env bash
# deb_package_test.sh BUILD_DIR VERSION [DOS_PROGRAM]: CPack makes a .deb of the
# build that lintian finds no error or warning in, whose fields are filled in,
# whose dependencies are those dpkg-shlibdeps finds, that holds exactly the
# files of the install, and that dpkg installs and purges without a trace.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 version=$2 dos_program=${3:-}
require_dos_program "$dos_program"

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
expected_suggests=
if [[ -n $dos_program ]]; then expected_suggests=dosbox; fi
[[ $(field Suggests) == "$expected_suggests" ]] || fail "Suggests: $(field Suggests)"

# The files of the install and of the list, owned by root, and nothing else.
contents=$scratch/contents
dpkg-deb --contents "$deb" >"$contents"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$contents" | LC_ALL=C sort >"$scratch/packaged"
install_build "$build" "$scratch/install"
diff -u <(files_under "$scratch/install") "$scratch/packaged" ||
  fail "the package's files differ from the install's (- installed, + packaged)"
diff -u <(expected_files "$dos_program") "$scratch/packaged" ||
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
for library in libc6 libsdl2-2.0-0 libgif7 zlib1g; do
  grep -q "$library (>= " <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
done

[[ $("$root/usr/bin/kobaltmuehle95" --version) == "kobaltmuehle95 $version" ]] ||
  fail "the packaged program does not say it is version $version"

# Installed by dpkg into a root of its own (the machine is left alone; the
# libraries it depends on are not there) and purged again: nothing is left
# outside dpkg's own records.
dpkg_root=$scratch/dpkg_root
mkdir -p "$dpkg_root"/var/lib/dpkg/{info,updates,triggers}
touch "$dpkg_root"/var/lib/dpkg/{status,available}
dpkg_in_root() {
  dpkg --root="$dpkg_root" --log=/dev/null --force-depends "$@" >"$scratch/dpkg.log" 2>&1 ||
    fail "dpkg $*: $(cat "$scratch/dpkg.log")"
}
dpkg_in_root --install "$deb"
diff -u <(expected_files "$dos_program") <(files_under "$dpkg_root" | grep -v '^var/lib/dpkg/') ||
  fail "dpkg installed other files than installed-files.txt (- expected, + installed)"
dpkg_in_root --purge kobaltmuehle95
left=$(cd "$dpkg_root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
  -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
[[ -z $left ]] || fail "the purge left behind: $left"

report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) ||
  fail "lintian: $report"
echo "$report"
echo "the package $(basename "$deb") passes lintian and holds the install"
