#!/bin/sh
# The install: "cmake --install" into a scratch prefix lays the programs in
# bin/ and their files in share/orvx/, with the desktop entry, the icon and
# the man page; from there, read-only and as a user who is not root, the
# example batch runs clean on a copy of the examples and the desktop starts
# offscreen, loading the standard libraries.
#   $1 build folder   $2 examples folder   $3 desktop start test (may be empty)
build=$1
examples=$2
desktop_start=${3:-}
d=$(mktemp -d)
chmod 755 "$d"
trap 'chmod -R u+w "$d" 2>/dev/null; rm -rf "$d"' EXIT
prefix=$d/prefix
cmake --install "$build" --prefix "$prefix" >"$d/install.log" 2>&1 || { cat "$d/install.log"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for f in bin/orvx share/orvx/default.san share/orvx/standard.cmp share/orvx/standard.shp share/orvx/FILTER.BIN \
         share/orvx/ov11.html share/orvx/orvx.png share/orvx/library/NOM.LIB share/applications/orvx.desktop \
         share/icons/hicolor/scalable/apps/orvx.svg share/icons/hicolor/256x256/apps/orvx.png share/man/man1/orvx.1; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -z "$desktop_start" ] || [ -x "$prefix/bin/ov11" ] || fail "bin/ov11 is not installed"
# bin/ holds programs only.
for f in "$prefix"/bin/*; do
  [ -x "$f" ] || fail "bin/ holds a file that is no program: ${f##*/}"
done
grep -q '^Exec=ov11' "$prefix/share/applications/orvx.desktop" || fail "the desktop entry starts no ov11"
grep -q '^Icon=orvx$' "$prefix/share/applications/orvx.desktop" || fail "the desktop entry names no icon"
grep -q 'STABILITY' "$prefix/share/man/man1/orvx.1" || fail "the man page is not the help text"

# Read-only from here on; run as a user who is not root when we are root.
chmod -R a-w "$prefix"
as_user() { "$@"; }
if [ "$(id -u)" = 0 ]; then
  as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
fi
work=$d/work
mkdir "$work" && cp "$examples"/*.cir "$examples"/batch.txt "$work"/
[ "$(id -u)" = 0 ] && chown -R nobody "$work"
as_user env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$prefix/bin/orvx" @"$work/batch.txt" \
  >"$d/batch.out" 2>"$d/batch.err"
status=$?
[ "$status" = 0 ] || fail "the example batch exited $status: $(cat "$d/batch.err")"
[ ! -s "$d/batch.err" ] || fail "the example batch wrote to stderr: $(cat "$d/batch.err")"
grep -q 'Total runs with Error/Warnings 0' "$work/batch.DOC" 2>/dev/null || fail "the example batch's report shows errors"
grep -q 'not found' "$work/batch.DOC" 2>/dev/null && fail "the installed program misses a file: $(grep 'not found' "$work/batch.DOC")"
[ -f "$work/rc_lowpass.TNO" ] || fail "no numeric output from the installed program"

if [ -n "$desktop_start" ] && [ -x "$prefix/bin/ov11" ]; then
  as_user env HOME="$work" TMPDIR="$work" sh "$desktop_start" "$prefix/bin/ov11" "$prefix/bin/orvx" >"$d/desktop.out" 2>&1 ||
    fail "the installed desktop did not start: $(cat "$d/desktop.out")"
fi
exit $failures
