/*
 * Backs the toolbar pages with a working copy of the button entries, so edits reach the source
 * only through Ok. The source is held as a span and must outlive the model. The main page adds bar
 * flags, component names and pictures; names wait in a copy until Ok, while pictures live in
 * shared storage and are restored by Cancel.
 */
#include "shell/bars/tool_bar_pages.h"

#include "core/commands/command_table.h"
#include "shell/prefs/shortcuts.h"

namespace orvx {

int& LastToolBarPageGroup() {
  static int group = 0;
  return group;
}

// `working_` is copied from `saved_`, so `saved_` must be declared first in the class: members are
// initialised in declaration order.
ToolBarPageModel::ToolBarPageModel(int kind, std::span<ToolButtonEntry> source)
    : kind_(kind), source_(source), saved_(source.begin(), source.end()), working_(saved_) {}

std::vector<int> ToolBarPageModel::Groups() const {
  std::vector<int> groups;
  for (int g = 0; g < kCommandGroupCount; ++g)
    if (!EntriesOfGroup(g).empty()) groups.push_back(g);
  return groups;
}

std::vector<int> ToolBarPageModel::EntriesOfGroup(int group) const {
  std::vector<int> entries;
  // The results are indexes into `working_`, not positions within the group, and are what SetShown
  // expects. Entries with command id 0 or without an image are left out.
  for (std::size_t i = 0; i < working_.size(); ++i)
    if (working_[i].commandId != 0 && working_[i].group == group && CommandHasImage(working_[i].row))
      entries.push_back(static_cast<int>(i));
  return entries;
}

void ToolBarPageModel::SetShown(int entry, bool shown) {
  if (Valid(entry)) working_[static_cast<std::size_t>(entry)].shown = shown ? 1 : 0;
}

void ToolBarPageModel::ShowAll() {
  for (ToolButtonEntry& e : working_) e.shown = 1;
}

void ToolBarPageModel::HideAll() {
  for (ToolButtonEntry& e : working_) e.shown = 0;
}

void ToolBarPageModel::Defaults() {
  const ToolBarIdInfo table = ToolBarIdTable(kind_);
  // A table without a setting counts as switched on.
  const bool apply = table.setting ? *table.setting != 0 : true;
  SetDefaultShownFlags(kind_, working_.data(), static_cast<int>(working_.size()), apply, nullptr);
}

void ToolBarPageModel::Ok() {
  // Only the shown flag goes back, whereas Cancel restores whole entries. Both stop at the shorter
  // of the two lists.
  for (std::size_t i = 0; i < working_.size() && i < source_.size(); ++i)
    source_[i].shown = working_[i].shown;
}

void ToolBarPageModel::Cancel() {
  for (std::size_t i = 0; i < saved_.size() && i < source_.size(); ++i) source_[i] = saved_[i];
}

MainToolBarsPageModel::MainToolBarsPageModel(const std::array<int, kMainToolBarCount>& barShown)
    : ToolBarPageModel(kMainBarsPageKind, MainEntries()),
      barShown_(barShown),
      savedBarShown_(barShown),
      savedPictures_(ComponentButtonImages()),
      names_(ComponentButtonNames()),
      savedNames_(ComponentButtonNames()) {}

void MainToolBarsPageModel::SetBarShown(int group, bool shown) {
  if (group >= 0 && group < kMainToolBarCount) barShown_[static_cast<std::size_t>(group)] = shown ? 1 : 0;
}

int MainToolBarsPageModel::ComponentButton(int entry) const {
  if (!Valid(entry)) return -1;
  const std::int32_t id = working_[static_cast<std::size_t>(entry)].commandId;
  // Gives the zero-based slot used to index names, or -1 for other commands and for an entry out
  // of range.
  return IsComponentButton(id) ? id - kFirstComponentButton : -1;
}

bool MainToolBarsPageModel::Paintable(int entry) const {
  // ComponentButton also rejects a bad index, so it has to be tested before the entry is read.
  return ComponentButton(entry) >= 0 && DrawsOwnButtonImage(working_[static_cast<std::size_t>(entry)].row);
}

void MainToolBarsPageModel::ShowAll() {
  for (std::size_t i = 0; i < working_.size(); ++i) {
    const int button = ComponentButton(static_cast<int>(i));
    // Component buttons without a name stay hidden; all other entries are shown.
    working_[i].shown = button < 0 || !names_[static_cast<std::size_t>(button)].empty() ? 1 : 0;
  }
  barShown_.fill(1);
}

void MainToolBarsPageModel::Defaults() {
  // Pictures are reset in the shared storage at once, names only in the page's copy. This comes
  // first because the flags below are set with the new names at hand.
  ResetComponentButtonsInto(ComponentButtonImages().data(), names_.data());
  SetDefaultShownFlags(0, working_.data(), static_cast<int>(working_.size()), true, names_.data());
  barShown_.fill(1);
}

int MainToolBarsPageModel::FirstUnknownComponent(
    const std::function<bool(const std::string&)>& exists) const {
  // An unnamed button has nothing to find, shown or not; a name the page
  // opened with is not the user's doing here (the shipped defaults name
  // parts that a library may lack, and their buttons stay hidden).
  for (int button = 0; button < kComponentButtonCount; ++button) {
    const std::string& name = names_[static_cast<std::size_t>(button)];
    if (name.empty() || name == savedNames_[static_cast<std::size_t>(button)]) continue;
    // Without a lookup function no name counts as found, so the first changed, non-empty name is
    // reported.
    if (!(exists && exists(name))) return button;
  }
  return -1;
}

void MainToolBarsPageModel::Ok() {
  ToolBarPageModel::Ok();
  // Pictures need no copying, as they are already in the shared storage.
  ComponentButtonNames() = names_;
}

void MainToolBarsPageModel::Cancel() {
  ToolBarPageModel::Cancel();
  barShown_ = savedBarShown_;
  ComponentButtonImages() = savedPictures_;
  ComponentButtonNames() = savedNames_;
  // The page's own names are reset as well, so that a later Ok would not bring the dropped edits
  // back.
  names_ = savedNames_;
}

}  // namespace orvx
