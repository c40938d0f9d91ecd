/*
 * Gives a dialog its own hint bar when the status bar is shown, going by the main bar if there is
 * one and by the saved setting otherwise. The adapter handed back forwards its calls to a bar that
 * the dialog owns.
 */
#include "ui/windows/desktop_dialog_host.h"

#include <QPointer>

#include "ui/settings/settings_file.h"
#include "ui/windows/status_bar2.h"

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
  // Goes null when the dialog deletes the bar, so the adapter may outlive it.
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
  if (!bar->CreateHintBar(dialog)) {
    delete bar;
    return nullptr;
  }
  return std::make_unique<DialogHintBar>(bar);
}

}  // namespace orvx
