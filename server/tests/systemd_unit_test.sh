#!/usr/bin/env bash
# The service file checked by systemd-analyze, with ExecStart pointed at the built server
# (verify wants the program to exist). Exit 77 (skipped) without systemd-analyze.
set -euo pipefail
unit=$1 bin=$2
command -v systemd-analyze >/dev/null || { echo "SKIPPED: systemd-analyze not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|/usr/bin/zorvik-server|$bin|" "$unit" >"$work/zorvik-server.service"
out=$(cd "$work" && systemd-analyze verify ./zorvik-server.service 2>&1) || { echo "$out"; exit 1; }
# verify reports unknown or misspelt settings as warnings with exit 0: none allowed.
if [ -n "$out" ]; then echo "$out"; exit 1; fi
# The hardening systemd itself scores (lower is safer); shown for the record.
(cd "$work" && systemd-analyze security --offline=true ./zorvik-server.service 2>/dev/null | tail -1) || true
echo "ok: $unit"
