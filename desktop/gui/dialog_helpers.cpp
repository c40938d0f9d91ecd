#include "desktop/gui/dialog_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <cstdio>
#include <cstdlib>

#include "core/report/report_message.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"

namespace orvx {
namespace {

RectI ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QWidget* ControlOf(const QWidget* dialog, int controlId) {
  return dialog ? dialog->findChild<QWidget*>(QString::number(controlId)) : nullptr;
}

}  // namespace

QString FromBytes(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}
std::string ToBytes(const QString& text) { return text.toLatin1().toStdString(); }

RectI GetItemClientRect(const QWidget* dialog, int controlId) {
  const QWidget* control = ControlOf(dialog, controlId);
  if (!control) return {};
  return ToRect(QRect(control->mapTo(dialog, QPoint(0, 0)), control->size()));
}

RectI GetWindowRectInParent(const QWidget* window) {
  if (!window) return {};
  return ToRect(window->isWindow() ? window->frameGeometry() : window->geometry());
}

int GetCheckedButtonInRange(const CDialog2* dialog, int first, int last) {
  for (int id = first; id <= last; ++id)
    if (const auto* button = dialog->Item<QAbstractButton>(id); button && button->isChecked()) return id;
  return 0;
}

int DialogUnitsToPixelsY(const CDialog2* dialog, int units) { return dialog->UnitsToPixelsY(units); }

int PixelsToDialogUnitsX(const CDialog2* dialog, int pixels) {
  const long long base = dialog->UnitsToPixelsX(4);
  if (base == 0) return -1;
  const long long product = static_cast<long long>(pixels) * 4;
  const long long half = std::llabs(base) / 2;
  const long long rounded = (product >= 0) == (base > 0) ? (std::llabs(product) + half) / std::llabs(base)
                                                         : -((std::llabs(product) + half) / std::llabs(base));
  return static_cast<int>(rounded);
}

void ExchangeFlag(bool fromControl, CDialog2* dialog, int controlId, std::uint8_t* flag) {
  auto* box = dialog->Item<QAbstractButton>(controlId);
  if (!box || !flag) return;
  if (fromControl)
    *flag = box->isChecked() ? 1 : 0;
  else
    box->setChecked(*flag != 0);
}

std::string ControlText(const QWidget* c) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(c)) return ToBytes(edit->text());
  if (const auto* label = qobject_cast<const QLabel*>(c)) return ToBytes(label->text());
  if (const auto* button = qobject_cast<const QAbstractButton*>(c)) return ToBytes(button->text());
  if (const auto* box = qobject_cast<const QPlainTextEdit*>(c)) return ToBytes(box->toPlainText());
  if (const auto* rich = qobject_cast<const QTextEdit*>(c)) return ToBytes(rich->toPlainText());
  if (const auto* combo = qobject_cast<const QComboBox*>(c)) return ToBytes(combo->currentText());
  return {};
}

void SetControlText(QWidget* c, const std::string& text) {
  const QString value = FromBytes(text);
  if (auto* edit = qobject_cast<QLineEdit*>(c))
    edit->setText(value);
  else if (auto* label = qobject_cast<QLabel*>(c))
    label->setText(value);
  else if (auto* button = qobject_cast<QAbstractButton*>(c))
    button->setText(value);
  else if (auto* box = qobject_cast<QPlainTextEdit*>(c))
    box->setPlainText(value);
  else if (auto* rich = qobject_cast<QTextEdit*>(c))
    rich->setPlainText(value);
  else if (auto* combo = qobject_cast<QComboBox*>(c))
    combo->setEditText(value);
}

void SetDlgItemReal(CDialog2* dialog, int controlId, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.8g", value);
  SetControlText(dialog->GetDlgItem(controlId), text);
}

void SetDlgItemRealFormat(CDialog2* dialog, int controlId, const char* format, double value) {
  if (!format) return;
  // Typed formatting: a conversion the value does not fit is written out.
  const ReportArg args[] = {ReportArg(value)};
  SetControlText(dialog->GetDlgItem(controlId), FormatReportText(format, args));
}

void NonClientSize(const QWidget* window, int out[2]) {
  out[0] = out[1] = 0;
  if (!window) return;
  out[0] = window->frameGeometry().width() - window->width();
  out[1] = window->frameGeometry().height() - window->height();
}

QWidget* PlaceControl(CDialog2* dialog, QWidget* w, int id, int x, int y, int width, int height) {
  if (id) w->setObjectName(QString::number(id));
  w->setGeometry(dialog->UnitsToPixelsX(x), dialog->UnitsToPixelsY(y), dialog->UnitsToPixelsX(width),
                 dialog->UnitsToPixelsY(height));
  w->show();
  return w;
}

QWidget* TakeControlPlace(CDialog2* dialog, int id, QWidget* control) {
  if (QWidget* plain = dialog->GetDlgItem(id)) {
    control->setGeometry(plain->geometry());
    control->setObjectName(plain->objectName());
    delete plain;
  }
  // Made after the template's controls were shown.
  control->show();
  return control;
}

void ConnectCommandButton(CDialog2* dialog, QAbstractButton* button, int id) {
  QObject::connect(button, &QAbstractButton::clicked, dialog, [dialog, id] {
    if (id == kIdOk)
      dialog->accept();
    else if (id == kIdCancel)
      dialog->reject();
    else
      dialog->OnCommand(id);
  });
}

void AddCommandButtons(CDialog2* dialog, std::initializer_list<DialogButtonSpec> buttons) {
  for (const DialogButtonSpec& b : buttons) {
    auto* button = new QPushButton(b.text, dialog);
    button->setDefault(b.id == kIdOk);
    button->setAutoDefault(false);
    PlaceControl(dialog, button, b.id, b.x, b.y, b.width, 14);
    ConnectCommandButton(dialog, button, b.id);
  }
}

void ShowDlgItem(CDialog2* dialog, int id, bool on) {
  if (QWidget* w = dialog ? dialog->GetDlgItem(id) : nullptr) w->setVisible(on);
}

void FillDataCombo(QComboBox* combo, const std::vector<std::pair<QString, int>>& entries, int selected) {
  if (!combo) return;
  combo->setEditable(false);
  for (const auto& [text, data] : entries) combo->addItem(text, data);
  const int at = combo->findData(selected);
  combo->setCurrentIndex(at >= 0 ? at : 0);
}

int ChosenComboData(const CDialog2* dialog, int id, int fallback) {
  auto* combo = dialog ? dialog->Item<QComboBox>(id) : nullptr;
  return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : fallback;
}

void FillGraphicStyleCombos(CDialog2* dialog, int widthId, int penId, int patternId, int width, int pen,
                            int pattern) {
  std::vector<std::pair<QString, int>> widths, pens, patterns;
  for (int w = 1; w <= 10; ++w) widths.emplace_back(QString::number(w), w);
  pens.emplace_back("Solid", 0);
  for (int p = 1; p <= 10; ++p) pens.emplace_back(QString("Dash %1").arg(p), p);
  patterns.emplace_back("None", 10);
  for (int p = 0; p < 6; ++p) patterns.emplace_back(QString("Hatch %1").arg(p + 1), p);
  FillDataCombo(dialog->Item<QComboBox>(widthId), widths, width);
  FillDataCombo(dialog->Item<QComboBox>(penId), pens, pen);
  FillDataCombo(dialog->Item<QComboBox>(patternId), patterns, pattern);
}

}  // namespace orvx
