#!/usr/bin/env bash
# Checks the project's C++ against .clang-format and .clang-tidy; any slip
# fails. Needs a configured build folder with compile_commands.json (the
# `linux` preset's): `./scripts/lint.sh [build folder]`.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
cd "$root"

# The project's own sources: git's list in a checkout, the folders' in a copy
# without git (a release's root).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t sources < <(find runtime load app tests bench \( -name '*.cpp' -o -name '*.h' \) |
        sort)
fi
[ ${#sources[@]} -gt 0 ] || { echo "no C++ sources found to check" >&2; exit 1; }

echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# Every translation unit of the project's own, not those moc writes.
[ -f "$build/compile_commands.json" ] || {
    echo "$build/compile_commands.json is missing: configure a build first" >&2
    exit 1
}
echo "clang-tidy: the files in $build/compile_commands.json"
# The build is gcc's: clang would refuse its optimisation flags under -Werror.
run-clang-tidy -quiet -p "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
    -extra-arg=-Wno-ignored-optimization-argument -extra-arg=-Wno-unknown-warning-option \
    "^$root/(runtime|load|app|tests|bench)/" \
    >"$build/clang-tidy.log" 2>&1 || {
    grep -E -A3 '(warning|error):' "$build/clang-tidy.log" || cat "$build/clang-tidy.log"
    echo "clang-tidy found the problems above (whole log: $build/clang-tidy.log)" >&2
    exit 1
}
echo "clang-format and clang-tidy: clean"
