#!/bin/sh
# A rerun of a good command file that cannot write its files (a file size
# limit, and when this runs as root a full file system) keeps the earlier
# report and numeric output whole, names the reason and exits non-zero;
# no temporary file is left beside them.
program="$1"
d=$(mktemp -d)
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$d"
}
trap cleanup EXIT
failures=0
deck='rc lowpass\nV1 IN 0 PULSE(0 1 0 1u 1u 50u 100u)\nR1 IN OUT 1k\nC1 OUT 0 10n\n.TRAN 1u 200u\n.END\n'

# folder, how to run the rerun (a command that runs its arguments), reason
rerun() {
  folder="$1"; how="$2"; reason="$3"
  printf "$deck" >"$folder/rc.cir"
  echo 'rc.cir /T' >"$folder/b.txt"
  HOME="$d" "$program" @"$folder/b.txt" >"$d/$how.first.out" 2>&1 || {
    echo "$how: the first run failed"; cat "$d/$how.first.out"; failures=$((failures + 1)); return
  }
  report=$(cksum <"$folder/b.DOC")
  numbers=$(cksum <"$folder/rc.TNO")
  [ "$(wc -c <"$folder/b.DOC")" -gt 1000 ] || { echo "$how: a short first report"; failures=$((failures + 1)); return; }
  HOME="$d" $how "$program" @"$folder/b.txt" >"$d/$how.second.out" 2>&1
  code=$?
  [ "$code" -ne 0 ] && [ "$code" -lt 128 ] || { echo "$how: exit code $code"; failures=$((failures + 1)); }
  [ "$(cksum <"$folder/b.DOC")" = "$report" ] || { echo "$how: the earlier report was replaced"; failures=$((failures + 1)); }
  [ "$(cksum <"$folder/rc.TNO")" = "$numbers" ] || { echo "$how: the earlier numeric output was replaced"; failures=$((failures + 1)); }
  grep -q "$reason.*b.DOC" "$d/$how.second.out" || {
    echo "$how: the reason is not given"; cat "$d/$how.second.out"; failures=$((failures + 1))
  }
  left=$(find "$folder" -name '*.??????' -newer "$folder/b.txt" | grep -v '\.cir$' || true)
  [ -z "$left" ] || { echo "$how: temporaries left: $left"; failures=$((failures + 1)); }
}

# A file size limit of 1 KiB: every write past it fails (EFBIG), the way a
# full disk fails it, with no privileges needed.
limited() { sh -c 'trap "" XFSZ; ulimit -f 2; exec "$@"' limited "$@"; }
mkdir "$d/limit"
rerun "$d/limit" limited 'File too large'

# A real full file system where this may mount one.
if [ "$(id -u)" = 0 ] && mkdir "$d/full" && mount -t tmpfs -o size=64k tmpfs "$d/full" 2>/dev/null; then
  mounted="$d/full"
  fill() { dd if=/dev/zero of="$d/full/fill" bs=1k count=256 2>/dev/null; "$@"; }
  rerun "$d/full" fill 'No space left on device'
else
  echo "full file system: skipped (needs root and tmpfs)"
fi
exit $failures
