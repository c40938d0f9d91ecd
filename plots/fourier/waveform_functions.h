// The whole-waveform functions of expressions (FFT, HARM, THD, CS and the
// rest): after a run their arguments are resampled onto the N-point grid of
// the context's FFTSetup, and ApplyWaveformFunction computes one function
// call on whole arrays, keyed by the function's opcode. The result replaces
// the first argument's arrays.
#pragma once

#include "engine/fourier/fft_setup.h"
#include "engine/fourier/fourier_transform.h"

namespace orvx {

class CThread;

// Opcodes of the whole-waveform functions in the expression symbol table.
// 61 ... 67 are given to RE, IM, MAG, PH and RMS of a spectrum.
enum WaveformOpcode : int {
  kOpHarm = 47,
  kOpFft = 48,
  kOpFfts = 49,
  kOpFs = 50,
  kOpIft = 51,
  kOpIfts = 52,
  kOpConj = 53,
  kOpRes = 54,
  kOpCmul = 55,
  kOpCs = 56,
  kOpCc = 57,
  kOpAs = 58,
  kOpAc = 59,
  kOpCoh = 60,
  kOpSpectrumRe = 61,
  kOpSpectrumIm = 62,
  kOpSpectrumMag = 63,
  kOpSpectrumPh = 64,
  kOpSpectrumRms = 67,
  kOpThd = 69,
  kOpIhd = 70,
  kOpNorm = 71,
  kOpNormMin = 72,
  kOpNormMax = 73,
  kOpHa = 74,
  kOpHe = 75,
  kOpHo = 76,
  kOpHarmn = 77,
  kOpThdn = 78,
};

// The plot document's loans for one processing: a scratch array of N
// doubles, the frequency of every spectrum line (for bandwidth merging) and
// the run's noise record (fundamental magnitude, noise value) of a
// harmonic-distortion run, or null.
struct WaveformFunctionWork {
  double* scratch = nullptr;
  const double* lineFrequencies = nullptr;
  double* noiseRecord = nullptr;
};

// 0, 15002 when a transform or a work array runs out of memory, or the
// result of the helper the opcode uses. Any other opcode changes nothing.
int ApplyWaveformFunction(CG2DThread& thread, const FFTSetup& setup, WaveformFunctionWork& work,
                          const FourierRequest& request, int opcode, double* a0Re, double* a0Im, double* a1Re,
                          double* a1Im, double* a2Re, double* a2Im, double* phaseOut, int* fundamentalOut);
// The same on a simulation context's transforms and settings.
int ApplyWaveformFunction(CThread& context, WaveformFunctionWork& work, const FourierRequest& request, int opcode,
                          double* a0Re, double* a0Im, double* a1Re, double* a1Im, double* a2Re, double* a2Im,
                          double* phaseOut, int* fundamentalOut);

// Line j with bandwidth B_j != 0 becomes the sum of the lines whose
// frequency lies strictly within f_j +- B_j/2. 0 or 15002.
int MergeBandwidth(const double* lineFrequencies, int n, double re[], double im[], const double bandwidth[]);
// THD, IHD or THDN in percent of the fundamental at line k0 of F.
int DistortionLines(const FFTSetup& setup, int opcode, int n, double re[], double im[], double frequency,
                    int* fundamentalOut, double* noiseRecord);
// Every line divided by line index (guarded complex division).
void DivideLinesBy(int n, double re[], double im[], int index);
// CS, CC, AS and AC of u (and v), into u; sampleStep is the grid step.
int CrossSpectra(CG2DThread& thread, const FourierRequest& request, int n, int opcode, double uRe[], double uIm[],
                 double vRe[], double vIm[], double sampleStep);

}  // namespace orvx
