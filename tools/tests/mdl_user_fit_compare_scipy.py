"""Compares a user part's RC fit with scipy.

Input lines: "RCFIT point T V" per data point and "RCFIT fitted R". scipy
fits V = 1 - exp(-T / (R * 1e-6)) to the same points by least squares. Our
fit reads the simulated curve by linear interpolation between 400 steps of
the run, which moves the minimum slightly: 1e-4 relative on R.
"""
import sys

import numpy as np
from scipy.optimize import least_squares

t, v, fitted = [], [], None
for line in open(sys.argv[1]):
    f = line.split()
    if f[1] == "point":
        t.append(float(f[2]))
        v.append(float(f[3]))
    elif f[1] == "fitted":
        fitted = float(f[2])
if not t or fitted is None:
    sys.exit("no fit printed")
t = np.array(t)
v = np.array(v)
ref = least_squares(lambda q: v - (1 - np.exp(-t / (q[0] * 1e-6))), [1000.0], xtol=1e-15, ftol=1e-15, gtol=1e-15)
rel = abs(fitted / ref.x[0] - 1)
print(f"R: ours {fitted:.6g} scipy {ref.x[0]:.6g} relative difference {rel:.2e}")
sys.exit(0 if rel < 1e-4 else 1)
