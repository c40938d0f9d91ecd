/*
 * Builds one field per option table row that has a control id and moves values between these
 * widgets and the shared GlobalSettings(). OnInitDialog saves a copy of the stored texts and
 * method for Cancel, then fills the fields. Edits stay in the widgets until StoreDialog, run by OK
 * and by Add .Options, writes them back and applies them. LoadSet writes a default set into the
 * widgets and changes the shared defaultSet at once, because the bold marking compares each field
 * with that set.
 */
#include "desktop/windows/dialogs/global_settings_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/devices/modes.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/windows/dialogs/add_options.h"

namespace orvx {
namespace {

constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;
// Counts options per row, not grid columns: each option takes two grid columns, one for its label
// and one for its edit.
constexpr int kColumns = 3;
// The method buttons by integration method code.
constexpr int kMethodButtons[kIntegrationMethodCount] = {kMethodEulerButton, kMethodGearButton,
                                                         kMethodTrapButton};

// Value types 3 and 4 become check boxes whose text is "1" or "0"; other types are edited as text.
bool IsFlag(const GlobalOption& row) { return row.valueType == 3 || row.valueType == 4; }

}  // namespace

CGlobalSettingsDlg::CGlobalSettingsDlg(std::function<CCTDoc*()> topDocument, QWidget* owner)
    : CDialog2(DialogPositionRecord("Global Settings")), topDocument_(std::move(topDocument)) {
  if (owner) setParent(owner, windowFlags() | Qt::Dialog);
  setWindowTitle("Global Settings");
  SetHelpContext(kCmdGlobalSettings);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int cell = 0;
  for (int i = 0; i < kGlobalOptionCount; ++i) {
    const GlobalOption& row = GlobalOptionRow(i);
    // Cells are counted apart from the table index, so a row without a control leaves no gap in
    // the grid.
    if (!row.controlId) continue;
    // Cell 4, for example, lands in grid row 1, column 2, with its edit in column 3.
    const int r = cell / kColumns, col = (cell % kColumns) * 2;
    ++cell;
    QWidget* control = nullptr;
    if (IsFlag(row)) {
      auto* box = new QCheckBox(row.keyword, this);
      // QCheckBox::clicked comes from the user's clicks and not from setChecked, so code that sets
      // a box must call RefreshFont itself.
      connect(box, &QCheckBox::clicked, this, [this, i] { RefreshFont(i); });
      control = box;
      grid->addWidget(box, r, col, 1, 2);
    } else {
      auto* edit = new QLineEdit(this);
      edit->setMaxLength(static_cast<int>(kGlobalOptionTextMax));
      // Unlike clicked, textChanged also fires on setText, so filling a field from code already
      // runs RefreshFont.
      connect(edit, &QLineEdit::textChanged, this, [this, i] { RefreshFont(i); });
      control = edit;
      grid->addWidget(new QLabel(row.keyword, this), r, col);
      grid->addWidget(edit, r, col + 1);
    }
    // The object name is the one place where the widget gets its id here; the other methods look
    // the control up by the same number.
    control->setObjectName(QString::number(row.controlId));
  }
  layout->addLayout(grid);
  auto* methods = new QHBoxLayout;
  for (int m = 0; m < kIntegrationMethodCount; ++m) {
    auto* radio = new QRadioButton(kIntegrationMethodNames[m], this);
    radio->setObjectName(QString::number(kMethodButtons[m]));
    connect(radio, &QRadioButton::clicked, this, [this] { RefreshMethodFonts(); });
    methods->addWidget(radio);
  }
  methods->addStretch(1);
  layout->addLayout(methods);
  auto* buttons = new QHBoxLayout;
  // The two set codes double as button ids, which lets OnCommand hand the id straight to LoadSet.
  const std::pair<int, const char*> defs[] = {{kDefaultSetStandard, "Standard"},
                                              {kDefaultSetPower, "Power"},
                                              {kAddOptionsButton, "Add .Options"},
                                              {kOkButton, "OK"},
                                              {kCancelButton, "Cancel"}};
  for (const auto& [id, label] : defs) {
    if (id == kOkButton) buttons->addStretch(1);
    auto* button = new QPushButton(label, this);
    button->setObjectName(QString::number(id));
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (id == kOkButton)
        OnOK();
      else if (id == kCancelButton)
        OnCancel();
      else
        OnCommand(id);
    });
  }
  layout->addLayout(buttons);
}

bool CGlobalSettingsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // Both fonts must be ready before the first setText below, as that signal leads to RefreshFont,
  // which picks one of them.
  normal_ = font();
  bold_ = normal_;
  bold_.setBold(true);
  const bool analysisOpen = AnalysisOpenForSettings();
  GlobalSettingsState& s = GlobalSettings();
  for (int i = 0; i < kGlobalOptionCount; ++i) {
    // Saved for every option, including those without a control, since OnCancel writes the whole
    // array back.
    savedTexts_[i] = s.texts[i];
    const GlobalOption& row = GlobalOptionRow(i);
    QWidget* control = row.controlId ? GetDlgItem(static_cast<int>(row.controlId)) : nullptr;
    if (!control) continue;
    // A box is checked when its text is not empty and does not start with '0': "1" checks it, "0"
    // and an empty text clear it.
    if (auto* box = dynamic_cast<QCheckBox*>(control))
      box->setChecked(!s.texts[i].empty() && s.texts[i][0] != '0');
    else if (auto* edit = dynamic_cast<QLineEdit*>(control); edit && edit->text().toStdString() != s.texts[i])
      edit->setText(QString::fromStdString(s.texts[i]));
    // Needed even after setText: setChecked sends no clicked signal, and a field that already held
    // the text sends nothing.
    RefreshFont(i);
    if (analysisOpen && !row.changeableInRun) control->setEnabled(false);
  }
  savedMethod_ = s.integrationMethod;
  if (QWidget* w = GetDlgItem(kDefaultSetStandard)) w->setEnabled(!analysisOpen);
  if (QWidget* w = GetDlgItem(kDefaultSetPower)) w->setEnabled(!analysisOpen);
  // Add .Options also needs a top document at the time of opening; an empty callback counts as
  // none.
  if (QWidget* w = GetDlgItem(kAddOptionsButton)) w->setEnabled(!analysisOpen && topDocument_ && topDocument_());
  // Any method code other than Euler and trapezoidal checks the Gear button.
  const int checked = s.integrationMethod == kMethodEuler         ? kMethodEulerButton
                      : s.integrationMethod == kMethodTrapezoidal ? kMethodTrapButton
                                                                  : kMethodGearButton;
  if (auto* radio = Item<QRadioButton>(checked)) radio->setChecked(true);
  for (int id : kMethodButtons)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(!(analysisOpen && MethodLocked()));
  RefreshMethodFonts();
  return true;
}

// Judges the value now in the widget, not the stored text, so the font follows typing before
// anything is stored. Options without a control are skipped.
void CGlobalSettingsDlg::RefreshFont(int row) {
  const GlobalOption& r = GlobalOptionRow(row);
  QWidget* control = r.controlId ? GetDlgItem(static_cast<int>(r.controlId)) : nullptr;
  if (!control) return;
  std::string value;
  if (auto* box = dynamic_cast<QCheckBox*>(control))
    value = box->isChecked() ? "1" : "0";
  else if (auto* edit = dynamic_cast<QLineEdit*>(control))
    value = edit->text().toStdString();
  control->setFont(OptionDiffersFromSet(row, value, GlobalSettings().defaultSet) ? bold_ : normal_);
}

// The position in kMethodButtons is the method code itself. The result is -1 when no button is
// checked, and callers test for that before using it.
int CGlobalSettingsDlg::CheckedMethod() const {
  for (int m = 0; m < kIntegrationMethodCount; ++m)
    if (auto* radio = Item<QRadioButton>(kMethodButtons[m]); radio && radio->isChecked()) return m;
  return -1;
}

// When the checked method differs from the set's own method, both are bold, so the user sees the
// choice and the default. With the Standard set, checking Gear makes Gear and trapezoidal bold and
// leaves Euler normal; checking trapezoidal leaves all three normal. The button of the current set
// is bold as well.
void CGlobalSettingsDlg::RefreshMethodFonts() {
  const int setMethod = GlobalSettings().defaultSet == kDefaultSetPower ? kMethodGear : kMethodTrapezoidal;
  const int checked = CheckedMethod();
  for (int m = 0; m < kIntegrationMethodCount; ++m)
    if (QWidget* w = GetDlgItem(kMethodButtons[m]))
      w->setFont(checked != setMethod && checked >= 0 && (m == checked || m == setMethod) ? bold_ : normal_);
  const bool power = GlobalSettings().defaultSet == kDefaultSetPower;
  if (QWidget* w = GetDlgItem(kDefaultSetStandard)) w->setFont(power ? normal_ : bold_);
  if (QWidget* w = GetDlgItem(kDefaultSetPower)) w->setFont(power ? bold_ : normal_);
}

bool CGlobalSettingsDlg::IsBold(int controlId) const {
  const QWidget* w = GetDlgItem(controlId);
  return w && w->font().bold();
}

void CGlobalSettingsDlg::LoadSet(int set) {
  // Must come before the fields are filled, as each setText triggers RefreshFont, which compares
  // with defaultSet.
  GlobalSettings().defaultSet = set;
  for (int i = 0; i < kGlobalOptionCount; ++i) {
    const GlobalOption& row = GlobalOptionRow(i);
    QWidget* control = row.controlId ? GetDlgItem(static_cast<int>(row.controlId)) : nullptr;
    const char* text = set == kDefaultSetPower ? row.powerDefault : row.standardDefault;
    // For a row without a control both casts give null, so nothing is set.
    if (auto* box = dynamic_cast<QCheckBox*>(control))
      box->setChecked(text[0] != '0');
    else if (auto* edit = dynamic_cast<QLineEdit*>(control))
      edit->setText(text);
  }
  if (auto* radio = Item<QRadioButton>(set == kDefaultSetPower ? kMethodGearButton : kMethodTrapButton))
    radio->setChecked(true);
  // A second pass over all rows is needed: check boxes send no clicked signal from code, and a
  // field whose text stayed the same may still differ from the newly chosen set.
  for (int i = 0; i < kGlobalOptionCount; ++i) RefreshFont(i);
  RefreshMethodFonts();
}

void CGlobalSettingsDlg::StoreDialog() {
  const bool analysisOpen = AnalysisOpenForSettings();
  GlobalSettingsState& s = GlobalSettings();
  for (int i = 0; i < kGlobalOptionCount; ++i) {
    const GlobalOption& row = GlobalOptionRow(i);
    QWidget* control = row.controlId ? GetDlgItem(static_cast<int>(row.controlId)) : nullptr;
    // Options locked by an open analysis keep their stored text, whatever their disabled field
    // shows.
    if (!control || (analysisOpen && !row.changeableInRun)) continue;
    if (auto* box = dynamic_cast<QCheckBox*>(control)) {
      s.texts[i] = box->isChecked() ? "1" : "0";
    } else if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
      std::string text = edit->text().trimmed().toStdString();
      // The edit limits UTF-16 units while this counts UTF-8 bytes, so text with accented letters
      // can pass the edit's limit and still be too long here.
      if (text.size() > kGlobalOptionTextMax) text.resize(kGlobalOptionTextMax);
      s.texts[i] = text;
    }
  }
  // A locked method, or a group with no button checked, leaves the stored method as it is.
  if (!(analysisOpen && MethodLocked()))
    if (const int m = CheckedMethod(); m >= 0) s.integrationMethod = m;
  ApplyGlobalSettingsToAll(0);
}

bool CGlobalSettingsDlg::OnCommand(int id) {
  switch (id) {
    case kDefaultSetStandard:
    case kDefaultSetPower:
      LoadSet(id);
      return true;
    case kAddOptionsButton:
      // Stored first, so the shared settings already hold the dialog's values when the statement
      // is added. The document is asked for again at this moment rather than remembered from
      // opening.
      StoreDialog();
      if (CCTDoc* doc = topDocument_ ? topDocument_() : nullptr) AddOptionsStatement(doc);
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CGlobalSettingsDlg::OnOK() {
  StoreDialog();
  CDialog2::OnOK();
}

// Typing alone does not touch the stored texts, but Add .Options stores them while the dialog
// stays open, so the copies taken at opening are written back here.
void CGlobalSettingsDlg::OnCancel() {
  GlobalSettingsState& s = GlobalSettings();
  for (int i = 0; i < kGlobalOptionCount; ++i) s.texts[i] = savedTexts_[i];
  s.integrationMethod = savedMethod_;
  CDialog2::OnCancel();
}

}  // namespace orvx
