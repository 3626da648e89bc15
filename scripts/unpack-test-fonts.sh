#!/usr/bin/env bash
# Unpacks the font packages the wrapping tests are run in into FOLDER, from
# apt's configured sources, and writes FOLDER/fonts.conf, a fontconfig file
# that sees those fonts alone: nothing is installed on the machine. Done
# once; a folder already filled is kept.
#
#   unpack-test-fonts.sh FOLDER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"

folder="${1:?usage: unpack-test-fonts.sh FOLDER}"
packages=(fonts-liberation fonts-freefont-ttf fonts-urw-base35 fonts-noto-cjk fonts-droid-fallback)
[ -f "$folder/fonts.conf" ] && exit 0

mkdir -p "$folder"
# apt's own user may not write into the build folder: it downloads where it
# may, and the packages are moved in after.
download="$(mktemp -d)"
trap 'rm -rf "$download"' EXIT
chmod 755 "$download"
(cd "$download" && apt-get download -q "${packages[@]}") || {
    echo "could not download ${packages[*]} from apt's sources (apt-get update first?)" >&2
    exit 1
}
for deb in "$download"/*.deb; do
    dpkg-deb -x "$deb" "$folder/root"
done
# The URW fonts come as Type 1 and as OpenType; the OpenType ones alone, so
# that each family has one foundry.
cat >"$folder/fonts.conf.new" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$folder/root/usr/share/fonts/truetype</dir>
  <dir>$folder/root/usr/share/fonts/opentype</dir>
  <cachedir>$folder/cache</cachedir>
</fontconfig>
CONF
mv "$folder/fonts.conf.new" "$folder/fonts.conf"
echo "unpacked ${packages[*]} into $folder"
