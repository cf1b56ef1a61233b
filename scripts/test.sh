#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-test"
bash "$ROOT/scripts/setup.sh"
# vsftpd and pure-ftpd for the FTP tests, where tests/CMakeLists.txt looks for them.
bash "$ROOT/scripts/test-servers.sh" "${XDG_CACHE_HOME:-$HOME/.cache}/brevant-test-servers"
rm -rf "$BUILD"
# No debug information in the test build: it only slows a cold build down.
BVN_BUILD_TYPE=Release bash "$ROOT/scripts/build.sh" "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" --timeout 300
