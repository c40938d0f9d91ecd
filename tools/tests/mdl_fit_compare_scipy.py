"""Compares the model program's least-squares diode fit with scipy.

Input lines: "DIODEFIT point V I" per data point and "DIODEFIT fitted IS N
RS". scipy's MINPACK Levenberg-Marquardt fits the same residuals (data
voltage minus N*Vt*ln(I/IS + 1) + I*RS, Vt = 0.025864 V), with IS taken as
its logarithm so that the three unknowns have comparable scales; the
minimum is the same point. Both converge to it: 1e-5 relative on each
parameter.
"""
import sys

import numpy as np
from scipy.optimize import least_squares

VT = 0.025864

points = []
fitted = None
for line in open(sys.argv[1]):
    f = line.split()
    if f[1] == "point":
        points.append((float(f[2]), float(f[3])))
    elif f[1] == "fitted":
        fitted = [float(x) for x in f[2:5]]
if not points or fitted is None:
    sys.exit("no fit printed")
v = np.array([p[0] for p in points])
i = np.array([p[1] for p in points])


def resid(q):
    return v - (q[1] * VT * np.log(i / np.exp(q[0]) + 1) + i * q[2])


ref = least_squares(resid, [np.log(1e-14), 1.0, 0.1], method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15)
want = [np.exp(ref.x[0]), ref.x[1], ref.x[2]]
ok = True
for name, got, ref_value, tol in zip(["IS", "N", "RS"], fitted, want, [1e-5, 1e-5, 1e-5]):
    rel = abs(got / ref_value - 1)
    print(f"{name}: ours {got:.6g} scipy {ref_value:.6g} relative difference {rel:.2e}")
    ok &= rel <= tol
sys.exit(0 if ok else 1)
