#!/bin/sh
# The Debian package: builds it with CPack from build/, checks what it
# installs with the desktop's own validators, installs it with dpkg into an
# empty root (only the package, on the Debian 12 system libraries it names
# in Depends) and runs both programs from there.
set -eu
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || sh scripts/build.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
fail() { echo "check-package: $*" >&2; exit 1; }

(cd build && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q 'libqt6widgets6' || fail "Depends does not name the Qt 6 libraries"
echo "$depends" | grep -q 'libqt6webenginewidgets6' || fail "Depends does not name Qt WebEngine"
echo "$depends" | grep -q 'libqpdf' || fail "Depends does not name qpdf (the one-file PDF export joins with it)"

# Every dependency resolves against this Debian 12 system's package names.
apt-get install --simulate --no-download "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "dependencies do not resolve"; }

# Install into an empty root with dpkg's own database.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
if [ "$(id -u)" -eq 0 ]; then
  dpkg --root="$root" --force-depends --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
  dpkg --root="$root" -L tallow-viewer >/dev/null || fail "package not registered"
else
  dpkg-deb -x "$deb" "$root"  # without root: the same files, no database
fi

for program in tallow-mbox tallow-viewer; do
  [ -x "$root/usr/bin/$program" ] || fail "$program not installed"
  ! ldd "$root/usr/bin/$program" | grep 'not found' || fail "$program misses a library"
  # No display: --version must not need one.
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$root/usr/bin/$program" --version)
  [ "$got" = "$program 18.0" ] || fail "$program --version printed '$got'"
  echo "$got"
  # The end-to-end driver is a separate program: none of it ships.
  ! grep -a -q TALLOW_TEST_HOOK "$root/usr/bin/$program" || fail "$program contains the test hook"
done
[ ! -e "$root/usr/bin/tallow-viewer-testhook" ] || fail "the test-hook viewer is installed"

share="$root/usr/share"
desktop-file-validate "$share/applications/example.tallowmere_mail.tallowviewer.desktop" || fail "desktop file"
appstreamcli validate --no-net --pedantic "$share/metainfo/example.tallowmere_mail.tallowviewer.metainfo.xml" \
  || fail "metainfo"
# A double-click on an .mbox file finds the viewer through this cache.
update-desktop-database "$share/applications" || fail "desktop database"
grep -q '^application/mbox=.*example.tallowmere_mail.tallowviewer.desktop' "$share/applications/mimeinfo.cache" \
  || fail "viewer not registered for application/mbox"
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "mime package"
grep -q '\*\.mbx' "$share/mime/globs2" || fail "mime globs"
grep -q 'application/x-tallow-imm:\*\.imm' "$share/mime/globs2" || fail "imm type"
[ -f "$share/icons/hicolor/scalable/apps/tallow-viewer.svg" ] || fail "scalable icon"
python3 - "$share/icons/hicolor" <<'PY' || fail "PNG icons"
import struct, sys
for size in (16, 22, 24, 32, 48, 64, 128, 256):
    with open("%s/%dx%d/apps/tallow-viewer.png" % (sys.argv[1], size, size), "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", size
    assert struct.unpack(">II", head[16:24]) == (size, size), size
PY
for page in tallow-viewer tallow-mbox; do
  f="$share/man/man1/$page.1"
  [ -f "$f" ] || [ -f "$f.gz" ] || fail "man page $page"
done
echo "check-package: ok"
