"""Compares the optimizer's result lines with scipy.optimize.

Each line is "RESULT problem method code evaluations x1 x2 ...". The
reference for Powell and Hooke-Jeeves is scipy's Powell method from the same
start (scipy has no pattern search; both are derivative-free local methods),
for Levenberg-Marquardt scipy's MINPACK-based least_squares, and for
differential evolution scipy's differential_evolution over the box the test
spreads its population in. The tolerances are the methods' own: Powell's
line searches stop at 1 % of the step, Hooke-Jeeves ends at a pattern that no
longer improves, and Powell's quartic is flat to fourth order at its minimum.
"""
import sys

import numpy as np
from scipy.optimize import differential_evolution, least_squares, minimize

T = 0.5 * np.arange(20)


def decay(p):
    return p[0] * np.exp(-p[1] * T) + p[2] - (2.5 * np.exp(-0.7 * T) + 0.3)


def ripple(p):
    return decay(p) - 0.05 * np.sin(3.0 * np.arange(20))


def rosen(x):
    return sum(100 * (x[i + 1] - x[i] ** 2) ** 2 + (1 - x[i]) ** 2 for i in range(len(x) - 1))


PROBLEMS = {
    "bowl3": dict(f=lambda x: sum((i + 1) * (x[i] - (i + 1)) ** 2 for i in range(3)),
                  start=[3, -2, 0.5], box=[(-2, 3), (-1, 4), (0, 5)]),
    "rosenbrock2": dict(f=rosen, start=[-1.2, 1], box=[(-2, 3)] * 2),
    "rosenbrock5": dict(f=rosen, start=[1.3, 0.7, 0.8, 1.9, 1.2], box=[(-2, 3)] * 5),
    "quartic4": dict(f=lambda x: (x[0] + 10 * x[1]) ** 2 + 5 * (x[2] - x[3]) ** 2 + (x[1] - 2 * x[2]) ** 4
                     + 10 * (x[0] - x[3]) ** 4,
                     start=[3, -1, 0.5, 1], box=[(-3, 2)] * 4),
    "bounded2": dict(f=lambda x: (x[0] - 5) ** 2 + (x[1] + 3) ** 2, start=[1, 0.5],
                     box=[(0, 2), (-1, 1)], bounded=True),
    "decayfit3": dict(f=lambda p: float(np.sum(decay(p) ** 2)), residuals=decay, start=[1, 0.3, 1],
                      box=[(-0.5, 4.5), (-2.3, 2.7), (-2.7, 2.3)]),
    "ripplefit3": dict(f=lambda p: float(np.sum(ripple(p) ** 2)), residuals=ripple, start=[1, 0.3, 1],
                       box=[(-0.51, 4.49), (-2.31, 2.69), (-2.7, 2.3)]),
}

TOLERANCE = {"Powell": 2e-3, "Hooke": 3e-2, "LM": 1e-8, "DE": 2e-3}


def reference(name, method):
    p = PROBLEMS[name]
    if method == "LM":
        return least_squares(p["residuals"], p["start"], method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15).x
    if method == "DE":
        return differential_evolution(p["f"], p["box"], seed=1, tol=1e-14, atol=0, maxiter=5000,
                                      polish=True).x
    bounds = p["box"] if p.get("bounded") else None
    return minimize(p["f"], p["start"], method="Powell", bounds=bounds,
                    options={"xtol": 1e-12, "ftol": 1e-15, "maxfev": 200000}).x


def main():
    failures = 0
    lines = open(sys.argv[1]).read().split("\n")
    for line in lines:
        if not line.startswith("RESULT "):
            continue
        fields = line.split()
        name, method, code = fields[1], fields[2], int(fields[3])
        ours = np.array([float(v) for v in fields[5:]])
        ref = reference(name, method)
        tol = TOLERANCE[method]
        if name == "quartic4":
            tol = max(tol, 0.02)
        worst = float(np.max(np.abs(ours - ref)))
        ok = code == 0 and worst <= tol
        print("%-4s %-12s %-7s ours %s scipy %s  max diff %.3g (tol %g)" % (
            "ok" if ok else "FAIL", name, method, np.array2string(ours, precision=8),
            np.array2string(ref, precision=8), worst, tol))
        failures += not ok
    if failures:
        print("%d results differ from scipy" % failures)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
