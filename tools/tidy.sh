#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over every C++ source of ours that a configured
# build folder compiles (default build/, which needs compile_commands.json): the program's, the
# tools', the tests' and the benches', two files at a time. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json; configure the build first" >&2
    exit 1
fi
# Our sources only, not what the build generates (moc files, the version header).
mapfile -t files < <(python3 - "$build/compile_commands.json" "$(pwd)" <<'PY'
import json, sys
root = sys.argv[2] + "/"
folders = {"app", "conversation", "crypto", "datafiles", "dictionary", "platform", "tools",
           "tests", "bench"}
for entry in json.load(open(sys.argv[1])):
    f = entry["file"]
    if f.startswith(root) and f[len(root):].split("/")[0] in folders:
        print(f)
PY
)
echo "tidy: ${#files[@]} files"
status=0
printf '%s\n' "${files[@]}" | xargs -P 2 -n 4 clang-tidy-14 -p "$build" --quiet \
    > "$build/tidy.log" 2>&1 || status=$?
grep -E "(warning|error): " "$build/tidy.log" | sort -u || true
if [ "$status" -ne 0 ]; then
    echo "tidy: findings above (the whole output is in $build/tidy.log)" >&2
    exit 1
fi
echo "tidy: no findings"
