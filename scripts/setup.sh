#!/bin/sh
# Installs the Debian packages the build needs, when any are missing.
# Run as root to install; otherwise prints the apt-get line to run.
set -e
PKGS="build-essential cmake ninja-build pkg-config
 nlohmann-json3-dev libsqlite3-dev libglm-dev
 libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev
 libbullet-dev libbox2d-dev librecast-dev libtweeny-dev
 libfreetype-dev libfontconfig-dev fonts-wqy-microhei
 libcurl4-openssl-dev libegl-dev libgl-dev libtinyobjloader-dev
 googletest libgtest-dev libgmock-dev libbenchmark-dev
 clang-14 libclang-rt-14-dev clang-format-14 lld"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "setup: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends $missing
else
  echo "setup: missing packages:$missing" >&2
  echo "setup: run as root, or: sudo apt-get install$missing" >&2
  exit 1
fi
