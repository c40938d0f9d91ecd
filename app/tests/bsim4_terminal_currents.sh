#!/bin/sh
# The stored terminal currents IG, ID, IS and IB of BSIM4 devices print in
# DC sweeps and transients. Each terminal has a source of its own, so by
# Kirchhoff's current law each printed current equals minus its source's
# current (a branch unknown of the circuit): with gate tunnelling on, in
# forward and reverse mode, with gate resistance, bias-dependent series
# resistances and the body network, and with the charge currents of a
# transient. In an AC analysis they are refused with a message.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
devices='VD1 D1 0 1
VG1 G1 0 SIN(0.6 0.6 100MEG)
VS1 S1 0 0
VB1 B1 0 -0.3
M1 D1 G1 S1 B1 N1 W=1U L=0.1U
* Drain and source exchanged: the device runs in reverse.
VD2 D2 0 0
VG2 G2 0 SIN(1.6 0.6 100MEG)
VS2 S2 0 1
VB2 B2 0 0
M2 D2 G2 S2 B2 N1 W=1U L=0.1U
* Gate resistance, bias-dependent series resistances and the body network.
VD3 D3 0 1
VG3 G3 0 SIN(0.6 0.6 100MEG)
VS3 S3 0 0
VB3 B3 0 0
M3 D3 G3 S3 B3 N2 W=1U L=0.1U NF=2
.MODEL N1 NMOS LEVEL=14 IGCMOD=1 IGBMOD=1 TOXE=1.8N
.MODEL N2 NMOS LEVEL=14 IGCMOD=1 IGBMOD=1 TOXE=1.8N RGATEMOD=1 RSHG=10 RDSMOD=1 RDSW=200 RBODYMOD=1'
prints='ID(M1) I(VD1) IG(M1) I(VG1) IS(M1) I(VS1) IB(M1) I(VB1)
+ ID(M2) I(VD2) IG(M2) I(VG2) IS(M2) I(VS2) IB(M2) I(VB2)
+ ID(M3) I(VD3) IG(M3) I(VG3) IS(M3) I(VS3) IB(M3) I(VB3)'
printf 'BSIM4 terminal currents in a DC sweep\n%s\n.DC VD1 0 1.2 0.2\n.PRINT DC %s\n.END\n' "$devices" "$prints" \
  > "$d"/sweep.cir
printf 'BSIM4 terminal currents in a transient\n%s\n.TRAN 0.1N 20N\n.PRINT TRAN %s\n.END\n' "$devices" "$prints" \
  > "$d"/wave.cir
cat > "$d"/ac.cir <<'DECK'
BSIM4 drain current in an AC analysis
VD D 0 1
VG G 0 1 AC 1
M1 D G 0 0 N1 W=1U L=0.1U
.MODEL N1 NMOS LEVEL=14
.AC DEC 1 1MEG 10MEG
.PRINT AC ID(M1)
.END
DECK
printf 'sweep.cir /D\nwave.cir /T\n' > "$d"/runs.txt
(cd "$d" && HOME="$d" "$program" @runs.txt >/dev/null) || { cat "$d"/runs.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/runs.DOC || { cat "$d"/runs.DOC; exit 1; }
for f in sweep.DNO wave.TNO; do
  awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print }' "$d/$f" > "$d/$f.txt"
done
/usr/bin/python3 - "$d"/sweep.DNO.txt "$d"/wave.TNO.txt <<'PY'
import sys
import numpy as np
failures = []
for path in sys.argv[1:]:
    rows = np.loadtxt(path)
    if len(rows) < 7:
        failures.append(f"{path}: only {len(rows)} rows")
        continue
    for k in range(12):
        ours, source = rows[:, 1 + 2 * k], -rows[:, 2 + 2 * k]
        worst = np.max(np.abs(ours - source) - 2e-5 * np.abs(source) - 1e-18)
        if worst > 0:
            name = ["ID", "IG", "IS", "IB"][k % 4] + f"(M{k // 4 + 1})"
            failures.append(f"{path}: {name} differs from its source's current by up to {worst:.3g} A")
    if not np.any(np.abs(rows[:, 3]) > 1e-12):
        failures.append(f"{path}: IG(M1) never shows the gate tunnelling current")
if failures:
    print("\n".join(failures))
    sys.exit(1)
PY
echo 'ac.cir /A' > "$d"/ac.txt
(cd "$d" && HOME="$d" "$program" @ac.txt >/dev/null) || true
grep -q 'ID of a BSIM4 device is not available in AC-type analyses' "$d"/ac.DOC || { cat "$d"/ac.DOC; exit 1; }
echo "BSIM4 terminal currents: each equals its source's current"
