#!/bin/sh
# Distortion analyses in a command-file batch. The example low-pass
# schematic, its source made a 1 kHz sine, runs with /HD and /ID and
# /PERFORMANCE: the load is found by its usual name (RL), each analysis
# writes its table ("HWNO", "IWNO"; the 1 mV case of the harmonic run gives
# VOUT = 1 mV / |1 + 1k (1/3k + j 2 pi 1k 1u)| = 155.69 uV by hand) and,
# with no reference beside it yet, says so. The tables as references match
# the next run; a changed reference is a difference, counted. A SPICE deck
# cannot run /HD: the report says so.
set -e
program="$1"
examples="$2"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
sed 's/^V=PULSE(1 2 0.1m 1u 1u 10m 20m)/V=SIN(0 1 1k)/' "$examples"/rc_lowpass_schematic.cir > "$d"/stage.cir
grep -q '^V=SIN(0 1 1k)' "$d"/stage.cir
printf 'stage.cir /HD /PERFORMANCE\nstage.cir /ID /PERFORMANCE\n' > "$d"/b.txt
fail() { echo "$1"; cat "$d"/b.DOC; exit 1; }

HOME="$d" "$program" @"$d"/b.txt >/dev/null || true
grep -q '^stage.cir  */HD  *[1-9]' "$d"/b.DOC || fail "no harmonic run line"
grep -q '^stage.cir  */ID  *[1-9]' "$d"/b.DOC || fail "no intermodulation run line"
grep -q "No such file or directory '.*stage.HWNO.Perf'" "$d"/b.DOC || fail "missing reference not reported"
grep -q '^\* F=1000 RLoad=3000 ' "$d"/stage.HWNO || fail "harmonic table header"
grep -q '^ *1.000m  *155.68[0-9]u ' "$d"/stage.HWNO || { cat "$d"/stage.HWNO; fail "VOUT of the 1 mV case"; }
grep -q '^\* F1=13000 RLoad=3000 ' "$d"/stage.IWNO || fail "intermodulation table header"

cp "$d"/stage.HWNO "$d"/stage.HWNO.Perf
cp "$d"/stage.IWNO "$d"/stage.IWNO.Perf
HOME="$d" "$program" @"$d"/b.txt >/dev/null || fail "the runs against their references failed"
grep -q 'Total Simulations[[:space:]]*2[[:space:]]*$' "$d"/b.DOC || fail "two simulations"
grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || fail "errors against matching references"
grep -q 'Total runs with Difa Errors    0' "$d"/b.DOC || fail "differences against matching references"

sed 's/155\.68/255.68/' "$d"/stage.HWNO > "$d"/stage.HWNO.Perf
HOME="$d" "$program" @"$d"/b.txt >/dev/null || true
grep -q 'stage.cir generated an error.' "$d"/b.DOC || fail "difference not reported"
grep -q 'Total runs with Difa Errors    1' "$d"/b.DOC || fail "difference not counted"

printf 'deck\nV1 IN 0 SIN(0 1 1k)\nR1 IN OUT 1k\nRL OUT 0 1k\n.END\n' > "$d"/deck.cir
echo 'deck.cir /HD' > "$d"/b.txt
HOME="$d" "$program" @"$d"/b.txt >/dev/null || true
grep -q "Error Can't run a Spice netlist deck.cir with the /HD option." "$d"/b.DOC || fail "deck with /HD"
