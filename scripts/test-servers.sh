#!/usr/bin/env bash
# Unpacks the FTP servers the tests run besides proftpd, vsftpd and pure-ftpd, from Debian's
# packages into the folder given (never installs them: they conflict with proftpd as packages,
# each providing ftp-server). tests/support/Servers.cpp runs them from there. Quick when both are
# already unpacked: no apt call.
set -euo pipefail
DIR="$1"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
for pkg in vsftpd pure-ftpd; do
  [[ -x "$DIR/$pkg/usr/sbin/$pkg" ]] && continue
  echo "Unpacking $pkg into $DIR/$pkg"
  tmp=$(mktemp -d)
  chmod 0777 "$tmp" # apt's download user writes there
  if ! (cd "$tmp" && apt-get download -q "$pkg"); then
    $SUDO apt-get update -q
    (cd "$tmp" && apt-get download -q "$pkg")
  fi
  mkdir -p "$DIR/$pkg"
  dpkg-deb -x "$tmp"/"$pkg"_*.deb "$DIR/$pkg"
  rm -rf "$tmp"
done
