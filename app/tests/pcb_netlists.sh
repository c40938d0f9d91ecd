#!/bin/sh
# pcbnet on the divider fixture: each format against its golden file, with
# the date, the user, the company, the version and the temporary folder
# masked. Usage: pcb_netlists.sh <pcbnet> <fixture folder> [--update]
tool=$1
data=$2
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
cp "$data/divider.cir" "$data/divider.pkg" "$d/" || exit 1
status=0
for format in protel1 protel2 accel orcad pads; do
  out="$d/divider.$format"
  "$tool" "$d/divider.cir" --format $format --packages "$d/divider.pkg" "$out" || { echo "pcbnet failed: $format"; exit 1; }
  tr -d '\r' < "$out" | sed -e "s|$d/||g" \
    -e 's/(timeStamp [0-9 ]*)/(timeStamp DATE)/' \
    -e 's/(fileAuthor "[^"]*")/(fileAuthor "USER")/' \
    -e 's/(program "Orvane" "[^"]*")/(program "Orvane" "VERSION")/' \
    -e 's/^.*Revised: .*$/PATH Revised: DATE/' > "$d/masked"
  if [ "$format" = orcad ]; then sed -i '4s/.*/COMPANY/' "$d/masked"; fi
  if [ "$3" = --update ]; then cp "$d/masked" "$data/divider.$format.golden"; continue; fi
  if ! cmp -s "$d/masked" "$data/divider.$format.golden"; then
    echo "differs: $format"
    diff "$data/divider.$format.golden" "$d/masked"
    status=1
  fi
  # Nothing to report: the report holds only the netlist's name.
  report=$(tr -d '\r' < "$d/divider.ERR")
  [ "$report" = "PCB File:$out" ] || { echo "report of $format: $report"; status=1; }
done
exit $status
