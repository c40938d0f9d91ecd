#!/bin/sh
# Model-card values of the BSIM1, BSIM2 and BSIM3 MOSFETs reach their
# devices:
# - the series resistances of a BSIM3 device: RSH = 100 with NRD = NRS = 1
#   gives ngspice's drain current for the same deck (within 1e-4), and
#   RD = RS = 100 on the card gives the same current as that sheet;
# - the drain-source shunt RDS = 1MEG of a BSIM1 and a BSIM2 device adds
#   VD / RDS to the current of its twin without it, by hand;
# - ACNQSMOD = 1 on a BSIM3 model gives its devices the same AC gate current
#   as ACNQSMOD = 1 on the instance line (a non-quasi-static gate current
#   has a real part; the quasi-static one has none).
# Exit 77 (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
. "$(dirname "$0")/ngspice_env.sh"
cat > "$d"/sheet.cir <<'DECK'
BSIM3 series resistances from the sheet
M1 d g 0 0 N3 W=10U L=1U NRD=1 NRS=1
VD d 0 0.1
VG g 0 1.8
.MODEL N3 NMOS LEVEL=8 TOX=1.5E-8 VTH0=0.7 U0=670 RSH=100
.PRINT DC I(VD)
.DC VG 1.8 1.8 1
.END
DECK
cat > "$d"/series.cir <<'DECK'
BSIM3 series resistances from the card
M1 d g 0 0 N3 W=10U L=1U
VD d 0 0.1
VG g 0 1.8
.MODEL N3 NMOS LEVEL=8 TOX=1.5E-8 VTH0=0.7 U0=670 RD=100 RS=100
.OPTIONS NUMDGT=8
.PRINT DC I(VD)
.DC VG 1.8 1.8 1
.END
DECK
sed 's/^\.PRINT DC .*/.OPTIONS NUMDGT=8\n&/' "$d"/sheet.cir > "$d"/sheet8.cir
cat > "$d"/shunt.cir <<'DECK'
BSIM1 and BSIM2 drain-source shunts on devices that are off
VD d 0 0.05
VDA da 0 0.05
M1 d 0 0 0 N1 W=10U L=1U
M2 da 0 0 0 N1A W=10U L=1U
VE e 0 0.05
VEA ea 0 0.05
M3 e 0 0 0 N2 W=10U L=1U
M4 ea 0 0 0 N2A W=10U L=1U
.MODEL N1 NMOS LEVEL=4 RDS=1MEG
.MODEL N1A NMOS LEVEL=4
.MODEL N2 NMOS LEVEL=5 RDS=1MEG
.MODEL N2A NMOS LEVEL=5
.OPTIONS NUMDGT=8
.PRINT DC I(VD) I(VDA) I(VE) I(VEA)
.DC VD 0.05 0.05 1
.END
DECK
cat > "$d"/nqs.cir <<'DECK'
BSIM3 AC NQS selector on the model and on the instance
VG1 g1 0 DC 1.5 AC 1
VG2 g2 0 DC 1.5 AC 1
VD d 0 DC 1
M1 d g1 0 0 NM W=10U L=1U
M2 d g2 0 0 NI W=10U L=1U ACNQSMOD=1
.MODEL NM NMOS LEVEL=8 TOX=1.5E-8 VTH0=0.7 U0=670 ACNQSMOD=1
.MODEL NI NMOS LEVEL=8 TOX=1.5E-8 VTH0=0.7 U0=670
.AC DEC 1 1e8 1e9
.OPTIONS NUMDGT=8
.PRINT AC RE(I(VG1)) RE(I(VG2)) IM(I(VG1)) IM(I(VG2))
.END
DECK
printf 'sheet8.cir /D\nseries.cir /D\nshunt.cir /D\nnqs.cir /A\n' > "$d"/b.txt
run_batch
(cd "$d" && ngspice -b sheet.cir > sheet_ng.txt 2>/dev/null)
theirs=$(awk '$1 == "0" && NF == 3 { print $3 }' "$d"/sheet_ng.txt)
ours=$(rows "$d"/sheet8.DNO | awk '{ print $2 }')
card=$(rows "$d"/series.DNO | awk '{ print $2 }')
awk -v a="$ours" -v b="$theirs" -v c="$card" 'BEGIN {
  if (b == "") { print "no ngspice drain current"; exit 1 }
  e = (a - b) / b; if (e < 0) e = -e
  f = (c - a) / a; if (f < 0) f = -f
  if (e > 1e-4 || f > 1e-7) { print "BSIM3 series resistances: sheet " a ", card " c ", ngspice " b; exit 1 }
  printf "BSIM3 series resistances: %s (ngspice %s)\n", a, b }'
rows "$d"/shunt.DNO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * (b < 0 ? -b : b) }
  { n++; if (off($2 - $3, -5e-8) || off($4 - $5, -5e-8)) { print "BSIM1 and BSIM2 shunts: " $0 " (want -5e-8 more)"; exit 1 } }
  END { if (n != 1) { print "shunt rows: " n; exit 1 } }'
rows "$d"/nqs.ANO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-9 * (b < 0 ? -b : b) }
  { n++; if ($2 == 0 || off($2, $3) || off($4, $5)) { print "AC NQS gate currents: " $0; exit 1 } }
  END { if (n != 2) { print "AC NQS rows: " n; exit 1 } }'
