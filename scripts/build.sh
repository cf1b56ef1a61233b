#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1) with Ninja and ccache: the
# targets named after the folder, or everything when none is named.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
TARGETS=("${@:2}")
# A clean clone lands in another folder: paths relative to the source root keep ccache's hits.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${BVN_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD" -j"${BVN_JOBS:-$(nproc)}" ${TARGETS[@]+--target "${TARGETS[@]}"}
