// The ten compact-model kit families in the engine ("Juncap 4" to "Mosfet PSP
// NQS"): the generic operations the engine runs on their records through the
// kit binding (kit_binding.h). Set-up and load are the base header's slots
// (CDeviceHeader::SetupDevices, LoadDevices); the convergence check, noise,
// case start and state exchange are members of the headers and records.
#pragma once

#include <string>
#include <vector>

#include "engine/devices/kit_binding.h"

namespace orvx {

class CDevice;
struct LoadContext;

// Address of the named output value of a kit record, or null (names
// compared without regard to case, by the binding that holds the record).
double* FindKitValue(const CDevice* record, const char* name);

// A choice of the stepping dialog.
struct StepChoice {
  std::string name;
  int kind = 0;
  std::string part;
};
inline constexpr int kStepChoiceKitValue = 8;

// For a kit model type: each parameter flagged 0x800 as "value.<name>" in
// lower case, of kind 8, for the part. Nothing for other types.
void AddKitStepParameters(int modelType, std::vector<StepChoice>& list, const char* partName);

// Whether a context's circuit has families that evaluate through the kit.
bool IsKitFamily(int family);

// Called inside a catch: a kit failure stops the walk, reported against the
// failing record (none: before any) with the method's name on the stack text.
int ReportKitFailure(LoadContext& t, CDevice* record, const char* method);

}  // namespace orvx
