#!/usr/bin/env bash
# Refreshes apt's package lists, waiting (up to 10 minutes) while another apt run holds them: the lists
# have a lock of their own, which DPkg::Lock::Timeout does not cover.
set -uo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
for _ in $(seq 60); do
  if out=$($SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq 2>&1); then
    [ -z "$out" ] || echo "$out" >&2
    exit 0
  fi
  case $out in
    *"Could not get lock"*|*"Unable to lock"*) sleep 10 ;;
    *) echo "$out" >&2; exit 1 ;;
  esac
done
echo "$out" >&2
exit 1
