#!/bin/sh
# The files a batch writes, through the program: the numeric output goes
# where a run line's /NOF puts it; a write that cannot be made fails the run
# with the file's name and the reason, counts it among the runs with errors
# and ends the program with a non-zero status; a link planted at an output
# is replaced, not written through; a killed run leaves the previous output
# and report whole.
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failed=0

cat > "$d"/n.cir <<'DECK'
divider
V1 1 0 DC 2
R1 1 2 1k
R2 2 0 1k
.OP
.TRAN 1u 10u
.END
DECK
# Some 60 KB of printed rows: more than a small file-size limit allows.
cat > "$d"/big.cir <<'DECK'
rc
V1 1 0 PULSE(0 1 0 1u 1u 1m 2m)
R1 1 2 1k
C1 2 0 1u
.TRAN 1u 2m
.PRINT TRAN V(2) I(R1)
.END
DECK

# name | set-up (run in the case's folder, in the program's shell) | run
# lines (\n between them) | message expected in the report or the program's
# output ($w: the case's folder; - none) | runs with errors (- no report) |
# exit status | check afterwards (in the case's folder)
cases=$(cat <<'TABLE'
line_nof_names_the_file|mkdir out|n.cir /T /NOF "out/x.txt"|-|0|0|grep -q 'DC Operating Point' out/x.txt && test ! -e n.TNO
line_nof_gets_the_extension|mkdir out|n.cir /T /NOF "out/res"|-|0|0|test -s out/res.TNO && test ! -e n.TNO
line_nof_ends_with_its_line|mkdir out|n.cir /T /NOF "out/x.txt"\nn.cir /T|-|0|0|test -s out/x.txt && test -s n.TNO
missing_folder|:|n.cir /T /NOF "nofolder/x.TNO"|Error No such file or directory '$w/nofolder/x.TNO'|1|2|test ! -e nofolder
folder_at_the_output|mkdir n.TNO|n.cir /T|Error Is a directory '$w/n.TNO'|1|2|test -d n.TNO
file_as_a_folder|:|n.cir /T /NOF "n.cir/x.TNO"|Error Not a directory '$w/n.cir/x.TNO'|1|2|cmp -s n.cir ../n.cir
file_too_large|echo old > big.TNO; ulimit -f 8; trap '' XFSZ|big.cir /T|Error File too large '$w/big.TNO'|1|2|test "$(cat big.TNO)" = old && ! ls big.TNO.* >/dev/null 2>&1
link_at_the_output|echo keep > victim; ln -s victim n.TNO|n.cir /T|-|0|0|test "$(cat victim)" = keep && test ! -L n.TNO && grep -q 'DC Operating Point' n.TNO
link_at_the_report|echo keep > victim; ln -s victim b.DOC|n.cir /T|-|0|0|test "$(cat victim)" = keep && test ! -L b.DOC && grep -q 'Total Simulations' b.DOC
folder_at_the_report|mkdir b.DOC|n.cir /T|Is a directory '$w/b.DOC'|-|1|test -d b.DOC && test ! -e n.TNO
read_only_output|echo old > n.TNO; chmod 444 n.TNO|n.cir /T|Error Permission denied '$w/n.TNO'|1|2|test "$(cat n.TNO)" = old
TABLE
)

fail() {
  echo "$name: $1"
  failed=1
  this=1
}

while IFS='|' read -r name setup line message errors status check; do
  # The superuser writes read-only files: that case needs another user.
  if [ "$name" = read_only_output ] && [ "$(id -u)" = 0 ]; then continue; fi
  this=0
  w="$d/$name"
  mkdir "$w"
  cp "$d"/n.cir "$d"/big.cir "$w"
  printf '%b\n' "$line" > "$w"/b.txt
  (cd "$w" && eval "$setup" && HOME="$w" exec "$program" @b.txt /QUIET) > "$w"/out.txt 2>&1
  got=$?
  [ "$got" = "$status" ] || fail "exit status $got, expected $status"
  if [ "$errors" != - ]; then
    tr -d '\r' < "$w"/b.DOC 2>/dev/null | grep -q "^Total runs with Error/Warnings $errors\$" ||
      fail "expected $errors runs with errors"
  fi
  if [ "$message" != - ]; then
    expected=$(eval "printf '%s' \"$message\"")
    { [ -f "$w"/b.DOC ] && grep -qF "$expected" "$w"/b.DOC; } || grep -qF "$expected" "$w"/out.txt ||
      fail "no message \"$expected\""
  fi
  (cd "$w" && eval "$check") || fail "check failed: $check"
  if [ "$this" = 1 ]; then
    cat "$w"/out.txt
    if [ -f "$w"/b.DOC ]; then cat "$w"/b.DOC; fi
  fi
done <<EOF
$cases
EOF

# A run killed once its output is open leaves the previous output and the
# previous report as they were.
w="$d/killed_run"
mkdir "$w"
cat > "$w"/long.cir <<'DECK'
a long transient
V1 1 0 SIN(0 1 1MEG)
R1 1 2 1k
C1 2 0 1n
.TRAN 1u 1
.END
DECK
echo 'long.cir /T' > "$w"/b.txt
echo 'old output' > "$w"/long.TNO
echo 'old report' > "$w"/b.DOC
(cd "$w" && HOME="$w" exec "$program" @b.txt /QUIET) > "$w"/out.txt 2>&1 &
pid=$!
i=0
while [ $i -lt 200 ] && ! ls "$w"/long.TNO.* >/dev/null 2>&1; do
  sleep 0.05
  i=$((i + 1))
done
sleep 0.5
kill -9 $pid 2>/dev/null
{ wait $pid; } 2>/dev/null
[ $? = 137 ] || { name=killed_run; fail "the run ended before it was killed"; cat "$w"/out.txt; }
[ "$(cat "$w"/long.TNO)" = 'old output' ] || { name=killed_run; fail "the old output is lost"; }
[ "$(cat "$w"/b.DOC)" = 'old report' ] || { name=killed_run; fail "the old report is lost"; }

exit $failed
