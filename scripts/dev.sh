#!/usr/bin/env bash
# Sets up a Debian machine for the project, builds it, and then either starts
# the viewer (`run`) or runs every test (`test`). CI also runs every test in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer (`sanitize`) and
# then fuzzes each fuzz target for a while in that build (`fuzz`), and runs the
# tests of the parts without Qt in a Windows build under Wine (`windows`).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
sanitized="$root/build-sanitized"
packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev)
sanitizer_packages=(clang libclang-rt-14-dev)
windows="$root/build-windows"
windows_packages=(cmake ninja-build g++-mingw-w64-x86-64 googletest wine wine64)
fuzz_seconds="${FUZZ_SECONDS:-60}"

usage() {
    echo "usage: $0 run|test|sanitize|fuzz|windows" >&2
    exit 2
}

install_missing_packages() {
    local missing=() package
    for package in "$@"; do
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

configure_and_build_sanitized() {
    cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DENABLE_SANITIZERS=ON -DENABLE_FUZZING=ON
    cmake --build "$sanitized" --parallel
}

configure_and_build_windows() {
    cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DILUSTRACIJE_WITH_QT=OFF -DILUSTRACIJE_GTEST_SOURCES=/usr/src/googletest
    cmake --build "$windows" --parallel
}

# Fuzzes each target, starting from its committed corpus. New inputs go to a
# scratch folder; a crash leaves its input in build-sanitized/fuzz-findings/.
fuzz_targets() {
    local findings="$sanitized/fuzz-findings" target scratch log
    mkdir -p "$findings"
    for target in split load; do
        scratch="$(mktemp -d)"
        log="$findings/$target.log"
        echo "Fuzzing $target for $fuzz_seconds seconds (log: $log)"
        if ! "$sanitized/tests/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -max_len=70000 \
            -timeout=20 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
            "$scratch" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
            cat "$log"
            echo "fuzz_$target failed: the input is in $findings" >&2
            return 1
        fi
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
        rm -rf "$scratch"
    done
}

[ $# -eq 1 ] || usage
case "$1" in
run)
    install_missing_packages "${packages[@]}"
    configure_and_build
    run_viewer
    ;;
test)
    install_missing_packages "${packages[@]}"
    configure_and_build
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
    ;;
sanitize)
    install_missing_packages "${packages[@]}" "${sanitizer_packages[@]}"
    configure_and_build_sanitized
    ctest --test-dir "$sanitized" --output-on-failure --parallel "$(nproc)"
    ;;
fuzz)
    install_missing_packages "${packages[@]}" "${sanitizer_packages[@]}"
    configure_and_build_sanitized
    fuzz_targets
    ;;
windows)
    install_missing_packages "${windows_packages[@]}"
    configure_and_build_windows
    ctest --test-dir "$windows" --output-on-failure --parallel "$(nproc)"
    ;;
*) usage ;;
esac
