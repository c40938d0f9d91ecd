// A simulation context of its own, for work that needs one when the caller
// has none at hand (the calculator's derivative without a document). It is
// made empty and freed with its owner.
#pragma once

#include <memory>

namespace orvx {

class CThread;

class OwnedContext {
 public:
  OwnedContext();
  ~OwnedContext();
  OwnedContext(const OwnedContext&) = delete;
  OwnedContext& operator=(const OwnedContext&) = delete;

  CThread& Context() { return *context_; }

 private:
  std::unique_ptr<CThread> context_;
};

}  // namespace orvx
