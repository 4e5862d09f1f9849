#!/bin/sh
# Installs every Debian package the project needs. Idempotent: packages that
# are already installed are left alone and apt is not touched at all then.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config git python3
clang clang-format libclang-rt-14-dev
libgtest-dev libgmock-dev libbenchmark-dev
nlohmann-json3-dev libcli11-dev libsqlite3-dev libqpdf-dev
qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-svg-dev libqt6svg6
libgl-dev libvulkan-dev libxkbcommon-dev
xvfb xauth x11-utils
adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core
dpkg-dev desktop-file-utils appstream shared-mime-info librsvg2-bin poppler-utils
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "setup: installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
