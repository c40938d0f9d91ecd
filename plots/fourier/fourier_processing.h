// The Fourier processing of plotted curves after a run case: a curve whose Y
// expression holds whole-waveform functions (FFT, HARM, THD, NORM ...)
// recorded its functions' arguments in its store during the run; here they
// are resampled onto the equally spaced grid of N points, the expression is
// evaluated over the whole grid in stages (one per whole-waveform function)
// and the results become the curve's points. The other curves of the run
// are resampled onto the same grid. Runs in the document's end-of-branch
// work, once per case context.
#pragma once

#include "expr/eval/evaluate.h"

namespace orvx {

class CG2DDoc;
class CThread;
struct PlotWaveform;

// Processes every curve of the document for the run case of the context.
// 0, 15002 or 15055; a failure is reported here. A DC run has no grid and
// is left alone (0).
int processfft(CG2DDoc& document, CThread& context);

// *usesOut = 1 when some curve's Y expression (compiled for the context)
// has a whole-waveform function; returns 1 when one has a coherence
// function.
int UsesWaveformFunctions(CG2DDoc& document, CThread& context, int* usesOut);

// Frees the pages of the stores of every curve for the context (points and
// page counts 0); mode bit 0 also frees their column tables.
void FreeFFTStores(CG2DDoc& document, CThread& context, int mode);

// RE, IM, MAG, PH and RMS of a spectrum (61, 62, 63, 64, 67) as their plain
// opcodes (35, 36, 37, 38, 45); other opcodes unchanged.
int SpectralOpcodeToPlain(int opcode);

// Value of store row `row` at x, against the abscissae xValues[0 .. upper]
// (ordered: ascending, so a search from 0 may bisect). The interpolation
// order is 1 to 5; points around x are fitted by one polynomial, the order
// lowered while two of them share an abscissa. Returns the index of the
// point left of x, to start the next search from.
int InterpolateStoreRow(const FFTStore& store, double* outRe, double* outIm, double x, int order, bool ordered,
                        int upper, int row, int startIndex, const double* xValues);

// The six AC columns (2, 5, 6, 7, 3, 4 of a curve) at x from the columns'
// values at points 0 .. upper: `values` holds six doubles per point in
// that order, xValues the abscissae. Columns 2/5 and 6/7 are interpolated
// as pairs (a pair whose second value is 0 at both ends stays 0), 3 and 4
// on their own; a point met exactly, or x outside every bracket, gives the
// stored values. Returns the index where the search ended.
int InterpolateACPoint(const double* xValues, const double* values, int upper, bool ordered, double x,
                       int startIndex, double out[6]);

// Registers the processing with the end-of-branch work of the runs.
void InstallFourierProcessing();

}  // namespace orvx
