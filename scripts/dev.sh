#!/usr/bin/env bash
# Sets up a Debian machine for the project, builds it, and runs it or checks
# it; `./scripts/dev.sh --help` lists the commands. Each installs what it
# needs with apt (through sudo when not root) and builds in build/ (or
# build-sanitized/, build-windows/) first.
# With ILUSTRACIJE_STRICT=1 in the environment (CI sets it), a compiler
# warning fails the build. CMAKE_BUILD_PARALLEL_LEVEL sets how many jobs a
# build and a test run take (all cores but one unless set).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
sanitized="$root/build-sanitized"
# qt6-translations-l10n: the tests compare our texts with Qt's in German and Croatian;
# make: GCC runs the link-time optimiser's jobs in parallel through it.
packages=(cmake ninja-build g++ make qt6-base-dev libgtest-dev libgmock-dev qt6-translations-l10n)
# Debian's default clang and its run-time, whichever version the release has.
sanitizer_packages=(clang libclang-rt-dev)
windows_packages=(cmake ninja-build g++-mingw-w64-x86-64 googletest wine wine64)
package_packages=(dpkg-dev file desktop-file-utils appstream debootstrap lintian)
lint_packages=(clang-format clang-tidy)
wayland_packages=(weston qt6-wayland at-spi2-core dbus-daemon dbus-bin python3-pyatspi)
x11_packages=(xvfb xauth qt6-qpa-plugins at-spi2-core dbus-daemon dbus-bin)
orca_packages=("${x11_packages[@]}" orca xdotool matchbox-window-manager)
fuzz_seconds="${FUZZ_SECONDS:-60}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(($(nproc) > 1 ? $(nproc) - 1 : 1))}"
# The checks that start an X server take turns, also with those that run in a
# release's root (check-release.sh): X servers share their abstract sockets
# across roots, and Orca waits for any other Orca.
display_lock="$root/build/display.lock"

commands="\
  run       build and start the viewer (on the bundled sample until the file's folder exists)
  test      build and run every test with CTest
  deps      only install the packages that building and testing need
  lint      fail on any file clang-format would change and on any clang-tidy finding
  sanitize  build with AddressSanitizer and UndefinedBehaviorSanitizer (clang) and run every test
  valgrind  run the views' tests under valgrind, which sees faults inside Qt's libraries
  fuzz      fuzz each fuzz target and run the window monkey, \$FUZZ_SECONDS (60) each
  windows   build the parts without Qt for Windows (mingw-w64) and run their tests under Wine
  package   build the Debian package, check it and try it in a clean root of this release
  releases  in Debian 13 and Debian testing roots (debootstrap), run the checks each
            release runs (\$TRIXIE_CHECKS, \$SID_CHECKS); releases-prepare only makes the roots
  wayland   start the viewer under a headless Wayland compositor and read its window
  x11       compare the text box and the list box with Qt's under Xvfb, with the accessibility bus
  orca      have the screen reader Orca read the viewer and compare what it says
  readme    follow the README's steps for building by hand and for the package, as written"

usage() {
    echo "usage: $0 COMMAND" >&2
    echo "$commands" >&2
    exit 2
}

# What each release's root runs: Debian 13, where most users are, the whole
# chain; testing what a newer Qt may change.
trixie_checks=(${TRIXIE_CHECKS:-test x11 orca sanitize fuzz lint readme package valgrind})
sid_checks=(${SID_CHECKS:-test x11 package})

# Runs check-release.sh on Debian 13 and testing side by side, each into a
# log of its own, and prints both logs' ends.
check_releases() {
    local release pids=() failed=0
    mkdir -p "$root/build-releases"
    for release in trixie sid; do
        local -n checks="${release}_checks"
        "$root/scripts/check-release.sh" "$@" "$release" "${checks[@]}" \
            >"$root/build-releases/$release.out" 2>&1 &
        pids+=($!)
    done
    for release in trixie sid; do
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
        cat "$root/build-releases/$release.out"
    done
    return "$failed"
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

# Configures and builds with one of CMakePresets.json's presets.
configure_and_build() {
    local strict=OFF
    [ "${ILUSTRACIJE_STRICT:-0}" = 1 ] && strict=ON
    (cd "$root" && cmake --preset "$1" -DILUSTRACIJE_WARNINGS_AS_ERRORS="$strict" &&
        cmake --build --preset "$1" --parallel "$jobs")
}

run_tests() {
    (cd "$root" && ctest --preset "$1" --parallel "$jobs")
}

# Runs a command while holding the display lock.
with_display() {
    mkdir -p "$(dirname "$display_lock")"
    flock "$display_lock" "$@"
}

# Runs the views' tests (but those that need the test fonts) under
# valgrind's memcheck, each test function's row in a process of its own,
# several at a time, so that the slowest program does not hold up the rest;
# a finding fails it, with the run's log. The sanitizers miss reads of freed
# memory inside Qt's libraries, which are not built with them.
valgrind_views() {
    local logs="$build/valgrind" program runs="$build/valgrind/runs"
    rm -rf "$logs"
    mkdir -p "$logs"
    : >"$runs"
    while IFS= read -r program; do
        # -datatags prints "Class function" and, for a row, its tag after.
        QT_QPA_PLATFORM=offscreen "$build/tests/views/$program" -datatags 2>/dev/null |
            awk -v program="$program" '{
                tag = $0; sub(/^[^ ]+ [^ ]+ ?/, "", tag)
                print program "\t" $2 (tag == "" ? "" : ":" tag)
            }' >>"$runs"
    done < <(find "$build/tests/views" -maxdepth 1 -type f -executable -name '*_tests' \
        ! -name fonts_wrap_tests -printf '%f\n' | sort)
    [ -s "$runs" ] || { echo "no tests in $build/tests/views" >&2; return 1; }
    echo "Running $(wc -l <"$runs") rows of the views' tests under valgrind (logs: $logs)"
    # Qt Test gives a test function five minutes unless told.
    # shellcheck disable=SC2016 # expanded by the shell xargs starts
    nl -w1 -s$'\t' "$runs" | xargs -P "$jobs" -d '\n' -I{} bash -c '
        IFS=$'"'"'\t'"'"' read -r number program row <<<"$1"
        log="$2/$program-$number.log"
        mkdir -p -m 700 "$2/run-$number"
        if QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$2/run-$number" QTEST_FUNCTION_TIMEOUT=3600000 \
            valgrind -q --error-exitcode=99 --leak-check=no "$3/$program" "$row" >"$log" 2>&1; then
            rm -rf "$log" "$2/run-$number"
        else
            cat "$log"
            echo "  $program $row: valgrind found a fault, or the test failed (log: $log)" >&2
            exit 1
        fi' _ {} "$logs" "$build/tests/views" 2>&1 | tail -n 200 >"$logs/failures" || true
    if [ -s "$logs/failures" ]; then
        cat "$logs/failures"
        return 1
    fi
    echo "valgrind found nothing in $(wc -l <"$runs") rows"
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
    # The window monkey, as long, from a fresh seed it prints first.
    log="$findings/monkey.log"
    echo "Running the window monkey for $fuzz_seconds seconds (log: $log)"
    scratch="$(mktemp -d)"
    if ! QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" \
        "$sanitized/tests/monkey/window_monkey" --seconds "$fuzz_seconds" >"$log" 2>&1; then
        cat "$log"
        echo "the window monkey failed: replay it with the seed at the top of $log" >&2
        return 1
    fi
    grep '^monkey' "$log"
    rm -rf "$scratch"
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
-h | --help)
    echo "usage: $0 COMMAND"
    echo "$commands"
    echo "Builds and test runs take CMAKE_BUILD_PARALLEL_LEVEL jobs (all cores but one unless set);"
    echo "ILUSTRACIJE_STRICT=1 makes compiler warnings errors."
    ;;
deps)
    install_missing_packages "${packages[@]}"
    ;;
releases)
    install_missing_packages debootstrap
    check_releases
    ;;
releases-prepare)
    install_missing_packages debootstrap
    check_releases --prepare
    ;;
run)
    install_missing_packages "${packages[@]}"
    configure_and_build linux
    run_viewer
    ;;
test)
    install_missing_packages "${packages[@]}"
    configure_and_build linux
    run_tests linux
    ;;
sanitize)
    install_missing_packages "${packages[@]}" "${sanitizer_packages[@]}"
    configure_and_build linux-sanitized
    run_tests linux-sanitized
    ;;
valgrind)
    install_missing_packages "${packages[@]}" valgrind
    configure_and_build linux
    valgrind_views
    ;;
fuzz)
    install_missing_packages "${packages[@]}" "${sanitizer_packages[@]}"
    configure_and_build linux-sanitized
    fuzz_targets
    ;;
package)
    install_missing_packages "${packages[@]}" "${package_packages[@]}"
    configure_and_build linux
    (cd "$build" && cpack -G DEB)
    "$root/scripts/check-package.sh" "$build"
    ;;
windows)
    install_missing_packages "${windows_packages[@]}"
    configure_and_build windows-cross
    run_tests windows-cross
    ;;
wayland)
    install_missing_packages "${packages[@]}" "${wayland_packages[@]}"
    configure_and_build linux
    "$root/scripts/check-wayland.sh"
    ;;
x11)
    install_missing_packages "${packages[@]}" "${x11_packages[@]}"
    configure_and_build linux
    # With the accessibility bus of a session bus of its own, so that the
    # comparison also hears what both boxes tell a screen reader.
    with_display xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -euo pipefail -c '
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null
        # Every one runs, so that a failure of one hides nothing of the others.
        failed=0
        for test in "$@"; do
            QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$test" || failed=1
        done
        exit "$failed"' \
        _ "$build/tests/views/text_as_qts_tests" "$build/tests/views/list_as_qts_tests" \
        "$build/tests/views/item_list_view_tests" \
        2> >(grep -v -e "^dbus-daemon\[" -e "^SpiRegistry daemon" >&2)
    ;;
orca)
    install_missing_packages "${packages[@]}" "${orca_packages[@]}"
    configure_and_build linux
    with_display "$root/scripts/check-orca.sh"
    ;;
readme)
    "$root/scripts/check-readme.sh"
    ;;
lint)
    install_missing_packages "${packages[@]}" "${lint_packages[@]}"
    configure_and_build linux
    "$root/scripts/lint.sh" "$build"
    ;;
*) usage ;;
esac
