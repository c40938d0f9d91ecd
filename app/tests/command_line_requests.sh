#!/bin/sh
# What the command line answers: help with or without a display, and a
# request that cannot be carried out fails with a non-zero status and a
# message on stderr naming what is wrong; a batch tells each failed deck on
# stderr as "FILE:LINE: error: REASON" besides its report.
#   $1 orvx   [$2 ov11]
orvx=$1
ov11=${2:-}
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cd "$d" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect NAME STATUS STDERR-PATTERN [ARGS...]: run headless in $d.
expect() {
  name=$1 status=$2 pattern=$3
  shift 3
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$d" "$orvx" "$@" >out.txt 2>err.txt
  got=$?
  [ "$got" = "$status" ] || fail "$name: exit $got, expected $status ($(cat err.txt))"
  if [ -n "$pattern" ]; then
    grep -q -- "$pattern" err.txt || fail "$name: stderr lacks '$pattern': $(cat err.txt)"
  else
    [ ! -s err.txt ] || fail "$name: stderr not empty: $(cat err.txt)"
  fi
}

printf 'ok\nV1 1 0 DC 1\nR1 1 0 1k\n.OP\n.END\n' > good.cir
printf 'bad\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 NOMODEL\n.TRAN 1u 10u\n.END\n' > bad.cir
printf 'good.cir /T\n' > good.txt
printf 'good.cir /T\nbad.cir /T\nmissing.cir /T\ngood.cir /T /FOO\n' > mixed.txt

expect "unknown file" 1 "no such file 'nosuch.cir'" nosuch.cir
expect "unknown option" 1 "unknown option '--frobnicate'" --frobnicate
expect "command file not there" 1 "'$d/nosuch.txt'" @nosuch.txt
expect "deck without a display" 1 "needs a display" good.cir
expect "unknown switch" 1 "/FOO" /FOO
expect "good batch" 0 "" @good.txt
expect "failing batch" 2 "^$d/bad.cir:4: error: The model NOMODEL named by the part D1 is not found" @mixed.txt
grep -q "^$d/mixed.txt:3: error: No such file or directory '$d/missing.cir'" err.txt || fail "missing deck not told: $(cat err.txt)"
grep -q "^$d/mixed.txt:4: error: .*/FOO" err.txt || fail "bad command line not told: $(cat err.txt)"
[ "$(wc -l < err.txt)" -eq 3 ] || fail "failing batch: not one line per failed deck: $(cat err.txt)"
grep -q "Decks failed                   2" mixed.DOC || fail "the report lost its count"

# Help: the forms and switches, exit 0, with a display or without.
for program in "$orvx" $ov11; do
  for display in "" ":99"; do
    DISPLAY=$display "$program" --help >help.txt 2>err.txt
    got=$?
    [ "$got" = 0 ] || fail "$program --help (DISPLAY=$display): exit $got"
    for word in @COMMANDS /T /A /D /HD /ID /STABILITY /QUIET /NOF /ROOT: --version 27; do
      grep -q -- "$word" help.txt || fail "$program --help lacks $word"
    done
    [ ! -s err.txt ] || fail "$program --help wrote to stderr: $(cat err.txt)"
  done
done
exit $failures
