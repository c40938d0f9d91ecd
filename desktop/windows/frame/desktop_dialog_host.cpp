/*
 * Lets dialogs use the main window's services through the host interface. A hint bar is handed out
 * as a thin wrapper over a status bar that the dialog itself owns, so the two can go in either
 * order. Tool-bar choices are read from a shared table and written back to it, after which open
 * windows are rebuilt. Font and colour choosers report whether the user confirmed.
 */
#include "desktop/windows/frame/desktop_dialog_host.h"

#include <QMdiSubWindow>
#include <QPointer>

#include "desktop/gui/color_grid.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/painter_dc.h"
#include "shell/bars/prompt_text.h"
#include "shell/bars/status_panes.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx {

namespace {

// The dialog owns the bar as its child; the hint line only points to it.
class DialogHintBar : public CHintBar {
 public:
  explicit DialogHintBar(CStatusBar2* bar) : bar_(bar) {}
  QWidget* Window() override { return bar_.data(); }
  int Height() override { return bar_ ? bar_->BarHeight() : 0; }
  void LayOut() override {
    if (bar_) bar_->LayOutBelowOwner();
  }
  void ShowPrompt(int promptId) override {
    if (bar_) bar_->ShowPrompt(promptId);
  }

 private:
  // Becomes null when the dialog deletes the bar; Height then gives 0 and the other calls do
  // nothing.
  QPointer<CStatusBar2> bar_;
};

}  // namespace

bool DesktopDialogHost::StatusBarShown() {
  if (MainStatusBar* main = MainStatus()) return main->shown;
  return Settings().statusBarShown;
}

std::unique_ptr<CHintBar> DesktopDialogHost::CreateHintBar(QWidget* dialog) {
  if (!dialog || !StatusBarShown()) return nullptr;
  auto* bar = new CStatusBar2(dialog);
  // A bar that could not be set up is deleted here, or it would stay a child of the dialog until
  // the dialog goes.
  if (!bar->CreateHintBar(dialog)) {
    delete bar;
    return nullptr;
  }
  return std::make_unique<DialogHintBar>(bar);
}

std::vector<ToolBarButtonChoice> DesktopDialogHost::ToolBarButtons(int kind) {
  std::vector<ToolBarButtonChoice> buttons;
  const ToolBarIdInfo table = ToolBarIdTable(kind);
  for (int i = 0; table.entries && i < table.count; ++i) {
    const ToolButtonEntry& entry = table.entries[i];
    if (entry.commandId == 0) continue;
    char prompt[256];
    PromptTextForId(prompt, sizeof prompt, entry.commandId);
    std::string label = FirstLine(prompt);
    // A command without prompt text is labelled with its number, so id 17541 reads "17541".
    if (label.empty()) label = std::to_string(entry.commandId);
    buttons.push_back({entry.commandId, label, entry.shown != 0});
  }
  return buttons;
}

void DesktopDialogHost::StoreToolBarButtons(int kind, const std::vector<ToolBarButtonChoice>& buttons) {
  const ToolBarIdInfo table = ToolBarIdTable(kind);
  // Table entries whose command is not in the list keep their flag; if a command is listed twice,
  // the first one counts.
  for (int i = 0; table.entries && i < table.count; ++i)
    for (const ToolBarButtonChoice& b : buttons)
      if (b.command == table.entries[i].commandId) {
        table.entries[i].shown = b.shown ? 1 : 0;
        break;
      }
  // The open windows of the kind show the change at once.
  if (CMainFrame* frame = MainFrame()) RebuildWindowToolBars(frame->MdiArea(), kind);
}

bool DesktopDialogHost::EditFont(QWidget* parent, FontDesc* font) {
  if (!font) return false;
  // Both the font and its colour are edited in this copy, so leaving the sheet without OK changes
  // nothing for the caller.
  FontDesc edited = *font;
  CFontProp sheet(parent, &edited, kFaceFilterAll, &edited.colour);
  if (sheet.DoModal() != kIdOk) return false;
  *font = edited;
  return true;
}

bool DesktopDialogHost::ChooseColour(QWidget* parent, ColorValue* colour) {
  if (!colour) return false;
  return ShowColorDialog(parent, colour, false, false) == 1;
}

}  // namespace orvx
