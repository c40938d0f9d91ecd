#!/bin/sh
# The desktop program under a real virtual display: started on an example
# schematic with the transient switch it opens the schematic, the
# transient and its limits; F2 (the Run key) sent to the main window runs
# it, and the numeric output equals the batch program's for the same file.
# Then the user leaves the analysis, saves the schematic with Ctrl+S and
# quits with Alt+F4, answering the quit question with Enter: the program
# ends with status 0.
# Usage: desktop_xvfb_run.sh <orvx> <examples folder>
orvx=$1
examples=$2
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
mkdir -p "$d/batch" "$d/desktop" "$d/home"
mkdir -m 700 "$d/run"
name=rc_lowpass_schematic
cp "$examples/$name.cir" "$d/batch/"
cp "$examples/$name.cir" "$d/desktop/"
printf '%s\n' "$name.cir /T" > "$d/batch/b.txt"
(cd "$d/batch" && HOME="$d/home" "$orvx" @b.txt >/dev/null) || { echo "the batch run failed"; exit 1; }
[ -s "$d/batch/$name.TNO" ] || { echo "the batch wrote no output"; exit 1; }

unset QT_QPA_PLATFORM
export HOME="$d/home" XDG_RUNTIME_DIR="$d/run"
# In a sanitizer build the leak check at the end would count the caches the
# display's system libraries keep for the life of the process.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' > "$d/lsan.supp"
export LSAN_OPTIONS="suppressions=$d/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cat > "$d/drive.sh" <<'DRIVE'
d=$1 name=$2 orvx=$3
"$orvx" /NOLOGO /DEBUG "/ROOT:$d/home" "$d/desktop/$name.cir" /T > "$d/desktop.out" 2>&1 &
pid=$!
fail() { echo "$1"; cat "$d/desktop.out"; kill $pid 2>/dev/null; exit 1; }
i=0
until grep -q 'Finished InitInstance' "$d/home/Verbose.Doc" 2>/dev/null; do
  i=$((i + 1))
  [ $i -gt 400 ] && fail "the program did not finish its start"
  kill -0 $pid 2>/dev/null || fail "the program ended during its start"
  sleep 0.1
done
sleep 0.5
main=$(xdotool search --name '^Orvane' 2>/dev/null | head -1)
[ -n "$main" ] || fail "no main window on the display"
xdotool search --name 'Transient Analysis Limits' >/dev/null 2>&1 || fail "the limits were not opened"
xdotool key --window "$main" F2 2>/dev/null
i=0
until [ -s "$d/desktop/$name.TNO" ] && cmp -s "$d/desktop/$name.TNO" "$d/batch/$name.TNO"; do
  i=$((i + 1))
  if [ $i -gt 400 ]; then
    [ -f "$d/desktop/$name.TNO" ] && diff "$d/batch/$name.TNO" "$d/desktop/$name.TNO" | head -20
    fail "the desktop run wrote no output equal to the batch's"
  fi
  kill -0 $pid 2>/dev/null || fail "the program ended during the run"
  sleep 0.1
done
sleep 0.5
kill -0 $pid 2>/dev/null || fail "the program ended after the run"
# F3 leaves the analysis; Ctrl+S writes the schematic again (the same text:
# nothing was edited), Alt+F4 asks whether to quit and Enter says Yes.
before=$(stat -c %Y.%s "$d/desktop/$name.cir")
cp "$d/desktop/$name.cir" "$d/original.cir"
sleep 1.1
xdotool key --window "$main" F3 2>/dev/null
sleep 1
xdotool key --window "$main" ctrl+s 2>/dev/null
i=0
until [ "$(stat -c %Y.%s "$d/desktop/$name.cir")" != "$before" ]; do
  i=$((i + 1))
  [ $i -gt 100 ] && fail "Ctrl+S did not save the schematic"
  sleep 0.1
done
# The file records the screen, the window's place on it and the limits
# dialog's grid as laid out for it (its shown rows and column widths):
# those may differ from the ones the file was read with; nothing else may.
placeless() { grep -av -e '^Screen=' -e '^Window Placement=' -e '^Mon[A-Za-z]*=' "$1"; }
placeless "$d/desktop/$name.cir" >"$d/saved.text"
placeless "$d/original.cir" >"$d/original.text"
cmp -s "$d/saved.text" "$d/original.text" || {
  diff "$d/original.text" "$d/saved.text" | head -20
  fail "the saved schematic differs from the one read"
}
xdotool key --window "$main" alt+F4 2>/dev/null
sleep 1
xdotool key Return 2>/dev/null
i=0
while kill -0 $pid 2>/dev/null; do
  i=$((i + 1))
  [ $i -gt 100 ] && fail "Alt+F4 and Yes did not end the program"
  sleep 0.1
done
wait $pid
rc=$?
[ $rc = 0 ] || fail "the program ended with $rc"
exit 0
DRIVE
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" sh "$d/drive.sh" "$d" "$name" "$orvx"
