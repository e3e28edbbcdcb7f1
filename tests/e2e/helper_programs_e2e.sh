#!/usr/bin/env bash
# The helper programs beside the engine answer --help and --version on stdout
# with status 0 and without a display (the Flash player starts no web engine
# for them, the movie writer writes no file), and refuse an unknown option
# with one line on stderr and status 2.
set -euo pipefail
: "${LS_BIN:?LS_BIN names the folder of the built programs}" "${LS_SWFGEN:?LS_SWFGEN names lanternslide-swfgen}"
: "${LS_SOURCE:?LS_SOURCE names the source tree}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
cd "$WORK"

version=$(sed -n 's/^project(Lanternslide VERSION \([0-9.]*\).*/\1/p' "$LS_SOURCE/CMakeLists.txt")
programs=("$LS_SWFGEN")
if [ -x "$LS_BIN/lanternslide-flashplayer" ]; then programs+=("$LS_BIN/lanternslide-flashplayer")
else echo "no Flash player built: only the movie writer is checked"; fi

for path in "${programs[@]}"; do
  name=$(basename "$path")
  out=$(timeout 10 "$path" --version 2>"$WORK/err") || fail "$name --version: status $?"
  [ "$out" = "$name (Lanternslide) $version" ] || fail "$name --version says '$out'"
  [ ! -s "$WORK/err" ] || fail "$name --version wrote to stderr: $(cat "$WORK/err")"
  timeout 10 "$path" --help >"$WORK/help" 2>"$WORK/err" || fail "$name --help: status $?"
  grep -q "^usage: $name" "$WORK/help" || fail "$name --help prints no usage: $(cat "$WORK/help")"
  grep -q -- "--version" "$WORK/help" || fail "$name --help does not name --version"
  [ ! -s "$WORK/err" ] || fail "$name --help wrote to stderr: $(cat "$WORK/err")"
  status=0
  timeout 10 "$path" --bogus >"$WORK/out" 2>"$WORK/err" || status=$?
  [ "$status" -eq 2 ] || fail "$name --bogus: status $status"
  grep -q "unknown option '--bogus'" "$WORK/err" || fail "$name --bogus says: $(cat "$WORK/err")"
  [ ! -s "$WORK/out" ] || fail "$name --bogus wrote to stdout: $(cat "$WORK/out")"
  leftover=$(ls -A "$WORK" | grep -v -x -e err -e out -e help || true)
  [ -z "$leftover" ] || fail "$name left files: $leftover"
done

# The movie writer: no file named after an option; a value-less option and a
# missing output are usage errors; a good call writes the movie.
status=0
"$LS_SWFGEN" --size 2>"$WORK/err" || status=$?
[ "$status" -eq 2 ] || fail "lanternslide-swfgen --size: status $status"
[ ! -e "$WORK/--size" ] || fail "a file named --size was written"
status=0
"$LS_SWFGEN" movie.swf --fps 2>"$WORK/err" || status=$?
[ "$status" -eq 2 ] && grep -q "needs a value" "$WORK/err" || fail "--fps without a value: status $status, $(cat "$WORK/err")"
status=0
"$LS_SWFGEN" 2>"$WORK/err" || status=$?
[ "$status" -eq 2 ] || fail "lanternslide-swfgen without arguments: status $status"
"$LS_SWFGEN" movie.swf --size 32x24 --frames 2 || fail "lanternslide-swfgen movie.swf failed"
[ "$(head -c 3 movie.swf)" = FWS ] || fail "no movie written"
echo PASS
