#!/usr/bin/env bash
# Installs the built tree to a prefix and builds the Debian package, checks what both hold,
# validates the desktop entry, the metainfo and the recordings' file type, unpacks the package into a temporary root
# and runs the installed programs there without a screen.
#   package_test.sh BUILD_DIR CMAKE CPACK
set -euo pipefail
build=$1 cmake=$2 cpack=$3
id=example.zorvik.Zorvik

for tool in dpkg-deb desktop-file-validate appstreamcli xmllint update-mime-database \
  update-desktop-database xdg-mime gio; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/bootstrap installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The files every install must give, below the prefix.
expected=(
  bin/zorvik
  bin/zorvik-headless
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/mime/packages/zorvik.xml
  share/man/man6/zorvik.6
  share/man/man6/zorvik-headless.6
  share/icons/hicolor/scalable/apps/$id.svg
)
sizes=(16 22 24 32 48 64 128 256)
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/$id.png"); done

# Checks a tree installed under $1 (the prefix): files, validators, icon sizes, man page.
check_tree() {
  local root=$1
  for f in "${expected[@]}"; do
    [ -e "$root/$f" ] || fail "missing $f in $root"
  done
  desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry"
  appstreamcli validate --no-net --pedantic "$root/share/metainfo/$id.metainfo.xml" \
    > "$work/appstream.txt" 2>&1 || { cat "$work/appstream.txt"; fail "metainfo"; }
  # Errors and warnings fail; a remark about the identifier's domain is only a remark.
  if grep -E '^(E|W):' "$work/appstream.txt"; then fail "metainfo has warnings"; fi
  for s in "${sizes[@]}"; do
    local png="$root/share/icons/hicolor/${s}x${s}/apps/$id.png"
    # The PNG header holds the width and height at bytes 16 to 23.
    local wh
    wh=$(od --endian=big -An -tu4 -j16 -N8 "$png" | tr -s ' ')
    [ "$wh" = " $s $s" ] || fail "icon $s is not ${s}x${s}:$wh"
  done
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$root/share/man/man6/zorvik.6" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man page: $warnings"
  grep -q "^Exec=zorvik %f$" "$root/share/applications/$id.desktop" || fail "Exec line"
  check_recording_type "$root"
}

# The recorded game's type as the desktop sees it once the tree's databases are built (in a
# copy, so that the tree stays as installed): a .zvr name, or a file without one that starts
# with the magic, is application/x-zorvik-recording, and the game's entry opens it.
check_recording_type() {
  local root=$1 data="$work/mime-check"
  rm -rf "$data"
  mkdir -p "$data/home"
  xmllint --noout "$root/share/mime/packages/zorvik.xml" || fail "the MIME type is not well-formed XML"
  cp -r "$root/share" "$data/share"
  update-mime-database "$data/share/mime" || fail "update-mime-database"
  update-desktop-database "$data/share/applications" || fail "update-desktop-database"
  printf 'ZVR\032\001\000' >"$data/game.zvr"
  cp "$data/game.zvr" "$data/no-name"
  local type
  for f in game.zvr no-name; do
    type=$(XDG_DATA_DIRS="$data/share" XDG_DATA_HOME="$data/home" \
      gio info -a standard::content-type "$data/$f" | awk '/content-type/ {print $2}')
    [ "$type" = application/x-zorvik-recording ] || fail "$f is \"$type\", not a Zorvik recording"
  done
  local opener
  opener=$(XDG_DATA_DIRS="$data/share" XDG_DATA_HOME="$data/home" XDG_CONFIG_HOME="$data/home" \
    xdg-mime query default application/x-zorvik-recording 2>/dev/null)
  [ "$opener" = "$id.desktop" ] || fail "a recording opens with \"$opener\", not the game"
}

# Runs the installed programs: the headless runner for fifty ticks, and the real game on
# SDL's dummy video and audio drivers until it is asked to close.
run_installed() {
  local bin=$1
  local lines
  lines=$("$bin/zorvik-headless" --seed 7 --ticks 50 | wc -l)
  [ "$lines" -eq 50 ] || fail "zorvik-headless wrote $lines state lines, not 50"
  local home="$work/home"
  mkdir -p "$home"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZORVIK_RENDERER=software \
    "$bin/zorvik" > "$work/game.log" 2>&1 &
  local pid=$!
  sleep 2
  kill -0 "$pid" 2>/dev/null || { cat "$work/game.log"; fail "the game ended by itself"; }
  kill -TERM "$pid"  # SDL turns it into a close of the window
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || { cat "$work/game.log"; fail "the game ended with $rc"; }
  # The play time it saved on the way out shows that it ran its shutdown.
  [ -f "$home/config/zorvik/machine.reg" ] || fail "no settings written at exit"
}

echo "== cmake --install to a prefix"
# As after scripts/play, which builds only the programs: the install makes the icons itself.
rm -rf "$build/packaging/icons"
"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install"; }
# What the install says it wrote, kept before the package's own install runs.
sed "s|^$work/prefix/||" "$build/install_manifest.txt" | sort > "$work/manifest.txt"
check_tree "$work/prefix"
run_installed "$work/prefix/bin"

echo "== the Debian package"
( cd "$build" && "$cpack" -G DEB -B "$work/pkg" ) > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/zorvik_*.deb)
dpkg-deb --info "$deb" > "$work/info.txt"
grep -q "^ Package: zorvik$" "$work/info.txt" || fail "package name"
grep -q "^ Section: games$" "$work/info.txt" || fail "section"
grep -q "^ Depends:.*libsdl2-2.0-0" "$work/info.txt" || { cat "$work/info.txt"; fail "no SDL dependency"; }
grep -q "^ Depends:.*libsoxr0" "$work/info.txt" || fail "no libsoxr dependency"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./||' > "$work/contents.txt"
for f in "${expected[@]}"; do
  grep -qx "usr/$f" "$work/contents.txt" || grep -qx "usr/$f -> zorvik.6" "$work/contents.txt" \
    || fail "the package lacks usr/$f"
done
# Nothing outside /usr, no build or test programs.
if grep -v '^usr/' "$work/contents.txt" | grep -v '^$'; then fail "files outside /usr"; fi
if grep -E 'usr/bin/.*(test|bench|assetc|embed)' "$work/contents.txt"; then fail "stray programs"; fi
# The package holds exactly what `cmake --install` gives, and the install's manifest lists
# all of it.
(cd "$work/prefix" && find . ! -type d | sed 's|^\./||' | sort) > "$work/installed.txt"
grep -v '/$' "$work/contents.txt" | grep -v '^$' | sed 's|^usr/||' | sort > "$work/packaged.txt"
diff "$work/installed.txt" "$work/packaged.txt" > "$work/differ.txt" \
  || { cat "$work/differ.txt"; fail "the package and the install hold different files"; }
diff "$work/installed.txt" "$work/manifest.txt" > "$work/differ.txt" \
  || { cat "$work/differ.txt"; fail "the install's manifest misses files"; }
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr"
run_installed "$work/root/usr/bin"
echo "OK: $(basename "$deb") $(stat -c %s "$deb") bytes"
