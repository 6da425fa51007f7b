#!/usr/bin/env bash
# Configures and builds one of the two builds.
#   scripts/build.sh release   -> build/release (-O2)
#   scripts/build.sh checked   -> build/checked (ASan + UBSan, warnings are errors)
# Extra arguments are passed to ninja (targets).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  checked) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  *) echo "usage: $0 release|checked [targets...]" >&2; exit 2 ;;
esac
dir="build/$kind"
# Configured anew when the flags above changed since the last configuration.
stamp="$dir/.configured-with"
if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${flags[*]}" ]; then
  cmake -S . -B "$dir" -G Ninja "${flags[@]}"
  printf '%s\n' "${flags[*]}" >"$stamp"
fi
jobs=$(nproc)
cmake --build "$dir" --parallel "$jobs" -- "$@"
