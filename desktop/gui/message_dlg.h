// The program's own message box: icon, text, optional show-again box,
// context lines and source text, buttons by the message-box style, a
// countdown for timed messages and the expandable help text.
#pragma once

#include <QTimer>
#include <string>
#include <vector>

#include "core/report/report_message.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/message_layout.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace orvx {

class CMessageDlg : public CDialog2 {
 public:
  // The dialog keeps its own copy of the record: a modeless dialog outlives
  // the call that reported the message.
  CMessageDlg(const MessageRecord& record, int templateId, QWidget* parent);

  const MessageRecord& Record() const { return record_; }
  bool Initialised() const { return initialised_; }
  const std::vector<int>& ButtonIds() const { return buttonIds_; }
  QPushButton* Button(int id) const;
  int DefaultId() const { return defaultId_; }
  MessageIcon Icon() const { return icon_; }
  const MessageLayout& Layout() const { return layout_; }
  bool Expanded() const { return expanded_; }
  int SecondsLeft() const { return secondsLeft_; }
  bool Counting() const { return timer_.isActive(); }

  // The dialog's commands, as its buttons and the accelerators give them.
  bool OnCommand(int id) override;
  void OnButton(int id);
  void OnHelpText();
  void OnHelpFile();
  void OnTimer();

 protected:
  bool OnInitDialog() override;
  // Help of a message number; the defaults read the program's help file.
  virtual bool HasHelpText(int helpId);
  virtual std::string HelpText(int helpId);

 private:
  void MakeButtons();
  void UpdateCountdownText();

  MessageRecord record_;
  bool initialised_ = false;
  std::vector<int> buttonIds_;
  int defaultId_ = 0;
  int helpContext_ = 0;
  MessageIcon icon_ = MessageIcon::None;
  MessageLayout layout_;
  QLabel* iconLabel_ = nullptr;
  QRect savedRect_;
  bool expanded_ = false;
  int helpBoxHeight_ = 0;
  int secondsLeft_ = 0;
  QTimer timer_;
};

// The text of a message button (also of the system box's buttons).
QString MessageButtonText(int id);

// For the report host of the window layer. Modal: the button pressed, -1
// when the dialog never ran (*initialised tells whether it got that far).
int RunMessageDialog(const MessageRecord& record, QWidget* parent, bool* initialised);
// Modeless: shown and deleted when closed.
CMessageDlg* CreateModelessMessageDialog(const MessageRecord& record, QWidget* parent);

}  // namespace orvx
