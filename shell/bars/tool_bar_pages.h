// What the tool-bar customise pages edit, apart from their windows: working
// and saved copies of a bar's entries, so that OK and Apply put the working
// choice in place and Cancel puts back what was there when the page opened
// (an earlier Apply included). The main bars' page also edits the bars'
// visibility and the component buttons' names and pictures.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "shell/bars/button_images.h"
#include "shell/bars/toolbar_ids.h"

namespace orvx {

inline constexpr int kMainToolBarCount = 8;
inline constexpr int kMainBarsPageKind = -1;

// The group list's selection, remembered between pages for the process.
int& LastToolBarPageGroup();

class ToolBarPageModel {
 public:
  // kind: the window kind whose bar source belongs to, kMainBarsPageKind for
  // the main entries.
  ToolBarPageModel(int kind, std::span<ToolButtonEntry> source);
  virtual ~ToolBarPageModel() = default;

  int Kind() const { return kind_; }
  // The groups with at least one command that has an image, in order.
  std::vector<int> Groups() const;
  // The working entries of group whose command has an image.
  std::vector<int> EntriesOfGroup(int group) const;
  const std::vector<ToolButtonEntry>& Working() const { return working_; }
  void SetShown(int entry, bool shown);
  virtual void ShowAll();
  void HideAll();
  // The kind's default visibility at this screen's width.
  virtual void Defaults();
  // The working choice into the source (OK and Apply).
  virtual void Ok();
  // The saved choice back into the source.
  virtual void Cancel();

 protected:
  bool Valid(int entry) const { return entry >= 0 && static_cast<std::size_t>(entry) < working_.size(); }
  int kind_;
  std::span<ToolButtonEntry> source_;
  std::vector<ToolButtonEntry> saved_, working_;
};

class MainToolBarsPageModel : public ToolBarPageModel {
 public:
  // barShown: the main bars' shown flags as the page opens.
  explicit MainToolBarsPageModel(const std::array<int, kMainToolBarCount>& barShown);

  const std::array<int, kMainToolBarCount>& BarShown() const { return barShown_; }
  void SetBarShown(int group, bool shown);
  std::string& Name(int button) { return names_[static_cast<std::size_t>(button)]; }
  // Whether the entry is a component button that shows its own picture
  // (which painting, filling and pasting change); and its button number.
  bool Paintable(int entry) const;
  int ComponentButton(int entry) const;

  // Every button shown but unnamed component buttons, every bar shown.
  void ShowAll() override;
  // Default pictures and names, default visibility, every bar shown.
  void Defaults() override;
  // The first component button (0..19) whose name, changed on the page,
  // finds no component; -1 when all pass (an unnamed button passes).
  int FirstUnknownComponent(const std::function<bool(const std::string&)>& exists) const;
  // Shown flags, names and bar flags into place (the caller rebuilds the
  // bars); Cancel puts the saved ones, and the pictures, back.
  void Ok() override;
  void Cancel() override;

 private:
  std::array<int, kMainToolBarCount> barShown_{}, savedBarShown_{};
  std::array<ButtonImage, kComponentButtonCount> savedPictures_;
  std::array<std::string, kComponentButtonCount> names_, savedNames_;
};

// The nine component palettes' names and visibility as the page opens, to
// put back on Cancel.
struct PaletteChoice {
  std::string name;
  bool shown = false;
};

}  // namespace orvx
