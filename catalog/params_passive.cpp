// Parameter arrays of the op-amp, the source, switch, core and transmission-line
// models, and the resistor, capacitor and inductor models.

#include "catalog/param_arrays.h"

namespace orvx {

// Op-amp (row 0).
ModelParameter g_opampParams[24] = {
    {"LEVEL", 1, 1, 0, 3, 0, 0, 3, 0, 1, 'L', 0x1201,
     "Model level (1=Ideal model,2=Three stage model,3=Boyle model)", 0},
    {"TYPE", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'L', 0x2201, "1=NPN, 2=PNP, 3=JFET input", 0},
    {"C", 3e-11, 3e-11, 0, 3e-11, 0, 0, 3e-11, 0, 1, '+', 0x201, "Compensation capacitor", 0},
    {"A", 200000, 200000, 0, 200000, 0, 0, 200000, 0, 1, '+', 0x101, "DC open-loop voltage gain", 0},
    {"ROUTAC", 75, 75, 0, 75, 0, 0, 75, 0, 1, '+', 0x1, "AC output resistance", 0},
    {"ROUTDC", 125, 125, 0, 125, 0, 0, 125, 0, 1, 'A', 0x101, "DC output resistance", 0},
    {"VOFF", 0.001, 0.001, 0, 0.001, 0, 0, 0.001, 0, 1, 'A', 0x1, "Offset voltage", 0},
    {"IOFF", 1e-9, 1e-9, 0, 1e-9, 0, 0, 1e-9, 0, 1, 'A', 0x1, "Input offset current", 0},
    {"SRP", 500000, 500000, 0, 500000, 0, 0, 500000, 0, 1, 'A', 0x201, "Positive slew rate (V/Sec)", 0},
    {"SRN", 500000, 500000, 0, 500000, 0, 0, 500000, 0, 1, 'A', 0x201, "Negative slew rate (V/Sec)", 0},
    {"IBIAS", 1e-7, 1e-7, 0, 1e-7, 0, 0, 1e-7, 0, 1, 'A', 0x1, "Input bias current", 0},
    {"VEE", -15, -15, 0, -15, 0, 0, -15, 0, 1, 'A', 0x1, "Negative power supply", 0},
    {"VCC", 15, 15, 0, 15, 0, 0, 15, 0, 1, 'A', 0x1, "Positive power supply", 0},
    {"VPS", 13, 13, 0, 13, 0, 0, 13, 0, 1, 'A', 0x1, "Positive voltage swing", 0},
    {"VNS", -13, -13, 0, -13, 0, 0, -13, 0, 1, 'A', 0x1, "Negative voltage swing", 0},
    {"CMRR", 100000, 100000, 0, 100000, 0, 0, 100000, 0, 1, '+', 0x1, "Common mode rejection ratio", 0},
    {"GBW", 1e6, 1e6, 0, 1e6, 0, 0, 1e6, 0, 1, 'A', 0x1, "Gain bandwidth", 0},
    {"PM", 60, 60, 0, 60, 0, 0, 60, 0, 1, '+', 0x1, "Phase margin", 0},
    {"PD", 0.025, 0.025, 0, 0.025, 0, 0, 0.025, 0, 1, 'A', 0x1, "Power dissipation", 0},
    {"IOSC", 0.02, 0.02, 0, 0.02, 0, 0, 0.02, 0, 1, 'A', 0x1, "Output short-circuit current", 0},
    {"T_MEASURED", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x201,
     "Parameter measured temperature", 0},
    {"T_ABS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x201, "Absolute temperature",
     0},
    {"T_REL_GLOBAL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x201,
     "Relative to current temperature", 0},
    {"T_REL_LOCAL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x201,
     "Relative to AKO model temperature", 0},
};

// Pulse source (row 5).
ModelParameter g_pulseParams[7] = {
    {"VZERO", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x101, "Zero level", 0},
    {"VONE", 5, 5, 0, 5, 0, 0, 5, 0, 1, 'A', 0x201, "One level", 0},
    {"P1", 1e-7, 1e-7, 0, 1e-7, 0, 0, 1e-7, 0, 1, 'G', 0x201, "Time Delay to leading edge", 0},
    {"P2", 1.1e-7, 1.1e-7, 0, 1.1e-7, 0, 0, 1.1e-7, 0, 1, 'A', 0x201, "Time Delay to one level", 0},
    {"P3", 5e-7, 5e-7, 0, 5e-7, 0, 0, 5e-7, 0, 1, 'G', 0x201, "Time Delay to trailing edge", 0},
    {"P4", 5.1e-7, 5.1e-7, 0, 5.1e-7, 0, 0, 5.1e-7, 0, 1, 'A', 0x201, "Time Delay to zero level", 0},
    {"P5", 1e-6, 1e-6, 0, 1e-6, 0, 0, 1e-6, 0, 1, 'G', 0x201, "Repetition period", 0},
};

// Sine source (row 6).
ModelParameter g_sineParams[7] = {
    {"F", 1e6, 1e6, 0, 1e6, 0, 0, 1e6, 0, 1, 'G', 0x201, "Frequency", 0},
    {"A", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'G', 0x201, "Amplitude", 0},
    {"DC", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x101, "DC level", 0},
    {"PH", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x201, "Phase shift in radians", 0},
    {"RS", 0.001, 0.001, 0, 0.001, 0, 0, 0.001, 0, 1, 'G', 0x1, "Source resistance", 0},
    {"RP", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'G', 0x201, "Repetition period of exponential", 0},
    {"TAU", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x201, "Exponential time constant", 0},
};

// Transmission line (row 7): records 0-3 lossless, 4-19 lossy.
ModelParameter g_tlineParams[20] = {
    {"ZO", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Characteristic impedance",
     0},
    {"TD", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Transmission delay", 0},
    {"F", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Frequency for NL", 0},
    {"NL", 0.25, 0.25, 0, 0.25, 0, 0, 0.25, 0, 1, 'A', 0x205, "Relative wavelength", 0},
    {"R", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x5, "Per unit length resistance",
     0},
    {"L", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Per unit length inductance",
     0},
    {"G", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Per unit length conductance", 0},
    {"C", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Per unit length capacitance", 0},
    {"LEN", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Electrical length", 0},
    // Lossy-line tolerances and switches (a switch is on when given non-zero).
    {"REL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Relative tolerance of the slope-change test", 0},
    {"ABS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Absolute tolerance of the slope-change test", 0},
    {"NOSTEPLIMIT", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Time steps may exceed the delay", 0},
    {"NOCONTROL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "No time-step control by the convolution error", 0},
    {"LININTERP", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Linear interpolation of delayed values", 0},
    {"MIXEDINTERP", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Quadratic interpolation, linear where it overshoots", 0},
    {"QUADINTERP", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Quadratic interpolation of delayed values", 0},
    {"COMPACTREL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Relative tolerance of history compaction", 0},
    {"COMPACTABS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Absolute tolerance of history compaction", 0},
    {"TRUNCNR", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "Newton solution for the step of the error control", 0},
    {"TRUNCDONTCUT", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x209,
     "No maximum safe step", 0},
};

// Magnetic core (row 8).
ModelParameter g_coreParams[7] = {
    {"AREA", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x205, "Cross-sectional core area (cm^2)", 0},
    {"PATH", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x205, "Mean magnetic path length (cm)", 0},
    {"GAP", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Length of the air gap (cm)", 0},
    {"MS", 400000, 400000, 1, 400000, 1e10, 1, 400000, 1e10, 1, 'A', 0xf0205,
     "Saturation magnetization (A/m)", 0},
    {"A", 25, 25, 0.001, 25, 100000, 0.001, 25, 100000, 1, 'A', 0xf0205, "Shape parameter (A/m)", 0},
    {"C", 0.001, 0.001, 0.001, 0.001, 2, 0.001, 0.001, 2, 1, 'A', 0xf0205, "Domain wall flexing constant", 0},
    {"K", 25, 25, 0.001, 25, 100000, 0.001, 25, 100000, 1, 'A', 0xf0205, "Domain wall pinning constant", 0},
};

// Voltage-controlled switch (row 10).
ModelParameter g_vswitchParams[6] = {
    {"RON", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x105, "\"On\" resistance", 0},
    {"ROFF", 1e6, 1e6, 0, 1e6, 0, 0, 1e6, 0, 1, 'A', 0x105, "\"Off\" resistance", 0},
    {"VON", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x5, "Control voltage for \"on\" state", 0},
    {"VOFF", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x5, "Control voltage for \"off\" state", 0},
    {"VT", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x5, "Threshold voltage", 0},
    {"VH", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x5, "Hysteresis voltage", 0},
};

// Current-controlled switch (row 11).
ModelParameter g_iswitchParams[6] = {
    {"RON", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x105, "\"On\" resistance", 0},
    {"ROFF", 1e6, 1e6, 0, 1e6, 0, 0, 1e6, 0, 1, 'A', 0x105, "\"Off\" resistance", 0},
    {"ION", 0.001, 0.001, 0, 0.001, 0, 0, 0.001, 0, 1, 'A', 0x5, "Control current for \"on\" state", 0},
    {"IOFF", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x5, "Control current for \"off\" state", 0},
    {"IT", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x5, "Threshold current", 0},
    {"IH", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x5, "Hysteresis current", 0},
};

// Capacitor (row 12).
ModelParameter g_capacitorParams[12] = {
    {"C", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x205, "Capacitance multiplier", 0},
    {"VC1", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Linear voltage coefficient", 0},
    {"VC2", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Quadratic voltage coefficient", 0},
    {"TC1", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Linear temperature coefficient", 0},
    {"TC2", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Quadratic temperature coefficient", 0},
    {"T_MEASURED", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Parameter measured temperature", 0},
    {"T_ABS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Absolute temperature",
     0},
    {"T_REL_GLOBAL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Relative to current temperature", 0},
    {"T_REL_LOCAL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Relative to AKO model temperature", 0},
    {"LS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Series inductance", 0},
    {"RP", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Parallel resistance", 0},
    {"RS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Series resistance", 0},
};

// Inductor (row 13).
ModelParameter g_inductorParams[11] = {
    {"L", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x205, "Inductance multiplier", 0},
    {"IL1", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Linear current coefficient", 0},
    {"IL2", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Quadratic current coefficient", 0},
    {"TC1", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Linear temperature coefficient", 0},
    {"TC2", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Quadratic temperature coefficient", 0},
    {"T_MEASURED", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Parameter measured temperature", 0},
    {"T_ABS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Absolute temperature",
     0},
    {"T_REL_GLOBAL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Relative to current temperature", 0},
    {"T_REL_LOCAL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Relative to AKO model temperature", 0},
    {"CP", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x20f, "Parallel capacitance", 0},
    {"RS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x20f, "Series resistance", 0},
};

// Resistor (row 14).
ModelParameter g_resistorParams[11] = {
    {"R", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x10f, "Resistance multiplier", 0},
    {"TC1", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x20f, "Linear temperature coefficient", 0},
    {"TC2", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x20f, "Quadratic temperature coefficient", 0},
    {"TCE", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x20f, "Exponential temperature coefficient", 0},
    {"NM", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'A', 0x201, "Noise multiplier", 0},
    {"T_MEASURED", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Parameter measured temperature", 0},
    {"T_ABS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205, "Absolute temperature",
     0},
    {"T_REL_GLOBAL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Relative to current temperature", 0},
    {"T_REL_LOCAL", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x205,
     "Relative to AKO model temperature", 0},
    {"CP", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x201, "Parallel capacitance", 0},
    {"LS", kNotGiven, kNotGiven, 0, kNotGiven, 0, 0, kNotGiven, 0, 1, 'A', 0x201, "Series inductance", 0},
};

}  // namespace orvx
