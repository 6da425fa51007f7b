#!/usr/bin/env bash
# Formats every tracked C++ source with the repository's .clang-format.
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  change nothing; list the files that are not formatted and fail
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ ${#files[@]} -eq 0 ]; then
  exit 0
fi
if [ "$mode" = "--check" ]; then
  # clang-format names each file it would change in its first complaint about it.
  bad=$(printf '%s\n' "${files[@]}" \
    | xargs -P "$(nproc)" -n 16 clang-format --dry-run --Werror 2>&1 \
    | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u || true)
  if [ -n "$bad" ]; then
    echo "format: these files are not formatted (run scripts/format.sh):" >&2
    printf '  %s\n' $bad >&2
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
  exit 0
fi
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 16 clang-format -i
