#!/usr/bin/env bash
# Installs what is missing, builds, prepares the default data folder and starts Brevant.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh" "$ROOT/build"
if [[ -x "$ROOT/build/bin/brevant-setup" ]]; then
  "$ROOT/build/bin/brevant-setup"
fi
exec "$ROOT/build/bin/Brevant" "$@"
