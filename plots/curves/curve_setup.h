// Curves of a run made from the analysis limits' plot rows: the flag words
// the set-up passes on, the state it keeps in the plot document between the
// rows and between accumulated runs, and the program-wide switch of the
// curve-domain check. The operations are members of CAnalysisLimitsDoc
// (curve_setup.cpp, add_curve.cpp, curve_ranges.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/context/plot_curves.h"

namespace orvx {

// Add-curve flag bits (CAnalysisLimitsDoc::AddCurve, argument c).
inline constexpr std::uint32_t kAddNoRow = 0x01;         // default X, no row settings, units "None"
inline constexpr std::uint32_t kAddSilent = 0x02;        // expansion errors are not reported
inline constexpr std::uint32_t kAddListItem = 0x04;      // one item of a row's list (gets its own row)
inline constexpr std::uint32_t kAddFreshExtents = 0x20;  // never restore saved extents
inline constexpr std::uint32_t kAddTolerant = 0x40;      // a failing curve is discarded with 15057
inline constexpr std::uint32_t kAddWaveformScan = 0x80;  // passed to the waveform-function scan

// Curve kind bits (argument b): a Y curve of its own, X on the run's column.
inline constexpr std::uint32_t kYCurve = 0x4;

// A curve skipped by a tolerant set-up (its failing grid column stored).
inline constexpr int kErrCurveDiscarded = 15057;

// Row flag bits that choose a curve kind, and the kinds they give.
int CurveKindBits(std::uint32_t rowFlags);
// Row flag bits that make a distortion analysis's row give its own X axis.
inline constexpr std::uint32_t kRowDistortionX = 0x3B00;

// Add-curve flags of the Y curve (plotted row) and of the X curve of a row
// with its own X axis: list items are tolerant; +0x20 outside a full
// set-up, +0x40 when failures are marked.
std::uint32_t YCurveAddFlags(bool listItem, bool silent, bool fullSetup, bool markFailures);
std::uint32_t XCurveAddFlags(bool listItem, bool silent, bool fullSetup, bool markFailures);

// Extents of one curve kept from one accumulated run to the next.
struct SavedCurveExtents {
  std::vector<std::int32_t> firstPoint, lastPoint;
  CurveExtents extents;
  std::int32_t lastIndex = -1;
};

// What the set-up keeps in the plot document.
struct CurveSetupState {
  std::int32_t plotCount = 0;   // rows plotted in this set-up
  std::int32_t xRowFlag = 0;    // a used row gives its own X axis
  std::int32_t lastCurve = -1;  // index of the last curve made
  // Tolerant set-up: a failing curve is removed and its item marked, so
  // later contexts skip it (the analysis's "ignore expression errors").
  std::int32_t markFailures = 0;
  std::int32_t accumulatePlots = 0;  // "Accumulate Plots"
  std::int32_t accumulatedRuns = 0;  // runs accumulated so far
  std::int32_t keepFirstPoint = 0;   // whole-waveform curves count their first point too
  std::int32_t measurementCount = 0; // the document's measurement objects
  std::int32_t domainReports = 0;    // domain warnings of this run
  std::int32_t divisions[2] = {10, 10};  // grid divisions of the X and Y axes
  std::vector<SavedCurveExtents> saved;
  std::vector<std::int32_t> contextCurves;  // curves made per context index
};

// The program-wide switch of the curve-domain check ("X=%s, Y=%s" warnings);
// a warning's "do not show again" box clears it. On by default; read and
// written on the user-interface thread.
int& CurveDomainCheck();

}  // namespace orvx
