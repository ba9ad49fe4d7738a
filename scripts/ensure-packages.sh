#!/bin/sh
# Installs the Debian packages given as arguments when they are missing.
# As root it runs apt-get; otherwise it prints the command to run and fails.
set -e
missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = "0" ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y $missing >/tmp/slots-apt.log 2>&1 || {
    apt-get update >/tmp/slots-apt-update.log 2>&1
    apt-get install -y $missing
  }
else
  echo "missing packages:$missing" >&2
  echo "run: sudo apt-get install -y$missing" >&2
  exit 1
fi
