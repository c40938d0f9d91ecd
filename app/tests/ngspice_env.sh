# Sourced by the tests that compare with ngspice. Without ngspice the test
# exits 77 (skipped), unless ORVX_REQUIRE_NGSPICE is set (then it fails);
# with it, $d is a fresh work folder removed when the test ends.
if ! command -v ngspice >/dev/null 2>&1; then
  if [ -n "$ORVX_REQUIRE_NGSPICE" ] && [ "$ORVX_REQUIRE_NGSPICE" != 0 ]; then
    echo "ngspice is required (ORVX_REQUIRE_NGSPICE) but cannot be run"; exit 1
  fi
  exit 77
fi
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
# The deck on standard input as ngspice's converged run: RELTOL 1e-6, VNTOL
# 1 nV, ABSTOL 1 fA (in place of the deck's on every option line, and given
# after the title) and its transient's maximum step a tenth of ngspice's (the given
# one, or the smaller of the print step and a fiftieth of the run). Its
# distance from ngspice's run of the deck as written is that run's own error.
TIGHT_OPTIONS='reltol=1e-6 vntol=1e-9 abstol=1e-15'
converged_deck() {
  awk -v tight="$TIGHT_OPTIONS" 'function num(s,  m, v) { s = tolower(s); v = s + 0; m = substr(s, match(s, /[a-z]+$/))
      if (!match(s, /[a-z]+$/)) return v
      if (m ~ /^meg/) return v * 1e6; if (m ~ /^mil/) return v * 25.4e-6
      m = substr(m, 1, 1)
      return v * (m == "t" ? 1e12 : m == "g" ? 1e9 : m == "k" ? 1e3 : m == "m" ? 1e-3 : m == "u" ? 1e-6 : m == "n" ? 1e-9 : m == "p" ? 1e-12 : m == "f" ? 1e-15 : 1) }
    { w = tolower($1) }
    NR == 1 { print; print ".options " tight; next }
    (w == ".tran" || w == "tran") && NF >= 3 {
      start = NF >= 4 ? num($4) : 0
      tmax = NF >= 5 ? num($5) : (num($2) < (num($3) - start) / 50 ? num($2) : (num($3) - start) / 50)
      printf "%s %s %s %.17g %.17g\n", $1, $2, $3, start, tmax / 10; next }
    w ~ /^\.?opt/ { gsub(/[ \t]+(reltol|vntol|abstol)[ \t]*=[ \t]*[^ \t]+/, ""); print $0 " " tight; next }
    { print }'
}
