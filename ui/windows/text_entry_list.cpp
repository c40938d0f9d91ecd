/*
 * Keeps the list of texts the user can paste, newest first, and lets one be picked by name.
 * AddText works out a name, drops an equal text and puts the new entry in front; PickText shows
 * the names and fetches the chosen text through NthText.
 */
#include "ui/windows/text_entry_list.h"

#include <QInputDialog>
#include <QStringList>
#include <algorithm>

#include "core/text/rich_text.h"

namespace orvx {
namespace {

constexpr std::size_t kNameLength = 40;

// The entry's name: the first line of its plain text, cut short.
std::string EntryName(const std::string& plain) {
  std::string name = plain.substr(0, plain.find_first_of("\r\n"));
  if (name.size() > kNameLength) name = name.substr(0, kNameLength) + "...";
  return name;
}

}  // namespace

std::vector<std::string> CTextEntryList::EntryNames() {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& e : entries_) names.push_back(e.name);
  return names;
}

std::string CTextEntryList::NthText(int n) {
  // An empty string answers an index outside the list, including the -1 of a failed name search.
  if (n < 0 || n >= static_cast<int>(entries_.size())) return {};
  return entries_[static_cast<std::size_t>(n)].text;
}

std::string CTextEntryList::PickText(QWidget* parent) {
  if (entries_.empty()) return {};
  QStringList names;
  for (const Entry& e : entries_) names << QString::fromStdString(e.name);
  bool ok = false;
  const QString chosen =
      QInputDialog::getItem(parent, QObject::tr("Paste from List"), QString(), names, 0, false, &ok);
  if (!ok) return {};
  const int index = static_cast<int>(names.indexOf(chosen));
  return NthText(index);
}

void CTextEntryList::AddText(QWidget* /*parent*/, const std::string& text) {
  if (text.empty()) return;
  Entry entry{{}, text, false};
  RichText rich;
  // Text that starts like RTF but does not load is kept as plain text, named by its raw first
  // line.
  if (text.compare(0, 5, "{\\rtf") == 0 && rich.Load(text)) {
    entry.rtf = true;
    entry.name = EntryName(rich.Plain());
  } else {
    entry.name = EntryName(text);
  }
  // A text that begins with a line break has an empty first line and would have no name.
  if (entry.name.empty()) entry.name.assign(1, ' ');  // a blank line still shows in the menu
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.text == text; }),
      entries_.end());
  entries_.insert(entries_.begin(), std::move(entry));
}

}  // namespace orvx
