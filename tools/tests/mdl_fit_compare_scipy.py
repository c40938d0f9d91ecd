"""Compares the model program's diode fits with scipy's least squares.

Input lines: "TAG point V I" per data point and "TAG fitted IS N RS".
scipy's MINPACK Levenberg-Marquardt fits the same residuals (data voltage
minus N*Vt*ln(I/IS + 1) + I*RS, Vt = 0.025864 V), with IS taken as its
logarithm so that the three unknowns have comparable scales.

The tag says what the fit claims:
- DIODEFIT, the least-squares method: it converges to the same minimum,
  1e-5 relative on each parameter.
- LIMITFIT, a fit from a start outside the limits: the program's methods
  stop on their percent-error rule (its error is that of the voltages), not
  at the least-squares minimum, so the parameters are compared within the
  spread that rule leaves (IS 25 %, N 1 %, RS 5 %) and the fitted voltages
  within 1 mV of the data.
"""
import sys

import numpy as np
from scipy.optimize import least_squares

VT = 0.025864
# tag: relative tolerances of IS, N, RS; largest voltage residual (None: not checked)
CLAIMS = {"DIODEFIT": ([1e-5, 1e-5, 1e-5], None), "LIMITFIT": ([0.25, 0.01, 0.05], 1e-3)}

points = []
fitted = None
tag = None
for line in open(sys.argv[1]):
    f = line.split()
    tag = f[0]
    if f[1] == "point":
        points.append((float(f[2]), float(f[3])))
    elif f[1] == "fitted":
        fitted = [float(x) for x in f[2:5]]
if not points or fitted is None or tag not in CLAIMS:
    sys.exit("no fit printed")
tolerances, max_residual = CLAIMS[tag]
v = np.array([p[0] for p in points])
i = np.array([p[1] for p in points])


def resid(q):
    return v - (q[1] * VT * np.log(i / np.exp(q[0]) + 1) + i * q[2])


ref = least_squares(resid, [np.log(1e-14), 1.0, 0.1], method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15)
want = [np.exp(ref.x[0]), ref.x[1], ref.x[2]]
ok = True
for name, got, ref_value, tol in zip(["IS", "N", "RS"], fitted, want, tolerances):
    rel = abs(got / ref_value - 1)
    print(f"{name}: ours {got:.6g} scipy {ref_value:.6g} relative difference {rel:.2e}")
    ok &= rel <= tol
if max_residual is not None:
    worst = float(np.max(np.abs(resid([np.log(fitted[0]), fitted[1], fitted[2]]))))
    print(f"largest voltage residual: ours {worst:.3g} V, scipy {float(np.max(np.abs(ref.fun))):.3g} V")
    ok &= worst <= max_residual
sys.exit(0 if ok else 1)
