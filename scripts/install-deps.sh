#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need, and
# only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  # a compiler cache: rebuilds and fresh clones compile only what changed
  ccache
  clang libclang-rt-14-dev
  # make format-check: every C++ file in the repo's style
  clang-format
  libgtest-dev googletest libbenchmark-dev
  libjpeg62-turbo-dev libgif-dev
  # PNG files, and SVG drawn as the metafile picture (librsvg with cairo)
  libpng-dev librsvg2-dev
  # the system-call filter of the SVG drawing helper (pixolo-svg-render)
  libseccomp-dev
  # WebP pictures and animations, and TIFF pictures
  libwebp-dev libtiff-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  # the orientation cameras write into JPEG files (EXIF), for the viewer
  libexif-dev
  # independent decoders and writers the tests compare against
  libjpeg-turbo-progs imagemagick gifsicle librsvg2-bin webp libtiff-tools
  # ImageMagick's library: the peer pixolo-bench measures colour reduction against
  libmagickcore-6.q16-dev
  # libimagequant: the best-known palette quantiser, the peer of our fitted
  # palette in the tests and pixolo-bench (never linked into the library,
  # the viewer or the tool)
  libimagequant-dev
  # GNU time: the peak memory of the processes pixolo-bench's conversion
  # benchmark starts (its own and its peers')
  time
)
# For looking at the real window by hand or by scripts/screenshots.sh: a virtual X server.
if [[ "${1:-}" == "--with-xvfb" ]]; then
  packages+=(xvfb xauth xdotool)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
