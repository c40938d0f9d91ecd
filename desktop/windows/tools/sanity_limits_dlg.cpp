/*
 * Edits the process-wide limits of SanityLimitsOf in place, through a window of kLimitsRows rows
 * over one type's parameters. ShowType rebuilds shown_, the parameter indexes on offer, and top_
 * is the position in it of the first visible row. FillRows shows shown_[top_ + r] in row r, and
 * LimitEdited goes the same way back from a control to its parameter, so type_, shown_ and top_
 * must agree before either runs. Because edits take effect at once, OnInitDialog copies the limits
 * of every type before the first one can change.
 */
#include "desktop/windows/tools/sanity_limits_dlg.h"

#include <strings.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/numbers/evaluate_text.h"
#include "engine/spice/model_binding.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/windows/dialogs/find_model_parameter_dlg.h"

namespace orvx {
namespace {

constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;
int g_lastPosition = 0;  // the list position selected last, while the program runs
// The program's find model parameter dialog: the parameter chosen, or -1.
int RunFindModelParameter(QWidget* owner, int modelType) {
  CFindModelParameterDlg dialog(owner, modelType);
  return dialog.DoModal() == kIdOk ? dialog.ChosenParameter() : -1;
}
FindParameterDialog g_findDialog = RunFindModelParameter;

// Only for these types does the show-all setting filter the list; the others list their binning
// parameters regardless.
bool HasShowAllBox(int type) { return type == 36 || type == 37 || type == 39 || type == 40; }

}  // namespace

void SetFindParameterDialog(FindParameterDialog dialog) {
  g_findDialog = dialog ? dialog : RunFindModelParameter;
}

bool& ShowAllModelParameters() {
  static bool showAll = false;
  return showAll;
}

CSanityLimitsDlg::CSanityLimitsDlg(QWidget* owner) : CDialog2(DialogPositionRecord("Sanity")) {
  // The window flags are passed along because setParent with a parent alone would turn the dialog
  // into a child widget inside the owner.
  if (owner) setParent(owner, windowFlags() | Qt::Dialog);
  setWindowTitle("Model Parameter Limits");
  SetHelpContext(kCmdSanityLimits);
  auto* layout = new QHBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kLimitsTypeList));
  layout->addWidget(list_);
  auto* right = new QVBoxLayout;
  auto* rows = new QGridLayout;
  // Each column has eight consecutive ids, so an id alone tells column and row: 20658 to 20665 are
  // lower limits, 20666 to 20673 upper ones.
  for (int r = 0; r < kLimitsRows; ++r) {
    auto* name = new QLabel(this);
    name->setObjectName(QString::number(kLimitsNameFirst + r));
    auto* value = new QLabel(this);
    value->setObjectName(QString::number(kLimitsValueFirst + r));
    auto* lower = new QLineEdit(this);
    lower->setObjectName(QString::number(kLimitsLowerFirst + r));
    auto* upper = new QLineEdit(this);
    upper->setObjectName(QString::number(kLimitsUpperFirst + r));
    connect(lower, &QLineEdit::editingFinished, this, [this, r] { LimitEdited(kLimitsLowerFirst + r); });
    connect(upper, &QLineEdit::editingFinished, this, [this, r] { LimitEdited(kLimitsUpperFirst + r); });
    rows->addWidget(name, r, 0);
    rows->addWidget(value, r, 1);
    rows->addWidget(lower, r, 2);
    rows->addWidget(upper, r, 3);
  }
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName(QString::number(kLimitsScrollBar));
  rows->addWidget(scroll_, 0, 4, kLimitsRows, 1);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(v); });
  right->addLayout(rows);
  showAll_ = new QCheckBox("Show all parameters", this);
  showAll_->setObjectName(QString::number(kLimitsShowAll));
  // clicked, unlike toggled, is not sent by the setChecked call in ShowType, which would otherwise
  // flip the setting again.
  connect(showAll_, &QCheckBox::clicked, this, [this] { OnCommand(kLimitsShowAll); });
  right->addWidget(showAll_);
  auto* buttons = new QHBoxLayout;
  const std::pair<int, const char*> defs[] = {{kLimitsFactory, "Factory Limits"},
                                              {kLimitsFindParameter, "Find..."},
                                              {kOkButton, "OK"},
                                              {kCancelButton, "Cancel"}};
  for (const auto& [id, label] : defs) {
    auto* button = new QPushButton(label, this);
    button->setObjectName(QString::number(id));
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id = id] {
      if (id == kOkButton)
        OnOK();
      else if (id == kCancelButton)
        OnCancel();
      else
        OnCommand(id);
    });
  }
  right->addLayout(buttons);
  layout->addLayout(right, 1);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is -1 when the list has no current item, and item(row) would then be null.
    if (row < 0) return;
    g_lastPosition = row;
    ShowType(list_->item(row)->data(Qt::UserRole).toInt());
  });
}

bool CSanityLimitsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  copy_.assign(kModelTypeCount, {});
  for (int t = 0; t < kModelTypeCount; ++t) copy_[static_cast<std::size_t>(t)] = SanityLimitsOf(t);
  // With the list's signals blocked, setCurrentRow does not reach the handler that shows the type,
  // so ShowType is called directly below.
  const QSignalBlocker block(list_);
  for (int t = 0; t < kModelTypeCount; ++t) {
    // Skipped types make list rows and model types differ: if type 5 were the first one skipped,
    // type 6 would sit in row 5. The type is therefore kept in the item's user data.
    if (ModelTypeRow(t).DigitalKind != 0) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(GetModelTypeName(t)), list_);
    item->setData(Qt::UserRole, t);
  }
  if (list_->count() > 0) {
    const int position = std::min(g_lastPosition, list_->count() - 1);
    list_->setCurrentRow(position);
    ShowType(list_->item(position)->data(Qt::UserRole).toInt());
  }
  return true;
}

void CSanityLimitsDlg::ShowType(int modelType) {
  type_ = modelType;
  showAll_->setVisible(HasShowAllBox(modelType));
  showAll_->setChecked(ShowAllModelParameters());
  shown_.clear();
  const int count = ListedParamCount(modelType);
  for (int i = 0; i < count; ++i) {
    const ModelParameter* p = ModelParamRecord(modelType, i);
    if (!p) continue;
    if (HasShowAllBox(modelType) && !ShowAllModelParameters() && (p->Flags & kParamBinning)) continue;
    shown_.push_back(i);
  }
  const int n = static_cast<int>(shown_.size());
  top_ = 0;
  // Blocked so that moving the bar does not call ScrollTo; the rows are filled once, at the end.
  const QSignalBlocker block(scroll_);
  // The last position still fills the window: 20 parameters give 0 to 12, and eight or fewer give
  // 0 to 0.
  scroll_->setRange(0, std::max(0, n - kLimitsRows));
  scroll_->setPageStep(kLimitsRows);
  scroll_->setValue(0);
  FillRows();
}

void CSanityLimitsDlg::ScrollTo(int position) {
  const int n = static_cast<int>(shown_.size());
  top_ = std::clamp(position, 0, std::max(0, n - kLimitsRows));
  FillRows();
}

void CSanityLimitsDlg::FillRows() {
  char buffer[64];
  for (int r = 0; r < kLimitsRows; ++r) {
    auto* name = Item<QLabel>(kLimitsNameFirst + r);
    auto* value = Item<QLabel>(kLimitsValueFirst + r);
    auto* lower = Item<QLineEdit>(kLimitsLowerFirst + r);
    auto* upper = Item<QLineEdit>(kLimitsUpperFirst + r);
    const int at = top_ + r;
    // Rows past the end are emptied and disabled: with 5 parameters shown, rows 5 to 7.
    if (at >= static_cast<int>(shown_.size())) {
      for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(value),
                         static_cast<QWidget*>(lower), static_cast<QWidget*>(upper)})
        w->setEnabled(false);
      name->clear(), value->clear(), lower->clear(), upper->clear();
      continue;
    }
    const int i = shown_[static_cast<std::size_t>(at)];
    // The one buffer serves the name and both limits in turn; each setText copies the text before
    // the next call overwrites it.
    GetModelParamName(buffer, sizeof buffer, type_, i);
    name->setText(buffer);
    name->setEnabled(true);
    value->setText(QString::fromStdString(FormatModelParamValue(NewModelValue(type_, i, true), i, type_)));
    value->setEnabled(true);
    const bool limited = ParameterCanHaveLimits(type_, i);
    lower->setEnabled(limited);
    upper->setEnabled(limited);
    const QSignalBlocker b1(lower), b2(upper);
    lower->setText(limited ? FormatSanityLimit(buffer, sizeof buffer, type_, i, 0) : "");
    upper->setText(limited ? FormatSanityLimit(buffer, sizeof buffer, type_, i, 1) : "");
  }
}

void CSanityLimitsDlg::LimitEdited(int controlId) {
  // Upper ids lie above the lower ones, so one comparison picks the column. Id 20669 is the upper
  // limit of row 3, and with top_ at 10 it belongs to shown_[13].
  const bool upper = controlId >= kLimitsUpperFirst;
  const int r = controlId - (upper ? kLimitsUpperFirst : kLimitsLowerFirst);
  const int at = top_ + r;
  if (r < 0 || r >= kLimitsRows || at >= static_cast<int>(shown_.size())) return;
  const int i = shown_[static_cast<std::size_t>(at)];
  std::vector<SanityLimit>& limits = SanityLimitsOf(type_);
  // A parameter without an entry in the type's limits is left alone, and the field keeps its text.
  if (i >= static_cast<int>(limits.size())) return;
  SanityLimit& l = limits[static_cast<std::size_t>(i)];
  const std::string text = Item<QLineEdit>(controlId)->text().trimmed().toStdString();
  // An empty field or "None" in any case removes the limit, as does a value that is not finite.
  // The flag records this, and the number stored beside it is 0.
  bool none = !ParameterCanHaveLimits(type_, i) || text.empty() || strcasecmp(text.c_str(), "None") == 0;
  double value = none ? 0 : EvaluateTextValue(text.c_str(), nullptr);
  if (!std::isfinite(value)) none = true, value = 0;
  if (upper)
    l.noUpper = none ? 1 : 0, l.upperLimit = value;
  else
    l.noLower = none ? 1 : 0, l.lowerLimit = value;
  // Refilling replaces the typed text with the stored limit as FormatSanityLimit writes it.
  FillRows();
}

void CSanityLimitsDlg::GoToParameter(int parameter) {
  auto at = std::find(shown_.begin(), shown_.end(), parameter);
  if (at == shown_.end()) {
    // An index outside the type's list returns before the show-all setting is touched; a valid one
    // that is hidden turns the setting on, and it stays on.
    if (parameter < 0 || parameter >= ListedParamCount(type_)) return;
    ShowAllModelParameters() = true;
    ShowType(type_);
    at = std::find(shown_.begin(), shown_.end(), parameter);
    if (at == shown_.end()) return;
  }
  const int row = static_cast<int>(at - shown_.begin());
  const int n = static_cast<int>(shown_.size());
  if (row < top_ || row >= top_ + kLimitsRows) {
    const QSignalBlocker block(scroll_);
    // The parameter goes to the top row unless too few follow it: with 30 shown, position 27 gives
    // top_ 22 and lands in row 5.
    top_ = std::min(row, std::max(0, n - kLimitsRows));
    scroll_->setValue(top_);
    FillRows();
  }
  if (auto* edit = Item<QLineEdit>(kLimitsLowerFirst + row - top_)) {
    edit->setFocus();
    edit->selectAll();
  }
}

bool CSanityLimitsDlg::OnCommand(int id) {
  switch (id) {
    case kLimitsFindParameter:
      if (g_findDialog)
        if (const int parameter = g_findDialog(this, type_); parameter >= 0) GoToParameter(parameter);
      return true;
    case kLimitsShowAll:
      // The stored setting is flipped, not read from the box; ShowType then sets the box to match
      // and starts again at the first row.
      ShowAllModelParameters() = !ShowAllModelParameters();
      ShowType(type_);
      return true;
    case kLimitsFactory:
      // copy_ is not touched, so Cancel still brings back the limits from before the reload.
      LoadSanityLimits(0);
      FillRows();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CSanityLimitsDlg::OnOK() {
  SaveSanityLimits();
  CDialog2::OnOK();
}

void CSanityLimitsDlg::OnCancel() {
  // copy_ is empty until OnInitDialog has run; the bound on its size makes an earlier cancel
  // restore nothing.
  for (int t = 0; t < kModelTypeCount && t < static_cast<int>(copy_.size()); ++t)
    SanityLimitsOf(t) = copy_[static_cast<std::size_t>(t)];
  CDialog2::OnCancel();
}

}  // namespace orvx
