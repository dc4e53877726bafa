#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build ccache mold pkg-config
  # the sanitizer test build's compiler and its sanitizer runtimes
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # platform layer: window, input, GL, virtual display for headless machines
  libsdl2-dev libgl-dev xvfb xauth mesa-utils libgl1-mesa-dri
  # the display tests find the window and read its pixels through Xlib (and shared memory)
  libx11-dev libxext-dev
  # libraries the runner calls
  zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libgif-dev libfreetype-dev
  libopenal-dev libalut-dev libogg-dev libvorbisidec-dev libvorbis-dev
  libmpg123-dev libjson-c-dev libzip-dev libutf8proc-dev libbox2d-dev
  libcurl4-openssl-dev
  # the tests encode their MP3 fixtures
  libmp3lame-dev
  # the loopback test server's TLS and the certificates it makes at test time
  libssl-dev
  # build-time asset tools: SVG rasteriser and the fonts the game ships
  librsvg2-dev libcairo2-dev fonts-liberation2 fonts-dejavu-core
  # the sprite, particle and physics benchmarks' side-by-side figures (bench/love_sprites, bench/love_particles, bench/love_physics)
  love
  # the interpreter benchmark's side-by-side figure: the same programs in Lua 5.4
  liblua5.4-dev
  # the start-up benchmark's side-by-side figure: an empty Lua 5.4 run
  lua5.4
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
