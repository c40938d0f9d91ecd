#!/usr/bin/env python3
"""Reference spectrum of the FFT window's test waveform (fft_doc_test.cpp).

The source run holds 401 points of
    y(t) = 0.1 + sin(2 pi 1 kHz t) + 0.3 sin(2 pi 3 kHz t + 0.5)
at t = i * 1 ms / 400. The window samples it at N = 64 equally spaced times
k * 1 ms / 64 by linear interpolation and transforms the samples; numpy does
the same here. Prints the values the test checks, as C++ initialisers.
"""
import numpy as np

t_src = np.arange(401) * 1e-3 / 400
y_src = 0.1 + np.sin(2 * np.pi * 1e3 * t_src) + 0.3 * np.sin(2 * np.pi * 3e3 * t_src + 0.5)
n = 64
t = np.arange(n) * 1e-3 / n
x = np.interp(t, t_src, y_src)
X = np.fft.fft(x)
amp = np.abs(X) / n
amp[1:] *= 2
scaled = X / n
scaled[1:] *= 2
re = scaled.real
im = -scaled.imag
phase = np.degrees(np.arctan2(im, re))


def row(name, values):
    print("const double %s[] = {%s};" % (name, ", ".join("%.15g" % v for v in values)))


row("kAmplitude", amp[:9])
row("kReal", re[:9])
row("kImag", im[:9])
row("kPhase", phase[:9])
# THD and IHD with the reference at bin 1, bins 0 .. 8.
ihd = [0.0] * 9
thd = [0.0] * 9
acc = 0.0
for k in range(2, 9):
    acc += amp[k] ** 2
    ihd[k] = 100 * amp[k] / amp[1]
    thd[k] = 100 * np.sqrt(acc) / amp[1]
row("kIhd", ihd)
row("kThd", thd)
# Bins whose magnitude reaches -100 dB (the phase curve's points).
print("const int kPhaseBins[] = {%s};" % ", ".join(str(k) for k in range(n) if 20 * np.log10(max(abs(scaled[k]) * (1 if k == 0 else 1), 1e-50)) >= -100))
