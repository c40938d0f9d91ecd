/*
 * Runs the property page for a distortion plot's numeric output: an ordered, checkable list of
 * items with scale and format, header options, the X variable and the output file name. List,
 * scale and format edits go into state_ at once and FillList rebuilds the list from it, whereas
 * the header check boxes, X variable and file name stay in their controls until TakeData. The
 * constructor creates and connects the controls, and OnInitDialog loads them once, at the latest
 * when the page is first shown. While filling_ is set, the list's signals are not taken as user
 * edits.
 */
#include "desktop/windows/analysis/distortion_numeric_output_page.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidgetItem>

#include "catalog/analysis_kinds.h"
#include "core/folders/folders.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/spin_edit.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/distortion/distortion_output_record.h"
#include "plots/performance/performance_doc.h"
#include "desktop/windows/analysis/performance_sheet.h"

namespace orvx {

namespace {

// Dialog units of the page's layout to pixels in the page's font.
int UnitsX(const QWidget* w, int units) { return units * QFontMetrics(w->font()).averageCharWidth() / 4; }
// Integer division drops the remainder: in a font 15 pixels high, 14 units give 14 * 15 / 8 = 26
// pixels.
int UnitsY(const QWidget* w, int units) { return units * QFontMetrics(w->font()).height() / 8; }

// Pairs a check box with its index in FlagOf's array. The two orders must agree, or a box would
// load and store another setting.
constexpr int kFlagChecks[][2] = {{kDistPageTitleHeader, 0}, {kDistPageLimits, 1},    {kDistPageCaseHeader, 2},
                                  {kDistPageColumnTitles, 3}, {kDistPageAutoName, 4}, {kDistPageWriteAfterRun, 5}};

// Gives the field's address so that ShowData can read and TakeData write through the same table.
// The index is not checked and must be 0 to 5.
std::int32_t* FlagOf(DistortionOutputSettings& s, int which) {
  std::int32_t* flags[] = {&s.titleHeader, &s.limits, &s.caseHeader, &s.columnTitles, &s.automaticName,
                           &s.writeAfterRun};
  return flags[which];
}

std::string ResString(int id) {
  char buffer[512];
  return LoadResString(buffer, sizeof buffer, id) ? buffer : "";
}

}  // namespace

// page stays null until the page's constructor has placed its controls, so a reorder before that
// is ignored.
void CDistOutputList::OnItemsReordered() {
  if (page) page->OnListMoved();
}

// state_ has to read curveCodes before curves_ moves from it, and members are initialised in their
// declaration order, not in the order of this list. saved and plot may be null, and saved is kept
// as a pointer, so the saved settings must outlive the page.
CDistortionNumericOutputPage::CDistortionNumericOutputPage(DistortionOutputSettings* settings,
                                                           const DistortionOutputSettings* saved,
                                                           int analysisKind, std::vector<std::uint32_t> curveCodes,
                                                           CPDDoc* plot, std::string circuitPath)
    : CPropertyPage2(kDistPageTemplate, "Numeric Output"),
      state_(settings, analysisKind, curveCodes),
      saved_(saved),
      plot_(plot),
      curves_(std::move(curveCodes)),
      circuitPath_(std::move(circuitPath)) {
  // Positions are in dialog units, converted with the font the page has now. Id 0 marks a fixed
  // caption, which is not registered and so cannot be found through Control.
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    if (id) {
      w->setObjectName(QString::number(id));
      controls_[id] = w;
    }
    w->setGeometry(UnitsX(this, x), UnitsY(this, y), UnitsX(this, width), UnitsY(this, height));
    return w;
  };
  list_ = new CDistOutputList(this);
  place(list_, kDistPageList, 7, 7, 150, 148);
  auto* up = new CBmpButton(this);
  auto* down = new CBmpButton(this);
  up->setText("Up");
  down->setText("Dn");
  place(up, kDistPageUp, 160, 60, 18, 16);
  place(down, kDistPageDown, 160, 80, 18, 16);
  const struct {
    int id;
    const char* text;
    int x, y, width;
  } buttons[] = {{kDistPageTickAll, "Check All", 7, 159, 50},    {kDistPageUntickAll, "Clear All", 60, 159, 50},
                 {kDistPageFormat, "Format...", 266, 140, 46},   {kDistPageApplyAll, "Apply To All", 184, 158, 54},
                 {kDistPageWrite, "Write", 240, 158, 54},        {kDistPageBrowse, "...", 270, 191, 24}};
  for (const auto& b : buttons) place(new QPushButton(b.text, this), b.id, b.x, b.y, b.width, 14);
  const struct {
    int id;
    const char* text;
    int x, y, width;
  } checks[] = {{kDistPageTitleHeader, "Title header", 184, 7, 110},  {kDistPageLimits, "Limits", 184, 19, 110},
                {kDistPageCaseHeader, "Case header", 184, 31, 110},   {kDistPageColumnTitles, "Column titles", 184, 43, 110},
                {kDistPageWriteAfterRun, "Write after run", 184, 55, 110}, {kDistPageAutoName, "Automatic name", 7, 178, 110}};
  for (const auto& c : checks) place(new QCheckBox(c.text, this), c.id, c.x, c.y, c.width, 10);
  place(new QGroupBox("X variable", this), kDistPageXGroup, 184, 68, 110, 34);
  place(new QRadioButton("VIN", this), kDistPageXVin, 192, 80, 40, 10);
  place(new QRadioButton("F0", this), kDistPageXF0, 240, 80, 40, 10);
  place(new QLabel("Scale factor:", this), 0, 184, 110, 54, 8);
  place(new QLabel("Scale units:", this), 0, 184, 126, 54, 8);
  auto* factor = new CComboBox2(this);
  auto* units = new CComboBox2(this);
  factor->setEditable(true);
  units->setEditable(true);
  place(factor, kDistPageScaleFactor, 240, 108, 54, 12);
  place(units, kDistPageScaleUnits, 240, 124, 54, 12);
  place(new QLabel(this), kDistPageFormatLabel, 184, 143, 80, 8);
  place(new QLineEdit(this), kDistPageFileName, 7, 192, 260, 12);
  setMinimumSize(UnitsX(this, 320), UnitsY(this, 210));

  list_->page = this;
  // Clearing and refilling the list also changes the current row; without the test, a refill would
  // overwrite the selection held in state_.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_) OnSelectionChange(row);
  });
  // itemChanged reports changes of text, data and flags as well as of the check mark, so it also
  // fires for the lines FillList builds.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!filling_) state_.SetCheck(list_->row(item), item->checkState() == Qt::Checked);
  });
  // The id is copied into the handler because the buttons table is gone once the constructor
  // returns.
  for (const auto& b : buttons)
    connect(static_cast<QPushButton*>(controls_[b.id]), &QPushButton::clicked, this, [this, id = b.id] { OnCommand(id); });
  for (int id : {kDistPageUp, kDistPageDown})
    connect(static_cast<QPushButton*>(controls_[id]), &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  connect(static_cast<QCheckBox*>(controls_[kDistPageAutoName]), &QCheckBox::clicked, this,
          [this] { OnCommand(kDistPageAutoName); });
  // Both signals come from the user, a choice in the drop-down or the end of typing, so the
  // setEditText calls in RefreshItemControls do not come back here as edits.
  connect(factor, &QComboBox::textActivated, this, [this](const QString& t) { OnScaleFactorChange(ToBytes(t)); });
  connect(factor->lineEdit(), &QLineEdit::editingFinished, this,
          [this, factor] { OnScaleFactorChange(ToBytes(factor->currentText())); });
  connect(units, &QComboBox::textActivated, this, [this](const QString& t) { OnScaleUnitsChange(ToBytes(t)); });
  // textEdited makes the units follow each keystroke, whereas a typed scale factor is taken only
  // when editing ends.
  connect(units->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { OnScaleUnitsChange(ToBytes(t)); });
  connect(units->lineEdit(), &QLineEdit::editingFinished, this,
          [this, units] { OnScaleUnitsChange(ToBytes(units->currentText())); });
}

// Null for an unknown id. Indexing controls_ directly would instead add an empty entry for it.
QWidget* CDistortionNumericOutputPage::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// showEvent calls this at every show; the flag keeps the combo boxes from receiving their choices
// again.
bool CDistortionNumericOutputPage::OnInitDialog() {
  if (controlsReady_) return true;
  controlsReady_ = true;
  Item<CBmpButton>(kDistPageUp)->SetBitmapID(kDistPageUpBitmap);
  Item<CBmpButton>(kDistPageDown)->SetBitmapID(kDistPageDownBitmap);
  // Runs ahead of ShowData so that the edit shows whatever name this leaves in the settings.
  MakeDistortionOutputName(state_.Settings(), state_.AnalysisKind(), circuitPath_);
  for (int id : {kDistPageScaleFactor, kDistPageScaleUnits}) {
    auto* combo = Item<QComboBox>(id);
    const auto choices = id == kDistPageScaleFactor ? DistScaleFactorChoices() : DistScaleUnitChoices();
    for (const char* choice : choices) combo->addItem(FromBytes(choice));
  }
  FillList();
  RefreshItemControls();
  ShowData();
  // The X variable applies to harmonic distortion only; TakeData likewise leaves it alone for the
  // other kinds.
  if (state_.AnalysisKind() != kAnalysisHmDistortion)
    for (int id : {kDistPageXVin, kDistPageXF0, kDistPageXGroup}) Control(id)->hide();
  EnableFileControls();
  return true;
}

void CDistortionNumericOutputPage::showEvent(QShowEvent* event) {
  OnInitDialog();
  FillList();
  CPropertyPage2::showEvent(event);
}

// Rebuilds the widget from state_, so anything the state does not hold is lost. The selection
// handler is held off throughout, which is why callers that change the selected item's values call
// RefreshItemControls themselves.
void CDistortionNumericOutputPage::FillList() {
  state_.Fill();
  filling_ = true;
  list_->clear();
  for (const DistPageLine& line : state_.Lines()) {
    auto* item = new QListWidgetItem(FromBytes(line.text), list_);
    // The item number travels with the line, so OnListMoved can tell which item stands in a row
    // after a move.
    item->setData(Qt::UserRole, line.item);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(line.checked ? Qt::Checked : Qt::Unchecked);
  }
  // Must come before filling_ is cleared, or restoring the row would count as a new selection.
  list_->setCurrentRow(state_.Selected());
  filling_ = false;
}

// With no item selected the controls keep their previous contents.
void CDistortionNumericOutputPage::RefreshItemControls() {
  if (state_.SelectedItem() < 0) return;
  auto* factor = Item<QComboBox>(kDistPageScaleFactor);
  const QString text = FromBytes(state_.ScaleFactor());
  const int at = factor->findText(text);
  // A factor typed by the user may not be among the choices; findText then gives -1 and only the
  // edit text is set.
  if (at >= 0) factor->setCurrentIndex(at);
  factor->setEditText(text);
  Item<QComboBox>(kDistPageScaleUnits)->setEditText(FromBytes(state_.ScaleUnits()));
  Item<QLabel>(kDistPageFormatLabel)->setText(FromBytes(state_.FormatLabel()));
}

void CDistortionNumericOutputPage::EnableFileControls() {
  const bool manual = !state_.Settings().automaticName;
  Control(kDistPageFileName)->setEnabled(manual);
  Control(kDistPageBrowse)->setEnabled(manual);
}

void CDistortionNumericOutputPage::ShowData() {
  DistortionOutputSettings& s = state_.Settings();
  for (const auto& [id, which] : kFlagChecks) Item<QCheckBox>(id)->setChecked(*FlagOf(s, which) != 0);
  // Any nonzero xVariable means VIN, zero means F0.
  Item<QRadioButton>(kDistPageXVin)->setChecked(s.xVariable != 0);
  Item<QRadioButton>(kDistPageXF0)->setChecked(s.xVariable == 0);
  Item<QLineEdit>(kDistPageFileName)->setText(FromBytes(s.fileName));
}

// Scale, format and list check marks are not collected here, since their handlers have already put
// them in state_.
void CDistortionNumericOutputPage::TakeData() {
  DistortionOutputSettings& s = state_.Settings();
  for (const auto& [id, which] : kFlagChecks) *FlagOf(s, which) = Item<QCheckBox>(id)->isChecked() ? 1 : 0;
  if (state_.AnalysisKind() == kAnalysisHmDistortion) s.xVariable = Item<QRadioButton>(kDistPageXVin)->isChecked() ? 1 : 0;
  s.fileName = ToBytes(Item<QLineEdit>(kDistPageFileName)->text());
}

// The line is -1 when no row is current; item then returns null and the check mark step is
// skipped.
void CDistortionNumericOutputPage::OnSelectionChange(int line) {
  state_.Select(line);
  if (QListWidgetItem* item = list_->item(line)) state_.SetCheck(line, item->checkState() == Qt::Checked);
  RefreshItemControls();
}

// One edit can arrive twice, from the drop-down and again when the field loses focus. The list is
// rebuilt only if the state returns true.
void CDistortionNumericOutputPage::OnScaleFactorChange(const std::string& text) {
  if (state_.SetScaleFactor(text)) FillList();
}

void CDistortionNumericOutputPage::OnScaleUnitsChange(const std::string& text) {
  if (state_.SetScaleUnits(text)) FillList();
}

// Hands the widget's new order to the state. If the lines carry items 0, 1, 2 and the first moves
// down one row, ReadBack receives 1, 0, 2. Select follows because the current row counts in the
// new order.
void CDistortionNumericOutputPage::OnListMoved() {
  std::vector<DistPageLine> lines;
  for (int i = 0; i < list_->count(); ++i) {
    const QListWidgetItem* item = list_->item(i);
    lines.push_back({ToBytes(item->text()), item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked});
  }
  state_.ReadBack(lines);
  state_.Select(list_->currentRow());
  RefreshItemControls();
}

// Returns true for each id handled here, even when there was nothing to do, such as Format without
// a selected item.
bool CDistortionNumericOutputPage::OnCommand(int id) {
  switch (id) {
    case kDistPageTickAll:
    case kDistPageUntickAll:
      state_.TickAll(id == kDistPageTickAll);
      FillList();
      return true;
    case kDistPageUp:
    case kDistPageDown: {
      const int from = list_->currentRow();
      // The first argument is the target row: from row 3, Up gives 2 and Down gives 4.
      if (from >= 0) list_->MoveItem(from + (id == kDistPageUp ? -1 : 1), from, false);
      return true;
    }
    case kDistPageBrowse:
      Browse();
      return true;
    case kDistPageFormat: {
      FormatSpec* format = state_.SelectedFormat();
      if (!format) return true;
      // The dialog works on the state's own format through the pointer. After OK the state is told
      // first, then the list and the format label are redrawn from it.
      CSpinEditDlg dialog(this, format, kSpinEditTemplate);
      if (dialog.DoModal() == kIdOk) {
        state_.FormatChanged();
        FillList();
        RefreshItemControls();
      }
      return true;
    }
    case kDistPageApplyAll:
      if (state_.ApplyToAll()) FillList();
      return true;
    case kDistPageWrite:
      // Brings edits still in the controls into the settings before the file is written. Without a
      // plot this is all the button does.
      TakeData();
      if (plot_) WriteDistortionNumericOutput(*plot_, 0, curves_);
      return true;
    case kDistPageAutoName:
      // The box has already toggled when clicked arrives, so automaticName is up to date for the
      // test below. Switching it off keeps the last name as a start for manual editing.
      TakeData();
      if (state_.Settings().automaticName) {
        MakeDistortionOutputName(state_.Settings(), state_.AnalysisKind(), circuitPath_);
        Item<QLineEdit>(kDistPageFileName)->setText(FromBytes(state_.Settings().fileName));
      }
      EnableFileControls();
      return true;
    default:
      return false;
  }
}

// Changes only the edit's text; the settings receive the path at the next TakeData. A cancelled
// dialog or an empty path leaves the old name.
void CDistortionNumericOutputPage::Browse() {
  std::string path = ToBytes(Item<QLineEdit>(kDistPageFileName)->text());
  const std::string folder = GetFolder(path);
  const int filter = state_.AnalysisKind() == kAnalysisHmDistortion ? kDistFilterHarmonic : kDistFilterIntermod;
  const std::string title = ResString(kDistBrowseTitle);
  if (SaveFileDialog(this, folder.empty() ? nullptr : folder.c_str(), path, filter, title.c_str(), 1) == 1 &&
      !path.empty())
    Item<QLineEdit>(kDistPageFileName)->setText(FromBytes(path));
}

// After the reset each group of controls is reloaded separately: the list, the selected item's
// fields, the options with the file name, and the enabling of the file controls.
void CDistortionNumericOutputPage::ResetPage() {
  state_.Reset();
  FillList();
  RefreshItemControls();
  ShowData();
  EnableFileControls();
}

void CDistortionNumericOutputPage::OnOK() { TakeData(); }

// Edits reach the settings while the page is open, so cancelling means copying the saved ones
// back. Nothing is restored without a saved copy, outside a CPMPropSheet, or when the sheet is
// closing through OK.
void CDistortionNumericOutputPage::OnCancel() {
  auto* sheet = dynamic_cast<CPMPropSheet*>(GetParentSheet());
  if (saved_ && sheet && sheet->closingCommand != kIdOk) state_.Settings() = *saved_;
}

// Both copies must change together: state_ builds the list from the codes and curves_ is what
// Write passes on. Before the first initialisation no refill is needed, as OnInitDialog does it.
void CDistortionNumericOutputPage::SetCurveCodes(const std::vector<std::uint32_t>& curveCodes) {
  curves_ = curveCodes;
  state_.SetCurveCodes(curveCodes);
  if (controlsReady_) FillList();
}

}  // namespace orvx
