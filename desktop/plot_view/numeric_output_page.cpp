/*
 * Edits the choices for a view's numeric output: switches, column layout, X range, file name,
 * number formats, and which curves print in what order. With a sheet it works on bound settings or
 * the document's; without one it works on own_, a copy of the program defaults for its view kind.
 * Switches, layout, range and typed name stay in the widgets until ReadControls, whereas the
 * number format and a name picked with Save As go into the settings at once. Curve choices collect
 * in the sheet's work records and reach the document on OK. Cancel puts back the saved settings
 * and the sheet's restore records.
 */
#include "desktop/plot_view/numeric_output_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <optional>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "core/files/search_paths.h"
#include "engine/context/documents.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/spin_edit.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "desktop/plot_view/plot_sheet.h"

namespace orvx {

namespace {

QString Id(int id) { return QString::number(id); }

// The bit of a curve's flags that makes its row print its values.
constexpr std::uint32_t kCurvePrintsValues = 0x1;

// Ties a check box to the settings member it edits, so that WriteControls and ReadControls can
// walk one table instead of naming each box.
struct SwitchBox {
  int id;
  const char* text;
  std::int32_t NumericOutputSettings::*field;
  bool plotOnly;  // edited only on a 2D plot's sheet
};
// The order here is the order of the rows on the page. A plotOnly box is not created for other
// view kinds; Box() then gives null, and reading the controls leaves that setting as it was.
const SwitchBox kSwitches[] = {
    {kNumOutWriteBox, "Write Numeric Output", &NumericOutputSettings::write, true},
    {kNumOutMainHeaderBox, "Main Header", &NumericOutputSettings::mainHeader, false},
    {kNumOutLimitsBox, "Limits", &NumericOutputSettings::limits, false},
    {kNumOutBranchHeaderBox, "Branch Header", &NumericOutputSettings::branchHeader, false},
    {kNumOutModelsBox, "Models", &NumericOutputSettings::models, true},
    {kNumOutZeroModelsBox, "Zero Valued Parameters", &NumericOutputSettings::zeroModels, true},
    {kNumOutUndefinedBox, "Undefined Parameters", &NumericOutputSettings::undefinedModels, true},
    {kNumOutOperatingBox, "Operating Point", &NumericOutputSettings::operatingPoint, true},
    {kNumOutMeasureBox, "Measurement Values", &NumericOutputSettings::measurementValues, true},
    {kNumOutNoiseBox, "Noise", &NumericOutputSettings::noise, true},
    {kNumOutValuesBox, "Curve Values", &NumericOutputSettings::values, true},
    {kNumOutWaveformHeaderBox, "Waveform Header", &NumericOutputSettings::waveformHeader, false},
    {kNumOutFilterBox, "List Only Printed Curves", &NumericOutputSettings::hideNonSelected, true},
    {kNumOutDuplicateBox, "Allow Duplicate Y Expressions", &NumericOutputSettings::allowDuplicateY, false},
};

// A curve carries the choice twice, in numOutPrintY and in a flag bit. Both must change together,
// because CurvePrintsValues accepts either: with only one cleared, the curve would still count as
// printing.
void SetPrints(PlotWaveform& curve, bool on) {
  curve.numOutPrintY = on ? 1 : 0;
  if (on)
    curve.curveFlags |= kCurvePrintsValues;
  else
    curve.curveFlags &= ~kCurvePrintsValues;
}

}  // namespace

bool CurvePrintsValues(const PlotWaveform& curve) {
  return curve.numOutPrintY || (curve.curveFlags & kCurvePrintsValues);
}

// Decides from the switches, view kind and analysis whether a control can be edited. For an AC
// plot with write on and values off, the noise box is enabled but the layout, duplicate and range
// controls are not. Ids without a case are enabled.
bool NumericOutputEnables::Enabled(int id) const {
  const bool plot = viewKind == kKindPlot2D;
  // Views other than the 2D plot have no write or values box, so both conditions count as met
  // there.
  const bool a = write || !plot;
  const bool b = values || !plot;
  switch (id) {
    case kNumOutMainHeaderBox:
    case kNumOutLimitsBox:
    case kNumOutBranchHeaderBox:
    case kNumOutModelsBox:
    case kNumOutMeasureBox:
    case kNumOutValuesBox:
      return a;
    case kNumOutZeroModelsBox:
    case kNumOutUndefinedBox:
      return a && models;
    case kNumOutOperatingBox:
      return a && analysisKind != kAnalysisDC;
    case kNumOutNoiseBox:
      return a && (analysisKind == kAnalysisAC || analysisKind == kAnalysisStability);
    case kNumOutWaveformHeaderBox:
    case kNumOutDuplicateBox:
    case kNumOutLayoutCombo:
      return a && b;
    case kNumOutLowEdit:
    case kNumOutHighEdit:
      return a && b &&
             (!plot ||
              (inSheet && analysisKind != kAnalysisHmDistortion && analysisKind != kAnalysisImDistortion));
    default:
      return true;
  }
}

CG2DNumericOutputPage::CG2DNumericOutputPage(CG2DPropSheet* sheet, int viewKind)
    : CPropertyPage2(kNumericOutputTemplate, "Numeric Output"), sheet_(sheet), viewKind_(viewKind) {
  // The format dialog sits behind a replaceable function that returns true when the edit was
  // accepted. Callers hand it a copy, so a cancelled dialog leaves the stored format alone.
  editFormat = [this](FormatSpec& spec) {
    CSpinEditDlg dialog(this, &spec);
    return dialog.DoModal() == 1;
  };
}

// Settings bound before OnInitDialog take precedence over the document's own. A page without a
// sheet replaces them with own_.
void CG2DNumericOutputPage::BindSettings(int /*templateId*/, NumericOutputSettings* settings) {
  settings_ = settings;
}

QCheckBox* CG2DNumericOutputPage::Box(int id) const { return findChild<QCheckBox*>(Id(id)); }
QLineEdit* CG2DNumericOutputPage::Edit(int id) const { return findChild<QLineEdit*>(Id(id)); }

// Picks the settings to edit, saves them for Cancel, builds the widgets and then fills them. It
// returns false, with nothing built, when there are no settings to edit.
bool CG2DNumericOutputPage::OnInitDialog() {
  doc_ = sheet_ ? sheet_->Document() : nullptr;
  if (!settings_ && doc_) settings_ = &doc_->numericOut.settings;
  // Without a sheet the page edits the stored defaults of its view kind.
  if (!sheet_) {
    // own_ has to be filled before saved_ is copied from it below, or Cancel would bring back
    // values that were not the stored ones.
    TakeStoredDefaults();
    settings_ = &own_;
  }
  if (!settings_) return false;
  saved_ = *settings_;
  auto* grid = new QGridLayout(this);
  int row = 0;
  for (const SwitchBox& s : kSwitches) {
    if (s.plotOnly && viewKind_ != kKindPlot2D) continue;
    auto* box = new QCheckBox(QString::fromLatin1(s.text), this);
    box->setObjectName(Id(s.id));
    grid->addWidget(box, row++, 0);
    const int id = s.id;
    // A click changes only the box, and the setting follows in ReadControls. WriteControls uses
    // setChecked, which does not emit clicked, so filling the page does not mark it modified.
    connect(box, &QCheckBox::clicked, this, [this, id] {
      setWindowModified(true);
      if (id == kNumOutFilterBox) OnFilterClicked();
      UpdateEnables();
    });
  }
  layout_ = new QComboBox(this);
  layout_->setObjectName(Id(kNumOutLayoutCombo));
  // The item data holds the layout's stored value. WriteControls and ReadControls go by that value
  // and not by the row, so the choices can be reordered.
  for (const NumericLayoutChoice& c : kNumericLayouts) layout_->addItem(QString::fromLatin1(c.text), c.value);
  grid->addWidget(new QLabel(QStringLiteral("Layout"), this), 0, 1);
  grid->addWidget(layout_, 0, 2, 1, 2);
  connect(layout_, &QComboBox::activated, this, [this] { setWindowModified(true); });
  // The X range of the sampled tables.
  const int limitIds[2] = {kNumOutLowEdit, kNumOutHighEdit};
  const char* limitTexts[2] = {"From", "To"};
  for (int i = 0; i < 2; ++i) {
    auto* label = new QLabel(QString::fromLatin1(limitTexts[i]), this);
    grid->addWidget(label, 1 + i, 1);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Id(limitIds[i]));
    label->setBuddy(edit);
    grid->addWidget(edit, 1 + i, 2, 1, 2);
  }
  curves_ = new QListWidget(this);
  curves_->setObjectName(Id(kNumOutCurveList));
  grid->addWidget(curves_, 3, 1, 6, 3);
  connect(curves_, &QListWidget::currentRowChanged, this, [this] { OnCurveSelected(); });
  // itemChanged fires for changes made in code as well as for the user's ticks; filling_ keeps a
  // refill from being taken for an edit.
  connect(curves_, &QListWidget::itemChanged, this, [this] {
    if (filling_) return;
    setWindowModified(true);
    OnCurveSelected();
  });
  grid->addWidget(new QLabel(QStringLiteral("Column Label"), this), 9, 1);
  auto* label = new QLineEdit(this);
  label->setObjectName(Id(kNumOutLabelEdit));
  grid->addWidget(label, 9, 2, 1, 2);
  // editingFinished also comes when the box merely loses the focus, so OnLabelEdited compares the
  // text before it marks a change.
  connect(label, &QLineEdit::editingFinished, this, [this] { OnLabelEdited(); });
  struct Button {
    int id;
    const char* text;
    int column;
  };
  const Button buttons[] = {{kNumOutTickAll, "Select All", 1},
                            {kNumOutUntickAll, "Clear All", 2},
                            {kNumOutMoveUp, "Up", 1},
                            {kNumOutMoveDown, "Down", 2}};
  int at = 0;
  for (const Button& b : buttons) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(Id(b.id));
    // Two buttons share a row: at values 0 and 1 give row 10, and 2 and 3 give row 11.
    grid->addWidget(button, 10 + at / 2, b.column);
    ++at;
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (id == kNumOutTickAll || id == kNumOutUntickAll)
        OnTickAll(id == kNumOutTickAll);
      else
        OnMove(id == kNumOutMoveUp ? -1 : 1);
    });
  }
  auto* defaultName = new QCheckBox(QStringLiteral("Default File Name"), this);
  defaultName->setObjectName(Id(kNumOutDefaultNameBox));
  grid->addWidget(defaultName, row++, 0);
  connect(defaultName, &QCheckBox::clicked, this, [this] {
    setWindowModified(true);
    OnDefaultName();
  });
  auto* name = new QLineEdit(this);
  name->setObjectName(Id(kNumOutNameEdit));
  name->setMaxLength(259);
  grid->addWidget(name, 12, 0, 1, 3);
  auto* saveAs = new QPushButton(QStringLiteral("Save As..."), this);
  saveAs->setObjectName(Id(kNumOutSaveAs));
  grid->addWidget(saveAs, 12, 3);
  connect(saveAs, &QPushButton::clicked, this, [this] { OnSaveAs(); });
  // The number formats: the page's values, the selected curve's columns.
  struct FormatButton {
    int id;
    const char* text;
    int row, column;
  };
  const bool plot = viewKind_ == kKindPlot2D;
  const FormatButton formatButtons[] = {{kNumOutXFormat, "X Format...", 13, 1},
                                        {kNumOutYFormat, "Y Format...", 14, 1},
                                        {kNumOutCopyFormats, "Copy Formats To All", 15, 1},
                                        {kNumOutPageFormat, "Number Format...", 16, 0},
                                        {kNumOutDefaults, "Defaults", 13, 0},
                                        {kNumOutSetDefault, "Set As Default", 14, 0}};
  for (const FormatButton& b : formatButtons) {
    // The page's own number format exists for 2D plots alone, so its button and label are left out
    // elsewhere and lookups of them give null.
    if (b.id == kNumOutPageFormat && !plot) continue;
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(Id(b.id));
    grid->addWidget(button, b.row, b.column);
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] {
      switch (id) {
        case kNumOutXFormat:
          return OnCurveFormat(0);
        case kNumOutYFormat:
          return OnCurveFormat(1);
        case kNumOutCopyFormats:
          return OnCopyFormats();
        case kNumOutPageFormat:
          return OnPageFormat();
        case kNumOutDefaults:
          return LoadDefaults();
        // The one id left for this branch is the "Set As Default" button.
        default:
          return StoreDefaults();
      }
    });
    if (b.id == kNumOutXFormat || b.id == kNumOutYFormat || b.id == kNumOutPageFormat) {
      auto* label = new QLabel(this);
      // The label's name is an id followed by "Label", so it cannot be mistaken for the button of
      // the same id. FormatLabel and ShowFormatLabels build the same name.
      label->setObjectName(Id(b.id == kNumOutPageFormat ? kNumOutPageFormatLabel : b.id) + "Label");
      grid->addWidget(label, b.row, b.column + 1);
    }
  }
  // With no listed curves, the controls that act on a curve have nothing to work on.
  if (sheet_ && sheet_->Copies().listedCount == 0)
    for (int id : {kNumOutCurveList, kNumOutLabelEdit, kNumOutTickAll, kNumOutUntickAll, kNumOutXFormat,
                   kNumOutYFormat, kNumOutCopyFormats})
      if (QWidget* w = findChild<QWidget*>(Id(id))) w->setEnabled(false);
  // The stored defaults have no curves or file name; their X and Y buttons
  // edit the default column formats.
  if (!sheet_) {
    // None of these ids is in the list UpdateEnables goes through, so a later click on a switch
    // does not enable them again.
    for (int id : {kNumOutCurveList, kNumOutLabelEdit, kNumOutTickAll, kNumOutUntickAll, kNumOutMoveUp,
                   kNumOutMoveDown, kNumOutCopyFormats, kNumOutFilterBox, kNumOutDefaultNameBox,
                   kNumOutNameEdit, kNumOutSaveAs})
      if (QWidget* w = findChild<QWidget*>(Id(id))) w->setEnabled(false);
    // Accepting a page without a sheet already stores the defaults, so the button would do the
    // same thing twice.
    if (QWidget* w = findChild<QWidget*>(Id(kNumOutSetDefault))) w->hide();
  }
  SetAltPrompt(!sheet_);
  // The order of these steps matters. The boxes must be ticked before FillCurveList reads the
  // filter and UpdateEnables reads the switches, the default name box must be set before
  // OnDefaultName looks at it, and the list needs its selection before ShowFormatLabels shows that
  // curve's formats.
  WriteControls();
  defaultName->setChecked(settings_->fileName.empty());
  if (sheet_) OnDefaultName();
  FillCurveList();
  UpdateEnables();
  ShowFormatLabels();
  return true;
}

// Gives the curve's index in the work records, not its row. When the filter or the output order
// changes the list, row 0 may well be record 3. The result is -1 when nothing is selected.
int CG2DNumericOutputPage::SelectedCurve() const {
  QListWidgetItem* item = curves_ ? curves_->currentItem() : nullptr;
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

QString CG2DNumericOutputPage::FormatLabel(int buttonId) const {
  const int labelId = buttonId == kNumOutPageFormat ? kNumOutPageFormatLabel : buttonId;
  auto* label = findChild<QLabel*>(Id(labelId) + "Label");
  return label ? label->text() : QString();
}

// The X and Y labels show the default column formats without a sheet, nothing when no curve is
// selected, and otherwise the selected curve's pair. This page uses numberFormats[2] throughout,
// with 0 for X and 1 for Y.
void CG2DNumericOutputPage::ShowFormatLabels() {
  if (auto* label = findChild<QLabel*>(Id(kNumOutPageFormatLabel) + "Label"))
    label->setText(QString::fromStdString(settings_->format.GetLabel()));
  const int curve = SelectedCurve();
  for (int axis = 0; axis < 2; ++axis)
    if (auto* label = findChild<QLabel*>(Id(axis == 0 ? kNumOutXFormat : kNumOutYFormat) + "Label"))
      label->setText(!sheet_
                         ? QString::fromStdString(defaultFormats_[static_cast<std::size_t>(axis)].GetLabel())
                     : curve < 0 ? QString()
                                 : QString::fromStdString(sheet_->Copies()
                                                              .work[static_cast<std::size_t>(curve)]
                                                              .numberFormats[2][axis]
                                                              .GetLabel()));
}

// The new format goes into the settings at once, not on OK; Cancel undoes it through saved_.
void CG2DNumericOutputPage::OnPageFormat() {
  FormatSpec edited = settings_->format;
  if (!editFormat || !editFormat(edited)) return;
  settings_->format = edited;
  setWindowModified(true);
  ShowFormatLabels();
}

// Axis 0 is X and 1 is Y. Without a sheet the default column format is edited, otherwise the
// format of the selected curve's work record.
void CG2DNumericOutputPage::OnCurveFormat(int axis) {
  if (!sheet_) {
    FormatSpec& format = defaultFormats_[static_cast<std::size_t>(axis)];
    FormatSpec edited = format;
    if (!editFormat || !editFormat(edited)) return;
    format = edited;
    setWindowModified(true);
    ShowFormatLabels();
    return;
  }
  const int curve = SelectedCurve();
  if (curve < 0 || !editFormat) return;
  ValueFormat& format = sheet_->Copies().work[static_cast<std::size_t>(curve)].numberFormats[2][axis];
  FormatSpec edited = format;
  if (!editFormat(edited)) return;
  // Assigning through the base type replaces the FormatSpec part alone and leaves whatever else
  // the ValueFormat holds.
  static_cast<FormatSpec&>(format) = edited;
  setWindowModified(true);
  ShowFormatLabels();
}

// Gives the selected curve's X and Y formats to the other records, including those the filter
// hides. The labels need no refresh, because the selected curve is the source and does not change.
void CG2DNumericOutputPage::OnCopyFormats() {
  const int curve = SelectedCurve();
  if (curve < 0) return;
  PlotRecordCopy& work = sheet_->Copies().work;
  const PlotWaveform& from = work[static_cast<std::size_t>(curve)];
  // Indexes must stay below both the listed count and the number of records actually copied.
  const int n = std::min<int>(sheet_->Copies().listedCount, static_cast<int>(work.size()));
  for (int i = 0; i < n; ++i)
    if (i != curve)
      for (int axis = 0; axis < 2; ++axis)
        static_cast<FormatSpec&>(work[static_cast<std::size_t>(i)].numberFormats[2][axis]) =
            from.numberFormats[2][axis];
  setWindowModified(true);
}

// Performance and FFT views have their own set of stored defaults; any other kind uses the 2D
// plot's set.
int CG2DNumericOutputPage::DefaultsIndex() const {
  return viewKind_ == kKindPerformance ? kNumOutPerformance : viewKind_ == kKindFFT ? kNumOutFft : kNumOut2D;
}

// Fills own_ and defaultFormats_ from the program globals, so a page without a sheet edits copies
// and the globals change only when it is accepted.
void CG2DNumericOutputPage::TakeStoredDefaults() {
  const NumericOutputOptions& stored =
      GetProgramGlobals().numericOutputDefaults[static_cast<std::size_t>(DefaultsIndex())];
  TakeNumericOutputOptions(own_, stored);
  own_.hideNonSelected = stored.flags[kNumOutHideNonSelected];
  own_.allowDuplicateY = stored.allowDuplicateY;
  if (viewKind_ == kKindPlot2D) own_.format = StoredNumericPageFormat();
  defaultFormats_ = StoredNumericFormats(viewKind_);
}

// With a sheet, the stored defaults go into the settings and the work records. Without one, the
// stored defaults are themselves being edited, so the program's built-in values are loaded
// instead.
void CG2DNumericOutputPage::LoadDefaults() {
  if (!sheet_) {
    // The program's initial choices, kept once the sheet is accepted.
    NumericOutputOptions initial;
    ResetNumericOutputOptions(initial);
    TakeNumericOutputOptions(own_, initial);
    own_.hideNonSelected = initial.flags[kNumOutHideNonSelected];
    own_.allowDuplicateY = initial.allowDuplicateY;
    own_.format = BuiltInNumericPageFormat();
    defaultFormats_ = BuiltInNumericFormats(viewKind_);
    WriteControls();
    UpdateEnables();
    ShowFormatLabels();
    setWindowModified(true);
    return;
  }
  // This is a copy on purpose: the range set below for the current analysis must not get into the
  // stored defaults.
  NumericOutputOptions stored =
      GetProgramGlobals().numericOutputDefaults[static_cast<std::size_t>(DefaultsIndex())];
  const bool plot = viewKind_ == kKindPlot2D;
  if (plot && doc_) SetNumericOutputRange(stored, doc_->analysisKind);
  TakeNumericOutputOptions(*settings_, stored);
  settings_->allowDuplicateY = stored.allowDuplicateY;
  if (plot) {
    settings_->hideNonSelected = stored.flags[kNumOutHideNonSelected];
    settings_->low = stored.range[0];
    settings_->high = stored.range[1];
    settings_->format = StoredNumericPageFormat();
  }
  // Every curve takes the default column formats.
  const std::array<FormatSpec, 2> formats = StoredNumericFormats(viewKind_);
  PlotRecordCopy& work = sheet_->Copies().work;
  // The formats go to the records within this count, whether or not the list shows them, and reach
  // the document on OK.
  const int n = std::min<int>(sheet_->Copies().listedCount, static_cast<int>(work.size()));
  for (int i = 0; i < n; ++i)
    for (int axis = 0; axis < 2; ++axis)
      static_cast<FormatSpec&>(work[static_cast<std::size_t>(i)].numberFormats[2][axis]) =
          formats[static_cast<std::size_t>(axis)];
  // The filter box may change here, so the controls are written before the curve list is rebuilt
  // from it.
  WriteControls();
  FillCurveList();
  UpdateEnables();
  ShowFormatLabels();
  setWindowModified(true);
}

// Reads the widgets first, so choices not yet confirmed with OK are stored as well. The program
// globals change immediately, and OnCancel does not put them back.
void CG2DNumericOutputPage::StoreDefaults() {
  ReadControls();
  NumericOutputOptions& stored =
      GetProgramGlobals().numericOutputDefaults[static_cast<std::size_t>(DefaultsIndex())];
  StoreNumericOutputOptions(stored, *settings_);
  // The range follows each run's analysis: none is kept.
  stored.range = {};
  if (viewKind_ == kKindPlot2D) StoreNumericPageFormat(settings_->format);
  // The selected curve supplies the default column formats. With no curve selected, the ones
  // stored before remain.
  const int curve = SelectedCurve();
  if (sheet_ && curve >= 0) {
    const PlotWaveform& c = sheet_->Copies().work[static_cast<std::size_t>(curve)];
    StoreNumericFormats(viewKind_, {c.numberFormats[2][0], c.numberFormats[2][1]});
  }
}

// Copies the settings into the widgets, leaving out the file name, which OnDefaultName shows. A
// columnFormat that matches no layout item leaves the combo box where it was.
void CG2DNumericOutputPage::WriteControls() {
  for (const SwitchBox& s : kSwitches)
    if (QCheckBox* box = Box(s.id)) box->setChecked(settings_->*s.field != 0);
  for (int i = 0; i < layout_->count(); ++i)
    if (layout_->itemData(i).toInt() == settings_->columnFormat) layout_->setCurrentIndex(i);
  Edit(kNumOutLowEdit)->setText(QString::fromStdString(settings_->low));
  Edit(kNumOutHighEdit)->setText(QString::fromStdString(settings_->high));
}

// The counterpart of WriteControls, which also takes the file name. Settings whose box was not
// created keep their value, and the range limits and the name lose surrounding blanks.
void CG2DNumericOutputPage::ReadControls() {
  for (const SwitchBox& s : kSwitches)
    if (QCheckBox* box = Box(s.id)) settings_->*s.field = box->isChecked() ? 1 : 0;
  settings_->columnFormat = layout_->currentData().toInt();
  settings_->low = Edit(kNumOutLowEdit)->text().trimmed().toStdString();
  settings_->high = Edit(kNumOutHighEdit)->text().trimmed().toStdString();
  if (Box(kNumOutDefaultNameBox)->isChecked()) {
    // An empty fileName stands for the default name; OnInitDialog ticks the box by the same rule.
    settings_->fileName.clear();
  } else {
    const std::string typed = Edit(kNumOutNameEdit)->text().trimmed().toStdString();
    // A name left as the default one stays the default (it follows the
    // circuit when that is saved under another name).
    if (typed != DefaultName() && typed != settings_->fileName) {
      settings_->fileName = typed;
      settings_->fileNameFromUser = 1;
    }
  }
}

// Takes the switches from the boxes and not from the settings, which lag behind until
// ReadControls. The write box is not in the list below, so it stays available for turning the
// output on again.
void CG2DNumericOutputPage::UpdateEnables() {
  NumericOutputEnables e;
  auto on = [this](int id, bool otherwise) {
    QCheckBox* box = Box(id);
    return box ? box->isChecked() : otherwise;
  };
  // Where a box does not exist, write and values count as on and models as off.
  e.write = on(kNumOutWriteBox, true);
  e.models = on(kNumOutModelsBox, false);
  e.values = on(kNumOutValuesBox, true);
  e.viewKind = viewKind_;
  e.analysisKind = doc_ ? doc_->analysisKind : 0;
  e.inSheet = sheet_ != nullptr;
  for (int id : {kNumOutMainHeaderBox, kNumOutLimitsBox, kNumOutBranchHeaderBox, kNumOutModelsBox,
                 kNumOutZeroModelsBox, kNumOutUndefinedBox, kNumOutOperatingBox, kNumOutNoiseBox,
                 kNumOutMeasureBox, kNumOutValuesBox, kNumOutWaveformHeaderBox, kNumOutDuplicateBox,
                 kNumOutLowEdit, kNumOutHighEdit, kNumOutLayoutCombo})
    if (QWidget* w = findChild<QWidget*>(Id(id))) w->setEnabled(e.Enabled(id));
}

// Without a document there is no default path and the result is empty.
std::string CG2DNumericOutputPage::DefaultName() const {
  return doc_ ? DefaultNumericOutputPath(*doc_) : std::string();
}

// Unticking the box while no name is stored still shows the default path, but now as editable
// text. Ticking it leaves fileName as it is until ReadControls, so unticking it again before then
// brings the earlier name back.
void CG2DNumericOutputPage::OnDefaultName() {
  const bool useDefault = Box(kNumOutDefaultNameBox)->isChecked() || settings_->fileName.empty();
  const std::string shown = useDefault ? DefaultName() : settings_->fileName;
  Edit(kNumOutNameEdit)->setText(QString::fromStdString(shown));
  const bool typed = !Box(kNumOutDefaultNameBox)->isChecked();
  Edit(kNumOutNameEdit)->setEnabled(typed);
  findChild<QWidget*>(Id(kNumOutSaveAs))->setEnabled(typed);
}

// The chooser starts from the text in the box. A set chooseFile function takes the place of the
// dialog, and a cancelled choice or an empty name changes nothing.
void CG2DNumericOutputPage::OnSaveAs() {
  std::string name = Edit(kNumOutNameEdit)->text().trimmed().toStdString();
  bool chosen = false;
  if (chooseFile) {
    chosen = chooseFile(name);
  } else {
    const std::optional<std::string> folders = SearchPathsOfKind(0);
    chosen = SaveFileDialog(this, folders ? folders->c_str() : nullptr, name, kNumOutFileFilter, "Save as",
                            1) != 0;
  }
  if (!chosen || name.empty()) return;
  // Stored right away, so that OnDefaultName below shows the new name and not the old one.
  settings_->fileName = name;
  settings_->fileNameFromUser = 1;
  setWindowModified(true);
  OnDefaultName();
}

// Gives the record indexes in row order, which OnMove rearranges; empty before the list is built.
std::vector<int> CG2DNumericOutputPage::ListedCurves() const {
  std::vector<int> out;
  for (int i = 0; curves_ && i < curves_->count(); ++i)
    out.push_back(curves_->item(i)->data(Qt::UserRole).toInt());
  return out;
}

// Rebuilds the list from the work records, which hold the real state, so ticks and labels must be
// stored there before this runs. It leaves out the curves that ListsCurve rejects and, with the
// filter on, those that do not print.
void CG2DNumericOutputPage::FillCurveList() {
  if (!sheet_ || !curves_) return;
  PlotRecordCopy& work = sheet_->Copies().work;
  // The selection is remembered as a record index, since the curve's row may differ after the
  // rebuild.
  const int keep = curves_->currentRow() >= 0 ? curves_->currentItem()->data(Qt::UserRole).toInt() : -1;
  const bool onlyTicked = Box(kNumOutFilterBox) && Box(kNumOutFilterBox)->isChecked();
  std::vector<int> order;
  const int n = std::min<int>(sheet_->Copies().listedCount, static_cast<int>(work.size()));
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& c = work[static_cast<std::size_t>(i)];
    // A curve typed as a text expression has no row to keep its choice.
    if (!ListsCurve(c) || (onlyTicked && !CurvePrintsValues(c))) continue;
    order.push_back(i);
  }
  // Sorting must be stable so that curves with equal numbers keep their record order: numbers 1,
  // 0, 0 list records 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return work[static_cast<std::size_t>(a)].numOutOrder < work[static_cast<std::size_t>(b)].numOutOrder;
  });
  // The flag and the signal blocker keep the handlers out while the list is half built.
  // OnCurveSelected would otherwise write ticks back from incomplete rows and, with the filter on,
  // start another refill.
  filling_ = true;
  {
    const QSignalBlocker block(curves_);
    curves_->clear();
    // The first row is selected when the curve selected before is no longer listed, and no row
    // when the list is empty.
    int select = order.empty() ? -1 : 0;
    for (int i : order) {
      const PlotWaveform& c = work[static_cast<std::size_t>(i)];
      std::string text = c.expressionText[1];
      if (!c.alias.empty()) text += " (" + c.alias + ")";
      auto* item = new QListWidgetItem(QString::fromStdString(text), curves_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setData(Qt::UserRole, i);
      item->setCheckState(CurvePrintsValues(c) ? Qt::Checked : Qt::Unchecked);
      if (i == keep) select = curves_->count() - 1;
    }
    curves_->setCurrentRow(select);
  }
  filling_ = false;
  // With the list's signals blocked, OnCurveSelected did not run for the new selection, so the
  // label box is brought up to date here.
  if (QLineEdit* label = Edit(kNumOutLabelEdit)) {
    QListWidgetItem* item = curves_->currentItem();
    label->setText(
        item ? QString::fromStdString(work[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())].alias)
             : QString());
  }
}

void CG2DNumericOutputPage::StoreSelectedTick() {
  QListWidgetItem* item = curves_ ? curves_->currentItem() : nullptr;
  if (!item) return;
  SetPrints(sheet_->Copies().work[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())],
            item->checkState() == Qt::Checked);
}

// Runs both for a new selection and for a changed tick, and takes the list as it stands into the
// work records.
void CG2DNumericOutputPage::OnCurveSelected() {
  if (filling_ || !sheet_) return;
  // Every item's tick goes to its curve (a click may tick an item that is
  // not the selected one).
  for (int i = 0; i < curves_->count(); ++i) {
    QListWidgetItem* item = curves_->item(i);
    SetPrints(sheet_->Copies().work[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())],
              item->checkState() == Qt::Checked);
  }
  if (QListWidgetItem* item = curves_->currentItem())
    sheet_->selectedCurve = item->data(Qt::UserRole).toInt();
  ShowFormatLabels();
  // With the filter on, a curve that was just unticked has to leave the list, so the list is
  // rebuilt; that also refreshes the label box.
  if (Box(kNumOutFilterBox) && Box(kNumOutFilterBox)->isChecked())
    FillCurveList();
  else if (QListWidgetItem* item = curves_->currentItem())
    Edit(kNumOutLabelEdit)
        ->setText(QString::fromStdString(
            sheet_->Copies().work[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())].alias));
}

// The trimmed text becomes the curve's alias in the work record. The list is rebuilt because each
// row shows a non-empty alias in parentheses after the expression.
void CG2DNumericOutputPage::OnLabelEdited() {
  QListWidgetItem* item = curves_ ? curves_->currentItem() : nullptr;
  if (!item) return;
  PlotWaveform& c = sheet_->Copies().work[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())];
  const std::string text = Edit(kNumOutLabelEdit)->text().trimmed().toStdString();
  if (text == c.alias) return;
  c.alias = text;
  setWindowModified(true);
  FillCurveList();
}

// Sets the records and then rebuilds the list from them. Clearing while the filter is on therefore
// leaves the list empty.
void CG2DNumericOutputPage::OnTickAll(bool on) {
  if (!sheet_) return;
  PlotRecordCopy& work = sheet_->Copies().work;
  const int n = std::min<int>(sheet_->Copies().listedCount, static_cast<int>(work.size()));
  // Ticking takes every listed curve, also those the filter hides.
  for (int i = 0; i < n; ++i)
    if (ListsCurve(work[static_cast<std::size_t>(i)])) SetPrints(work[static_cast<std::size_t>(i)], on);
  setWindowModified(true);
  FillCurveList();
}

void CG2DNumericOutputPage::OnFilterClicked() { FillCurveList(); }

// Moves the selected row up for -1 and down for 1, and does nothing at either end. With records 4,
// 1, 7 listed, moving the last one up gives 4, 7, 1, which are then numbered 0, 1, 2. Curves that
// are not listed keep their numbers.
void CG2DNumericOutputPage::OnMove(int by) {
  if (!sheet_ || !curves_) return;
  const int row = curves_->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= curves_->count()) return;
  std::vector<int> order = ListedCurves();
  std::swap(order[static_cast<std::size_t>(row)], order[static_cast<std::size_t>(to)]);
  // The list's positions become the curves' output order.
  for (std::size_t i = 0; i < order.size(); ++i)
    sheet_->Copies().work[static_cast<std::size_t>(order[i])].numOutOrder = static_cast<std::int32_t>(i);
  setWindowModified(true);
  FillCurveList();
  curves_->setCurrentRow(to);
}

// The list comes first, because the labels describe the curve that is selected in it.
void CG2DNumericOutputPage::RefreshList() {
  FillCurveList();
  ShowFormatLabels();
}

// Selects the curve last noted in the sheet, if it is listed here; otherwise the selection stays.
// Signals are blocked so that showing the page does not count as the user choosing a curve.
void CG2DNumericOutputPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  if (!sheet_ || !curves_) return;
  for (int i = 0; i < curves_->count(); ++i)
    if (curves_->item(i)->data(Qt::UserRole).toInt() == sheet_->selectedCurve) {
      const QSignalBlocker block(curves_);
      curves_->setCurrentRow(i);
    }
}

// ReadControls has to come first, as it brings the widgets' values into the settings. Without a
// sheet, own_ and the default formats then go to the program globals; with one, the curve choices
// go from the work records to the document.
void CG2DNumericOutputPage::OnOK() {
  ReadControls();
  if (!sheet_) {
    NumericOutputOptions& stored =
        GetProgramGlobals().numericOutputDefaults[static_cast<std::size_t>(DefaultsIndex())];
    StoreNumericOutputOptions(stored, own_);
    StoreNumericFormats(viewKind_, defaultFormats_);
    if (viewKind_ == kKindPlot2D) StoreNumericPageFormat(own_.format);
    return;
  }
  if (doc_) CurveChoicesIntoDocument(sheet_->Copies().work);
}

// Serves both OK, with the work records, and Cancel, with the restore records. It copies only what
// this page edits, so the other fields of the document's records are left alone.
void CG2DNumericOutputPage::CurveChoicesIntoDocument(const PlotRecordCopy& curves) {
  // The document may hold fewer records than the copies, so its own count limits the loop too.
  const int n =
      std::min<int>({sheet_->Copies().listedCount, static_cast<int>(curves.size()), doc_->recordCount});
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& from = curves[static_cast<std::size_t>(i)];
    PlotWaveform& to = doc_->plotRecords[i];
    // Going through SetPrints brings both marks into line, even if the source had just one of them
    // set.
    SetPrints(to, CurvePrintsValues(from));
    to.numOutOrder = from.numOutOrder;
    to.alias = from.alias;
    for (int axis = 0; axis < 2; ++axis) to.numberFormats[2][axis] = from.numberFormats[2][axis];
  }
}

// An accepted sheet keeps its changes. Otherwise the settings return to their state at opening,
// and the null check covers a page whose initialisation found none.
void CG2DNumericOutputPage::OnCancel() {
  if (sheet_ && sheet_->Accepted()) return;
  if (settings_) *settings_ = saved_;
  // The curves' choices as the sheet found them (also after an Apply).
  if (sheet_ && doc_) CurveChoicesIntoDocument(sheet_->Copies().restore);
}

}  // namespace orvx
