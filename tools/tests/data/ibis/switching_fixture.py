#!/usr/bin/env python3
"""Writes switching.ibs: a push-pull buffer whose V-t tables are the
solution of its own equations, so a translation that recovers the switching
coefficients must reproduce them.

The buffer drives through 20 ohm pull-up and pull-down tables (VCC 3.3 V)
into 1 pF of C_comp and a 50 ohm fixture. Rising edge: Ku goes 0 -> 1 and
Kd 1 -> 0 linearly over 1 ns from 0.2 ns; falling edge the other way. Each
edge is solved (scipy, tight tolerances) for fixtures at 0 V and 3.3 V.
Run: python3 switching_fixture.py > switching.ibs
"""
import numpy as np
from scipy.integrate import solve_ivp

VCC, R_TABLE, C_COMP, R_FIX = 3.3, 20.0, 1e-12, 50.0
T_END, STEP = 3e-9, 0.1e-9


def ramp(t):
    return float(np.clip((t - 0.2e-9) / 1e-9, 0.0, 1.0))


def solve(rising, v_fix):
    def ku(t):
        return ramp(t) if rising else 1 - ramp(t)

    def rhs(t, v):
        k = ku(t)
        return [(k * (VCC - v[0]) / R_TABLE - (1 - k) * v[0] / R_TABLE - (v[0] - v_fix) / R_FIX) / C_COMP]

    # The steady state before the edge.
    k0 = ku(0)
    g = k0 / R_TABLE + (1 - k0) / R_TABLE + 1 / R_FIX
    v0 = (k0 * VCC / R_TABLE + v_fix / R_FIX) / g
    times = np.arange(0, T_END + STEP / 2, STEP)
    sol = solve_ivp(rhs, (0, T_END), [v0], t_eval=times, rtol=1e-10, atol=1e-12, max_step=1e-12)
    return times, sol.y[0]


def table(rows):
    return "\n".join(f"{v:8.3f}  {i:12.6e}  {i:12.6e}  {i:12.6e}" for v, i in rows)


print("""[IBIS Ver]   3.2
[File Name]  switching.ibs
[File Rev]   1.0
[Date]       Dec 29 2026
[Source]     Written by switching_fixture.py
[Notes]      A buffer whose waveforms solve its own tables.
             Second line of notes.
[Component]  SWCHIP
[Manufacturer] Test Works
[Package]
R_pkg        0.1    0.1    0.1
L_pkg        1nH    1nH    1nH
C_pkg        0.5pF  0.5pF  0.5pF
[Pin]  signal_name  model_name
A1     DATA1        BUF
A2     DATA2        BUF
A3     DATA3        XYZ
A4     ECL1         ECLIN
|
[Model]  BUF
Model_type  Output
Polarity    Non-Inverting
Vinl = 0.8V
Vinh = 2.0V
C_comp  1pF  1pF  1pF
[Voltage Range]  3.3  3.3  3.3""")
volts = np.linspace(-3.3, 6.6, 10)
print("[Pulldown]")
print(table([(v, v / R_TABLE) for v in volts]))
print("[Pullup]")
print(table([(v, -v / R_TABLE) for v in volts]))
for kind, rising in (("Rising", True), ("Falling", False)):
    for v_fix in (0.0, 3.3):
        t, v = solve(rising, v_fix)
        print(f"[{kind} Waveform]\nR_fixture = {R_FIX:g}\nV_fixture = {v_fix:g}")
        print("\n".join(f"{x * 1e9:.2f}ns  {y:.6f}  {y:.6f}  {y:.6f}" for x, y in zip(t, v)))
print("""|
[Model]  ECLIN
Model_type  Input_ECL
C_comp  1pF  1pF  1pF
[Voltage Range]  -5.2  -5.0  -5.5
|
[End]""")
