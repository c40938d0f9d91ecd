// The state-variables file ("TOP"): the whole dynamic state a context holds
// after a run (solution copies, integration histories, interface and
// converter states, digital node and output words, pending digital events,
// the step history and the pin-delay tables), so that a later run can start
// from it instead of an operating point. The block's size follows from the
// present circuit; a file of another circuit is refused before a byte of it
// is used.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CThread;

inline constexpr int kStateVariablesWriteVersion = 4;
inline constexpr int kMsgStateVariablesMismatch = 13659;
inline constexpr const char* kStateVariablesTag = "TOP";
inline constexpr const char* kStateVariablesExtension = "TOP";

enum StateFileDirection { kStateFileRead = 0, kStateFileWrite = 1 };

// What a device family with six-value history records lends the file, and
// the family whose set-up runs again after a read. Both are empty until a
// family registers them.
struct StateFileFamilyHooks {
  int (*historyCount)(CThread&) = nullptr;
  void (*saveHistory)(CThread&, int device, double values[6]) = nullptr;
  void (*restoreHistory)(CThread&, int device, const double values[6]) = nullptr;
  int (*setupAfterRead)(CThread&) = nullptr;
};
StateFileFamilyHooks& StateFileHooks();

// The default name: the circuit's path with the extension "TOP" (empty
// without a path).
std::string DefaultStateVariablesName(const std::string& circuitPath);

// CThread::StateVariablesFile: direction 0 reads, 1 writes. Without a name
// the file is named after the circuit document of the context. 0; 15002;
// 15055 after a report (open failure, wrong tag 5355, version or size
// 13659); a write's file code; AddBreakpoint's code.
int StateVariablesFile(CThread& t, int direction, const std::string& name = {});

}  // namespace orvx
