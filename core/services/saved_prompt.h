// Puts the status prompt back after a passing one: a step that shows its own
// prompt while it works saves the prompt shown before and restores it when
// it ends. Only the main thread owns the prompt; elsewhere nothing happens.
#pragma once

#include <string>

namespace orvx {

class SavedPrompt {
 public:
  void Save();
  void Restore();

 private:
  std::string text_;
  bool saved_ = false;
};

// Saves the prompt, shows the text of a string id, and restores the saved
// prompt when the scope ends (the prompt sink posts from other threads).
class ScopedPrompt {
 public:
  explicit ScopedPrompt(int stringId);
  ~ScopedPrompt();
  ScopedPrompt(const ScopedPrompt&) = delete;
  ScopedPrompt& operator=(const ScopedPrompt&) = delete;

 private:
  SavedPrompt saved_;
};

}  // namespace orvx
