#!/bin/sh
# A deck in sub/ names a library beside it, by .LIB "VENDOR.LIB" and by
# .INCLUDE "vendor.lib" (the file's name in other letter case), and is run
# from the parent folder's command file. Both find the file beside the deck
# and report nothing: the .LIB was reported missing ("Decks run 0", exit 2)
# and then used, the .INCLUDE was not found at all. The diode takes the
# library's model: IS = 1e-14, N = 1.5 from 1 V through 1k gives
# V(2) = 0.89517 V by hand (the default model would give 0.65 V). A name
# found nowhere stops either deck with the same message, which names the
# deck's folder among the folders tried.
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
mkdir "$d"/sub
printf '* vendor library\r\n.MODEL DV D(IS=1e-14 N=1.5)\r\n' > "$d"/sub/VENDOR.LIB
deck() {  # file, statement
  printf 'library beside the deck\n%s\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 DV\n.OP\n.END\n' "$2" > "$d"/sub/"$1"
}
deck lib.cir '.LIB "VENDOR.LIB"'
deck inc.cir '.INCLUDE "vendor.lib"'
deck nolib.cir '.LIB "NOWHERE.LIB"'
deck noinc.cir '.INCLUDE "nowhere.lib"'
printf 'sub/lib.cir /T\nsub/inc.cir /T\n' > "$d"/found.txt
(cd "$d" && HOME="$d" "$program" @found.txt >/dev/null) || { cat "$d"/found.DOC; exit 1; }
if grep -q '^Error' "$d"/found.DOC; then cat "$d"/found.DOC; exit 1; fi
grep -Eq '^Decks run +2\b' "$d"/found.DOC || { cat "$d"/found.DOC; exit 1; }
for f in lib inc; do
  v=$(awk '/^DC Operating Point Node Voltages/ { on = 1 } on && $1 == "1" { print $4; exit }' "$d"/sub/$f.TNO)
  awk -v v="$v" 'BEGIN { e = v - 0.89517; exit !(e < 1e-4 && e > -1e-4) }' ||
    { echo "$f.cir: V(2) = $v"; exit 1; }
done
printf 'sub/nolib.cir /T\nsub/noinc.cir /T\n' > "$d"/missing.txt
(cd "$d" && HOME="$d" "$program" @missing.txt >/dev/null) && { echo "the missing libraries passed"; exit 1; }
grep -Eq '^Decks run +0\b' "$d"/missing.DOC || { cat "$d"/missing.DOC; exit 1; }
# The two reports are the same but for the deck's name.
awk '/^Error/ { n++ } n { sub(/\r$/, ""); gsub(/no(lib|inc)\.cir/, "DECK"); print > (FILENAME "." n) }' "$d"/missing.DOC
grep -q "^	$d/sub/\$" "$d"/missing.DOC.1 || { cat "$d"/missing.DOC; exit 1; }
grep -q "^Error No such file or directory 'NOWHERE.LIB'" "$d"/missing.DOC.1 || { cat "$d"/missing.DOC; exit 1; }
head -9 "$d"/missing.DOC.1 > "$d"/one.txt
head -9 "$d"/missing.DOC.2 > "$d"/two.txt
cmp -s "$d"/one.txt "$d"/two.txt || { diff "$d"/one.txt "$d"/two.txt; exit 1; }
