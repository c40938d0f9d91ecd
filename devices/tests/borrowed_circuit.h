// A test's hand-built context lent to a circuit document for a plot
// document's run.
#pragma once

#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx::testing {

// A test's hand-built context as context 0 of a circuit document, so that a
// plot document's run finds it; the document's own context comes back when
// the borrow ends. Its runs keep to that one context (no other is filled
// from a document).
class BorrowedCircuit {
 public:
  ~BorrowedCircuit() { Release(); }
  // The circuit document with `t` as its context 0, owner of `plot`; null
  // when out of memory.
  CCTDoc* Lend(CThread& t, CG2DDoc& plot) {
    Release();
    circuit_ = NewCTDocument(2);
    if (!circuit_) return nullptr;
    circuit_->runThreadCount = 1;
    own_ = circuit_->threads[0];
    circuit_->threads[0] = &t;
    context_ = &t;
    t.ownerDocument = circuit_;
    t.contextIndex = t.threadIndex = 0;
    plot.ownerDoc = circuit_;
    return circuit_;
  }
  void Release() {
    if (!circuit_) return;
    circuit_->threads[0] = own_;
    context_->ownerDocument = nullptr;
    context_->runPlotDocument = nullptr;
    delete circuit_;
    circuit_ = nullptr;
  }

 private:
  CCTDoc* circuit_ = nullptr;
  CThread* own_ = nullptr;
  CThread* context_ = nullptr;
};

}  // namespace orvx::testing
