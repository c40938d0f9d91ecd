#!/usr/bin/python3
# Reference weights of the data windows at t = i/20 over W = 1 (21 points),
# from scipy.signal.windows: prints the table embedded in
# data_windows_test.cpp. Run: /usr/bin/python3 data_windows_reference.py
import numpy as np
from scipy.signal import windows as w

M = 21
t = np.arange(M) / (M - 1)
rows = [
    (200, w.barthann(M)),
    (201, w.blackman(M)),
    (202, w.blackmanharris(M)),
    (203, w.nuttall(M)),  # scipy's nuttall holds the Blackman-Nuttall terms
    (204, np.sin(np.pi * t)),
    (205, w.general_cosine(M, [1, 1.93, 1.29, 0.383, 0.032])),
    (206, w.gaussian(M, std=(M - 1) / 8)),
    (207, w.hamming(M)),
    (208, w.hann(M)),
    (209, w.kaiser(M, 3 * np.pi)),  # exact I0: compared within 1e-3
    (210, w.lanczos(M)),
    (211, w.general_cosine(M, [0.355768, 0.487396, 0.144232, 0.012604])),
    (212, w.bartlett(M)),
    (213, w.tukey(M, 0.6)),
]
for id, values in rows:
    print("    {%d, {%s}}," % (id, ", ".join("%.17g" % v for v in values)))
