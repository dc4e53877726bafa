#!/usr/bin/env bash
# Builds the release runner into build/ (executables in build/bin/).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/install-deps.sh"
configure_and_build build -DCMAKE_BUILD_TYPE=Release
