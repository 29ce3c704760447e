#!/usr/bin/env bash
# Checks that every C++ source and header in the repository is formatted as .clang-format says:
# clang-format --dry-run -Werror on each tracked .cpp and .h file. Prints the files that differ
# (with clang-format's account of where) and fails if there is any; `clang-format -i FILE` fixes
# one. Tables fenced with "// clang-format off" are left alone by clang-format itself.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    # A copy of the tree without its history: the same files, build folders left out.
    mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
        -print | sed 's|^\./||' | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C++ files found" >&2
    exit 1
fi
# One clang-format for all the files; it reports each place that differs as FILE:LINE:COL: error.
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) && status=0 || status=$?
mapfile -t failed < <(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ "$status" -ne 0 ] && [ ${#failed[@]} -eq 0 ]; then
    printf '%s\n' "$report" >&2
    echo "check-format: clang-format failed" >&2
    exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
    printf '%s\n' "$report" >&2
    echo "check-format: ${#failed[@]} of ${#files[@]} files are not formatted (clang-format -i FILE):" >&2
    printf '  %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "check-format: all ${#files[@]} C++ files are formatted"
