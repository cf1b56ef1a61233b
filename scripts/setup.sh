#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Quick when everything is already there: one dpkg-query and no apt call.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev qt6-webengine-dev
  libcurl4-openssl-dev libssl-dev libgmime-3.0-dev zlib1g-dev
  libhunspell-dev hunspell-en-us libzip-dev libgtest-dev
  dovecot-imapd dovecot-pop3d isync python3-aiosmtpd python3-pyftpdlib python3-openssl curl
  xvfb xauth sqlite3 postfix unrtf libxml2-utils libxml2-dev w3m hunspell desktop-file-utils
  proftpd-core proftpd-mod-crypto
  # for vsftpd and pure-ftpd, which the tests run unpacked (scripts/test-servers.sh)
  libwrap0 libsodium23 libcap2 libpam0g
)

missing=()
while read -r pkg status; do
  [[ "$status" == "installed" ]] || missing+=("$pkg")
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
# dpkg-query prints nothing for packages it has never heard of
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed || {
    [[ " ${missing[*]} " == *" $pkg "* ]] || missing+=("$pkg")
  }
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# postfix asks for a configuration during install; no local mail system is wanted
echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
# The tests start proftpd themselves, each with its own configuration; a system proftpd that
# this install starts (where nothing forbids services to start) is stopped again, by its pid.
proftpd_pid() {
  local pid
  pid=$(cat /run/proftpd.pid 2>/dev/null || true)
  [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null && echo "$pid"
  return 0
}
proftpd_before=$(proftpd_pid)
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
proftpd_after=$(proftpd_pid)
if [[ -n "$proftpd_after" && "$proftpd_after" != "$proftpd_before" ]]; then
  echo "Stopping the system proftpd that the install started (pid $proftpd_after)"
  $SUDO kill "$proftpd_after" || true
fi
