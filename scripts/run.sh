#!/usr/bin/env bash
# Builds the game and starts it; runner options pass through ("-headless", "-output log.txt" ...).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the game under a virtual display (Xvfb)." >&2
fi
with_display "$root/build/bin/tessarin" "$@"
