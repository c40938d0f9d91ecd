#include "desktop/gui/message_host.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/message_dlg.h"
#include "desktop/gui/message_layout.h"

namespace orvx {
namespace {

// The system box knows the plain button sets only.
std::vector<int> SystemBoxButtons(unsigned style) {
  switch (style & 0x0F) {
    case 1:
      return {1, 2};
    case 2:
      return {3, 4, 5};
    case 3:
      return {6, 7, 2};
    case 4:
      return {6, 7};
    case 5:
      return {4, 2};
    default:
      return {1};
  }
}

QMessageBox::Icon SystemBoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return QMessageBox::NoIcon;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    default:
      return QMessageBox::Information;
  }
}

}  // namespace

bool WindowLayerUp() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

int ShowMessageDialog(const MessageRecord& record, CWnd* parent, bool* initialised) {
  return OnWindowThread([&] { return RunMessageDialog(record, WidgetOf(parent), initialised); });
}

int ShowModelessMessageDialog(const MessageRecord& record, CWnd* parent, CMessageDlg** out) {
  CMessageDlg* dialog = OnWindowThread([&] { return CreateModelessMessageDialog(record, WidgetOf(parent)); });
  if (out) *out = dialog;
  return dialog ? 1 : 2;
}

int ShowSystemMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return OnWindowThread([&] {
    QMessageBox box(SystemBoxIcon(MessageIconOfStyle(style)), FromBytes(caption), FromBytes(text));
    const std::vector<int> ids = SystemBoxButtons(style);
    QPushButton* escape = nullptr;
    for (int id : ids) {
      QPushButton* button = box.addButton(MessageButtonText(id), QMessageBox::AcceptRole);
      button->setProperty("orvxId", id);
      if (id == 2 || ids.size() == 1) escape = button;
      if (IsDefaultMessageButton(id) && !box.defaultButton()) box.setDefaultButton(button);
    }
    if (escape) box.setEscapeButton(escape);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked) return clicked->property("orvxId").toInt();
    return escape ? escape->property("orvxId").toInt() : ids.front();
  });
}

}  // namespace orvx
