#!/usr/bin/python3
# Reference coefficients for curve_fit_test.cpp from numpy.polyfit (an
# independent least-squares solver): y = exp(x) sin(3x) + 0.5 on 21 points of
# 0..2, orders 2, 3 and 5, lowest power first; and the RMS errors by order
# of y = x^3 - 0.5x + 0.02 cos(9x) on 41 points of -1..1 that the automatic
# order choice works on. Run: /usr/bin/python3 curve_fit_reference.py
import numpy as np

x = np.linspace(0, 2, 21)
y = np.exp(x) * np.sin(3 * x) + 0.5
for k in (2, 3, 5):
    c = np.polyfit(x, y, k)[::-1]
    print("{%d, {%s}}," % (k, ", ".join("%.17g" % v for v in c)))

x2 = np.linspace(-1, 1, 41)
y2 = x2**3 - 0.5 * x2 + 0.02 * np.cos(9 * x2)
for k in range(1, 9):
    c = np.polyfit(x2, y2, k)
    print(k, np.sqrt(np.mean((np.polyval(c, x2) - y2) ** 2)))
