// The report host's message dialogs on screen. Message reporting reaches
// the user through the report host; once the window layer is up, its host
// shows messages in CMessageDlg (modal, or modeless for code o) and the
// plain box of the time before the main window in a system box. Without an
// application object every call is the wrapped host's, so batch and
// headless runs go on exactly as they did.
#pragma once

#include <string>

#include "core/report/report_message.h"
#include "core/services/report_host.h"

namespace orvx {

// Whether widgets can be made: an application object exists.
bool WindowLayerUp();

// Each runs on the window thread; a worker thread waits for the answer.
int ShowMessageDialog(const MessageRecord& record, CWnd* parent, bool* initialised);
// The dialog owns copies of the record's texts; out (when given) gets it.
// 1 when it was made.
int ShowModelessMessageDialog(const MessageRecord& record, CWnd* parent, CMessageDlg** out);
// Buttons and icon by the message-box style; the id of the button pressed.
int ShowSystemMessageBox(const std::string& text, const std::string& caption, unsigned style);

// A report host that shows its messages on screen: the program's host
// wrapped as WindowMessageHost<ProgramHost>.
template <class Host>
class WindowMessageHost : public Host {
 public:
  using Host::Host;
  int RunMessageDialog(const MessageRecord& record, CWnd* parent, bool* initialised) override {
    if (!WindowLayerUp()) return Host::RunMessageDialog(record, parent, initialised);
    return ShowMessageDialog(record, parent, initialised);
  }
  int CreateModelessMessageDialog(const MessageRecord& record, CWnd* parent, CMessageDlg** out) override {
    if (!WindowLayerUp()) return Host::CreateModelessMessageDialog(record, parent, out);
    return ShowModelessMessageDialog(record, parent, out);
  }
  int SystemMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    if (!WindowLayerUp()) return Host::SystemMessageBox(text, caption, style);
    return ShowSystemMessageBox(text, caption, style);
  }
};

}  // namespace orvx
