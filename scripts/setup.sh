#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, when it is
# missing: as root with apt-get, otherwise it prints the exact line to run.
set -euo pipefail

# less: a test runs it as a full-screen program inside wendix; python3 and
# tmux: the benchmark scripts in bench/ (none of them is in a minimal Debian
# install); zsh and fish: the tests of their key bindings and functions in
# shell/ (bash's run always); zsh and dash: the shells wendix --shell is
# tested around (dash is Debian's /bin/sh, listed for other installs). The
# install test renders the manual pages (man-db, groff-base) and makes the
# packages with cpack: the .deb's Depends come from
# dpkg-shlibdeps (dpkg-dev), which CPack calls on the files that `file`
# finds to be programs. gettext: msgfmt builds the message catalogs (xgettext,
# msgmerge and msgcmp check them against the code); locales: the locale
# sources from which the tests of the English and Czech texts make
# en_US.UTF-8 with localedef (libc-bin, always there).
packages=(cmake make g++ pkg-config libgtest-dev libbenchmark-dev libvterm-dev clang
          libclang-rt-dev util-linux tmux less python3 man-db groff-base dpkg-dev file zsh fish
          gettext locales dash)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi
