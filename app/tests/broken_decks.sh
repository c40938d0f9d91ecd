#!/bin/sh
# Runs broken decks through the batch program, one batch each: every one must
# end with a clear message in the report (what is wrong, and the file and
# line where it applies), one run with errors and a non-zero exit code;
# never a crash, a hang or a run reported as good.
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failures=0
. "$(dirname "$0")/batch_expect.sh"

# deck name, deck text (printf format), then the patterns (extended regular
# expressions) the report must hold.
check() {
  name="$1"; text="$2"; shift 2
  printf "$text" > "$d/$name.cir"
  echo "$name.cir /T" > "$d/$name.txt"
  HOME="$d" timeout 60 "$program" @"$d/$name.txt" > "$d/$name.out" 2>&1
  expect_refused "$name" $? "$d/$name.DOC" "$@"
}

tab=$(printf '\t')
check unknown_model 'unknown model\nV1 1 0 DC 1\nD1 1 0 NOSUCHMODEL\n.TRAN 1u 10u\n.END\n' \
  'model NOSUCHMODEL named by the part D1 is not found' "File:${tab}.*/unknown_model.cir" "Line:${tab}3"
check missing_node 'missing node\nV1 1 0 DC 1\nR1 1\nR2 1 0 1k\n.TRAN 1u 10u\n.END\n' \
  'A pin of the part has no node name' "Part:${tab}R1" "Line:${tab}3"
check missing_value 'missing value\nV1 1 0 DC 1\nR1 1 0\n.TRAN 1u 10u\n.END\n' \
  'A value is missing' "Part:${tab}R1" "Line:${tab}3"
check unbalanced_subckt 'no .ENDS\nV1 1 0 DC 1\nX1 1 0 DIV\nR9 1 0 1k\n.SUBCKT DIV A B\nR1 A B 1k\n.TRAN 1u 10u\n.END\n' \
  'The subcircuit DIV has no .ENDS line' "File:${tab}.*/unbalanced_subckt.cir" "Line:${tab}5"
check recursive_subckt 'recursion\nV1 1 0 DC 1\nX1 1 0 LOOP\n.SUBCKT LOOP A B\nR1 A B 1k\nX2 A B LOOP\n.ENDS\n.TRAN 1u 10u\n.END\n' \
  'The subcircuit LOOP contains a call of itself' "Part:${tab}X1.X2" "Line:${tab}6"
check unknown_subckt 'unknown subcircuit\nV1 1 0 DC 1\nX1 1 0 NOPE\nR1 1 0 1k\n.TRAN 1u 10u\n.END\n' \
  'The subcircuit NOPE is not found' "Part:${tab}X1" "File:${tab}.*/unknown_subckt.cir" "Line:${tab}3"
check bad_number 'bad number\nV1 1 0 DC 1\nR1 1 0 1k2x3\n.TRAN 1u 10u\n.END\n' \
  'expression 1K2X3' "Part:${tab}R1" "File:${tab}.*/bad_number.cir" "Line:${tab}3"
check missing_include 'missing include\n.INCLUDE nosuchfile.lib\nV1 1 0 DC 1\nR1 1 0 1k\n.TRAN 1u 10u\n.END\n' \
  "No such file or directory 'NOSUCHFILE.LIB'" "File:${tab}.*/missing_include.cir" "Line:${tab}2"
# An inductor across a voltage source shorts it at DC: no operating point.
check singular 'singular\nV1 1 0 DC 1\nL1 1 0 1m\nR1 1 0 1k\n.TRAN 1u 10u\n.END\n' \
  '^Error .*[Ss]ingular matrix' 'L1'
check floating_node 'floating\nV1 1 0 DC 1\nR1 1 0 1k\nC1 2 3 1u\nR2 2 3 1k\n.TRAN 1u 10u\n.END\n' \
  'These nodes have no DC path to ground: 2, 3' "File:${tab}.*/floating_node.cir" "Line:${tab}[45]"
check source_loop 'loop\nV1 1 0 DC 1\nV2 1 0 DC 2\nR1 1 0 1k\n.TRAN 1u 10u\n.END\n' \
  'closes a loop of voltage sources' "Part:${tab}V2" "Line:${tab}3"
# After 5 us the source has no consistent value: the step shrinks to nothing.
check time_step_too_small 'no solution after 5 us\nV1 1 0 DC 1\nR1 1 2 1k\nC1 2 0 1n\nE1 N3 0 VALUE={IF(TIME>5u, IF(V(N3)>0.5, 0, 1), 0)}\nRN3 N3 0 1k\n.TRAN 1u 10u\n.END\n' \
  'The time step became too small at T=5e-006'
check duplicate_name 'duplicate name\nV1 1 0 DC 1\nR1 1 2 1k\nR1 2 0 1k\n.TRAN 1u 10u\n.END\n' \
  'The part name R1 is used twice' "Part:${tab}R1" "Line:${tab}4"
check negative_step 'negative step\nV1 1 0 DC 1\nR1 1 0 1k\n.TRAN -1u 10u\n.END\n' \
  'print step and the times of .TRAN must not be negative' "File:${tab}.*/negative_step.cir" "Line:${tab}4"
# Models whose LEVEL no model type of their family has: refused with the
# levels there are (MOSFETs) or the family's own reason.
mos_deck='%s\nVD D 0 1\nVG G 0 1\nM1 D G 0 0 NCH W=1U L=1U\n.MODEL NCH NMOS LEVEL=%s\n.TRAN 1u 10u\n.END\n'
for level in 1100 99999; do
  check unknown_level_$level "$(printf "$mos_deck" "MOSFET of level $level" $level)" \
    '^Error LEVEL must be 1,2,3,4,5,8,14,44,11001,' "File:${tab}.*/unknown_level_$level.cir" "Line:${tab}5"
done
check unknown_diode_level 'diode of level 9\nV1 1 0 1\nR1 1 2 1k\nD1 2 0 DX\n.MODEL DX D LEVEL=9\n.TRAN 1u 10u\n.END\n' \
  'no diode model has LEVEL 9' "File:${tab}.*/unknown_diode_level.cir" "Line:${tab}5"
check unknown_bipolar_level 'bipolar of level 7\nV1 1 0 1\nR1 1 2 1k\nQ1 2 2 0 QX\n.MODEL QX NPN LEVEL=7\n.TRAN 1u 10u\n.END\n' \
  'no bipolar model has LEVEL 7' "File:${tab}.*/unknown_bipolar_level.cir" "Line:${tab}5"
# Measurements: a statement of no known kind, statements that refer to each
# other, a block without its result statement, a block that calls itself
# and an .END_MEASURE with no block.
rc_deck='%s\nV1 1 0 DC 1\nR1 1 0 1k\n.TRAN 1u 10u\n%s.END\n'
check measure_kind "$(printf "$rc_deck" 'bad kind' '.MEAS TRAN M1 BOGUS V(1)\n')" \
  'Unknown measurement kind BOGUS' "Expression:${tab}.MEAS TRAN M1 BOGUS" "Line:${tab}5"
check measure_circle "$(printf "$rc_deck" 'circle' '.MEAS TRAN A PARAM B*2\n.MEAS TRAN B PARAM A+1\n')" \
  'refer to each other in a circle' "File:${tab}.*/measure_circle.cir" "Line:${tab}5"
check measure_block_result "$(printf "$rc_deck" 'no result' '.BEGIN_MEASURE NR(x)\n.MEAS other MAX x\n.END_MEASURE\n.MEAS TRAN C PARAM NR(V(1))\n')" \
  'NR has no .MEASURE statement named like the block' "Line:${tab}5"
check measure_block_loop "$(printf "$rc_deck" 'recursive block' '.BEGIN_MEASURE GROW(x)\n.MEAS GROW PARAM GROW(x+1)\n.END_MEASURE\n.MEAS TRAN D PARAM GROW(1)\n')" \
  'GROW calls itself more than 32 times deep' "Line:${tab}5"
check measure_end_alone "$(printf "$rc_deck" 'stray end' '.END_MEASURE\n')" \
  '.END_MEASURE without a .BEGIN_MEASURE' "Line:${tab}5"
# A warning of a run that goes on: composed all the same.
printf 'harmonics of a transient\nV1 IN 0 SIN(0 1 1k)\nR1 IN CL 1k\nC1 CL 0 1u\n.TRAN 10u 2m\n.PRINT TRAN HARM(V(CL))\n.END\n' >"$d/harm.cir"
echo "harm.cir /T" >"$d/harm.txt"
HOME="$d" timeout 60 "$program" @"$d/harm.txt" >"$d/harm.out" 2>&1
grep -q 'different domains' "$d/harm.DOC" || { echo "harm: no domain warning"; cat "$d/harm.DOC"; failures=$((failures + 1)); }
expect_composed harm "$d/harm.DOC"
# An operating point without a solution (V(A) = V(A)^2 + 1): the report says
# so, and the numeric output names the node and the source that did not
# converge.
check no_solution 'no solution\nV1 IN 0 DC 1\nB1 A 0 V=V(A)*V(A)+1\nR1 A IN 1\n.TRAN 1u 10u\n.PRINT TRAN V(A)\n.END\n' \
  'The analysis did not converge at T=0'
for line in '^Failed On node A V=' '^Function Source B1$'; do
  grep -q "$line" "$d/no_solution.TNO" 2>/dev/null ||
    { echo "no_solution: no line $line"; cat "$d/no_solution.TNO"; failures=$((failures + 1)); }
done
# Model program lines naming files that hold no model program: each says
# what the file is, with its name.
mdl() {
  name="$1"; shift
  echo "$name" >"$d/mdl_$name.txt"
  HOME="$d" timeout 60 "$program" "/ROOT:$d" @"$d/mdl_$name.txt" /QUIET >"$d/mdl_$name.out" 2>&1
  expect_refused "$name" $? "$d/mdl_$name.DOC" "$@"
}
head -c 300 /dev/urandom >"$d/random.mdl"
: >"$d/empty.mdl"
printf 'MDL' >"$d/header.mdl"
mkdir "$d/folder.mdl"
ln -s /dev/zero "$d/zero.mdl"
mdl random.mdl "The file $d/random.mdl is damaged or is not a model program file"
mdl empty.mdl "The file $d/empty.mdl is empty"
mdl header.mdl "The file $d/header.mdl is damaged or is not a model program file"
mdl folder.mdl "Is a directory '$d/folder.mdl'"
mdl zero.mdl "'$d/zero.mdl' is not a regular file"
mdl missing.mdl "No such file or directory '$d/missing.mdl'"
exit $failures
