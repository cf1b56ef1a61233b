#!/usr/bin/env bash
# Installs what is missing, builds the programs, prepares the default data folder and starts
# Brevant. Tests and benchmarks are not built here (scripts/test.sh builds everything).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh" "$ROOT/build" bvn_programs
if [[ -x "$ROOT/build/bin/brevant-setup" ]]; then
  "$ROOT/build/bin/brevant-setup"
fi
exec "$ROOT/build/bin/Brevant" "$@"
