/*
 * Borrows a context from a temporary document; when none could be made, the library list is built
 * from a null context and index 0.
 */
#include "schematic/library/scratch_search.h"

#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {

ScratchSearchContext::ScratchSearchContext(const char* label) {
  document_ = NewCTDocument(kDocSpiceText);
  context_ = document_ ? GetDocThread(document_) : nullptr;
  if (context_) context_->SetFileNameIndex(label);
}

ScratchSearchContext::~ScratchSearchContext() {
  // Freed first, while the document that supplied the context still exists.
  if (context_) context_->FreeAllObjects();
  delete document_;
}

LibraryList ScratchSearchContext::Libraries() const {
  return LibraryList(context_, context_ ? context_->contextIndex : 0);
}

}  // namespace orvx
