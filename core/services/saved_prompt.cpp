#include "core/services/saved_prompt.h"

#include "core/errors/fp_guard.h"
#include "core/services/services.h"

namespace orvx {

void SavedPrompt::Save() {
  saved_ = IsMainThread();
  if (saved_) text_ = Services::Status().CurrentPrompt();
}

void SavedPrompt::Restore() {
  if (!saved_) return;
  if (text_.empty())
    Services::Status().ClearPrompt();
  else
    Services::Status().SetPrompt(text_);
  saved_ = false;
}

ScopedPrompt::ScopedPrompt(int stringId) {
  saved_.Save();
  Services::Status().SetPrompt(Services::Strings().GetString(stringId));
}

ScopedPrompt::~ScopedPrompt() { saved_.Restore(); }

}  // namespace orvx
