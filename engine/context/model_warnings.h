// The run-time warnings about models that an analysis document collects while
// its runs bind and check models. Kept apart from the model binding so the
// document can hold the list without the binding code.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/context/run_messages.h"

namespace orvx {

// Run-time warnings about models (the analysis document's list; shared by
// run threads, so every change takes the lock).
struct ModelWarning {
  std::string text;
  int entryIndex = -1;
  int kind = 0;  // 1 unknown parameter, 2 given twice, 3 a model check's warning
  std::string modelName;
  SourcePos place;
  // Out-of-range values (kinds 5 too small, 6 too big): the value, the
  // parameter's index and model type, and the file the model came from.
  double value = 0;
  int parameterIndex = -1;
  int modelType = -1;
  std::string path;
};
class ModelWarningList {
 public:
  int AddRunWarning();
  void FreeRunWarnings();
  int Record(const ModelWarning& warning);
  std::vector<ModelWarning> Snapshot() const;

 private:
  mutable std::mutex lock_;
  std::vector<ModelWarning> warnings_;
};

}  // namespace orvx
