#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# Usage: scripts/install-deps.sh [extra-package ...]
set -euo pipefail

# xvfb, xauth and libxtst-dev: the window tests that need a real X server (real keys through XTest);
# desktop-file-utils checks the installed desktop entry; qt6-translations-l10n puts Qt's own texts
# (dialog buttons, context menus) in Chinese; dbus-daemon, dbus-bin (dbus-run-session) and at-spi2-core
# (the accessibility bus and its registry) give the screen reader's test a session of its own.
# libcmark-gfm-dev and libcmark-gfm-extensions-dev: CommonMark with tables, for reading notes.
packages=(g++ cmake ninja-build ccache qt6-base-dev qt6-svg-dev libsqlite3-dev libicu-dev libcmark-gfm-dev
  libcmark-gfm-extensions-dev fonts-noto-cjk
  xvfb xauth libxtst-dev desktop-file-utils qt6-translations-l10n dbus-daemon dbus-bin at-spi2-core "$@")

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [[ "$(id -u)" != 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
