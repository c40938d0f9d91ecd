// The analog-digital interface devices. An A to D device quantizes the
// voltage between an analog node and its reference into one of the named
// states of its DOUTPUT model and drives a digital node with it; a D to A
// device models the output stage that drives an analog node from a digital
// one as two resistors to a low and a high node, whose values come from
// the states of its DINPUT model and ramp linearly over the state's
// switching time. The A to D side cuts the time step so that a threshold
// crossing falls on a time point; the D to A side bounds the step while it
// switches.
#pragma once

#include <cstdint>

#include "digital/digital_network.h"
#include "engine/devices/device.h"

namespace orvx {

class CThread;
class CResistorRecord;

// Offsets of the states in the model value tables: 3k for DOUTPUT state
// k, 4k for DINPUT state k; the DOUTPUT offset 60 is the SX state, the
// state of a voltage in no state's range when SXNAME is given.
inline constexpr int kDoutputValueCount = 64, kDinputValueCount = 82;
inline constexpr int kMaxInterfaceStates = 20;
inline constexpr int kSxState = 60;

// Family indices of the two interface device kinds.
inline constexpr int kFamAtoD = 42, kFamDtoA = 43;

class AtoDInterfaceDevice : public CDevice {
 public:
  std::int32_t digitalNode = 0, analogNode = 0, referenceNode = 0;
  std::int32_t presentState = 0, newState = 0, lastState = 0;  // offsets
  std::int32_t hazardReported = 0;
  std::int32_t gate = 0;
};

class DtoAInterfaceDevice : public CDevice {
 public:
  std::int32_t digitalNode = 0, interfaceNode = 0, lowNode = 0, highNode = 0;
  std::int32_t presentState = 0, appliedState = 0, lastState = 0;  // offsets
  CResistorRecord* rlow = nullptr;
  CResistorRecord* rhigh = nullptr;
  double switchTime = 0, switchStart = 0;
  double rlowNew = 0, rlowOld = 0, rhighNew = 0, rhighOld = 0;
  std::int32_t gate = 0;
};

// The interface fields of the context (a fallback when it has no network).
InterfaceRunState& InterfaceStateOf(CThread& t);

// 1 / max(20, 6 |log10 RELTOL| + 2); log10 of 0 taken as -50.
double DtoAStepFactorFor(double reltol);
// The digital level of a DOUTPUT state letter; -1 when it names none.
int AtoDLevelOfLetter(int letter);

// The state of the watched voltage (an offset); with `report` the hazard
// warning may be printed.
int QuantizeAtoD(CThread& t, AtoDInterfaceDevice& device, bool report);
// Every Newton iteration: in the operating point the digital nodes take
// their states at once; otherwise the crossings inside the step are
// estimated. 0, 15035 (a bad letter of a model without a definition), or
// 15055 after reporting a bad letter.
int AtoDStepControl(CThread& t);
// A solved time point: the digital nodes take their states and the
// digital evaluation runs. 0, 15035 or the evaluation's code.
int EvaluateAtoD(CThread& t);
// Run start: 15033 / 15034 when a model has neither an 'X' nor a '0'.
int InitAtoD(CThread& t, int freshStart);
int InitDtoA(CThread& t, int freshStart);
// A digital node changed: the D to A devices watching it look up their
// state. 15032 when the state has no DINPUT state beyond ITL4 iterations.
int DtoANodeChanged(CThread& t, int node);
// The two resistances of every D to A device (before the families load).
void LoadDtoA(CThread& t);
// After each solved time point: switches start and the step limit is set.
int DtoAStepControl(CThread& t);

}  // namespace orvx
