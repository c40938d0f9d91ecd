#!/bin/sh
# The desktop program offscreen: the first start logs its start-up to the
# end; a second start with /UseCurrentExe hands its command line over and
# ends at once without a window, the first one running on and starting
# analysis 0 on the handed-over file (a SPICE deck named .cir, which
# opens as text). The first start
# goes through the batch program, which hands a start with a display over
# to the desktop program beside it.
ov11=$1
orvx=${2:-$1}
d=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$d"' EXIT
mkdir -m 700 "$d/run"
export QT_QPA_PLATFORM=offscreen HOME="$d" XDG_RUNTIME_DIR="$d/run"
printf 'hand-over\nV1 1 0 1\nR1 1 0 1k\n.TRAN 1u 10u\n.END\n' > "$d/file.cir"
# Not the installation's first start: no welcome, no tip of the day.
printf '[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Tip]\r\nShow=No\r\n' > "$d/orvx.dat"
"$orvx" /NOLOGO /DEBUG "/ROOT:$d" > "$d/first.out" 2>&1 &
pid=$!
i=0
until grep -q 'Finished InitInstance' "$d/Verbose.Doc" 2>/dev/null; do
  i=$((i + 1))
  [ $i -gt 100 ] && { echo "first start did not finish"; cat "$d/first.out"; exit 1; }
  kill -0 $pid 2>/dev/null || { echo "first start ended"; cat "$d/first.out"; exit 1; }
  sleep 0.1
done
for label in InitInstance FirstInstance 'start LoadDLL' 'Added Cir Window:1' 'Added Cir Window:5'; do
  grep -q "$label" "$d/Verbose.Doc" || { echo "missing $label"; exit 1; }
done
timeout 10 "$ov11" /UseCurrentExe "$d/file.cir" /T "/ROOT:$d" > "$d/second.out" 2>&1 || { echo "second start failed"; cat "$d/second.out"; exit 1; }
kill -0 $pid || { echo "first instance ended"; exit 1; }
# The first one opens the file and starts analysis 0 on it.
i=0
until grep -q 'TRAA start' "$d/Verbose.Doc" 2>/dev/null; do
  i=$((i + 1))
  [ $i -gt 100 ] && { echo "analysis 0 did not start"; cat "$d/Verbose.Doc"; exit 1; }
  sleep 0.1
done
kill -0 $pid || { echo "first instance ended"; exit 1; }
# A schematic handed over runs on its drawing: its parts find their types
# in the standard libraries the program loaded, so its generation passes.
cp "$(dirname "$0")/pcb/divider.cir" "$d/divider.cir"
timeout 10 "$ov11" /UseCurrentExe "$d/divider.cir" /T "/ROOT:$d" > "$d/third.out" 2>&1 || { echo "third start failed"; cat "$d/third.out"; exit 1; }
i=0
until [ "$(grep -o 'TRAA 7' "$d/Verbose.Doc" | wc -l)" -ge 2 ]; do
  i=$((i + 1))
  [ $i -gt 100 ] && { echo "the schematic was not generated"; cat "$d/Verbose.Doc"; exit 1; }
  sleep 0.1
done
! grep -q "has no component type" "$d/Verbose.Doc" || { echo "a part of the schematic has no type"; exit 1; }
kill -0 $pid || { echo "first instance ended"; exit 1; }
exit 0
