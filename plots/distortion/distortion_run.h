// The distortion analyses on the plot document: the plot rows a distortion
// run always shows, its time window, its curves by role, the early end of a
// settled harmonic run, and the hooks that tie them into the transient run.
#pragma once

#include <string>

namespace orvx {

class CAnalysisLimitsDoc;
class CG2DDoc;
class CThread;

// Role bits of the fixed rows (in the row's options) and of the curves made
// from them (the row's bit divided by 8).
inline constexpr unsigned kRowSpectrumRole = 0x100;
inline constexpr unsigned kRowInputCurrentRole = 0x200;
inline constexpr unsigned kRowTHDRole = 0x800;
inline constexpr unsigned kRowTHDNRole = 0x1000;
inline constexpr unsigned kRowWaveformRole = 0x2000;

// Writes the fixed rows and the run window of the context. forceRanges
// lets typed X ranges be overwritten (not "Auto" or "AutoAlways");
// evaluate computes the intermodulation window and the Fourier settings;
// keep leaves the rows and F2 alone. 0 or a code (15055 after a report).
int SetDistLimits(CAnalysisLimitsDoc& document, CThread* context, int forceRanges, int evaluate, int keep);
// A harmonic case's stop and start times and Fourier window from the
// context's fundamental (nothing without one); 0.
int SetHarmonicCaseTimes(CAnalysisLimitsDoc& document, CThread& context);
// The stop time of the present set-up.
double GetDistStopTime(CAnalysisLimitsDoc& document, CThread* context);
// The five curve indices from the curves' roles (the last curve of a role wins).
void FindDistCurves(CG2DDoc& document);
// At an accepted point of a harmonic run: *goOn 0 when the THD of the last
// period moved by no more than the tolerance since the test before. 0 or a
// code (15002 out of memory, the transform's code).
int TestTHDConvergence(CAnalysisLimitsDoc& document, CThread& context, int* goOn);
// The input source name from its field.
void CopyDistSourceName(CAnalysisLimitsDoc& document);
// A load resistor for an empty ResLoad field: the other distortion
// analysis's when this circuit has it, else "RLoad" or "RL"; "" for none.
std::string DefaultDistLoad(CAnalysisLimitsDoc& document);
// The TStepRatio field into the run's step factor; 0 or 15055.
int ApplyTimeStepRatio(CAnalysisLimitsDoc& document);
// "Noise Frequency Range=%s to %s" of a two-item NoiseFreqRange field
// (second item first); 0, else the split's code and text left as it was.
int GetNoiseRangeText(CAnalysisLimitsDoc& document, std::string* text);

// The distortion start of an analysis from the menu: the noise asked for
// anew, the plot window, then (not in probe mode) default limits, the fixed
// rows and the limits dialog. 0 or the window's code.
int StartDistortion(CAnalysisLimitsDoc& document);

// Registers the distortion side of the transient run's hooks and of the
// analysis start (after the program's own start-up registrations).
void InstallDistortionRuns();

}  // namespace orvx
