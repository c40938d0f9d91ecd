// A scratch text document that lends its simulation context to a library
// search made for a dialog (no analysis uses it); the context's generated
// data are freed and the document deleted when it goes.
#pragma once

#include "engine/spice/library_search.h"

namespace orvx {

class CCTDoc;
class CThread;

class ScratchSearchContext {
 public:
  // `label` becomes the context's file label (what its messages name).
  explicit ScratchSearchContext(const char* label);
  ~ScratchSearchContext();
  ScratchSearchContext(const ScratchSearchContext&) = delete;
  ScratchSearchContext& operator=(const ScratchSearchContext&) = delete;
  // Null when no scratch document could be made.
  CThread* Context() const { return context_; }
  // An empty library list of the context.
  LibraryList Libraries() const;

 private:
  CCTDoc* document_ = nullptr;
  CThread* context_ = nullptr;
};

}  // namespace orvx
