#!/bin/sh
# The desktop program under a real virtual display: started on an example
# schematic with the transient switch it opens the schematic, the
# transient and its limits; F2 (the Run key) sent to the main window runs
# it, and the numeric output equals the batch program's for the same file.
# Then the user leaves the analysis, saves the schematic with Ctrl+S and
# quits with Alt+F4, answering the quit question with Enter: the program
# ends with status 0. Started again on an edited schematic with a very long
# transient, Alt+F4 during its run stops the run and saves the change.
# Last, a damaged settings file starts the program on its defaults with a
# message.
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
fail() {
  echo "$1"
  cat "$d/desktop.out"
  # What was on the screen, for the report.
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do echo "window: $(xdotool getwindowname "$w")"; done
  kill $pid 2>/dev/null
  exit 1
}
# Waits until the program logged the end of its start ($1 names the start).
started() {
  i=0
  until grep -q 'Finished InitInstance' "$d/home/Verbose.Doc" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 400 ] && fail "the program did not finish its $1"
    kill -0 $pid 2>/dev/null || fail "the program ended during its $1"
    sleep 0.1
  done
}
# After a quit, Enter answers each question as it comes, once a second, until
# the program ends; $1 says what failed when it is still there after 20 s.
answered_until_ended() {
  i=0
  while kill -0 $pid 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 20 ] && fail "$1"
    sleep 1
    kill -0 $pid 2>/dev/null && xdotool key Return 2>/dev/null
  done
}
started start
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

# The quit during a run: a schematic whose transient lasts far longer than
# the test is edited (Ctrl+A, Ctrl+R turns everything), Alt+1 opens its
# limits and F2 runs it, answering the warning about its length with Yes.
# While it runs, Alt+F4: the run stops, Enter says Yes to the quit and to
# the save question, and the program ends with 0 having saved the change.
sed -e 's/^TRange=5m\r$/TRange=1000\r/' -e 's/^TStep=0\r$/TStep=1u\r/' "$d/original.cir" >"$d/desktop/long.cir"
grep -q '^TRange=1000' "$d/desktop/long.cir" || fail "the long run's limits were not set"
cp "$d/desktop/long.cir" "$d/long_original.cir"
: >"$d/home/Verbose.Doc"
"$orvx" /NOLOGO /DEBUG "/ROOT:$d/home" "$d/desktop/long.cir" > "$d/desktop.out" 2>&1 &
pid=$!
started "second start"
sleep 0.5
main=$(xdotool search --name '^Orvane' 2>/dev/null | head -1)
[ -n "$main" ] || fail "no main window on the display the second time"
# The tip of the day comes on this start: Enter closes it.
i=0
until xdotool search --name 'Tip of the Day' >/dev/null 2>&1; do
  i=$((i + 1))
  [ $i -gt 30 ] && break
  sleep 0.1
done
if tip=$(xdotool search --name 'Tip of the Day' 2>/dev/null | head -1) && [ -n "$tip" ]; then
  xdotool windowfocus "$tip" 2>/dev/null
  xdotool key Return 2>/dev/null
  sleep 0.5
fi
# Typed as a user types: into the window that has the focus.
xdotool windowfocus "$main" 2>/dev/null
sleep 0.3
for chord in ctrl+a ctrl+r alt+1; do
  xdotool key --clearmodifiers $chord 2>/dev/null
  sleep 0.5
done
i=0
until xdotool search --name 'Transient Analysis Limits' >/dev/null 2>&1; do
  i=$((i + 1))
  [ $i -gt 100 ] && fail "Alt+1 did not open the limits"
  sleep 0.1
done
sleep 0.5
xdotool key --clearmodifiers F2 2>/dev/null
sleep 1
# The warning that the run takes many steps: Enter goes on.
xdotool key Return 2>/dev/null
sleep 2
kill -0 $pid 2>/dev/null || fail "the program ended during the long run"
grep -q '^TRange=1000' "$d/desktop/long.cir" || fail "the schematic was written before the quit"
# The limits have the keys: the main window takes them back for Alt+F4.
xdotool windowfocus "$main" 2>/dev/null
sleep 0.3
xdotool key --clearmodifiers alt+F4 2>/dev/null
# The questions: the quit, the save and, when the run got far enough to
# hold very many points, the offer to thin them.
answered_until_ended "Alt+F4 during the run did not end the program"
wait $pid
rc=$?
[ $rc = 0 ] || fail "the program ended with $rc after the quit during the run"
# Saved with the turn and whole (its last line is the original's), the
# file it replaced kept as the backup, no temporary left behind.
cmp -s "$d/desktop/long.cir" "$d/long_original.cir" && fail "the change was not saved"
[ "$(tail -c 200 "$d/desktop/long.cir" | tail -1)" = "$(tail -c 200 "$d/long_original.cir" | tail -1)" ] ||
  fail "the saved schematic is cut short"
cmp -s "$d/desktop/long.bak_cir" "$d/long_original.cir" || fail "the backup is not the file as it was"
left=$(find "$d/desktop" "$d/home" -maxdepth 1 -type f -printf '%f\n' | grep -v -x -e 'rc_lowpass_schematic\..*' -e 'long\.[a-zA-Z_]*' -e '[A-Za-z_]*\.dat' -e '[A-Za-z_]*\.Doc' -e '[A-Za-z_]*\.ini')
[ -z "$left" ] || fail "temporary files were left: $left"

# A damaged settings file: the program starts on its defaults and says so
# in a message once its main window is up; Enter closes the message, and
# the damaged file is kept beside the new one.
printf '\211\001garbage where the settings were\r\n[Ma' >"$d/home/orvx.dat"
cp "$d/home/orvx.dat" "$d/damaged.dat"
: >"$d/home/Verbose.Doc"
"$orvx" /NOLOGO /DEBUG "/ROOT:$d/home" "$d/desktop/$name.cir" > "$d/desktop.out" 2>&1 &
pid=$!
started "start on a damaged settings file"
i=0
until box=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -1) && [ -n "$box" ]; do
  i=$((i + 1))
  [ $i -gt 100 ] && fail "no message about the damaged settings file"
  sleep 0.1
done
main=$(xdotool search --name '^Orvane.' 2>/dev/null | head -1)
[ -n "$main" ] || fail "no main window behind the message"
# Enter on the message (once it is drawn) closes it.
i=0
while xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1; do
  i=$((i + 1))
  [ $i -gt 5 ] && fail "Enter did not close the message"
  sleep 0.5
  xdotool windowfocus "$box" 2>/dev/null
  xdotool key --window "$box" Return 2>/dev/null
  sleep 0.5
done
cmp -s "$d/home/orvx.dat0" "$d/damaged.dat" || fail "the damaged settings file was not kept"
# The defaults show the tip of the day after the message: Enter closes
# it; then Alt+F4 and Enter to the quit question.
i=0
until tip=$(xdotool search --onlyvisible --name 'Tip of the Day' 2>/dev/null | head -1) && [ -n "$tip" ]; do
  i=$((i + 1))
  [ $i -gt 50 ] && fail "no tip of the day on the default settings"
  sleep 0.1
done
sleep 0.5
xdotool windowfocus "$tip" 2>/dev/null
xdotool key Return 2>/dev/null
sleep 0.5
xdotool search --onlyvisible --name 'Tip of the Day' >/dev/null 2>&1 && fail "Enter did not close the tip"
xdotool windowfocus "$main" 2>/dev/null
sleep 0.3
xdotool key --clearmodifiers alt+F4 2>/dev/null
answered_until_ended "the program started on a damaged settings file did not end"
wait $pid
rc=$?
[ $rc = 0 ] || fail "the program started on a damaged settings file ended with $rc"
grep -q '^\[Main\]' "$d/home/orvx.dat" || fail "no whole settings file was written after the damaged one"
exit 0
DRIVE
timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" sh "$d/drive.sh" "$d" "$name" "$orvx"
