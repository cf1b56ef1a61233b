#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-test"
bash "$ROOT/scripts/setup.sh"
rm -rf "$BUILD"
bash "$ROOT/scripts/build.sh" "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" --timeout 300
