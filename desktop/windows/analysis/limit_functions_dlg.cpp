/*
 * Leads the user from a device family to a part to one of its variables and builds the text to
 * insert from that choice. The state object holds the lists, the selections and the result, and
 * the list widgets mirror it. A row change goes to the state first, then the lists below the
 * changed one are refilled from it, and the preview follows. Refilling a list changes its current
 * row too, so a flag keeps the row handlers quiet meanwhile. The window's rectangle outlives the
 * dialog and is shared by its instances.
 */
#include "desktop/windows/analysis/limit_functions_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "desktop/gui/anchor_layout.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"

namespace orvx {

namespace {

// Where the dialog was last, while the program runs.
RectI g_rect{-1, -1, -1, -1};

// Setting the current row emits currentRowChanged, so callers keep filling_ raised around this
// call. A selection of -1 leaves the list without a current row.
void Show(QListWidget* list, const std::vector<std::string>& items, int selection) {
  list->clear();
  for (const std::string& item : items) list->addItem(QString::fromStdString(item));
  list->setCurrentRow(selection);
}

}  // namespace

CLimitFunctionsDlg::CLimitFunctionsDlg(int category, int commandId, QWidget* parent,
                                       const std::string& menuText)
    : CDialog2(kLimitFunctionsDialog, parent, &g_rect), state_(category, menuText), commandId_(commandId) {}

bool CLimitFunctionsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(QString::fromStdString(state_.Title()));
  resize(UnitsToPixelsX(320), UnitsToPixelsY(170));
  // The two labels grow with their lists; their text stays at the top.
  auto* familyLabel = new QLabel("Device:", this);
  auto* partLabel = new QLabel("Part:", this);
  for (QLabel* label : {familyLabel, partLabel}) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PlaceControl(this, familyLabel, kLimitFamilyLabel, 7, 5, 80, 9);
  families_ = new CListBox2(this);
  PlaceControl(this, families_, kLimitFamilyList, 7, 15, 80, 115);
  PlaceControl(this, partLabel, kLimitPartLabel, 93, 5, 70, 9);
  parts_ = new CListBoxSort(this);
  PlaceControl(this, parts_, kLimitPartList, 93, 15, 70, 115);
  auto* caption = new QLabel(QString::fromStdString(state_.VariableCaption("Variables")), this);
  PlaceControl(this, caption, kLimitVariableCaption, 169, 5, 144, 9);
  variables_ = new CListBoxSort(this);
  PlaceControl(this, variables_, kLimitVariableList, 169, 15, 144, 115);
  preview_ = new QLabel(this);
  PlaceControl(this, preview_, kLimitPreview, 7, 136, 150, 10);
  QPushButton* buttons[3];
  const char* texts[3] = {"OK", "Cancel", "Help"};
  const int ids[3] = {kIdOk, kIdCancel, kCmdHelpDialog};
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new QPushButton(texts[i], this);
    buttons[i]->setDefault(i == 0);
    // The buttons start at 169, 219 and 269 units; the last ends at 269 + 44 = 313, the right edge
    // of the variable list (169 + 144).
    PlaceControl(this, buttons[i], ids[i], 169 + 50 * i, 150, 44, 14);
  }
  connect(buttons[0], &QPushButton::clicked, this, [this] { accept(); });
  connect(buttons[1], &QPushButton::clicked, this, [this] { reject(); });
  connect(buttons[2], &QPushButton::clicked, this, [this] { OnCommand(kCmdHelpDialog); });

  // The lists grow with the dialog, the variables also in width; the
  // buttons and the preview keep to the bottom. The size made is the least.
  AnchorLayout& anchors = Anchors();
  anchors.SetOwner(this);
  for (QWidget* w : std::initializer_list<QWidget*>{familyLabel, families_, partLabel, parts_})
    anchors.AddControl(w, kAnchorStretchDown);
  anchors.AddControl(variables_, kAnchorStretchRight | kAnchorStretchDown);
  anchors.AddControl(caption, kAnchorStretchRight);
  for (QWidget* w : {static_cast<QWidget*>(buttons[0]), static_cast<QWidget*>(buttons[1]),
                     static_cast<QWidget*>(buttons[2]), static_cast<QWidget*>(preview_)})
    anchors.AddControl(w, kAnchorMoveDown);
  // The minimum is read before the stored rectangle comes back; read later, a size the user had
  // enlarged would become the new minimum. On the first opening the rectangle is -1 on each side,
  // so right > left fails and the size set above stays.
  setMinimumSize(size());
  CreateGrip();
  anchors.Resize();
  // Opened before: back where it was, at its last size.
  if (g_rect.right > g_rect.left && g_rect.bottom > g_rect.top) SetRectStore(&g_rect);

  // A new family changes what both lower lists show, so both are refilled. The preview needs no
  // call of its own here, since ShowVariables ends with it.
  connect(families_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_) return;
    state_.SelectFamily(row);
    ShowParts();
    ShowVariables();
  });
  connect(parts_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_) return;
    state_.SelectPart(row);
    ShowVariables();
  });
  connect(variables_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_) return;
    state_.SelectVariable(row);
    UpdatePreview();
  });
  // The state is filled before the widgets, which copy from it. The row handlers are already
  // connected, but the Show methods raise filling_, so this first fill leaves the state's
  // selections as they are.
  state_.FillFamilyList();
  state_.FillPartList();
  state_.FillVariableList();
  ShowFamilies();
  ShowParts();
  ShowVariables();
  return true;
}

void CLimitFunctionsDlg::ShowFamilies() {
  // Without the flag, the row change made by the refill would come back through the handler as a
  // user's choice and select in the state again.
  filling_ = true;
  Show(families_, state_.families, state_.familySelection);
  filling_ = false;
}

void CLimitFunctionsDlg::ShowParts() {
  filling_ = true;
  Show(parts_, state_.parts, state_.partSelection);
  filling_ = false;
}

void CLimitFunctionsDlg::ShowVariables() {
  filling_ = true;
  Show(variables_, state_.variables, state_.variableSelection);
  filling_ = false;
  // Without a part neither the tab stop nor the preview changes.
  if (state_.partSelection < 0) return;
  const QFontMetrics metrics(variables_->font());
  // Text is measured in pixels with the list's own font, so the stop suits the text as it is
  // drawn. The width of 4 dialog units goes both to this calculation and to SetTabStops, and the
  // two must stay equal.
  const int stop = state_.VariableTabStop(
      [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); },
      UnitsToPixelsX(4));
  variables_->SetTabStops({stop}, UnitsToPixelsX(4));
  UpdatePreview();
}

void CLimitFunctionsDlg::UpdatePreview() {
  preview_->setText(QString::fromStdString(state_.BuildInsertText()));
}

void CLimitFunctionsDlg::OnOK() {
  // The text is built again from the current selections, by the same call that feeds the preview,
  // and stored before the base class handles OK, so Result() has it once the dialog ends.
  state_.result = state_.BuildInsertText();
  CDialog2::OnOK();
}

}  // namespace orvx
