// The program's clipboard list: texts and rich texts the user keeps for
// pasting into edit fields and rich-edit controls. The newest entry comes
// first and is the current one; each is named by the start of its text.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/edit2.h"

namespace orvx {

class CTextEntryList : public ITextEntryList {
 public:
  struct Entry {
    std::string name;
    std::string text;  // plain text, or RTF
    bool rtf = false;
  };
  std::vector<std::string> EntryNames() override;
  std::string NthText(int n) override;
  std::string PickText(QWidget* parent) override;
  // An empty text adds nothing; a text already held moves to the front.
  void AddText(QWidget* parent, const std::string& text) override;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace orvx
