// The mode words of the simulation context, named: the pass a device load
// is in, the analysis it belongs to, the DC solution of a load, what a
// transient case carries of the last one and the integration method. The
// fields stay 32-bit integers: option tables, state files and peers store
// them, and some callers index or shift by them.
#pragma once

#include <cstdint>

#include "catalog/analysis_kinds.h"

namespace orvx {

// initMode: the pass of a device load.
enum InitModeCode : std::int32_t {
  kInitNone = 0,            // outside a load
  kInitFloat = 1,           // normal Newton iteration from the present solution
  kInitJunction = 2,        // devices start from their junction (or initial) values
  kInitFixed = 3,           // after a junction pass that did not converge: off devices stay off
  kInitSmallSignal = 4,     // the small-signal pass before an AC analysis
  kInitTransientStart = 5,  // the first time point of a transient run
  kInitPredict = 6,         // a time point predicted from the last two accepted ones
};

// analysisMode: what the load is for.
enum AnalysisModeCode : std::int32_t {
  kModeNone = 0,
  kModeDc = 1,
  kModeTransient = 2,
  kModeAc = 3,
};

// The DC solution a load pass is part of (DcSolveKind); kDcNone outside one.
enum DcKindCode : std::int32_t {
  kDcNone = 0,
  kDcOperatingPoint = 1,
  kDcTransientOperatingPoint = 2,  // the operating point of a transient run with initial conditions
  kDcSweep = 3,                    // a DC sweep point
};

// stateVariablesMode: what a transient case takes of the last one.
enum StatesModeCode : std::int32_t {
  kStatesZero = 0,     // starts afresh
  kStatesRead = 1,     // reads the saved states
  kStatesLeave = 2,    // continues from where the last case left
  kStatesRetrace = 3,  // runs again from the saved start
};

// options.integrationMethod (the METHOD option): the others than the
// trapezoidal rule are backward difference formulas.
enum IntegrationMethodCode : std::int32_t {
  kMethodEuler = 0,
  kMethodGear = 1,
  kMethodTrapezoidal = 2,
};
inline constexpr int kIntegrationMethodCount = 3;
// The METHOD option's value names, by code.
inline constexpr const char* kIntegrationMethodNames[kIntegrationMethodCount] = {"EULER", "GEAR", "TRAP"};

}  // namespace orvx
