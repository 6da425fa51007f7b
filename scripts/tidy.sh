#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every tracked C++ source,
# using the compile database of the release build (configured here when missing).
#   scripts/tidy.sh              the whole tree
#   scripts/tidy.sh FILE...      only these files
# Prints the findings and exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
db=build/release
if [ ! -f "$db/compile_commands.json" ]; then
  cmake -S . -B "$db" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp')
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
printf '%s\n' "${files[@]}" \
  | xargs -P "$(nproc)" -n 4 clang-tidy -p "$db" --quiet --header-filter="^$PWD/(base|common|parser|handler|drovane|sqlmask|testing)/" 2>/dev/null >"$out" || true
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$out" | sort -u || true)
if [ -n "$findings" ]; then
  cat "$out"
  echo "tidy: $(printf '%s\n' "$findings" | wc -l) findings" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
