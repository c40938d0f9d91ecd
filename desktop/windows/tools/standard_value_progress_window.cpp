#include "desktop/windows/tools/standard_value_progress_window.h"

#include <QApplication>
#include <QPointer>

#include "core/report/report_message.h"
#include "core/services/services.h"
#include "desktop/gui/message_dlg.h"
#include "desktop/gui/message_host.h"
#include "tools/filters/standard_value_progress.h"

namespace orvx {
namespace {

class WindowStandardValueProgress final : public IStandardValueProgress {
 public:
  void Begin(const char* text) override {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++depth_;
    // Shown as it is: a progress note is no error, so none of the rules that
    // divert or hold back reported messages (quiet sections, the error
    // window) apply to it. Its own OK button stays; the pass closes it for
    // the user when it ends.
    MessageRecord record;
    record.text = text;
    record.caption = "Orvane";  // the caption of every reported message
    CMessageDlg* made = nullptr;
    ShowModelessMessageDialog(record, Services::ReportHost().MainWindow(), &made);
    message_ = made;
  }
  void End() override {
    // The user may have closed the message already.
    if (message_) message_->CloseModeless(false);
    message_ = nullptr;
    if (depth_ > 0) {
      --depth_;
      QApplication::restoreOverrideCursor();
    }
  }

 private:
  QPointer<CMessageDlg> message_;
  int depth_ = 0;
};

WindowStandardValueProgress g_progress;

}  // namespace

void InstallStandardValueProgressWindow(bool install) { SetStandardValueProgress(install ? &g_progress : nullptr); }

}  // namespace orvx
