#include "ui/windows/performance_function_sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <utility>

#include "circuit/file/performance_functions.h"
#include "core/numbers/evaluate_text.h"
#include "platform/gui/dialog_helpers.h"
#include "platform/gui/dialog_template.h"

namespace orvx {

CPerformanceFunctionSheet::CPerformanceFunctionSheet(QWidget* parent, int analysisKind,
                                                     std::vector<std::string> curves)
    : CDialog2(kPerformanceSheet, parent), analysisKind_(analysisKind), curves_(std::move(curves)) {}

QListWidget* CPerformanceFunctionSheet::Functions() const { return Item<QListWidget>(kPerfFunctionList); }

bool CPerformanceFunctionSheet::OnInitDialog() {
  setWindowTitle("Performance Functions");
  resize(UnitsToPixelsX(250), UnitsToPixelsY(140));
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    return PlaceControl(this, w, id, x, y, width, height);
  };
  auto* list = new QListWidget(this);
  place(list, kPerfFunctionList, 6, 6, 80, 108);
  for (int code = 0; code < kPerformanceFunctionCount; ++code) {
    if (!PerformanceFunctionAllowed(analysisKind_, code)) continue;
    auto* item = new QListWidgetItem(PerformanceFunctionAt(code)->name, list);
    item->setData(Qt::UserRole, code);
  }
  connect(list, &QListWidget::currentRowChanged, this, [this] { ShowParameters(); });
  place(new QLabel("Curve", this), 0, 92, 8, 50, 9);
  auto* curve = new QComboBox(this);
  curve->setEditable(true);
  for (const std::string& c : curves_) curve->addItem(QString::fromStdString(c));
  place(curve, kPerfCurveList, 144, 6, 100, 12);
  place(new QLabel("Condition", this), 0, 92, 24, 50, 9);
  place(new QLineEdit("1", this), kPerfConditionEdit, 144, 22, 100, 12);
  for (int k = 0; k < kPerformanceFunctionArgs; ++k) {
    labels_[k] = new QLabel(this);
    place(labels_[k], 0, 92, 40 + k * 16, 50, 9);
    place(new QLineEdit(this), kPerfParameterEdit + k, 144, 38 + k * 16, 100, 12);
  }
  for (const auto& [id, text, x] : {std::tuple{kIdOk, "OK", 140}, {kIdCancel, "Cancel", 194}}) {
    auto* button = new QPushButton(text, this);
    place(button, id, x, 120, 50, 14);
    const int command = id;
    if (command == kIdOk) button->setDefault(true);
    ConnectCommandButton(this, button, command);
  }
  CDialog2::OnInitDialog();
  const int yLevel = PerformanceFunctionRowIndex("Y_Level");
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toInt() == yLevel) list->setCurrentRow(i);
  if (list->currentRow() < 0) list->setCurrentRow(0);
  return true;
}

void CPerformanceFunctionSheet::ShowParameters() {
  QListWidgetItem* item = Functions()->currentItem();
  const PerformanceFunctionDef* row =
      item ? PerformanceFunctionAt(item->data(Qt::UserRole).toInt()) : nullptr;
  const int count = row ? PerformanceFunctionParameterCount(*row) : 0;
  for (int k = 0; k < kPerformanceFunctionArgs; ++k) {
    const bool shown = k < count;
    labels_[k]->setText(shown ? row->parameterNames[k] : "");
    auto* edit = Item<QLineEdit>(kPerfParameterEdit + k);
    edit->setVisible(shown);
    edit->setText(shown ? QString::number(row->defaults[k]) : QString());
  }
  // The margins take no condition.
  Item<QLineEdit>(kPerfConditionEdit)
      ->setEnabled(row &&
                   PerformanceFunctionTakesCondition(Functions()->currentItem()->data(Qt::UserRole).toInt()));
}

void CPerformanceFunctionSheet::OnOK() {
  QListWidgetItem* item = Functions()->currentItem();
  if (!item) return;
  PerformanceFunction f;
  f.index = item->data(Qt::UserRole).toInt();
  f.expression = Item<QComboBox>(kPerfCurveList)->currentText().trimmed().toStdString();
  f.boolean =
      Item<QLineEdit>(kPerfConditionEdit)->text().trimmed().toStdString().substr(0, kPerformanceBooleanMax);
  const PerformanceFunctionDef* row = PerformanceFunctionAt(f.index);
  const int count = row ? PerformanceFunctionParameterCount(*row) : 0;
  for (int k = 0; k < count && k < kPerformanceFunctionArgs; ++k) {
    std::string error;
    const std::string text = Item<QLineEdit>(kPerfParameterEdit + k)->text().trimmed().toStdString();
    const double value = EvaluateTextDefault(text.c_str(), &error);
    if (!error.empty()) {
      // A parameter that is no number keeps the dialog open on it.
      Item<QLineEdit>(kPerfParameterEdit + k)->setFocus();
      Item<QLineEdit>(kPerfParameterEdit + k)->selectAll();
      return;
    }
    f.args[k] = value;
  }
  text_ = ComposePerformanceExpression(f);
  CDialog2::OnOK();
}

std::string RunPerformanceFunctionSheet(QWidget* parent, int analysisKind,
                                        const std::vector<std::string>& curves) {
  CPerformanceFunctionSheet sheet(parent, analysisKind, curves);
  return sheet.DoModal() == kIdOk ? sheet.Text() : std::string();
}

}  // namespace orvx
