#!/bin/sh
# Bad input through the batch program, one batch each: a command line that
# names something that is no deck, decks and libraries whose text cannot be
# read as lines, limits that make no sweep and sweeps too large to run. Every
# case must end within its time limit with a clear message in the report
# (what is wrong, and where), one run with errors and a non-zero exit code.
program=$(readlink -f "$1")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failures=0
. "$(dirname "$0")/batch_expect.sh"
tab=$(printf '\t')

# name, the command-file line (run from $d), then the patterns (extended
# regular expressions) the report must hold. The files the line names are
# made before the call.
check() {
  name="$1"; line="$2"; shift 2
  echo "$line" > "$d/$name.txt"
  (cd "$d" && HOME="$d" timeout 30 "$program" @"$d/$name.txt" /QUIET > "$d/$name.out" 2>&1)
  expect_refused "$name" $? "$d/$name.DOC" "$@"
}
# A deck of the given text (printf format) and its check.
deck() {
  name="$1"; run="$2"; text="$3"; shift 3
  printf "$text" > "$d/$name.cir"
  check "$name" "$name.cir $run" "$@"
}
rc='%s\nV1 1 0 DC 1 AC 1\nR1 1 0 1k\n%s\n.END\n'

# What the command line names is not a deck: the message names the deck,
# the command file and its line.
check missing_deck 'nosuch.cir /T' "No such file or directory '.*nosuch.cir'" \
  "File:${tab}.*/missing_deck.txt" "Line:${tab}1"
mkdir "$d/folder.cir"
check folder_deck 'folder.cir /T' "Is a directory '.*folder.cir'" "File:${tab}.*/folder_deck.txt" "Line:${tab}1"
check device_deck '/dev/zero /T' "'/dev/zero' is not a regular file" "File:${tab}.*/device_deck.txt" "Line:${tab}1"
: > "$d/empty.cir"
check empty_deck 'empty.cir /T' "The deck .*empty.cir holds no text" "File:${tab}.*/empty_deck.txt" "Line:${tab}1"
printf '\n  \n' > "$d/blank.cir"
check blank_deck 'blank.cir /T' "The deck .*blank.cir holds no text" "File:${tab}.*/blank_deck.txt" "Line:${tab}1"
# Lines ended by CR alone are lines: the deck runs (its error is its own).
deck cr_lines /T 'cr only\rV1 1 0 DC 1\rR1 1 0 1k\rR2 1 0\r.TRAN 1u 10u\r.END\r' \
  'A value is missing' "Part:${tab}R2" "Line:${tab}4"

# A library or include that is no file is refused at once, never read.
mkfifo "$d/pipe.lib"
deck include_device /T "$(printf "$rc" 'include device' '.LIB /dev/zero\n.TRAN 1u 10u')" \
  "'/DEV/ZERO' is not a regular file" "File:${tab}.*/include_device.cir" "Line:${tab}4"
deck include_pipe /T "$(printf "$rc" 'include pipe' ".INCLUDE $d/pipe.lib\n.TRAN 1u 10u")" \
  "PIPE.LIB' is not a regular file" "Line:${tab}4"

# Text that is not of this program's character set.
printf 'wide\nV1 1 0 DC 1\nR1 1 0 1k\n.TRAN 1u 10u\n.END\n' | iconv -t UTF-16 > "$d/wide_bom.cir"
check wide_bom 'wide_bom.cir /T' "'.*/wide_bom.cir' is UTF-16" "File:${tab}.*/wide_bom.txt" "Line:${tab}1"
printf 'wide\nV1 1 0 DC 1\nR1 1 0 1k\n.TRAN 1u 10u\n.END\n' | iconv -t UTF-16LE > "$d/wide.cir"
check wide 'wide.cir /T' "'.*/wide.cir' is UTF-16" "File:${tab}.*/wide.txt" "Line:${tab}1"
iconv -t UTF-16 < "$d/blank.cir" > "$d/wide.lib"
deck include_wide /T "$(printf "$rc" 'include wide' ".INCLUDE $d/wide.lib\n.TRAN 1u 10u")" \
  "WIDE.LIB' is UTF-16 text" "File:${tab}.*/include_wide.cir" "Line:${tab}4"
deck control_node /T 'control\nV1 1 0 DC 1\nR1 1 \001a 1k\nR2 \001a 0 1k\n.TRAN 1u 10u\n.END\n' \
  'control character, which cannot stand in a node name' "File:${tab}.*/control_node.cir" "Line:${tab}3"

# Analysis limits that make no sweep, with the line that gives them.
deck ac_no_points /A "$(printf "$rc" 'no points' '.AC DEC 0 1 1k')" \
  'number of points of .AC must be above 0' "File:${tab}.*/ac_no_points.cir" "Line:${tab}4"
deck ac_lin_no_points /A "$(printf "$rc" 'no points' '.AC LIN 0 1 1k')" \
  'number of points of .AC must be above 0' "Line:${tab}4"
deck tran_step_no_number /T "$(printf "$rc" 'no number' '.TRAN NaN 1m')" \
  'The print step NAN of .TRAN is not a number' "File:${tab}.*/tran_step_no_number.cir" "Line:${tab}4"
deck tran_no_stop /T "$(printf "$rc" 'no stop' '.TRAN 1u 0')" \
  'The time range needs TMAX above 0' "File:${tab}.*/tran_no_stop.cir" "Line:${tab}4"
deck ac_from_zero /A "$(printf "$rc" 'from zero' '.AC DEC 10 0 1k')" \
  'cannot start or end at 0' "File:${tab}.*/ac_from_zero.cir" "Line:${tab}4"

# Sweeps too large to run end at once with a message.
deck ac_too_many /A "$(printf "$rc" 'too many' '.AC LIN 1e12 1 1k')" 'would take 1e\+12 points' "Line:${tab}4"
deck dc_too_many /D "$(printf "$rc" 'too many' '.DC V1 0 1 1e-300')" 'would take 1e\+300 points'
deck dc_step_lost /D "$(printf "$rc" 'too many' '.DC V1 1e20 2e20 1')" 'would take inf points'
deck tran_too_long /T "$(printf "$rc" 'too long' '.TRAN 1u 1e300')" 'maximum steps, which can take very long'
deck tran_too_many_steps /T "$(printf "$rc" 'too many' '.TRAN 1u 1 0 1e-8')" 'takes 1e\+008 maximum steps'
# A circuit without charges is stepped at the print step: 1e8 steps here.
deck tran_print_steps /T "$(printf "$rc" 'print steps' '.TRAN 1u 100')" 'takes 1e\+008 maximum steps'
exit $failures
