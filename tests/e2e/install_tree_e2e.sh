#!/usr/bin/env bash
# `cmake --install` into a staging folder: the three programs and the
# launcher of users' own savers in /usr/libexec/xscreensaver, the icon in
# every hicolor size, the man pages (which render without warnings) and the
# package documents; the installed programs answer --help and --version the
# GNU way (stdout, status 0); the uninstall script removes every file again.
# Under another prefix than /usr the launcher is left out, with a word why.
set -euo pipefail
: "${LS_BUILD:?LS_BUILD names the build tree}" "${LS_SOURCE:?LS_SOURCE names the source tree}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$LS_BUILD/install_manifest.txt" "$WORK/manifest.before" 2>/dev/null || true
restore_manifest() {
  if [ -f "$WORK/manifest.before" ]; then cp "$WORK/manifest.before" "$LS_BUILD/install_manifest.txt"
  else rm -f "$LS_BUILD/install_manifest.txt"; fi
}
trap 'restore_manifest; rm -rf "$WORK"' EXIT

STAGE="$WORK/stage"
DESTDIR="$STAGE" cmake --install "$LS_BUILD" --prefix /usr >"$WORK/install.log" || fail "$(cat "$WORK/install.log")"
for f in bin/lanternslide bin/lanternslide-pack bin/lanternslide-fx \
         share/man/man1/lanternslide.1.gz share/man/man1/lanternslide-pack.1.gz share/man/man1/lanternslide-fx.1.gz \
         share/icons/hicolor/scalable/apps/lanternslide.svg \
         share/doc/lanternslide/copyright share/doc/lanternslide/changelog.gz; do
  [ -e "$STAGE/usr/$f" ] || fail "missing /usr/$f"
done
# The launcher of users' own savers, where mate-screensaver starts programs.
[ "$(stat -c %a "$STAGE/usr/libexec/xscreensaver/lanternslide-user-saver")" = 755 ] ||
  fail "no /usr/libexec/xscreensaver/lanternslide-user-saver"
# The Flash player helper, where the engine looks for it, with its web code;
# that third-party code is named in the package's copyright.
if [ -d "$STAGE/usr/share/lanternslide/ruffle" ]; then
  [ -x "$STAGE/usr/libexec/lanternslide/lanternslide-flashplayer" ] || fail "Ruffle installed without the Flash player"
  ls "$STAGE"/usr/share/lanternslide/ruffle/LICENSE_MIT "$STAGE"/usr/share/lanternslide/ruffle/LICENSE_APACHE >/dev/null ||
    fail "Ruffle is installed without its licence texts"
  grep -q "^Files: usr/share/lanternslide/ruffle/\*" "$STAGE/usr/share/doc/lanternslide/copyright" ||
    fail "the copyright file does not name Ruffle"
fi
for size in 16 22 24 32 48 64 128 256; do
  png="$STAGE/usr/share/icons/hicolor/${size}x${size}/apps/lanternslide.png"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $size: $(identify "$png")"
done

for page in "$STAGE"/usr/share/man/man1/*.1.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$WORK/page" 2>"$WORK/warnings" || fail "man -l $page"
  [ ! -s "$WORK/warnings" ] || fail "$page: $(cat "$WORK/warnings")"
  grep -q "^NAME" "$WORK/page" || fail "$page has no NAME section"
done

version=$(sed -n 's/^project(Lanternslide VERSION \([0-9.]*\).*/\1/p' "$LS_SOURCE/CMakeLists.txt")
for program in bin/lanternslide bin/lanternslide-pack bin/lanternslide-fx libexec/xscreensaver/lanternslide-user-saver; do
  out=$("$STAGE/usr/$program" --version) || fail "$program --version failed"
  [ "$out" = "${program##*/} (Lanternslide) $version" ] || fail "$program --version says '$out'"
  "$STAGE/usr/$program" --help >"$WORK/help" 2>"$WORK/err" || fail "$program --help failed"
  grep -q -i "usage" "$WORK/help" || fail "$program --help prints no usage"
  grep -q -- "--version" "$WORK/help" || fail "$program --help does not name --version"
  [ ! -s "$WORK/err" ] || fail "$program --help wrote to stderr: $(cat "$WORK/err")"
done
# The engine keeps its other arguments: a bad window id is still a usage error.
status=0
"$STAGE/usr/bin/lanternslide" --window-id nonsense 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "lanternslide --window-id nonsense: status $status"

(cd "$LS_BUILD" && DESTDIR="$STAGE" cmake -P "$LS_SOURCE/cmake/Uninstall.cmake" >/dev/null) || fail "uninstall failed"
left=$(find "$STAGE" -type f)
[ -z "$left" ] || fail "uninstall left: $left"

# Another prefix cannot reach the hosts' folder: the launcher is left out, and
# the install says so.
DESTDIR="$WORK/local" cmake --install "$LS_BUILD" --prefix /usr/local >"$WORK/install.log" || fail "$(cat "$WORK/install.log")"
[ -x "$WORK/local/usr/local/bin/lanternslide-pack" ] || fail "no /usr/local/bin/lanternslide-pack"
[ -z "$(find "$WORK/local" -name lanternslide-user-saver)" ] || fail "$(find "$WORK/local" -name lanternslide-user-saver)"
grep -q "Not installed: lanternslide-user-saver" "$WORK/install.log" || fail "no word about the launcher: $(cat "$WORK/install.log")"
echo PASS
