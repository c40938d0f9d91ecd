// The tool-bar page of a window's property sheet: the buttons the tool bar
// of the window's document kind offers, each with whether the bar shows
// it. OK stores a changed choice through the dialog host (the tool-bar
// tables are the main window's); Cancel stores nothing.
#pragma once

#include <vector>

#include "desktop/gui/dialog_host.h"
#include "desktop/gui/property_sheet2.h"

class QListWidget;

namespace orvx {

// The page's button list.
inline constexpr int kToolBarPageList = 1010;

class CToolBarPage : public CPropertyPage2 {
 public:
  // kind: the document kind whose tool bar the page edits.
  explicit CToolBarPage(int kind);
  int Kind() const { return kind_; }
  // The buttons as the page shows them.
  std::vector<ToolBarButtonChoice> Edited() const;
  QListWidget* List() const { return list_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int kind_;
  std::vector<ToolBarButtonChoice> found_;
  QListWidget* list_ = nullptr;
};

}  // namespace orvx
