// What the dialog base asks of the desktop's main window: whether its
// status bar is shown, and the hint line under a dialog, which is the
// program's status bar in its one-pane form.
#pragma once

#include <memory>

#include "desktop/gui/dialog_host.h"

namespace orvx {

class DesktopDialogHost : public IDialogHost {
 public:
  // The main bar's shown flag; the "Status Bar" setting before it exists.
  bool StatusBarShown() override;
  // A one-pane, one-line bar along the dialog's bottom, the dialog grown
  // by its height; null while the status bar is off.
  std::unique_ptr<CHintBar> CreateHintBar(QWidget* dialog) override;
  // The kind's tool-bar table (separators left out), labelled with the
  // commands' prompts; storing sets the table's shown flags, which the
  // settings file keeps.
  std::vector<ToolBarButtonChoice> ToolBarButtons(int kind) override;
  void StoreToolBarButtons(int kind, const std::vector<ToolBarButtonChoice>& buttons) override;
  // The font-and-colour sheet on the descriptor (its colour on the colour
  // page), modal; the descriptor takes the choice on OK only.
  bool EditFont(QWidget* parent, FontDesc* font) override;
  // The colour chooser on the colour; unchanged when cancelled.
  bool ChooseColour(QWidget* parent, ColorValue* colour) override;
};

}  // namespace orvx
