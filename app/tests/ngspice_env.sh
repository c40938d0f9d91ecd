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
