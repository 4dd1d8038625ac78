#!/usr/bin/env bash
# The installed game: `cmake --install` into a staging prefix, the installed
# korvath run headless from an unrelated folder on the installed designer data,
# the launcher entry and the AppStream metadata validated (when the validators
# are installed), and both man pages rendered.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage/usr" > "$stage/install.log" || { cat "$stage/install.log"; fail "cmake --install"; }
share=$stage/usr/share
for f in bin/korvath bin/korvath-profile share/korvath/vehicles.json share/korvath/levels/career.json \
         share/applications/org.korvath.Korvath.desktop share/metainfo/org.korvath.Korvath.metainfo.xml \
         share/man/man6/korvath.6 share/man/man6/korvath-profile.6; do
  [ -e "$stage/usr/$f" ] || fail "$f is not installed"
done
for size in 16 32 48 64 128 256; do
  [ -s "$share/icons/hicolor/${size}x${size}/apps/korvath.png" ] || fail "no ${size}x${size} icon"
done

# From a folder that has nothing to do with the build, without any variable naming the content.
elsewhere=$stage/elsewhere
mkdir -p "$elsewhere"
cd "$elsewhere"
env -u KORVATH_CONTENT_DIR -u DISPLAY -u WAYLAND_DISPLAY HOME="$stage/home" \
  "$stage/usr/bin/korvath" --headless --play career:1 > "$stage/out" 2> "$stage/err" ||
  { cat "$stage/err"; fail "the installed game did not play career level 1"; }
grep -q '"result": "Won"' "$stage/out" || { cat "$stage/out"; fail "no won result line"; }
grep -qF "Content folder: $share/korvath" "$stage/err" || { cat "$stage/err"; fail "the installed designer data was not used"; }
# --play keeps its files only where --data-dir says; the player's own profile is left alone.
[ ! -e "$stage/home/.local/share/korvath/GameState.Gd" ] || fail "--play wrote into the player's data directory"
env -u KORVATH_CONTENT_DIR -u DISPLAY -u WAYLAND_DISPLAY HOME="$stage/home" \
  "$stage/usr/bin/korvath" --headless --seconds 1 > /dev/null 2> "$stage/err" ||
  { cat "$stage/err"; fail "the installed game did not start"; }
[ -f "$stage/home/.local/share/korvath/GameState.Gd" ] || fail "no profile saved in the player's data directory"
"$stage/usr/bin/korvath" --version | grep -qx "korvath [0-9.]*" || fail "--version"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$share/applications/org.korvath.Korvath.desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate is not installed (desktop-file-utils): entry not validated"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$share/metainfo/org.korvath.Korvath.metainfo.xml" || fail "appstreamcli validate"
else
  echo "appstreamcli is not installed (appstream): metadata not validated"
fi
if command -v man > /dev/null; then
  for page in korvath korvath-profile; do
    text=$(MANWIDTH=80 man -l "$share/man/man6/$page.6" 2> "$stage/man.err" | col -b)
    [ ! -s "$stage/man.err" ] || { cat "$stage/man.err"; fail "man -l $page.6 warned"; }
    grep -q "SYNOPSIS" <<< "$text" || fail "$page.6 did not render"
    grep -q -- "--version" <<< "$text" || fail "$page.6 lacks --version"
  done
else
  echo "man is not installed (man-db): pages not rendered"
fi
echo "installed game: 1 passed, 0 failed"
