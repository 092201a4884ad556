#!/usr/bin/env bash
# deb_package_test.sh BUILD_DIR VERSION DOS_PROGRAM LIBDIR: one CPack run makes
# two .debs of the build, the player and the video module, that lintian finds
# no error or warning in, whose fields are filled in, whose dependencies are
# those dpkg-shlibdeps finds, that each hold exactly the files of their part of
# the install, and that dpkg installs and purges without a trace.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 version=$2 dos_program=$3 libdir=$4
require_dos_program "$dos_program"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
arch=$(dpkg --print-architecture)
declare -A debs=([player]=kobaltmuehle95 [video]=kobaltmuehle95-video)
deb_of() { echo "$scratch/package/${debs[$1]}_${version}_$arch.deb"; }
for part in player video; do
  [[ -f $(deb_of $part) ]] || fail "no $(deb_of $part); cpack made: $(ls "$scratch/package")"
done
[[ $(ls "$scratch/package"/*.deb | wc -l) -eq 2 ]] || fail "cpack made: $(ls "$scratch/package")"

field() { dpkg-deb --field "$(deb_of "$1")" "$2"; }
for part in player video; do
  [[ $(field $part Package) == "${debs[$part]}" ]] || fail "Package: $(field $part Package)"
  [[ $(field $part Version) == "$version" ]] || fail "$part: Version: $(field $part Version)"
  [[ $(field $part Section) == misc ]] || fail "$part: Section: $(field $part Section)"
  [[ $(field $part Priority) == optional ]] || fail "$part: Priority: $(field $part Priority)"
  [[ $(field $part Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "$part: Maintainer: $(field $part Maintainer)"
  [[ $(field $part Description | wc -l) -gt 3 ]] || fail "$part: the Description has no long description"
done
[[ $(field player Description | head -n 1) != "$(field video Description | head -n 1)" ]] ||
  fail "both packages have the summary \"$(field player Description | head -n 1)\""
# The player's description reads as written: each sentence whole (no ";" lost
# as a list separator), every recording format the program makes named, and
# intro.com only where the package holds it.
description=$(field player Description | tr -s ' \n' '  ')
grep -qF "in a trace file; MP4 and WebM videos come with" <<<"$description" ||
  fail "the player's Description runs its sentences together: $description"
for format in GIF APNG PNG MP4 WebM; do
  grep -qw "$format" <<<"$description" || fail "the player's Description leaves out $format"
done
if [[ -n $dos_program ]]; then
  grep -qF "also holds intro.com" <<<"$description" || fail "the Description leaves out intro.com"
else
  ! grep -qF "intro.com" <<<"$description" || fail "the Description names intro.com, not packaged"
fi
expected_suggests=kobaltmuehle95-video
if [[ -n $dos_program ]]; then expected_suggests+=", dosbox"; fi
[[ $(field player Suggests) == "$expected_suggests" ]] || fail "Suggests: $(field player Suggests)"

# Each package holds the files of its part of the install and of its list,
# owned by root, and nothing else.
for part in player video; do
  contents=$scratch/contents-$part
  dpkg-deb --contents "$(deb_of $part)" >"$contents"
  awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$contents" | LC_ALL=C sort >"$scratch/packaged"
  install_build "$build" "$scratch/install-$part" $part
  diff -u <(files_under "$scratch/install-$part") "$scratch/packaged" ||
    fail "the $part package's files differ from the install's (- installed, + packaged)"
  diff -u <(expected_files $part "$dos_program" "$libdir") "$scratch/packaged" ||
    fail "the $part package's files differ from its list (- expected, + packaged)"
  awk '$2 != "root/root" { exit 1 }' "$contents" || fail "files not owned by root: $(cat "$contents")"
  awk '$1 !~ /^d/ && $6 != "./usr/bin/kobaltmuehle95" && $1 != "-rw-r--r--" { exit 1 }' \
    "$contents" || fail "data files not mode 644: $(cat "$contents")"
done

# Depends as dpkg-shlibdeps finds it for each package's binary, unpacked where
# a Debian source tree keeps a package's files; the module's package also
# needs the player of its own version.
shlibdeps_of() {
  local part=$1 binary=$2 source=$scratch/source-$1
  local root=$source/debian/${debs[$part]}
  mkdir -p "$root"
  dpkg-deb --raw-extract "$(deb_of "$part")" "$root"
  printf 'Source: kobaltmuehle95\n\nPackage: %s\nArchitecture: any\n' "${debs[$part]}" \
    >"$source/debian/control"
  (cd "$source" && dpkg-shlibdeps -O "debian/${debs[$part]}/$binary" 2>"$scratch/shlibdeps.log") ||
    fail "dpkg-shlibdeps: $(cat "$scratch/shlibdeps.log")"
}
module=usr/$libdir/kobaltmuehle95/kobaltmuehle95-video.so
[[ "shlibs:Depends=$(field player Depends)" == "$(shlibdeps_of player usr/bin/kobaltmuehle95)" ]] ||
  fail "Depends: $(field player Depends); dpkg-shlibdeps finds $(shlibdeps_of player usr/bin/kobaltmuehle95)"
found=$(shlibdeps_of video "$module")
[[ "$(field video Depends)" == "kobaltmuehle95 (= $version), ${found#shlibs:Depends=}" ]] ||
  fail "video: Depends: $(field video Depends); dpkg-shlibdeps finds ${found#shlibs:Depends=}"
for library in libc6 libsdl2-2.0-0 libgif7 zlib1g; do
  grep -q "$library (>= " <<<"$(field player Depends)" || fail "Depends lacks $library: $(field player Depends)"
done
for library in libavcodec libavformat libavutil libswscale; do
  ! grep -q "$library" <<<"$(field player Depends)" || fail "the player depends on $library"
  grep -q "$library[0-9]* (>= " <<<"$(field video Depends)" ||
    fail "video: Depends lacks $library: $(field video Depends)"
done

program=$scratch/source-player/debian/kobaltmuehle95/usr/bin/kobaltmuehle95
[[ $("$program" --version) == "kobaltmuehle95 $version" ]] ||
  fail "the packaged program does not say it is version $version"

# Installed by dpkg into a root of its own (the machine is left alone; the
# libraries they depend on are not there) and purged again: nothing is left
# outside dpkg's own records.
dpkg_root=$scratch/dpkg_root
mkdir -p "$dpkg_root"/var/lib/dpkg/{info,updates,triggers}
touch "$dpkg_root"/var/lib/dpkg/{status,available}
dpkg_in_root() {
  dpkg --root="$dpkg_root" --log=/dev/null --force-depends "$@" >"$scratch/dpkg.log" 2>&1 ||
    fail "dpkg $*: $(cat "$scratch/dpkg.log")"
}
dpkg_in_root --install "$(deb_of player)" "$(deb_of video)"
diff -u <(expected_files all "$dos_program" "$libdir") \
  <(files_under "$dpkg_root" | grep -v '^var/lib/dpkg/') ||
  fail "dpkg installed other files than the lists (- expected, + installed)"
dpkg_in_root --purge kobaltmuehle95-video kobaltmuehle95
left=$(cd "$dpkg_root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
  -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
[[ -z $left ]] || fail "the purge left behind: $left"

report=$(lintian --fail-on error,warning --tag-display-limit 0 "$(deb_of player)" "$(deb_of video)" 2>&1) ||
  fail "lintian: $report"
echo "$report"
echo "the packages $(basename "$(deb_of player)") and $(basename "$(deb_of video)") pass lintian" \
  "and hold the install"
