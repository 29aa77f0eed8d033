#!/usr/bin/env bash
# Builds Arcwing's Debian package with dpkg-buildpackage and checks it with Lintian.
# The build runs in a temporary copy of the source tree (the files git knows, plus new ones
# it does not ignore), so the checkout is never written to; the package, its .changes and
# .buildinfo, Lintian's report, the package's file list and the metadata's screenshots go to
# build/package/ (or the folder given with --out).
#
# usage: scripts/package.sh [--nocheck] [--out DIR]
#   --nocheck  skip the test suite inside the package build (DEB_BUILD_OPTIONS=nocheck), for
#              callers that run the suite themselves, such as scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
out=$source_dir/build/package
nocheck=0
while [ $# -gt 0 ]; do
  case "$1" in
    --nocheck) nocheck=1; shift ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: $0 [--nocheck] [--out DIR]" >&2; exit 2 ;;
  esac
done

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
work=$(mktemp -d /tmp/arcwing-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree=$work/arcwing-$version
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$tree"
else
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi

options="parallel=$(nproc)"
profiles=""
if [ "$nocheck" = 1 ]; then
  options="$options nocheck"
  profiles=nocheck
fi
echo "== dpkg-buildpackage -us -uc -b (DEB_BUILD_OPTIONS=\"$options\")"
start=$SECONDS
(cd "$tree" && DEB_BUILD_OPTIONS=$options DEB_BUILD_PROFILES=$profiles \
  dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
  tail -n 80 "$work/build.log"
  echo "the package build failed; its whole log was $work/build.log" >&2
  trap - EXIT
  exit 1
}
echo "package built in $((SECONDS - start)) s"

mkdir -p "$out"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
changes=$work/arcwing_${version}_${arch}.changes
cp "$work"/arcwing*_"$version"_* "$out/"
cp "$work/build.log" "$out/build.log"
if [ -d "$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/screenshots" ]; then
  cp -r "$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/screenshots" "$out/"
fi
deb=$out/arcwing_${version}_${arch}.deb
dpkg-deb -c "$deb" | awk '{ print $6 ($7 ? " " $7 " " $8 : "") }' >"$out/files.txt"
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, $(grep -vc '/$' "$out/files.txt") files"

echo "== validators on the package's files"
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/arcwing.desktop"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
for page in "$work"/root/usr/share/man/man6/*.6.gz; do
  warnings=$(cd "$work/root/usr/share/man" && MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; echo "man warns on $(basename "$page")" >&2; exit 1; }
done
echo "desktop-file-validate, appstreamcli validate --no-net and man --warnings: clean"

echo "== lintian"
if lintian --fail-on error,warning --display-info --pedantic "$changes" >"$out/lintian.txt" 2>&1; then
  status=0
else
  status=$?
fi
cat "$out/lintian.txt"
if [ "$status" != 0 ]; then
  echo "lintian found errors or warnings" >&2
  exit 1
fi
echo "lintian: no errors, no warnings ($(grep -c . "$out/lintian.txt" || true) notes)"
echo "the package and its reports are in $out"
