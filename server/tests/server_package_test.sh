#!/usr/bin/env bash
# The server's Debian package from CPack: its name, section and library dependencies, and
# exactly the program, its service file and its manual. Exit 77 without dpkg-deb.
set -euo pipefail
build=$1 cpack=$2
command -v dpkg-deb >/dev/null || { echo "SKIPPED: dpkg-deb not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
( cd "$build" && "$cpack" -G DEB -B "$work" ) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail cpack; }
deb=$(ls "$work"/zorvik-server_*.deb)
dpkg-deb --info "$deb" >"$work/info.txt"
grep -q "^ Package: zorvik-server$" "$work/info.txt" || fail "package name"
grep -q "^ Section: net$" "$work/info.txt" || fail "section"
for lib in libpq5 libsqlite3-0 libsodium23; do
  grep -q "^ Depends:.*$lib" "$work/info.txt" || { cat "$work/info.txt"; fail "no $lib dependency"; }
done
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort >"$work/files.txt"
printf '%s\n' usr/bin/zorvik-server usr/bin/zorvik-verify usr/lib/systemd/system/zorvik-server.service \
  usr/share/doc/zorvik-server/api.md usr/share/doc/zorvik-server/server.md >"$work/want.txt"
diff "$work/want.txt" "$work/files.txt" || fail "the package holds other files"
# The game's package holds none of the server.
game=$(ls "$work"/zorvik_*.deb)
if dpkg-deb --contents "$game" | grep -q zorvik-server; then fail "server files in the game's package"; fi
echo "ok: $(basename "$deb")"
