#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks its control fields and
# its file list: the program, its shared files and the udev rule under /usr, nothing of the
# simulators or developer tools, and the dependencies computed from the binaries.
# usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB"
}
deb=$work/kestrun_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrun ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for needed in qt6-qpa-plugins libc6 libhidapi-hidraw0; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
if [ -x "$build/bin/kestrun" ]; then
    grep -q libqt6widgets6 <<<"$depends" || fail "Depends lacks libqt6widgets6: $depends"
fi
grep -q qt6-wayland <<<"$(field Recommends)" || fail "Recommends lacks qt6-wayland"

files=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for path in ./usr/bin/kestrun-cli ./usr/share/kestrun/Lang/en.ini ./usr/share/kestrun/Lang/de.ini \
    ./usr/share/applications/kestrun.desktop \
    ./usr/share/metainfo/com.velmora.Kestrun.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/kestrun.png \
    ./usr/share/icons/hicolor/scalable/apps/kestrun.svg ./usr/lib/udev/rules.d/60-kestrun.rules \
    ./usr/share/man/man1/kestrun.1.gz ./usr/share/man/man1/kestrun-cli.1.gz; do
    grep -qx "$path" <<<"$files" || fail "package lacks $path"
done
if [ -x "$build/bin/kestrun" ]; then
    grep -qx ./usr/bin/kestrun <<<"$files" || fail "package lacks ./usr/bin/kestrun"
fi
outside=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$files" || true)
[ -z "$outside" ] || fail "package installs outside /usr: $outside"
tools=$(grep -E 'clipsim|watchsim|langsign|kestrun-sample|/tests/' <<<"$files" || true)
[ -z "$tools" ] || fail "package holds developer tools: $tools"

dpkg-deb -e "$deb" "$work/control"
[ -x "$work/control/postinst" ] || fail "postinst is missing or not executable"
dpkg-deb -x "$deb" "$work/tree"
file "$work/tree/usr/bin/kestrun-cli" | grep -q ", stripped" || fail "kestrun-cli is not stripped"

echo "package test passed: $(basename "$deb") $(du -h "$deb" | cut -f1)"
