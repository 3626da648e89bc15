#!/usr/bin/env bash
# Sets up a Debian machine for the project, builds it, and then either starts
# the viewer (`run`) or runs every test (`test`).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev)

usage() {
    echo "usage: $0 run|test" >&2
    exit 2
}

install_missing_packages() {
    local missing=() package
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" --parallel
}

# The program reads c:\proba\ilustracije.txt, which is proba/ilustracije.txt in
# the Wine prefix's drive_c. Until that folder exists, show the bundled sample.
run_viewer() {
    local prefix="${WINEPREFIX:-}"
    [ -n "$prefix" ] || prefix="$HOME/.wine"
    if [ ! -d "$prefix/drive_c/proba" ]; then
        echo "$prefix/drive_c/proba does not exist yet: showing the bundled sample instead."
        echo "Create that folder and put ilustracije.txt in it to view your own file."
        export WINEPREFIX="$root/sample/wine-prefix"
    fi
    exec "$build/app/ilustracije"
}

[ $# -eq 1 ] || usage
case "$1" in
run)
    install_missing_packages
    configure_and_build
    run_viewer
    ;;
test)
    install_missing_packages
    configure_and_build
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
    ;;
*) usage ;;
esac
