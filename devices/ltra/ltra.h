// The lossy transmission line family: a two-port line of length LEN with
// per-unit-length R, L, G and C, whose two branch equations convolve the
// stored histories of the port voltages and currents with the line's three
// impulse responses. Four kinds are simulated, chosen per model from which
// of R, L, G, C are non-zero: RLC, RC, RG (DC form only) and the lossless
// LC line (a pure delay).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/devices/family_descriptor.h"

namespace orvx {

struct SmallSignalContext;

class CDeviceHeader;
class CLossyLineRecord;
class CThread;
struct LoadContext;
struct TransientContext;
class OperatingPointListing;
struct ModelRecord;

// Working values of a TRN model. Slots 0-19 are the model's parameters (the
// lossless line's four, R, L, G, C, LEN, then the lossy line's tolerances
// and switches); the rest are working values of the two line families.
enum LtraSlot {
  kLtraTd = 1,  // TD, overwritten with the computed delay of RLC and LC lines
  kLtraR = 4,
  kLtraL = 5,
  kLtraG = 6,
  kLtraC = 7,
  kLtraLen = 8,
  kLtraRel = 9,
  kLtraAbs = 10,
  kLtraNoStepLimitSwitch = 11,
  kLtraNoControlSwitch = 12,
  kLtraLinearSwitch = 13,
  kLtraMixedSwitch = 14,
  kLtraQuadraticSwitch = 15,
  kLtraCompactRelGiven = 16,  // COMPACTREL as given; the check copies it to slot 40
  kLtraCompactAbsGiven = 17,  // COMPACTABS as given; to slot 42
  kLtraNewtonSwitch = 18,
  kLtraNoCutSwitch = 19,
  kLtraStepLimitKind = 20,
  kLtraLosslessMarker = 21,
  kLtraH1First = 22,
  kLtraH2First = 23,
  kLtraH3First = 24,
  kLtraCapacity = 25,
  kLtraZ0 = 26,
  kLtraY0 = 27,
  kLtraAlpha = 28,
  kLtraBeta = 29,
  kLtraAttenuation = 30,
  kLtraCByR = 31,
  kLtraRclsq = 32,
  kLtraH1Integral = 33,
  kLtraH2Integral = 34,
  kLtraH3Integral = 35,
  kLtraRgCosh = 36,
  kLtraRgR = 37,
  kLtraRgG = 38,
  kLtraAuxIndex = 39,
  kLtraCompactRel = 40,
  kLtraChopTolerance = 41,
  kLtraCompactAbs = 42,
  kLtraMaxSafeStep = 43,
  kLtraControlKind = 44,
  kLtraInterpolation = 45,
  kLtraKind = 46,
  kLtraQuad1 = 47,
  kLtraQuad2 = 48,
  kLtraQuad3 = 49,
  kLtraLin2 = 50,
  kLtraLin3 = 51,
  kLtraSlotCount = 52
};

// Line kinds, interpolation kinds, step-limit and control kinds.
inline constexpr int kLtraRlc = 37, kLtraRc = 38, kLtraRg = 39, kLtraLc = 40, kLtraRl = 41;
inline constexpr int kLtraLinear = 34, kLtraQuadratic = 35, kLtraMixed = 36;
inline constexpr int kLtraStepLimitDelay = 32, kLtraStepLimitNone = 33;
inline constexpr int kLtraControlOn = 26, kLtraControlOff = 28;

// Result codes of the family.
inline constexpr int kLtraUnsupportedKind = 14181;
inline constexpr int kLtraDelayedBeforeHistory = 14182;
inline constexpr int kLtraNoLength = 14183;
inline constexpr int kLtraErrorNoPoint = 14184;
inline constexpr int kLtraTooFewValues = 14185;
inline constexpr int kLtraSharedModelValues = 14186;

// ---- numeric functions
double BesselI0Exp(double x);                    // I0(x)·e^-x (e^-|x| from 3.75 on)
double BesselI1Exp(double x);                    // I1(|x|)·e^-|x|, odd in x
double BesselI0Scaled(double x, double b);       // I0(x)·e^b
double BesselI1OverXScaled(double x, double b);  // (I1(x)/x)·e^b
double ErfcApprox(double x);
double LtraH2(double t, double td, double alpha, double beta);
double LtraH3Integral(double t, double td, double beta);
double LtraH1Term(double t, double beta);   // twice-integrated h1' of an RLC line
double LtraRCStepTerm(double t, double k);  // k = R·C·LEN²
double LtraIntLinear(double lo, double hi, double ya, double yb, double t1, double t2);
double LtraIntLinear2(double lo, double hi, double other, double ya, double yb, double t1, double t2);
double LtraIntLinear3(double lo, double hi, double second, double third, double ya, double yb, double t1,
                      double t2);
int LtraStraightLine(double x1, double y1, double x2, double y2, double x3, double y3, double rel,
                     double abs);
int LtraLinearFactors(double t, double t1, double t2, double* f2, double* f3);
int LtraQuadraticFactors(double t, double t1, double t2, double t3, double* f1, double* f2, double* f3);
// The delayed value of history h at index i by the interpolation kind and
// the model's factors (quadratic needs i > 0).
double LtraInterpolate(const double* model, int kind, const std::vector<double>& h, int i);

// ---- coefficients of the convolutions (first[3] the present point's)
int LtraRLCCoefficients(double first[3], std::vector<double>* arrays[3], int capacity, double td,
                        double alpha, double beta, double time, const double* timePoints, int n, double chop,
                        double* aux);
int LtraRCCoefficients(double first[3], std::vector<double>* arrays[3], int capacity, double cByR,
                       double rclsq, double time, const double* timePoints, int n, double chop);

// ---- model check, preparation and device values
int LtraCheck(LoadContext& t);
int LtraPrepare(LoadContext& t);
void LtraRGCoefficients(double* model);
int LtraCalcRPN(CDeviceHeader& header);
// The devices' own R, L, G, C into their models before the check reads
// them; lines of one model whose own values differ are refused (14186 is
// reported, 15055 returned).
int LtraDeviceValues(LoadContext& t);
void LtraDeclareNodeLinks(CDeviceHeader& header, int pass);
// Whether the model is one of this family's (its lossless marker is not 1);
// its working values are grown to the family's 52 slots.
bool IsLossyModel(ModelRecord& model);

// ---- matrix set-up and load
// Whether a device of the family uses the model.
bool LtraModelUsed(CDeviceHeader& header, const ModelRecord& model);
int LtraSetup(CDeviceHeader& header);
int LtraLoad(CDeviceHeader& header);

// ---- the run's time points and the per-model coefficient arrays
struct LtraModelArrays {
  std::vector<double> h1, h2, h3;
};
struct LtraRun {
  std::vector<double> timePoints;  // t[0..timeIndex]
  int timeIndex = 0;
  double growthIncrement = 10;
  std::vector<std::pair<const ModelRecord*, LtraModelArrays>> models;
  LtraModelArrays& ArraysOf(const ModelRecord* model);
};
// The run's record of the context (made on first use, freed by LtraFree).
LtraRun& LtraRunOf(const LoadContext& t);

// After an accepted time point (the first right after the operating point,
// in iteration mode 5): grows and fills the coefficient arrays and the
// histories, compacts three points on a straight line. 0 or 15002.
int LtraStore(TransientContext& t);
// The transient driver's part for the lines: t[0] = the start time at the
// first point, then each accepted time appended; then LtraStore.
int LtraAcceptTimePoint(TransientContext& t);
void LtraFree(TransientContext& t);
// Bounds the proposed step *step by delay, slope changes, the maximum safe
// step and the convolution's truncation error.
int LtraTruncate(TransientContext& t, double* step);
int LtraTruncError(TransientContext& t, const CLossyLineRecord& line, double time, double* error);

// The small-signal stamps (flag 0) and the ports' power (flag 1); 0,
// the coefficient expressions' code or 14181.
int LtraAC(SmallSignalContext& t, int flag);

// The transient run's line hooks: accept, truncation and free.
extern const FamilyRunServices kLossyLineRunServices;

// The operating-point listing of the family's devices.
void ListLossyLines(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
