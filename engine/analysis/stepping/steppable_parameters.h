// The names a stepping dialog offers for a model type: its model parameters
// by their records' stepping flags, and the device-line parameters of a kit
// model type as "value.<name>" of the part.
#pragma once

#include <string>
#include <vector>

namespace orvx {

// Which of a model type's parameters the list holds.
struct SteppableParameterFilter {
  bool shortList = false;           // only records offered by default (flag 0x100)
  bool leaveOutRestricted = false;  // the dialog mode that leaves out records with flag 0x200
};

// ListSteppableParameters: names of the number-valued records of modelType,
// in record order, never those marked as not steppable (flag 0x400).
std::vector<std::string> ListSteppableParameters(int modelType, SteppableParameterFilter filter);

// "value.<name>" for each device-line record of a kit model type (flag
// 0x800), in record order: what a part of that type may step as its own.
std::vector<std::string> ListSteppableInstanceParameters(int modelType);

}  // namespace orvx
