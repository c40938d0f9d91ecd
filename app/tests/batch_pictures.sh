#!/bin/sh
# Picture requests of a batch ("/IA" of the analysis plot, "/IC" of a
# schematic page, "/IP" of a result window): the batch program has no
# windows to paint them, so it writes no file and says so in the report,
# naming the file, with the run counted as one with errors and a non-zero
# exit code; a picture is never reported as written when it is not there.
# A page name the schematic does not have is still reported as such.
# (A quiet batch takes no picture requests; the desktop program paints
# them, batch_window_pictures.sh.)
program=$(readlink -f "$1")
examples=$(readlink -f "$2")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failures=0
. "$(dirname "$0")/batch_expect.sh"

check() {
  name="$1"; line="$2"; picture="$3"; shift 3
  echo "$line" > "$d/$name.txt"
  (cd "$d" && HOME="$d" timeout 30 "$program" @"$d/$name.txt" > "$d/$name.out" 2>&1)
  expect_refused "$name" $? "$d/$name.DOC" "$@"
  if [ -e "$d/$picture" ]; then echo "$name: $picture was written"; failures=$((failures + 1)); fi
}

printf 'plot picture\nV1 1 0 DC 1\nR1 1 2 1k\nC1 2 0 1n\n.TRAN 1u 10u\n.END\n' > "$d/rc.cir"
check plot_picture 'rc.cir /T /IA OUTPUT="plot.png"' plot.png \
  "Error picture '.*/plot.png' not written: the batch has no windows to paint it"
cp "$examples/rc_lowpass_schematic.cir" "$d/page.cir"
check page_picture 'page.cir /T /IC OUTPUT="page.wmf"' page.wmf \
  "Error picture '.*/page.wmf' not written: the batch has no windows to paint it"
check window_picture 'page.cir /T /IP OUTPUT="perf.png"' perf.png \
  "Error picture '.*/perf.png' not written: the batch has no windows to paint it"
echo 'page.cir /T /IC PAGE="Nope" OUTPUT="np.png"' > "$d/names.txt"
(cd "$d" && HOME="$d" timeout 30 "$program" @"$d/names.txt" > "$d/names.out" 2>&1)
if ! grep -Eq "Error no such page name 'Nope' found in section '' of file '.*/page.cir'" "$d/names.DOC"; then
  echo "names: the bad page name is not reported"; cat "$d/names.DOC"; failures=$((failures + 1))
fi
exit $failures
