#!/bin/sh
# A numeric output read back by IMPORT in the next deck's .PRINT: the
# imported column equals the column it was written from, at every printed
# point.
# - A transient run's file: the X column is T.
# - A DC sweep of a source: the X column is headed V(V1), the name the
#   reader looks for; a sweep of a current source I(I1), of a resistor R(R1).
# - A swept .PARAM: the heading loses "PARAM " on writing and on reading.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
# One deck writes $3 of $1 swept by $2; the next reads it back.
pair() {
  name=$1 sweep=$2 print=$3 circuit=$4
  printf '%s writer\n%b\n%s\n.PRINT %s\n.END\n' "$name" "$circuit" "$sweep" "$print" > "$d/${name}w.cir"
  printf '%s reader\n%b\n%s\n.PRINT %s IMPORT(%s,%s)\n.END\n' "$name" "$circuit" "$sweep" "$print" \
    "$name"w."$5" "${print#* }" > "$d/${name}r.cir"
  printf '%sw.cir %s\n%sr.cir %s\n' "$name" "$6" "$name" "$6" >> "$d"/b.txt
}
: > "$d"/b.txt
divider='V1 IN 0 DC 0\nR1 IN OUT 1k\nR2 OUT 0 1k'
pair tr '.TRAN 0.1m 1m' 'TRAN V(OUT)' 'V1 IN 0 PULSE(0 1 0 1m 1m 1 2)\nR1 IN OUT 1k\nR2 OUT 0 1k' TNO /T
pair dv '.DC V1 0 2 0.5' 'DC V(OUT)' "$divider" DNO /D
pair di '.DC I1 0 2m 0.5m' 'DC V(OUT)' 'I1 0 OUT DC 0\nR2 OUT 0 1k' DNO /D
pair dr '.DC R1 1k 4k 1k' 'DC V(OUT)' 'V1 IN 0 DC 1\nR1 IN OUT 1k\nR2 OUT 0 1k' DNO /D
pair dp '.DC PARAM RX 1k 4k 1k' 'DC V(OUT)' '.PARAM RX=1k\nV1 IN 0 DC 1\nR1 IN OUT {RX}\nR2 OUT 0 1k' DNO /D
run_batch
for h in 'tr TNO T' 'dv DNO V(V1)' 'di DNO I(I1)' 'dr DNO R(R1)' 'dp DNO RX'; do
  set -- $h
  grep -q "^ *$3 *V(OUT) *\$" "$d/$1w.$2" || { echo "$1: no X heading $3"; cat "$d/$1w.$2"; exit 1; }
  rows "$d/$1r.$2" > "$d"/rows.txt
  [ -s "$d"/rows.txt ] || { echo "$1: no rows"; cat "$d/$1r.$2"; exit 1; }
  awk -v deck="$1" '$2 != $3 { print deck ": imported " $3 " at " $1 ", written " $2; bad = 1 }
                     END { exit bad }' "$d"/rows.txt
done
