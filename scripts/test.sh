#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-test"
bash "$ROOT/scripts/setup.sh"
rm -rf "$BUILD"
# No debug information in the test build: it only slows a cold build down.
BVN_BUILD_TYPE=Release bash "$ROOT/scripts/build.sh" "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" --timeout 300
