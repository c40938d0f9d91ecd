/*
 * Implements the SPICE type, number format, view and Info pages of the settings sheet. They share
 * one cycle: OnInitDialog takes a copy of the stored values and builds the controls, OnOK stores
 * the edited values, and OnCancel writes the copy back, so it relies on OnInitDialog having run.
 * The format and Info pages edit a working copy, whereas the view page keeps its state in the
 * controls, with Show filling them and Shown reading them back. In defaults mode a page edits the
 * program defaults, hides its save button and takes its Defaults values from built-in ones.
 */
#include "desktop/schematic_render/cir_settings_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "desktop/gui/spin_edit.h"
#include "shell/prefs/default_records.h"

namespace orvx {

namespace {

// Controls carry their numeric id as object name, so id 12 is found with findChild under the name
// "12".
QString Id(int id) { return QString::number(id); }

// Only the Defaults button is returned. Callers look up the save button by its object name, which
// works for a hidden button too, so both need the page as parent.
QPushButton* AddDefaultButtons(QWidget* page, QGridLayout* grid, int row, bool defaultsMode) {
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), page);
  defaults->setObjectName(Id(kCirPageDefaultsButton));
  auto* save = new QPushButton(QStringLiteral("Save as Default"), page);
  save->setObjectName(Id(kCirPageSaveDefaultButton));
  grid->addWidget(defaults, row, 0);
  grid->addWidget(save, row, 1);
  // The program defaults are what defaults mode edits already.
  save->setVisible(!defaultsMode);
  return defaults;
}

}  // namespace

// ---------------------------------------------------------------- SPICE type

CSpiceTypePage::CSpiceTypePage(std::int32_t* dialect)
    : CPropertyPage2(kSpiceTypeTemplate, "SPICE Type"), dialect_(dialect) {}

// The radio ids double as the stored dialect values, so the order of the names matters: "HSPICE"
// at index 3 stores kSpiceTypeFirstRadio + 3. A stored value outside that range leaves every radio
// unchecked.
bool CSpiceTypePage::OnInitDialog() {
  kept_ = *dialect_;
  static const char* const kNames[kSpiceTypeRadioCount] = {"SPICE2G", "PSPICE",    "SPICE3",   "HSPICE",
                                                           "ORVXSPICE", "AMBIGUOUS", "None chosen"};
  auto* column = new QVBoxLayout(this);
  radios_ = new QButtonGroup(this);
  for (int i = 0; i < kSpiceTypeRadioCount; ++i) {
    auto* radio = new QRadioButton(QString::fromLatin1(kNames[i]), this);
    radio->setObjectName(Id(kSpiceTypeFirstRadio + i));
    radios_->addButton(radio, kSpiceTypeFirstRadio + i);
    radio->setChecked(*dialect_ == kSpiceTypeFirstRadio + i);
    column->addWidget(radio);
  }
  column->addStretch();
  // idClicked reports clicks but not setChecked, so ticking the initial radio above would not mark
  // the page modified even if this were connected earlier.
  connect(radios_, &QButtonGroup::idClicked, this, [this](int) { setWindowModified(true); });
  return true;
}

// Goes through click() so that the choice marks the page modified just as a user's click does. An
// unknown id, or a page not yet built, changes nothing.
void CSpiceTypePage::Choose(int radioId) {
  if (QAbstractButton* b = radios_ ? radios_->button(radioId) : nullptr) b->click();
}

void CSpiceTypePage::OnOK() {
  // checkedId() is -1 while no radio is checked; the stored dialect is then left as it was.
  if (radios_ && radios_->checkedId() >= kSpiceTypeFirstRadio) *dialect_ = radios_->checkedId();
}

void CSpiceTypePage::OnCancel() { *dialect_ = kept_; }

// ---------------------------------------------------------------- formats

CCirFormatPage::CCirFormatPage(FormatSpec* formats, FormatSpec* const* defaults, bool defaultsMode)
    : CPropertyPage2(kCirFormatTemplate, "Number Formats"),
      formats_(formats),
      defaults_(defaults),
      defaultsMode_(defaultsMode) {}

bool CCirFormatPage::OnInitDialog() {
  static const char* const kNames[kCirFormatCount] = {"Node Voltage...", "Path Delay...", "Warning...",
                                                      "Grid Text Formula..."};
  // shown_ is what the dialogs edit and the labels display, while kept_ is what Cancel restores.
  for (int i = 0; i < kCirFormatCount; ++i) {
    SetFormatSpec(&shown_[i], formats_[i].text);
    kept_[i] = formats_[i];
  }
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < kCirFormatCount; ++i) {
    auto* button = new QPushButton(QString::fromLatin1(kNames[i]), this);
    button->setObjectName(Id(kCirFormatButtons[i]));
    labels_[i] = new QLabel(this);
    labels_[i]->setObjectName(Id(kCirFormatLabels[i]));
    grid->addWidget(button, i, 0);
    grid->addWidget(labels_[i], i, 1);
    // The index is captured by value because the loop variable is gone by the time of the click.
    // The dialog works on shown_[i] directly, so the stored format stays untouched until OK.
    connect(button, &QPushButton::clicked, this, [this, i] {
      CSpinEditDlg dialog(this, &shown_[i]);
      dialog.DoModal();
      if (dialog.Changed) {
        setWindowModified(true);
        ShowLabels();
      }
    });
  }
  QPushButton* defaults = AddDefaultButtons(this, grid, kCirFormatCount, defaultsMode_);
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  connect(findChild<QPushButton*>(Id(kCirPageSaveDefaultButton)), &QPushButton::clicked, this,
          [this] { OnSaveAsDefault(); });
  grid->setRowStretch(kCirFormatCount + 1, 1);
  ShowLabels();
  return true;
}

void CCirFormatPage::ShowLabels() {
  for (int i = 0; i < kCirFormatCount; ++i)
    if (labels_[i]) labels_[i]->setText(QString::fromStdString(shown_[i].GetLabel()));
}

// Sets a format without the dialog. Like the dialog it touches only the working copy, and an index
// out of range is ignored.
void CCirFormatPage::SetFormat(int i, const char* text) {
  if (i < 0 || i >= kCirFormatCount) return;
  SetFormatSpec(&shown_[i], text);
  setWindowModified(true);
  ShowLabels();
}

// Unlike an edit through a button, this writes the stored records at once as well as the working
// copy. Outside defaults mode OnCancel can still undo it, because kept_ was taken when the page
// was built.
void CCirFormatPage::OnDefaults() {
  for (int i = 0; i < kCirFormatCount; ++i) {
    if (defaultsMode_) {
      SetFormatSpec(defaults_[i], "3");
      SetFormatSpec(&shown_[i], "3");
    } else {
      SetFormatSpec(&formats_[i], defaults_[i]->text);
      SetFormatSpec(&shown_[i], defaults_[i]->text);
    }
  }
  ShowLabels();
  setWindowModified(true);
}

// Saves the formats as shown, including edits not yet confirmed with OK.
void CCirFormatPage::OnSaveAsDefault() {
  for (int i = 0; i < kCirFormatCount; ++i) SetFormatSpec(defaults_[i], shown_[i].text);
}

void CCirFormatPage::OnOK() {
  for (int i = 0; i < kCirFormatCount; ++i) SetFormatSpec(&formats_[i], shown_[i].text);
}

// Copies the whole records back, which also reverts what OnDefaults wrote into formats_.
void CCirFormatPage::OnCancel() {
  for (int i = 0; i < kCirFormatCount; ++i) formats_[i] = kept_[i];
}

// ---------------------------------------------------------------- view

CirViewValues ReadViewTarget(const CirViewTarget& t) {
  // Each pointer of the target is followed without a test, so all eight must be set. The group
  // list is copied, so later changes to the target do not reach the returned values.
  CirViewValues v;
  v.gridUser = *t.gridUser;
  v.graphPaper = *t.graphPaper;
  v.shapeGroups = *t.shapeGroups;
  v.rms = *t.rms;
  v.average = *t.average;
  v.peak = *t.peak;
  v.voltage = *t.voltage;
  v.measure = *t.measure;
  return v;
}

// Counterpart of ReadViewTarget, with the same need for eight valid pointers. The group list is
// replaced as a whole, not merged.
void WriteViewTarget(const CirViewTarget& t, const CirViewValues& v) {
  *t.gridUser = v.gridUser;
  *t.graphPaper = v.graphPaper;
  *t.shapeGroups = v.shapeGroups;
  *t.rms = v.rms;
  *t.average = v.average;
  *t.peak = v.peak;
  *t.voltage = v.voltage;
  *t.measure = v.measure;
}

// ResetShapeGroups works on the shared defaults, so their list is set aside first, the fresh one
// copied out, and the old one put back. The other values are those a new CirViewValues starts
// with.
CirViewValues BuiltInViewValues() {
  CirViewValues v;
  // The shape-group list the defaults get from the loaded libraries.
  const StringList kept = Defaults().shapeGroups;
  ResetShapeGroups();
  v.shapeGroups = Defaults().shapeGroups.items;
  Defaults().shapeGroups = kept;
  return v;
}

// Text that is no number arrives as 0 from toLong and becomes 1; 900 becomes 500.
std::int32_t ClampBoldGrid(long typed) { return static_cast<std::int32_t>(std::clamp<long>(typed, 1, 500)); }

// Clearing the lowest bit rounds odd steps down to even ones: 7 gives 6. Clamping to 2 first keeps
// the result from reaching 0, so 1 gives 2 and 3 also gives 2.
std::int32_t ClampGraphPaper(long typed) {
  return static_cast<std::int32_t>(std::clamp<long>(typed, 2, 500)) & ~1;
}

CCirViewPage::CCirViewPage(CirViewTarget target, CirViewTarget defaults, bool defaultsMode)
    : CPropertyPage2(kCirViewTemplate, "View"), target_(target), defaults_(defaults), defaultsMode_(defaultsMode) {}

bool CCirViewPage::OnInitDialog() {
  kept_ = ReadViewTarget(target_);
  auto* grid = new QGridLayout(this);
  boldGrid_ = new QLineEdit(this);
  boldGrid_->setObjectName(Id(kViewBoldGridEdit));
  graphPaper_ = new QLineEdit(this);
  graphPaper_->setObjectName(Id(kViewGraphPaperEdit));
  grid->addWidget(new QLabel(QStringLiteral("Bold Grid Every"), this), 0, 0);
  grid->addWidget(boldGrid_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Graph Paper Every"), this), 1, 0);
  grid->addWidget(graphPaper_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Shape Groups"), this), 2, 0);
  groups_ = new QListWidget(this);
  groups_->setObjectName(Id(kViewGroupList));
  groups_->setDragDropMode(QAbstractItemView::InternalMove);
  grid->addWidget(groups_, 3, 0, 1, 2);
  auto* up = new QPushButton(QStringLiteral("Up"), this);
  up->setObjectName(Id(kViewGroupUp));
  auto* down = new QPushButton(QStringLiteral("Down"), this);
  down->setObjectName(Id(kViewGroupDown));
  grid->addWidget(up, 4, 0);
  grid->addWidget(down, 4, 1);
  static const char* const kChecks[4] = {"RMS", "Average", "Peak", "Voltage"};
  for (int i = 0; i < 4; ++i) {
    checks_[i] = new QCheckBox(QString::fromLatin1(kChecks[i]), this);
    checks_[i]->setObjectName(Id(kViewRmsCheck + i));
    grid->addWidget(checks_[i], 5 + i, 0);
  }
  static const char* const kRadios[4] = {"Last", "RMS", "Average", "Peak"};
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    radios_[i] = new QRadioButton(QString::fromLatin1(kRadios[i]), this);
    radios_[i]->setObjectName(Id(kViewFirstMeasureRadio + i));
    // The group ids 0 to 3 are the measure values themselves, in the order of kRadios.
    group->addButton(radios_[i], i);
    grid->addWidget(radios_[i], 5 + i, 1);
  }
  QPushButton* defaults = AddDefaultButtons(this, grid, 9, defaultsMode_);
  // Show has to come first, because ApplyEnableRule reads its values back from the controls.
  Show(kept_);
  ApplyEnableRule();
  // The text is clamped only when editing ends, so a half-typed number is not altered under the
  // user's hands. Leaving "abc" in the field turns it into "1".
  connect(boldGrid_, &QLineEdit::editingFinished, this, [this] {
    const QString clamped = QString::number(ClampBoldGrid(boldGrid_->text().trimmed().toLong()));
    if (clamped != boldGrid_->text()) boldGrid_->setText(clamped);
  });
  connect(graphPaper_, &QLineEdit::editingFinished, this, [this] {
    const QString clamped = QString::number(ClampGraphPaper(graphPaper_->text().trimmed().toLong()));
    if (clamped != graphPaper_->text()) graphPaper_->setText(clamped);
  });
  // textEdited is not emitted for setText, so filling or clamping the fields does not count as an
  // edit.
  for (QLineEdit* edit : {boldGrid_, graphPaper_})
    connect(edit, &QLineEdit::textEdited, this, [this] { Modified(); });
  connect(groups_, &QListWidget::currentRowChanged, this, [this](int) { Modified(); });
  // A drag to a new place renumbers the entries.
  connect(groups_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
    // Shown strips the old numbers and Show writes new ones: after dragging the second row up, "2)
    // B", "1) A" becomes "1) B", "2) A".
    Show(Shown());
    Modified();
  });
  connect(up, &QPushButton::clicked, this, [this] { MoveGroup(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveGroup(1); });
  for (QCheckBox* box : checks_)
    connect(box, &QCheckBox::clicked, this, [this] {
      ApplyEnableRule();
      Modified();
    });
  connect(group, &QButtonGroup::idClicked, this, [this](int) { Modified(); });
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  connect(findChild<QPushButton*>(Id(kCirPageSaveDefaultButton)), &QPushButton::clicked, this,
          [this] { OnSaveAsDefault(); });
  return true;
}

// Show and MoveGroup change the current list row themselves, which emits currentRowChanged;
// filling_ keeps those signals from marking the page modified.
void CCirViewPage::Modified() {
  if (!filling_) setWindowModified(true);
}

CirViewValues CCirViewPage::Shown() const {
  CirViewValues v;
  // Before the controls exist the stored values are the answer, so OnOK on a page that was never
  // built writes back what is already there.
  if (!boldGrid_) return ReadViewTarget(target_);
  v.gridUser = ClampBoldGrid(boldGrid_->text().trimmed().toLong());
  v.graphPaper = ClampGraphPaper(graphPaper_->text().trimmed().toLong());
  for (int r = 0; r < groups_->count(); ++r) {
    const QString text = groups_->item(r)->text();
    // Only the first ") " is cut at, and that is the one Show put in, so a name with its own ") "
    // survives: "2) A) B" yields "A) B".
    const int at = text.indexOf(QStringLiteral(") "));
    v.shapeGroups.push_back((at >= 0 ? text.mid(at + 2) : text).toStdString());
  }
  std::int32_t* flags[4] = {&v.rms, &v.average, &v.peak, &v.voltage};
  for (int i = 0; i < 4; ++i) *flags[i] = checks_[i]->isChecked() ? 1 : 0;
  // With no radio checked the measure is 0, the "Last" choice.
  v.measure = 0;
  for (int i = 0; i < 4; ++i)
    if (radios_[i]->isChecked()) v.measure = i;
  return v;
}

void CCirViewPage::Show(const CirViewValues& v) {
  filling_ = true;
  boldGrid_->setText(QString::number(v.gridUser));
  graphPaper_->setText(QString::number(v.graphPaper));
  // The current row is remembered by index, not by name, because clear() drops the selection. An
  // empty or unselected list gives -1, which is raised to 0, and the later min keeps the row
  // inside a shorter list.
  const int selected = std::max(0, groups_->currentRow());
  groups_->clear();
  // The name is substituted after the number, so a percent sign followed by a digit within a name
  // is not taken for a place marker.
  for (std::size_t i = 0; i < v.shapeGroups.size(); ++i)
    groups_->addItem(QStringLiteral("%1) %2").arg(i + 1).arg(QString::fromStdString(v.shapeGroups[i])));
  if (groups_->count() > 0) groups_->setCurrentRow(std::min(selected, groups_->count() - 1));
  const std::int32_t flags[4] = {v.rms, v.average, v.peak, v.voltage};
  for (int i = 0; i < 4; ++i) checks_[i]->setChecked(flags[i] != 0);
  // Another value checks no radio.
  for (QRadioButton* radio : radios_) {
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
  }
  // The range test guards the array index, since a stored measure may hold some other number.
  if (v.measure >= 0 && v.measure < 4) radios_[v.measure]->setChecked(true);
  filling_ = false;
}

// Brings the controls into a consistent state by reading them, correcting the values and showing
// them again. Unticking RMS while measure is 1 moves the choice to 0, whose radio is never
// disabled here. Ticking RMS sets Voltage and locks its box; unticking RMS unlocks the box but
// leaves it ticked.
void CCirViewPage::ApplyEnableRule() {
  CirViewValues v = Shown();
  radios_[1]->setEnabled(v.rms != 0);
  radios_[2]->setEnabled(v.average != 0);
  radios_[3]->setEnabled(v.peak != 0);
  checks_[3]->setEnabled(v.rms == 0);
  // A value no longer collected is no longer the one displayed.
  if ((v.measure == 1 && !v.rms) || (v.measure == 2 && !v.average) || (v.measure == 3 && !v.peak)) v.measure = 0;
  // RMS values are worked out from the voltages.
  if (v.rms) v.voltage = 1;
  Show(v);
}

// Moves the selected group by swapping it with its neighbour. With nothing selected, or at either
// end of the list, it does nothing: row 0 with step -1 gives -1 and returns.
void CCirViewPage::MoveGroup(int step) {
  const int from = groups_->currentRow();
  const int to = from + step;
  if (from < 0 || to < 0 || to >= groups_->count()) return;
  CirViewValues v = Shown();
  std::swap(v.shapeGroups[static_cast<std::size_t>(from)], v.shapeGroups[static_cast<std::size_t>(to)]);
  filling_ = true;
  // The row is moved before Show because Show keeps the row index, so the selection follows the
  // group. Moving row 2 up swaps entries 2 and 1 and leaves row 1 selected.
  groups_->setCurrentRow(to);
  filling_ = false;
  Show(v);
  setWindowModified(true);
}

// Fills only the controls, so the target changes no earlier than OK. The enable rule runs
// afterwards because the loaded values may tick or untick RMS, Average or Peak.
void CCirViewPage::OnDefaults() {
  Show(defaultsMode_ ? BuiltInViewValues() : ReadViewTarget(defaults_));
  ApplyEnableRule();
  setWindowModified(true);
}

// Takes effect at once and uses the values on display, whether or not they have been confirmed
// with OK.
void CCirViewPage::OnSaveAsDefault() { WriteViewTarget(defaults_, Shown()); }

void CCirViewPage::OnOK() { WriteViewTarget(target_, Shown()); }

void CCirViewPage::OnCancel() { WriteViewTarget(target_, kept_); }

// ---------------------------------------------------------------- Info page

CCTInfoPage::CCTInfoPage(InfoPageFlags* flags, int documentKind, bool defaultsMode)
    : CPropertyPage2(kCirInfoTemplate, "Info"), flags_(flags), documentKind_(documentKind), defaultsMode_(defaultsMode) {}

bool CCTInfoPage::OnInitDialog() {
  // Index i ties together the text, the check box and the flag, so kTexts must keep the order of
  // the flags.
  shown_ = kept_ = *flags_;
  static const char* const kTexts[kInfoPageFlagCount] = {
      "Show Info Page", "Warnings", "System Information", "Defines", "Arrays", "Models", "Measurements",
      "Macro and Subcircuit Contents", "Not Used Items", "Component Counts"};
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < kInfoPageFlagCount; ++i) {
    checks_[i] = new QCheckBox(QString::fromLatin1(kTexts[i]), this);
    checks_[i]->setObjectName(Id(kInfoFirstCheck + i));
    grid->addWidget(checks_[i], i, 0, 1, 2);
    // clicked is emitted for user clicks and not for setChecked, so Show can tick boxes without
    // marking the page modified. The working copy follows each click, which lets OnOK store it
    // without reading the boxes.
    connect(checks_[i], &QCheckBox::clicked, this, [this, i](bool on) {
      shown_[static_cast<std::size_t>(i)] = on ? 1 : 0;
      setWindowModified(true);
    });
  }
  QPushButton* defaults = AddDefaultButtons(this, grid, kInfoPageFlagCount, defaultsMode_);
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  connect(findChild<QPushButton*>(Id(kCirPageSaveDefaultButton)), &QPushButton::clicked, this,
          [this] { OnSaveAsDefault(); });
  Show();
  return true;
}

void CCTInfoPage::Show() {
  for (int i = 0; i < kInfoPageFlagCount; ++i)
    if (checks_[i]) checks_[i]->setChecked(shown_[static_cast<std::size_t>(i)] != 0);
}

// Defaults mode goes back to the built-in flags; otherwise the saved defaults for the document's
// kind are copied, with every kind other than 1 treated as text. The stored flags stay unchanged
// until OK.
void CCTInfoPage::OnDefaults() {
  if (defaultsMode_)
    InitInfoPageFlags(shown_);
  else
    shown_ = documentKind_ == 1 ? CircuitInfoPageDefaults() : TextInfoPageDefaults();
  Show();
  setWindowModified(true);
}

// The document's kind decides which set of defaults is replaced, so saving from a circuit leaves
// the text defaults alone.
void CCTInfoPage::OnSaveAsDefault() {
  (documentKind_ == 1 ? CircuitInfoPageDefaults() : TextInfoPageDefaults()) = shown_;
}

void CCTInfoPage::OnOK() { *flags_ = shown_; }

void CCTInfoPage::OnCancel() { *flags_ = kept_; }

}  // namespace orvx
