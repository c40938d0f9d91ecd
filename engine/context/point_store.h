// The paged store of run data every simulation context is built on. The
// analysis drivers own the store itself; this base holds what the context
// needs of it now: its name and the set-up call a run makes, with a
// headless default that keeps nothing.
#pragma once

#include <string>

namespace orvx {

class CThread;

class CPointStore {
 public:
  CPointStore() = default;
  virtual ~CPointStore() = default;
  CPointStore(const CPointStore&) = delete;
  CPointStore& operator=(const CPointStore&) = delete;

  // Prepares the store for a run with that many columns; 0, or 15055 when
  // the store cannot be made.
  virtual int Setup(CThread* context, int columns);

  // "%s_%s_%d": the circuit file name without its folder, the name of the
  // run's plot document and the context's thread index.
  void SetStoreName(const char* circuitPath, const char* plotName, int threadIndex);
  const std::string& StoreName() const { return storeName_; }
  int Columns() const { return columns_; }

 protected:
  std::string storeName_;
  int columns_ = 0;
};

}  // namespace orvx
