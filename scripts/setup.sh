#!/usr/bin/env bash
# Installs, only when missing, what the build, the tests and the demo need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache clang lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libtirpc-dev libpng-dev libjpeg-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libx11-dev
  libxrender-dev  # the presenter: cursors of the program's own pictures
  libxrandr-dev  # the presenter: the display's monitors
  libxfixes-dev  # the presenter: a compositing manager's coming and going; its tests: the shown cursor
  openbox metacity  # tests only: the desktop's window managers, under which windows are managed
  libxi-dev  # the presenter: touch screens (XInput 2)
  libgtk-3-dev  # the theme module: the desktop's GTK 3 theme draws the native look
  numix-gtk-theme  # tests only: a second GTK theme, beside GTK's own Adwaita
  xsettingsd  # tests only: a desktop settings daemon that changes the theme
  xvfb libxtst-dev  # the presenter's tests: an X server of their own, XTest input
  xcompmgr  # tests only: a compositing manager, for desktop composition
  x11-xkb-utils xkb-data x11-xserver-utils  # tests only: keyboard layouts set from outside (setxkbmap, xmodmap)
  libcairo2-dev  # benchmarks only: the competitor of the text drawing
  libmimalloc-dev libjemalloc-dev
  rpcbind ncompress python3
  pkgconf  # tests only: an application built from the API package's pkg-config file
  man-db  # tests only: the judges of the API's manual pages (lexgrog, man, and groff beneath)
  libfmt-dev  # benchmarks only: the competitor of the formatted printing
  libpixman-1-dev  # benchmarks only: the competitor of the rasteriser
  libgcrypt20-dev  # tests only: the judge of the Twofish routines
  libzmq3-dev  # benchmarks only: the competitor of the message transport
  libspng-dev libgif-dev  # benchmarks only: the competitors of the image readers
  python3-pil  # tests only: the judge of the image readers and writers
  pngcheck  # tests only: the judge of the PNG writer
  libgumbo-dev liblitehtml-dev  # benchmarks only: the competitors of the HTML parser and layout
  libpango1.0-dev  # benchmarks only: the competitor of the text wrapping
  libmuparser-dev  # benchmarks only: the competitor of the expression evaluator
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
