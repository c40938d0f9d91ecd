#include "platform/gui/dialog2.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include "platform/gui/dialog_template.h"

namespace orvx {

namespace {

QString ControlName(int id) { return QString::number(id); }

}  // namespace

CDialog2::CDialog2(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {}

int CDialog2::UnitsToPixelsX(int units) const {
  // The horizontal base unit is the average width of the Latin letters.
  const QFontMetrics metrics(font());
  const int average =
      (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
           26 +
       1) /
      2;
  return units * average / 4;
}

int CDialog2::UnitsToPixelsY(int units) const { return units * QFontMetrics(font()).height() / 8; }

void CDialog2::BuildControls() {
  const DialogTemplate* t = FindDialogTemplate(templateId_);
  if (!t) return;
  setWindowTitle(QString::fromLatin1(t->caption));
  setFixedSize(UnitsToPixelsX(t->width), UnitsToPixelsY(t->height));
  for (const DialogControl& c : t->controls) {
    const QString text = QString::fromLatin1(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::Static:
        w = new QLabel(text, this);
        break;
      case ControlKind::Edit:
        w = new QLineEdit(text, this);
        break;
      case ControlKind::SpinButton:
        w = new QSpinBox(this);
        break;
      case ControlKind::Radio: {
        auto* radio = new QRadioButton(text, this);
        radio->setAutoExclusive(false);  // groups are made by the dialog code
        w = radio;
        break;
      }
      case ControlKind::GroupBox:
        w = new QGroupBox(text, this);
        break;
      case ControlKind::CheckBox:
        w = new QCheckBox(text, this);
        break;
      case ControlKind::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(text, this);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        w = edit;
        break;
      }
      case ControlKind::RichEdit: {
        auto* edit = new QTextEdit(this);
        edit->setPlainText(text);
        edit->setReadOnly(true);
        w = edit;
        break;
      }
      case ControlKind::Button:
      case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(c.kind == ControlKind::DefaultButton);
        if (c.id == kIdOk) connect(button, &QPushButton::clicked, this, [this] { accept(); });
        if (c.id == kIdCancel) connect(button, &QPushButton::clicked, this, [this] { reject(); });
        w = button;
        break;
      }
    }
    if (c.id != 0) w->setObjectName(ControlName(c.id));
    w->setGeometry(UnitsToPixelsX(c.x), UnitsToPixelsY(c.y), UnitsToPixelsX(c.width),
                   UnitsToPixelsY(c.height));
    if (c.kind == ControlKind::GroupBox) w->lower();
  }
}

QWidget* CDialog2::GetDlgItem(int id) const {
  return findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

void CDialog2::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  BuildControls();
  OnInitDialog();
}

void CDialog2::showEvent(QShowEvent* event) {
  Initialize();
  QDialog::showEvent(event);
}

}  // namespace orvx
