/*
 * Shows and edits the properties of a plot window in a tabbed sheet. CG2DPropSheet makes a working
 * set and a restore set of the document's curves; the plot and format pages edit the first, write
 * it on acceptance and write the second back on cancel. The colour page keeps its own item list
 * and the scope page a block of switches, each with an opening copy. The sheet's selectedCurve
 * keeps the pages on the same curve. Program-wide defaults pass through installed callbacks.
 * OpenPlotPropertySheet runs the sheet, then updates margin texts and curve fits.
 */
#include "plots/view/plot_sheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "platform/gui/painter_dc.h"
#include "platform/gui/spin_edit.h"
#include "platform/gui/style_combos.h"
#include "platform/gui/toolbar_page.h"
#include "plots/curvefit/curve_fit.h"
#include "plots/distortion/distortion_output_page.h"
#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/resource_text.h"
#include "plots/plot2d/plot_commands.h"
#include "plots/probe/probe_mode.h"
#include "plots/view/distortion_labels.h"
#include "plots/view/fft_page.h"
#include "plots/view/num_out_header_page.h"
#include "plots/view/numeric_output_page.h"
#include "plots/view/plot_view_window.h"
#include "plots/view/stability_markers.h"
#include "plots/view/waveform_page.h"

namespace orvx {

namespace {

// The control's number written as text serves as its Qt object name. Named finds controls by that
// name, so a control created without it can't be reached by the lookups on these pages.
QString Id(int id) { return QString::number(id); }

template <class W>
W* Named(QWidget* page, int id) {
  // Null comes back for a missing page as well as for a page without such a control, and callers
  // use that to skip controls which were not created for the current kind of plot.
  return page ? page->findChild<W*>(Id(id)) : nullptr;
}

// The format keeps six significant digits, so 1234567 is shown as 1.23457e+06.
std::string NumberText(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A typed value in the circuit's context: numbers with suffixes and the
// circuit's symbols. False when it does not evaluate.
bool ReadValue(CG2DDoc* doc, const QString& text, double* value) {
  // Symbols are looked up in the circuit of the analysis limits when the document has one, and in
  // the global settings otherwise. Empty text returns false with the value untouched, but text
  // that fails to evaluate still overwrites it, so callers must go by the return value.
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(doc);
  std::string error;
  const std::string t = text.trimmed().toStdString();
  if (t.empty()) return false;
  CThread* circuit = limits && limits->Context() ? limits->Context() : GetGlobalSettings();
  *value = EvaluateTextWithResult(t.c_str(), &error, circuit, 0);
  return error.empty();
}

void SystemBeep() { QApplication::beep(); }

QIcon Swatch(ColorValue c) {
  QPixmap pixmap(14, 14);
  // The top byte is masked off, so a colour that carries a flag there still gives a plain swatch.
  pixmap.fill(ToQColor(c & 0xFFFFFF));
  return QIcon(pixmap);
}

QString CurveLabel(const PlotWaveform& c) { return QString::fromLatin1(c.expressionText[1].c_str()); }

}  // namespace

namespace {
// One set of callbacks serves the whole program. Each is tested before it is called, and an empty
// one sends the caller to its fallback, so the pages also work before SetPlotSheetDefaults has
// run.
PlotSheetDefaults& Defaults2D() {
  static PlotSheetDefaults defaults;
  return defaults;
}
PlotDisplayOptions DefaultDisplayOptions() {
  return Defaults2D().displayOptions ? Defaults2D().displayOptions() : PlotDisplayOptions{};
}
}  // namespace

void SetPlotSheetDefaults(PlotSheetDefaults defaults) { Defaults2D() = std::move(defaults); }

// Without a callback the FFT window has its own record, and the other view kinds share the one of
// the analysis defaults. StoreFFTParameters must choose the record in the same way, or a saved
// setting would not be read back.
FFTParameters StoredFFTParameters(int viewKind) {
  if (Defaults2D().fftParameters) return Defaults2D().fftParameters(viewKind);
  const ProgramGlobals& globals = GetProgramGlobals();
  return viewKind == kKindFFT ? globals.prefPlotFft : globals.prefAnalysisDefaults.fft;
}

namespace {
// Headless: the performance and FFT kinds keep their formats here, starting
// from the 2D plot's.
std::array<FormatSpec, 2>& HeadlessNumericFormats(int viewKind) {
  // Slot 1 belongs to the FFT kind and slot 0 to the other kinds that come here. Both are filled
  // from the 2D plot's formats at the first call, so a later change to those formats does not
  // reach them.
  static std::array<std::array<FormatSpec, 2>, 2> kept = [] {
    const PlotNumberFormats& f = GetProgramGlobals().prefAnalysisDefaults.plot.formats;
    const std::array<FormatSpec, 2> start{f.third[0], f.third[1]};
    return std::array<std::array<FormatSpec, 2>, 2>{start, start};
  }();
  return kept[viewKind == kKindFFT ? 1 : 0];
}
FormatSpec& PageFormat() {
  // A new document's page format.
  static FormatSpec format = NumericOutputSettings{}.format;
  return format;
}
}  // namespace

std::array<FormatSpec, 2> StoredNumericFormats(int viewKind) {
  if (Defaults2D().numericFormats) return Defaults2D().numericFormats(viewKind);
  if (viewKind != kKindPlot2D) return HeadlessNumericFormats(viewKind);
  const PlotNumberFormats& f = GetProgramGlobals().prefAnalysisDefaults.plot.formats;
  return {f.third[0], f.third[1]};
}

// The same three-way choice as in StoredNumericFormats: callback, separate slot, 2D plot record.
// The two have to stay in step so that what is stored under a view kind is what is read for it.
void StoreNumericFormats(int viewKind, const std::array<FormatSpec, 2>& formats) {
  if (Defaults2D().storeNumericFormats) return Defaults2D().storeNumericFormats(viewKind, formats);
  if (viewKind != kKindPlot2D) {
    HeadlessNumericFormats(viewKind) = formats;
    return;
  }
  PlotNumberFormats& f = GetProgramGlobals().prefAnalysisDefaults.plot.formats;
  f.third[0] = formats[0];
  f.third[1] = formats[1];
}

// Without a callback for the built-in formats the stored ones are returned, so a reset then goes
// back to the last saved formats.
std::array<FormatSpec, 2> BuiltInNumericFormats(int viewKind) {
  if (Defaults2D().builtInNumericFormats) return Defaults2D().builtInNumericFormats(viewKind);
  return StoredNumericFormats(viewKind);
}

FormatSpec StoredNumericPageFormat() {
  if (Defaults2D().pageFormat) return Defaults2D().pageFormat();
  return PageFormat();
}
void StoreNumericPageFormat(const FormatSpec& format) {
  if (Defaults2D().storePageFormat) return Defaults2D().storePageFormat(format);
  PageFormat() = format;
}
// A freshly constructed settings object supplies the format here, not PageFormat, which may have
// been overwritten by StoreNumericPageFormat.
FormatSpec BuiltInNumericPageFormat() {
  if (Defaults2D().builtInPageFormat) return Defaults2D().builtInPageFormat();
  return NumericOutputSettings{}.format;
}

// The record's own value field is saved before CopyFrom and put back afterwards, so that it keeps
// what it had whatever the given parameters carry.
void StoreFFTParameters(int viewKind, const FFTParameters& parameters) {
  if (Defaults2D().storeFftParameters) return Defaults2D().storeFftParameters(viewKind, parameters);
  ProgramGlobals& globals = GetProgramGlobals();
  FFTParameters& stored = viewKind == kKindFFT ? globals.prefPlotFft : globals.prefAnalysisDefaults.fft;
  const std::int32_t kind = stored.value;
  stored.CopyFrom(parameters);
  stored.value = kind;
}

// The line, the arrow and both text marks are switched together. The scope page uses this to turn
// the group on for the built-in defaults and off for a document that is not a stability plot.
void SetStabilitySwitches(PlotDisplayOptions& block, int on) {
  block.marginLine = block.marginArrow = on;
  block.stabilityMarks[0] = block.stabilityMarks[1] = on;
}

void FillUnitPrefixCombo(QComboBox* combo) {
  for (const char* text : DistScaleFactorChoices()) combo->addItem(QString::fromLatin1(text));
}

void FillUnitNameCombo(QComboBox* combo) {
  for (const char* text : DistScaleUnitChoices()) combo->addItem(QString::fromLatin1(text));
}

// ---------------------------------------------------------------- plot page

CG2DPlotPage::CG2DPlotPage(CG2DPropSheet* sheet, int templateId)
    : CPlotPage(templateId, sheet->Document(), "Plot"), sheet_(sheet) {}

// The controls are filled from the sheet's working copies, so those must exist before the page is
// initialised; the sheet makes them ahead of its own base initialisation for this reason.
bool CG2DPlotPage::OnInitDialog() {
  CPlotPage::OnInitDialog();
  CG2DDoc* doc = sheet_->Document();
  PlotSheetCopies& copies = sheet_->Copies();
  plotTypeInUse_ = PlotTypeInUse(doc->kind, doc->analysisKind, sheet_->Probe());
  SetUpTitle();
  auto* label = new QLabel(QStringLiteral("Curves"), this);
  label->setGeometry(10, 72, 200, 18);
  curves_ = new QListWidget(this);
  curves_->setObjectName(Id(kPlotCurveList));
  curves_->setGeometry(10, 92, 300, 170);
  auto* numberLabel = new QLabel(QStringLiteral("Plot Number"), this);
  numberLabel->setGeometry(320, 92, 100, 18);
  plotNumber_ = new QComboBox(this);
  plotNumber_->setObjectName(Id(kPlotNumberCombo));
  plotNumber_->setGeometry(320, 112, 80, 24);
  for (int n = 1; n <= kPlotPageNumbers; ++n) plotNumber_->addItem(QString::number(n));
  auto* typeLabel = new QLabel(QStringLiteral("Plot Type"), this);
  typeLabel->setGeometry(320, 142, 100, 18);
  plotType_ = new QComboBox(this);
  plotType_->setObjectName(Id(kPlotTypeCombo));
  plotType_->setGeometry(320, 162, 120, 24);
  // Where the kind of plot has no choice of type, the combo holds the first name alone and is
  // disabled. ShowSelectedWaveform then leaves it alone, because an index of 1 or 2 would have no
  // entry.
  if (plotTypeInUse_) {
    for (const char* name : PlotTypeNames()) plotType_->addItem(QString::fromLatin1(name));
  } else {
    plotType_->addItem(QString::fromLatin1(PlotTypeNames()[0]));
    plotType_->setEnabled(false);
  }
  // The refresh interval exists outside probe mode only. interval_ is tested before each later
  // use, since in probe mode no spin box is created for it.
  if (!sheet_->Probe()) {
    auto* intervalLabel = new QLabel(QStringLiteral("Refresh Every"), this);
    intervalLabel->setGeometry(320, 192, 100, 18);
    interval_ = new QSpinBox(this);
    interval_->setObjectName(Id(kPlotIntervalSpin));
    interval_->setGeometry(320, 212, 80, 24);
    // A typed 0 is taken (and stored as 1); the spin stops at its range.
    interval_->setRange(0, kRefreshIntervalMax);
    savedInterval_ = doc->refreshInterval;
    interval_->setValue(doc->refreshInterval);
    connect(interval_, &QSpinBox::valueChanged, this, [this] { SetModified(); });
  }
  if (copies.listedCount == 0) {
    plotNumber_->setEnabled(false);
    curves_->setEnabled(false);
    plotType_->setEnabled(false);
  }
  // The list is filled before its signals are connected, so the first fill runs no handler. Later
  // fills rely on filling_ for the same effect.
  FillCurves();
  connect(curves_, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) OnWaveformSelChanged();
  });
  // The signal also comes for a check box ticked in a row that is not current. Such a change is
  // passed over, because OnWaveformSelChanged reads the current row and would look at the wrong
  // curve.
  connect(curves_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_ || item != curves_->currentItem()) return;
    OnWaveformSelChanged();
  });
  connect(plotNumber_, &QComboBox::activated, this, [this] { OnPlotGroupChanged(); });
  connect(plotType_, &QComboBox::activated, this, [this] { OnPlotTypeChanged(); });
  ShowSelectedWaveform();
  // Placed by hand: a page made while the sheet is up shows them itself.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
  setMinimumSize(sizeHint());
  return true;
}

// Clearing the list and setting its row both send signals. filling_ mutes them, so that a
// half-filled list can't change the shared selection or a curve's hidden flag. An empty set of
// curves leaves no row selected.
void CG2DPlotPage::FillCurves() {
  PlotSheetCopies& copies = sheet_->Copies();
  filling_ = true;
  curves_->clear();
  for (int i = 0; i < copies.listedCount; ++i) {
    const PlotWaveform& c = copies.work[static_cast<std::size_t>(i)];
    auto* item = new QListWidgetItem(CurveLabel(c), curves_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Two values of hidden count as visible, 0 and 99; another value leaves the box unticked.
    item->setCheckState(c.hidden == 0 || c.hidden == 99 ? Qt::Checked : Qt::Unchecked);
  }
  if (copies.listedCount > 0)
    curves_->setCurrentRow(std::clamp(sheet_->selectedCurve, 0, copies.listedCount - 1));
  filling_ = false;
}

void CG2DPlotPage::ShowSelectedWaveform() {
  PlotSheetCopies& copies = sheet_->Copies();
  const int s = curves_ ? curves_->currentRow() : -1;
  if (s < 0 || s >= copies.listedCount) return;
  const PlotWaveform& c = copies.work[static_cast<std::size_t>(s)];
  // Plot numbers count from 1 and combo entries from 0: number 3 selects entry 2, and a stored 0
  // is clamped to 1 and selects entry 0.
  plotNumber_->setCurrentIndex(std::clamp(c.plotNumber, 1, kPlotPageNumbers) - 1);
  if (plotTypeInUse_) plotType_->setCurrentIndex(std::clamp(c.plotKind, 0, 2));
}

QSize CG2DPlotPage::sizeHint() const { return {470, 290}; }

int CG2DPlotPage::HintOf(int controlId) const {
  if (controlId == kPlotTypeCombo) return 19554;
  if (controlId == kPlotAutoTitleBox && sheet_->Document() && sheet_->Document()->kind == kKindPerformance)
    return 20210;
  return PromptOf(controlId);
}

// The title is built for the page of the selected curve, or for page 0 when no listed curve is
// selected. The edit is made read-only afterwards, as its text is then generated and not typed.
void CG2DPlotPage::MakeAutoTitle() {
  CG2DDoc* doc = sheet_->Document();
  if (!TitleEdit() || !doc) return;
  const int s = curves_ ? curves_->currentRow() : -1;
  const int pageIndex = s >= 0 && s < sheet_->Copies().listedCount
                            ? sheet_->Copies().work[static_cast<std::size_t>(s)].pageIndex
                            : 0;
  // Expanded as the page's flag says, the document's own flag kept.
  const std::int32_t own = doc->autoTitle;
  doc->autoTitle = 1;
  const std::optional<std::string> text = doc->GetTitleText(1, pageIndex, 0);
  doc->autoTitle = own;
  TitleEdit()->setText(QString::fromLatin1(text.value_or(std::string()).c_str()));
  TitleEdit()->setReadOnly(true);
}

void CG2DPlotPage::OnWaveformSelChanged() {
  PlotSheetCopies& copies = sheet_->Copies();
  const int s = curves_->currentRow();
  if (s < 0 || s >= copies.listedCount) return;
  sheet_->selectedCurve = s;
  PlotWaveform& c = copies.work[static_cast<std::size_t>(s)];
  const int state = curves_->item(s)->checkState() == Qt::Checked ? 0 : 1;
  // The stored flag is compared by what it means and not by its value. A curve with hidden at 99
  // and a ticked box gives 0 on both sides, so the 99 survives merely selecting the row; unticking
  // the box writes 1.
  if ((c.hidden == 0 || c.hidden == 99 ? 0 : 1) != state) {
    c.hidden = state;
    SetModified();
  }
  ShowSelectedWaveform();
  if (autoTitleOn_) MakeAutoTitle();
}

// MoveToPlotNumber works on the whole list of copies and returns the number the curve ended up
// with. That may differ from the one chosen, so the combo is set from the result, and the page
// counts as modified only if the number really changed.
void CG2DPlotPage::OnPlotGroupChanged() {
  PlotSheetCopies& copies = sheet_->Copies();
  const int s = curves_->currentRow();
  const int n = plotNumber_->currentIndex() + 1;
  if (s < 0 || s >= copies.listedCount || n < 1) return;
  const int before = copies.work[static_cast<std::size_t>(s)].plotNumber;
  const int now = MoveToPlotNumber(copies.work, copies.listedCount, s, n, plotTypeInUse_, sheet_->Document());
  if (now != before) SetModified();
  plotNumber_->setCurrentIndex(std::clamp(now, 1, kPlotPageNumbers) - 1);
}

void CG2DPlotPage::OnPlotTypeChanged() {
  if (!plotTypeInUse_) return;
  PlotSheetCopies& copies = sheet_->Copies();
  SetPlotType(copies.work, copies.listedCount, curves_->currentRow(), plotType_->currentIndex());
  SetModified();
}

// Applying and cancelling take the same path with different copies: the working set on true, the
// restore set on false. A field edited on this page therefore has to be covered by
// ApplyPlotFields, or a cancel could not undo it.
void CG2DPlotPage::ApplyWaveforms(bool apply) {
  PlotSheetCopies& copies = sheet_->Copies();
  ApplyPlotFields(*sheet_->Document(), apply ? copies.work : copies.restore, copies.listedCount,
                  plotTypeInUse_);
}

// The curves reach the document before the base page handles its own controls. The interval goes
// through StoredRefreshInterval, so the 0 that the spin box lets the user type is not stored as
// such.
void CG2DPlotPage::OnOK() {
  ApplyWaveforms(true);
  CPlotPage::OnOK();
  if (interval_) sheet_->Document()->SetRefreshInterval(StoredRefreshInterval(interval_->value()));
}

// Closing can still call this handler after the sheet was accepted, and writing the restore copies
// then would throw away the accepted edits. The early return prevents that.
void CG2DPlotPage::OnCancel() {
  if (sheet_->Accepted()) return;
  ApplyWaveforms(false);
  CPlotPage::OnCancel();
  if (interval_) sheet_->Document()->refreshInterval = savedInterval_;
}

// Another page may have moved the shared selection while this one was hidden. The row is set with
// the signal muted, and OnWaveformSelChanged is then called once by hand, which also covers the
// case where the row was already right.
void CG2DPlotPage::showEvent(QShowEvent* event) {
  CPlotPage::showEvent(event);
  if (curves_ && sheet_->selectedCurve < curves_->count()) {
    filling_ = true;
    curves_->setCurrentRow(sheet_->selectedCurve);
    filling_ = false;
    OnWaveformSelChanged();
  }
}

void CG2DPlotPage::Refresh() {
  if (!curves_) return;
  FillCurves();
  ShowSelectedWaveform();
}

// ---------------------------------------------------------------- format page

CG2DFormatPage::CG2DFormatPage(CG2DPropSheet* sheet, int templateId)
    : CPropertyPage2(templateId, "Scales and Formats"), beep(SystemBeep), sheet_(sheet) {
  // The number format editor is held as a callback that returns true on confirmation, so it can be
  // replaced by a caller. The standard one opens the spin-edit dialog on the given record and
  // takes a result of 1 as confirmed.
  editFormat = [this](FormatSpec& spec) {
    CSpinEditDlg dialog(this, &spec);
    return dialog.DoModal() == 1;
  };
}

// The cast is needed because a lookup from a const page has to return a control that can be
// changed. Null means the page has no such control, as with the Smith scale edit in probe mode.
QLineEdit* CG2DFormatPage::Edit(int id) const {
  return Named<QLineEdit>(const_cast<CG2DFormatPage*>(this), id);
}
QCheckBox* CG2DFormatPage::Box(int id) const {
  return Named<QCheckBox>(const_cast<CG2DFormatPage*>(this), id);
}
QComboBox* CG2DFormatPage::Combo(int id) const {
  return Named<QComboBox>(const_cast<CG2DFormatPage*>(this), id);
}

bool CG2DFormatPage::OnInitDialog() {
  CG2DDoc* doc = sheet_->Document();
  // options_ is edited by the controls and openingOptions_ is left as it is, so that ApplyFormats
  // can put the document back on cancel.
  options_ = openingOptions_ = doc->axisOptions;
  auto* grid = new QGridLayout(this);
  curves_ = new QListWidget(this);
  curves_->setObjectName(Id(kFormatCurveList));
  grid->addWidget(curves_, 0, 0, 13, 1);
  const char* const rows[] = {"Low", "High", "Grid", "Bold Grid", "Log", "Prefix", "Unit", "Divisions"};
  for (int r = 0; r < 8; ++r) grid->addWidget(new QLabel(QString::fromLatin1(rows[r]), this), r + 1, 1);
  for (int a = 0; a < 2; ++a) {
    auto* axis = new QLabel(a ? QStringLiteral("Y") : QStringLiteral("X"), this);
    axis->setObjectName(Id(kFormatAxisLabels[a]));
    grid->addWidget(axis, 0, 2 + a);
  }
  for (int a = 0; a < 2; ++a) {
    // Builds one edit field of the column of axis a. The page is marked modified with each typed
    // character, but the handler waits until editing is finished, so a half-typed number is not
    // evaluated.
    const auto edit = [&](int id, int row, auto handler) {
      auto* e = new QLineEdit(this);
      e->setObjectName(Id(id));
      grid->addWidget(e, row, 2 + a);
      connect(e, &QLineEdit::editingFinished, this, [this, handler] {
        if (!showing_) handler();
      });
      connect(e, &QLineEdit::textEdited, this, [this] { setWindowModified(true); });
    };
    edit(kFormatLowEdit[a], 1, [this, a] { OnBoundEdited(a, false); });
    edit(kFormatHighEdit[a], 2, [this, a] { OnBoundEdited(a, true); });
    edit(kFormatFirstGrid[a], 3, [this, a] { OnGridEdited(a, false); });
    edit(kFormatSecondGrid[a], 4, [this, a] { OnGridEdited(a, true); });
    auto* log = new QCheckBox(this);
    log->setObjectName(Id(kFormatLogBox[a]));
    grid->addWidget(log, 5, 2 + a);
    connect(log, &QCheckBox::clicked, this, [this, a] { OnLogClicked(a); });
    for (int which = 0; which < 2; ++which) {
      auto* combo = new QComboBox(this);
      combo->setObjectName(Id(which ? kFormatNameCombo[a] : kFormatPrefixCombo[a]));
      combo->setEditable(true);
      which ? FillUnitNameCombo(combo) : FillUnitPrefixCombo(combo);
      grid->addWidget(combo, 6 + which, 2 + a);
      connect(combo, &QComboBox::activated, this, [this, a, which] { OnUnitChosen(a, which != 0); });
      // A typed unit comes by this route and a picked one by the activated signal; both can arrive
      // for the same entry. The second is harmless, because OnUnitChosen returns when the text
      // already matches the curve's.
      connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, a, which] {
        if (!showing_) OnUnitChosen(a, which != 0);
      });
    }
    edit(kFormatDivisions[a], 8, [this, a] { OnDivisionsEdited(a); });
    for (int which = 0; which < 2; ++which) {
      auto* row = new QHBoxLayout;
      auto* button = new QPushButton(which ? QStringLiteral("Values...") : QStringLiteral("Scale..."), this);
      button->setObjectName(Id(kFormatButtons[which][a]));
      auto* label = new QLabel(this);
      label->setObjectName(Id(kFormatLabels[which][a]));
      row->addWidget(button);
      row->addWidget(label, 1);
      grid->addLayout(row, 9 + which, 2 + a);
      connect(button, &QPushButton::clicked, this, [this, which, a] { OnFormatButton(which, a); });
    }
  }
  grid->addWidget(new QLabel(QStringLiteral("Format"), this), 9, 1);
  const bool plotLike = doc->kind == kKindPlot2D || doc->kind == 9 || doc->kind == 10;
  // The display mode and Smith scale controls are made for these kinds alone. ShowWaveformFormat
  // runs for the other kinds too, so it has to test for them before setting them.
  if (plotLike) {
    grid->addWidget(new QLabel(QStringLiteral("Display"), this), 11, 1);
    auto* mode = new QComboBox(this);
    mode->setObjectName(Id(kFormatDisplayMode));
    for (const char* name : DisplayModeNames()) mode->addItem(QString::fromLatin1(name));
    grid->addWidget(mode, 12, 1);
    connect(mode, &QComboBox::activated, this, [this] { OnDisplayModeChosen(); });
    if (!sheet_->Probe()) {
      grid->addWidget(new QLabel(QStringLiteral("Smith Scale"), this), 11, 2);
      auto* smith = new QLineEdit(this);
      smith->setObjectName(Id(kFormatSmithEdit));
      grid->addWidget(smith, 12, 2);
      connect(smith, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) OnSmithEdited();
      });
      // The Smith field appears for each plot-like document outside probe mode, but takes input
      // only in a 2D plot of an AC or stability analysis.
      const bool ac = doc->analysisKind == kAnalysisAC || doc->analysisKind == kAnalysisStability;
      smith->setEnabled(doc->kind == kKindPlot2D && ac);
    }
  }
  const char* const optionTexts[] = {"Same Y Scales",          "Enable X Scaling", "Enable Y Scaling",
                                     "Keep X Scales The Same", "Static Grids",     "Save Scales To Limits"};
  // Six boxes fill three rows of two, each two grid columns wide: box 3 lands in row 14 at column
  // 2. Their order is the index that OnOptionClicked receives, so texts, control ids and option
  // fields must be listed alike.
  for (int i = 0; i < 6; ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(optionTexts[i]), this);
    box->setObjectName(Id(kFormatOptionBoxes[i]));
    grid->addWidget(box, 13 + i / 2, (i % 2) * 2, 1, 2);
    connect(box, &QCheckBox::clicked, this, [this, i] { OnOptionClicked(i); });
  }
  // Writing scales back into the limits is offered for the analysis's own
  // plot outside probe mode.
  Box(kFormatOptionBoxes[5])->setVisible(doc->kind == kKindPlot2D && !sheet_->Probe());
  auto* copyFormats = new QPushButton(QStringLiteral("Copy Formats To All"), this);
  copyFormats->setObjectName(Id(kFormatCopyFormats));
  grid->addWidget(copyFormats, 16, 0);
  connect(copyFormats, &QPushButton::clicked, this, [this] { OnCopyFormats(); });
  auto* copyBounds = new QPushButton(QStringLiteral("Copy Scales To Plot"), this);
  copyBounds->setObjectName(Id(kFormatCopyBounds));
  grid->addWidget(copyBounds, 16, 2, 1, 2);
  connect(copyBounds, &QPushButton::clicked, this, [this] { OnCopyBounds(); });
  for (int a = 0; a < 2; ++a) {
    auto* scale = new QPushButton(a ? QStringLiteral("Auto Scale Y") : QStringLiteral("Auto Scale X"), this);
    scale->setObjectName(Id(kFormatAutoScale[a]));
    grid->addWidget(scale, 17, 2 + a);
    connect(scale, &QPushButton::clicked, this, [this, a] { OnAutoScale(a); });
  }
  // Refresh sets the first row before the selection signal is connected, and shows that curve
  // itself, so the page is complete without a signal.
  Refresh();
  connect(curves_, &QListWidget::currentRowChanged, this, [this] {
    if (!showing_) OnCurveSelected();
  });
  return true;
}

// Gives -1 without a list, without a row and for a row beyond the listed curves. The handlers test
// for that before they index the copies.
int CG2DFormatPage::Selected() const {
  const int s = curves_ ? curves_->currentRow() : -1;
  return s >= 0 && s < sheet_->Copies().listedCount ? s : -1;
}

// showing_ is dropped before ShowWaveformFormat runs, because that method raises and lowers it
// again on its own. With no listed curve the method returns at once and the controls keep their
// contents.
void CG2DFormatPage::Refresh() {
  if (!curves_) return;
  showing_ = true;
  curves_->clear();
  PlotSheetCopies& copies = sheet_->Copies();
  for (int i = 0; i < copies.listedCount; ++i)
    curves_->addItem(CurveLabel(copies.work[static_cast<std::size_t>(i)]));
  if (copies.listedCount > 0)
    curves_->setCurrentRow(std::clamp(sheet_->selectedCurve, 0, copies.listedCount - 1));
  showing_ = false;
  ShowWaveformFormat();
}

void CG2DFormatPage::OnCurveSelected() {
  const int s = Selected();
  if (s >= 0) sheet_->selectedCurve = s;
  ShowWaveformFormat();
}

// Brings the controls in line with the working copy of the selected curve. The edit handlers end
// here as well, so text that was refused is replaced by the value still in force. showing_ must be
// up throughout, since filling a control can otherwise look like an edit.
void CG2DFormatPage::ShowWaveformFormat() {
  const int s = Selected();
  if (s < 0) return;
  showing_ = true;
  const PlotWaveform& c = sheet_->Copies().work[static_cast<std::size_t>(s)];
  const bool rectangular = c.plotKind == kPlotRectangular;
  const bool polar = c.plotKind == kPlotPolar;
  // An AC chart names its axes after what they show.
  CG2DDoc* doc = sheet_->Document();
  const bool ac = doc->analysisKind == kAnalysisAC || doc->analysisKind == kAnalysisStability;
  // A non-rectangular AC chart calls its first axis F and gives the second a pair of names, for
  // example two texts joined by "and"; polar charts use one pair of resource texts and the
  // remaining kind another.
  if (doc->kind == kKindPlot2D && !sheet_->Probe() && ac) {
    findChild<QLabel*>(Id(kFormatAxisLabels[0]))
        ->setText(rectangular ? QStringLiteral("X") : QStringLiteral("F"));
    findChild<QLabel*>(Id(kFormatAxisLabels[1]))
        ->setText(rectangular ? QStringLiteral("Y")
                              : QStringLiteral("%1 and %2")
                                    .arg(QString::fromLatin1(ResourceText(polar ? 13598 : 13596).c_str()),
                                         QString::fromLatin1(ResourceText(polar ? 13599 : 13597).c_str())));
  }
  for (int a = 0; a < 2; ++a) {
    const auto [lowOn, highOn] = GetRangeEnable(c, a);
    Edit(kFormatLowEdit[a])->setText(QString::fromStdString(NumberText(c.rangeLow[a])));
    Edit(kFormatHighEdit[a])->setText(QString::fromStdString(NumberText(c.rangeHigh[a])));
    Edit(kFormatLowEdit[a])->setEnabled(lowOn);
    Edit(kFormatHighEdit[a])->setEnabled(highOn);
    Edit(kFormatFirstGrid[a])->setText(QString::fromStdString(NumberText(c.gridStep[a])));
    // The grid step can be typed only where it has an effect: on a linear axis of a rectangular
    // plot, with a fixed number of divisions switched off and scaling of that axis enabled.
    Edit(kFormatFirstGrid[a])->setEnabled(rectangular && c.axisLinear[a] && !options_.useDivisions && lowOn);
    Edit(kFormatSecondGrid[a])->setText(QString::fromStdString(NumberText(c.boldStep[a])));
    // The bold step builds on the ordinary grid, so it is closed while the grid step is 0.
    Edit(kFormatSecondGrid[a])->setEnabled(c.gridStep[a] != 0 && rectangular && !options_.useDivisions);
    Box(kFormatLogBox[a])->setChecked(!c.axisLinear[a]);
    Box(kFormatLogBox[a])->setEnabled(rectangular);
    Combo(kFormatPrefixCombo[a])->setCurrentText(QString::fromLatin1(c.unitText[a].c_str()));
    Combo(kFormatNameCombo[a])->setCurrentText(QString::fromLatin1(c.scaleUnit[a].c_str()));
    Edit(kFormatDivisions[a])->setText(QString::number(a == 0 ? options_.xDivisions : options_.yDivisions));
    Edit(kFormatDivisions[a])->setEnabled(rectangular);
  }
  for (int which = 0; which < 2; ++which)
    for (int a = 0; a < 2; ++a)
      if (auto* label = findChild<QLabel*>(Id(kFormatLabels[which][a])))
        label->setText(QString::fromStdString(c.numberFormats[which][a].GetLabel()));
  if (auto* scale = findChild<QPushButton*>(Id(kFormatAutoScale[0]))) scale->setEnabled(rectangular);
  if (auto* scale = findChild<QPushButton*>(Id(kFormatAutoScale[1]))) scale->setEnabled(rectangular || polar);
  if (QComboBox* mode = Combo(kFormatDisplayMode))
    mode->setCurrentIndex(std::clamp(c.slopeCalculation, 0, 2));
  if (QLineEdit* smith = Edit(kFormatSmithEdit)) smith->setText(QString::fromLatin1(c.smithText.c_str()));
  // The order must match the option boxes and the pointer table in OnOptionClicked. The last
  // entry, reserved, holds the box labelled "Save Scales To Limits".
  const std::int32_t words[6] = {options_.sameYScales, options_.xZoomable,    options_.yZoomable,
                                 options_.linkXRanges, options_.useDivisions, options_.reserved};
  for (int i = 0; i < 6; ++i) Box(kFormatOptionBoxes[i])->setChecked(words[i] != 0);
  showing_ = false;
}

// Returns whether the low and the high bound can be edited. A rectangular plot allows both once
// scaling of the axis is enabled. A polar plot allows only the upper Y bound: axis 1 gives {false,
// true} and axis 0 gives {false, false}.
std::array<bool, 2> CG2DFormatPage::GetRangeEnable(const PlotWaveform& c, int axis) const {
  const bool rectangular = c.plotKind == kPlotRectangular;
  const bool polar = c.plotKind == kPlotPolar;
  const bool editable = (axis == 0 ? options_.xZoomable : options_.yZoomable) != 0;
  return {rectangular && editable, (rectangular || (polar && axis == 1)) && editable};
}

void CG2DFormatPage::OnBoundEdited(int axis, bool high) {
  const int s = Selected();
  if (s < 0) return;
  PlotSheetCopies& copies = sheet_->Copies();
  const PlotWaveform& c = copies.work[static_cast<std::size_t>(s)];
  const double old = high ? c.rangeHigh[axis] : c.rangeLow[axis];
  double value = 0;
  const QString text = Edit(high ? kFormatHighEdit[axis] : kFormatLowEdit[axis])->text();
  // Text that can't be evaluated falls back to the old value, so it causes neither a change nor a
  // beep, and the field is simply shown again with its former number.
  if (!ReadValue(sheet_->Document(), text, &value)) value = old;
  if (value != old) {
    // SetBound receives the whole list and the options, because a bound can be shared with other
    // curves. When it refuses the value the beep is the only sign, and the refresh below restores
    // the old bound in the field.
    if (SetBound(copies.work, copies.listedCount, s, axis, high, value, options_))
      setWindowModified(true);
    else if (beep)
      beep();
  }
  ShowWaveformFormat();
}

void CG2DFormatPage::OnGridEdited(int axis, bool second) {
  const int s = Selected();
  if (s < 0) return;
  PlotSheetCopies& copies = sheet_->Copies();
  double value = 0;
  if (ReadValue(sheet_->Document(), Edit(second ? kFormatSecondGrid[axis] : kFormatFirstGrid[axis])->text(),
                &value)) {
    // This is a reference into the working copies and not a snapshot. Reading the step again after
    // SetGridSpacing therefore shows what was really stored, and the page is marked modified only
    // if that differs from the old step.
    const PlotWaveform& c = copies.work[static_cast<std::size_t>(s)];
    const double old = second ? c.boldStep[axis] : c.gridStep[axis];
    SetGridSpacing(copies.work, copies.listedCount, s, axis, second, value, options_);
    if ((second ? c.boldStep[axis] : c.gridStep[axis]) != old) setWindowModified(true);
  }
  ShowWaveformFormat();
}

void CG2DFormatPage::OnLogClicked(int axis) {
  const int s = Selected();
  if (s < 0) return;
  PlotSheetCopies& copies = sheet_->Copies();
  SetLogScale(copies.work, copies.listedCount, s, axis, Box(kFormatLogBox[axis])->isChecked());
  setWindowModified(true);
  ShowWaveformFormat();
}

void CG2DFormatPage::OnUnitChosen(int axis, bool name) {
  const int s = Selected();
  if (s < 0) return;
  PlotSheetCopies& copies = sheet_->Copies();
  const std::string text =
      Combo(name ? kFormatNameCombo[axis] : kFormatPrefixCombo[axis])->currentText().toStdString();
  PlotWaveform& c = copies.work[static_cast<std::size_t>(s)];
  // Besides saving work, this keeps the page unmodified when the user merely tabs through a unit
  // field.
  if ((name ? c.scaleUnit : c.unitText)[axis] == text) return;
  // X units are the plot's; Y units stay per curve.
  std::vector<int> targets{s};
  if (axis == 0) {
    // A throwaway option record with sameYScales set is passed so that the sharing rule does not
    // depend on what the user has ticked on this page. The new text then goes to the copies of the
    // returned curves.
    PlotAxisOptions wholePlot;
    wholePlot.sameYScales = 1;
    targets = CurvesSharing(copies.work, copies.listedCount, s, 0, wholePlot);
  }
  for (int i : targets)
    (name ? copies.work[static_cast<std::size_t>(i)].scaleUnit
          : copies.work[static_cast<std::size_t>(i)].unitText)[axis] = text;
  setWindowModified(true);
}

// The index picks the field by position in the table. The controls are shown again afterwards
// because these options decide which bound and grid fields are open, for instance the low and high
// edits when scaling of an axis is switched.
void CG2DFormatPage::OnOptionClicked(int index) {
  std::int32_t* words[6] = {&options_.sameYScales, &options_.xZoomable,    &options_.yZoomable,
                            &options_.linkXRanges, &options_.useDivisions, &options_.reserved};
  *words[index] = Box(kFormatOptionBoxes[index])->isChecked() ? 1 : 0;
  setWindowModified(true);
  ShowWaveformFormat();
}

// The division counts belong to the axis options and thus to the whole document, not to the
// selected curve. Text that ReadDivisions refuses changes nothing, and the old count reappears in
// the field.
void CG2DFormatPage::OnDivisionsEdited(int axis) {
  std::int32_t& word = axis == 0 ? options_.xDivisions : options_.yDivisions;
  std::int32_t value = word;
  if (ReadDivisions(Edit(kFormatDivisions[axis])->text().toStdString(), &value) && value != word) {
    word = value;
    setWindowModified(true);
  }
  ShowWaveformFormat();
}

void CG2DFormatPage::OnDisplayModeChosen() {
  const int s = Selected();
  if (s < 0) return;
  sheet_->Copies().work[static_cast<std::size_t>(s)].slopeCalculation =
      Combo(kFormatDisplayMode)->currentIndex();
  setWindowModified(true);
}

void CG2DFormatPage::OnSmithEdited() {
  const int s = Selected();
  if (s < 0) return;
  PlotSheetCopies& copies = sheet_->Copies();
  double value = 0;
  const QString text = Edit(kFormatSmithEdit)->text().trimmed();
  // Writing the test as a negated comparison also refuses a value that is not a number, which a
  // plain check for zero or less would let through.
  if (!ReadValue(sheet_->Document(), text, &value) || !(value > 0)) {
    if (beep) beep();
  } else {
    // The text is kept as typed and not as its value, so a symbol or a suffix survives. The curves
    // sharing the plot receive the same text, again by way of an option record that ignores the
    // page's own ticks.
    const std::string smith = text.toStdString();
    PlotAxisOptions wholePlot;
    wholePlot.sameYScales = 1;
    for (int i : CurvesSharing(copies.work, copies.listedCount, s, 1, wholePlot))
      copies.work[static_cast<std::size_t>(i)].smithText = smith;
    setWindowModified(true);
  }
  ShowWaveformFormat();
}

// Copies number formats, unit texts and the Smith text to the other listed curves, whichever plot
// they are in. Bounds and grid steps are left out, as OnCopyBounds handles those and stays within
// one plot.
void CG2DFormatPage::OnCopyFormats() {
  const int s = Selected();
  if (s < 0) return;
  PlotSheetCopies& copies = sheet_->Copies();
  const PlotWaveform& from = copies.work[static_cast<std::size_t>(s)];
  for (int i = 0; i < copies.listedCount; ++i) {
    if (i == s) continue;
    PlotWaveform& to = copies.work[static_cast<std::size_t>(i)];
    for (int t = 0; t < kPlotFormatTypes; ++t)
      for (int a = 0; a < 2; ++a) to.numberFormats[t][a] = from.numberFormats[t][a];
    for (int a = 0; a < 2; ++a) {
      to.unitText[a] = from.unitText[a];
      to.scaleUnit[a] = from.scaleUnit[a];
    }
    to.smithText = from.smithText;
  }
  setWindowModified(true);
}

void CG2DFormatPage::OnAutoScale(int axis) {
  const int s = Selected();
  if (s < 0) return;
  // The page's current options are passed along with the copies, since ticks not yet applied
  // already count for the scaling. The document supplies the data and the result lands in the
  // copies.
  if (AutoScaleAxis(*sheet_->Document(), sheet_->Copies(), s, axis, options_)) setWindowModified(true);
  ShowWaveformFormat();
}

void CG2DFormatPage::OnCopyBounds() {
  const int s = Selected();
  if (s < 0) return;
  PlotSheetCopies& copies = sheet_->Copies();
  const PlotWaveform& from = copies.work[static_cast<std::size_t>(s)];
  for (int i = 0; i < copies.listedCount; ++i) {
    PlotWaveform& to = copies.work[static_cast<std::size_t>(i)];
    // Scales only make sense between curves drawn together, so curves of other plots are skipped,
    // along with the source itself.
    if (i == s || !SamePlot(to, from)) continue;
    for (int a = 0; a < 2; ++a) {
      to.rangeLow[a] = from.rangeLow[a];
      to.rangeHigh[a] = from.rangeHigh[a];
      to.gridStep[a] = from.gridStep[a];
      to.boldStep[a] = from.boldStep[a];
    }
  }
  setWindowModified(true);
}

void CG2DFormatPage::OnFormatButton(int which, int axis) {
  const int s = Selected();
  if (s < 0 || !editFormat) return;
  PlotSheetCopies& copies = sheet_->Copies();
  // The editor works on a copy, so leaving it without confirmation changes no curve.
  FormatSpec edited = copies.work[static_cast<std::size_t>(s)].numberFormats[which][axis];
  if (!editFormat(edited)) return;
  // The confirmed format goes to the curves that share this axis under the current options. The
  // cast assigns the FormatSpec part alone, so what the stored entry holds beyond it stays per
  // curve.
  for (int i : CurvesSharing(copies.work, copies.listedCount, s, axis, options_))
    static_cast<FormatSpec&>(copies.work[static_cast<std::size_t>(i)].numberFormats[which][axis]) = edited;
  setWindowModified(true);
  ShowWaveformFormat();
}

// True writes the edited options and curve formats, false the opening ones. The options are put
// into the document first, so they are already in force when ApplyFormatFields runs.
void CG2DFormatPage::ApplyFormats(bool apply) {
  CG2DDoc* doc = sheet_->Document();
  PlotAxisOptions options = apply ? options_ : openingOptions_;
  // The box for this option is hidden outside a 2D plot and in probe mode. The document's own
  // value is kept there, so that a setting the user couldn't see is not changed.
  if (doc->kind != kKindPlot2D || sheet_->Probe()) options.reserved = doc->axisOptions.reserved;
  doc->axisOptions = options;
  ApplyFormatFields(*doc, sheet_->Copies(), apply);
}

void CG2DFormatPage::OnOK() { ApplyFormats(true); }

void CG2DFormatPage::OnCancel() {
  if (!sheet_->Accepted()) ApplyFormats(false);
}

// Follows a selection made on another page while this one was hidden. The row is set with showing_
// raised and the fields are filled once afterwards.
void CG2DFormatPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  if (curves_ && sheet_->selectedCurve < curves_->count()) {
    showing_ = true;
    curves_->setCurrentRow(sheet_->selectedCurve);
    showing_ = false;
    ShowWaveformFormat();
  }
}

// ---------------------------------------------------------------- colour page

namespace {

// A colour the page shows: no colour (0x0F000000) as white.
ColorValue Shown(std::int32_t colour) {
  return (static_cast<std::uint32_t>(colour) & 0xFF000000u) != 0 ? 0xFFFFFF : static_cast<ColorValue>(colour);
}

// The sample of the page: the window around the plot area in the graph
// background with the grid, the baseline, one curve in the selected item's
// style, the selection box with its anchor, a tracker label and (2D plot)
// a data-point label, and with margin items a margin sample.
class ColorPreview : public QWidget {
 public:
  // The widget holds no state of its own and draws through the given callback. A repaint therefore
  // shows the page's items as they are at that moment, and a caller only has to request an update
  // after an edit.
  ColorPreview(QWidget* parent, std::function<void(QPainter&, QRect)> draw)
      : QWidget(parent), draw_(std::move(draw)) {
    setObjectName(Id(kColorPreview));
    setMinimumSize(200, 130);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setClipRect(rect());
    draw_(painter, rect());
  }

 private:
  std::function<void(QPainter&, QRect)> draw_;
};

QFont QtFontOf(const FontDesc& desc) {
  LogFont lf{};
  desc.ToLogFont(&lf);
  QFont font(QString::fromLatin1(lf.lfFaceName));
  // A font height may be negative, so its size without the sign is used, held between 6 and 40
  // pixels: a height of -60 is drawn at 40 and one of 3 at 6.
  font.setPixelSize(std::max(6, std::min(40, std::abs(lf.lfHeight))));
  font.setBold(lf.lfWeight >= 700);
  font.setItalic(lf.lfItalic != 0);
  return font;
}

PlotPen PenOfItem(const PlotColorItem& item) {
  // The width is clamped before it is narrowed to eight bits, so a large number can't wrap round
  // to a small one; 0 becomes 1 and 300 becomes 20.
  return {static_cast<std::uint32_t>(item.colour), static_cast<std::uint8_t>(std::clamp(item.width, 1, 20)),
          item.pattern};
}

// The line flag is what opens the width and pattern combos for an item. OnWidthChosen and
// OnPatternChosen test it too, so an item without it can't take either.
PlotColorItem LineItem(const PlotPen& pen) {
  PlotColorItem item;
  item.colour = static_cast<std::int32_t>(pen.colour);
  item.width = pen.width;
  item.pattern = pen.style;
  item.line = true;
  return item;
}

PlotColorItem ColourItem(std::uint32_t colour) {
  PlotColorItem item;
  item.colour = static_cast<std::int32_t>(colour);
  return item;
}

// The font's colour is held in the item's own colour field, where the palette changes it. The
// colour inside item.font can be out of date after that, so the font has to be read back through
// FontOfItem.
PlotColorItem FontItem(const FontDesc& font, std::uint32_t background) {
  PlotColorItem item;
  item.colour = static_cast<std::int32_t>(font.colour);
  item.background = static_cast<std::int32_t>(background);
  item.hasFont = true;
  item.font = font;
  return item;
}

FontDesc FontOfItem(const PlotColorItem& item) {
  FontDesc font = item.font;
  font.colour = static_cast<ColorValue>(item.colour);
  return font;
}

// The position of a name is the item's index in the list, so this table and the hint numbers in
// ItemHint have to follow the order of the item constants.
const char* const kFixedItemNames[CG2DColorPage::kCommonItems] = {
    "Analysis Text", "Grid",         "Graph Background", "Baseline", "Curve Fit",
    "Window Background", "Selection", "Select Box",      "Anchor",   "Tracker"};
const char* const kOptionalItemNames[CG2DColorPage::kOptionalCount] = {
    "Distortion Labels", "Primary Cursor", "Secondary Cursor", "Data Point Labels",
    "Margin Line",       "Margin Arrow",   "Margin Text"};

// A performance plot of a distortion analysis (its labels' background is
// an item of the page).
CPMDoc* DistortionPlot(CG2DDoc* doc) {
  // The cast of a null document gives null, so the defaults page can ask without a test of its
  // own.
  auto* pm = dynamic_cast<CPMDoc*>(doc);
  return pm && pm->kind == kKindPerformance &&
                 (pm->analysisKind == kAnalysisHmDistortion || pm->analysisKind == kAnalysisImDistortion)
             ? pm
             : nullptr;
}

}  // namespace

// A null sheet means the page edits program-wide defaults of defaultsKind instead of one document.
// The methods below therefore test sheet_ before they use a document or curve copies.
CG2DColorPage::CG2DColorPage(CG2DPropSheet* sheet, int defaultsKind)
    : CFontPage(kPlotColorPageTemplate, false), sheet_(sheet), defaultsKind_(defaultsKind) {
  SetCaption(sheet ? "Colors" : "Plot Colors");
  // The font controls' sample shows the selected item's font in its
  // colours.
  paintSample = [this](QPainter& p, const QRect& r) {
    const int s = list_ ? list_->currentRow() : -1;
    const bool font = s >= 0 && s < ItemCount() && items_[static_cast<std::size_t>(s)].hasFont;
    p.fillRect(r, font ? ToQColor(Shown(items_[static_cast<std::size_t>(s)].background)) : QColor(Qt::white));
    if (!font) return;
    LogFont lf = EditFont();
    FontDesc shown;
    shown.FromLogFont(lf);
    p.setFont(QtFontOf(shown));
    p.setPen(ToQColor(Shown(items_[static_cast<std::size_t>(s)].colour)));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("AaBbYyZz"));
    // A change in the font controls repaints this sample, and the larger preview is asked to
    // follow from here.
    if (preview_) preview_->update();
  };
}

namespace {
PlotStyle DefaultPlotStyle() { return Defaults2D().plotStyle ? Defaults2D().plotStyle() : PlotStyle{}; }
PlotWindowDefaults DefaultWindowColours() {
  return Defaults2D().windowColours ? Defaults2D().windowColours() : PlotWindowDefaults{};
}
std::vector<CurveStyle> DefaultCurveStyles() {
  std::vector<CurveStyle> styles =
      Defaults2D().curveStyles ? Defaults2D().curveStyles() : std::vector<CurveStyle>{};
  // The list is brought to a fixed length, so callers can index it by curve even if the callback
  // is missing or returns fewer styles; the added entries are default ones.
  styles.resize(kDefaultCurveStyles);
  return styles;
}
}  // namespace

void ApplyPlotWindowDefaults(CG2DDoc& doc, const PlotWindowDefaults& w) {
  // The window background has no field of its own in the document: it is the colour of the first
  // font. Of the margin style only the four fields the page edits are copied, which leaves the
  // rest of the document's record as it was.
  doc.fonts[0].colour = static_cast<ColorValue>(w.windowBackground);
  doc.windowColours = w.colours;
  doc.cursorColours[0] = w.cursors[0];
  doc.cursorColours[1] = w.cursors[1];
  doc.marginStyle.textFont = w.margins.textFont;
  doc.marginStyle.textBackground = w.margins.textBackground;
  doc.marginStyle.referencePen = w.margins.referencePen;
  doc.marginStyle.arrowPen = w.margins.arrowPen;
}

// The font controls belong to the base page and are asked for first. The page's own combos are
// found by object name.
QComboBox* CG2DColorPage::Combo(int id) const {
  if (QComboBox* font = CFontPage::Combo(id)) return font;
  return Named<QComboBox>(const_cast<CG2DColorPage*>(this), id);
}

int CG2DColorPage::ItemOf(Optional item) const { return optional_[item]; }

namespace {

// The item of a curve drawn in the style.
PlotColorItem CurveItemOf(const CurveStyle& c) {
  // The two colour fields of an item are used differently for a curve: colour is the line and
  // background the text. CurveItemStyle makes the same exchange in reverse, so the two have to be
  // changed together. A negative curve kind is listed as 0.
  PlotColorItem item;
  item.background = static_cast<std::int32_t>(c.textColor);
  item.colour = static_cast<std::int32_t>(c.lineColor);
  item.width = c.lineWidth;
  item.check = c.rainbow;
  item.marker = c.dataPointStyle;
  item.style = c.curveKind < 0 ? 0 : c.curveKind;
  item.pattern = c.linePattern;
  item.line = true;
  return item;
}

}  // namespace

namespace {
ResultColourDefaults& ResultColours() {
  static ResultColourDefaults defaults;
  return defaults;
}
}  // namespace

void SetResultColourDefaults(ResultColourDefaults defaults) { ResultColours() = std::move(defaults); }

// The 2D plot's defaults and those of the other result windows come from different callback sets,
// and defaultsKind_ decides between them here as in StoredCurves, StoredWindow, BuiltInDefaults
// and StoreDefaults.
PlotStyle CG2DColorPage::StoredStyle() const {
  if (defaultsKind_ == kKindPlot2D) return DefaultPlotStyle();
  return ResultColours().plotStyle ? ResultColours().plotStyle(defaultsKind_) : PlotStyle{};
}

std::vector<CurveStyle> CG2DColorPage::StoredCurves() const {
  if (defaultsKind_ == kKindPlot2D) return DefaultCurveStyles();
  std::vector<CurveStyle> styles =
      ResultColours().curveStyles ? ResultColours().curveStyles(defaultsKind_) : std::vector<CurveStyle>{};
  styles.resize(kDefaultCurveStyles);
  return styles;
}

PlotWindowDefaults CG2DColorPage::StoredWindow() const {
  if (defaultsKind_ == kKindPlot2D) return DefaultWindowColours();
  return ResultColours().windowColours ? ResultColours().windowColours(defaultsKind_) : PlotWindowDefaults{};
}

// Either fills the three outputs and returns true, or returns false with them untouched, because
// the callbacks are checked first. For the 2D plot the window colours may be missing and the
// stored ones stand in; the other kinds need the three callbacks together.
bool CG2DColorPage::BuiltInDefaults(PlotStyle* style, PlotWindowDefaults* window,
                                    std::vector<CurveStyle>* curves) const {
  if (defaultsKind_ == kKindPlot2D) {
    const PlotSheetDefaults& d = Defaults2D();
    if (!d.builtInPlotStyle || !d.builtInCurveStyles) return false;
    *style = d.builtInPlotStyle();
    *curves = d.builtInCurveStyles();
    *window = d.builtInWindowColours ? d.builtInWindowColours() : DefaultWindowColours();
    return true;
  }
  const ResultColourDefaults& d = ResultColours();
  if (!d.builtInPlotStyle || !d.builtInCurveStyles || !d.builtInWindowColours) return false;
  *style = d.builtInPlotStyle(defaultsKind_);
  *curves = d.builtInCurveStyles(defaultsKind_);
  *window = d.builtInWindowColours(defaultsKind_);
  return true;
}

// Each part is stored on its own, and a missing callback drops just that part without an error.
void CG2DColorPage::StoreDefaults(const PlotStyle& style, const PlotWindowDefaults& window,
                                  const std::vector<CurveStyle>& curves) const {
  if (defaultsKind_ == kKindPlot2D) {
    const PlotSheetDefaults& d = Defaults2D();
    if (d.storePlotStyle) d.storePlotStyle(style);
    if (d.storeWindowColours) d.storeWindowColours(window);
    if (d.storeCurveStyles) d.storeCurveStyles(curves);
    return;
  }
  const ResultColourDefaults& d = ResultColours();
  if (d.storePlotStyle) d.storePlotStyle(defaultsKind_, style);
  if (d.storeWindowColours) d.storeWindowColours(defaultsKind_, window);
  if (d.storeCurveStyles) d.storeCurveStyles(defaultsKind_, curves);
}

// Without a document the stored defaults are returned, so ApplyColors and LoadItems can use one
// call in both modes.
PlotWindowDefaults CG2DColorPage::DocumentWindowColours() const {
  PlotWindowDefaults w;
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  if (!doc) return StoredWindow();
  w.windowBackground = doc->BkColor();
  w.colours = doc->windowColours;
  w.cursors[0] = doc->cursorColours[0];
  w.cursors[1] = doc->cursorColours[1];
  w.margins = doc->marginStyle;
  return w;
}

void CG2DColorPage::StoreDocumentWindowColours(const PlotWindowDefaults& w) const {
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  if (!doc) return;
  doc->fonts[0].colour = static_cast<ColorValue>(w.windowBackground);
  doc->windowColours = w.colours;
  // Only the windows that list them keep cursor and margin colours.
  if (ItemOf(kCursorPrimary) >= 0) {
    doc->cursorColours[0] = w.cursors[0];
    doc->cursorColours[1] = w.cursors[1];
  }
  if (ItemOf(kMarginLine) >= 0) {
    doc->marginStyle.textFont = w.margins.textFont;
    doc->marginStyle.textBackground = w.margins.textBackground;
    doc->marginStyle.referencePen = w.margins.referencePen;
    doc->marginStyle.arrowPen = w.margins.arrowPen;
    // The margin texts already placed take the font and colours.
    RefreshMarginTextFonts(*doc);
  }
}

// Builds the item list in a fixed order: common items, the optional ones this plot offers, one
// entry for the curves together, then one per curve. A stability 2D plot with three curves has 10
// common and 6 optional items, which makes fixedCount_ 16 and the list 20 long. With no curves the
// last two groups are absent.
void CG2DColorPage::LoadItems(const PlotRecordCopy& curves) {
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  const PlotStyle s = doc ? doc->plotStyle : StoredStyle();
  const std::vector<CurveStyle> defaults = doc ? std::vector<CurveStyle>{} : StoredCurves();
  // Only curves the copies hold have items (a performance plot's rows may
  // not have been built into curves yet).
  curveCount_ = doc ? std::min(sheet_->Copies().listedCount, static_cast<int>(curves.size())) : kDefaultCurveStyles;
  // A 2D plot (and its defaults) lists its cursors and data-point labels,
  // a stability plot (and the defaults) its margin marks.
  const bool plot2D = doc ? doc->kind == kKindPlot2D : defaultsKind_ == kKindPlot2D;
  const bool stability = doc ? plot2D && doc->analysisKind == kAnalysisStability : plot2D;
  int next = kCommonItems;
  // An optional item that is not offered has index -1. The indices are handed out anew with each
  // load, so they must be looked up through ItemOf and not assumed.
  std::fill(std::begin(optional_), std::end(optional_), -1);
  if (DistortionPlot(doc)) optional_[kDistortion] = next++;
  if (plot2D)
    for (const Optional o : {kCursorPrimary, kCursorSecondary, kDataPointLabels}) optional_[o] = next++;
  if (stability)
    for (const Optional o : {kMarginLine, kMarginArrow, kMarginText}) optional_[o] = next++;
  fixedCount_ = next;
  items_.assign(static_cast<std::size_t>(fixedCount_ + (curveCount_ > 0 ? 1 + curveCount_ : 0)),
                PlotColorItem{});
  FontDesc text = doc ? doc->documentFont : FontDesc{};
  if (!doc) text.SetDefault();
  items_[kAnalysisText] = FontItem(text, 0x0F000000);
  LoadStyleItems(s);
  LoadWindowItems(DocumentWindowColours());
  if (const CPMDoc* pm = DistortionPlot(doc))
    items_[static_cast<std::size_t>(optional_[kDistortion])] = ColourItem(pm->labelBackground);
  if (curveCount_ == 0) return;
  PlotColorItem all;
  // The common entry starts with both colours at 0. Its other values are not displayed, since
  // UpdateControls shows those of the first curve in its place.
  all.colour = all.background = 0;
  all.line = true;
  items_[static_cast<std::size_t>(AllCurvesItem())] = all;
  for (int k = 0; k < curveCount_; ++k)
    items_[static_cast<std::size_t>(FirstCurveItem() + k)] =
        CurveItemOf(doc ? curves[static_cast<std::size_t>(k)].style : defaults[static_cast<std::size_t>(k)]);
}

// The grid item gathers three fields: colour and width come from the frame, the pattern from the
// minor grid. StoreStyleItems takes them apart again in the same way, so a field added here needs
// its counterpart there.
void CG2DColorPage::LoadStyleItems(const PlotStyle& s) {
  items_[kGrid] = LineItem({s.frameColour, s.frameWidth, s.minorGridStyle});
  items_[kGraphBackground] = ColourItem(s.backgroundColour);
  items_[kBaseline] = LineItem(s.zeroLine);
  items_[kCurveFit] = LineItem(s.extraPen);
}

// Only the fields the page lists are written. The caller has to pass a style that is already
// filled, or the remaining fields would go out with default values.
void CG2DColorPage::StoreStyleItems(const std::vector<PlotColorItem>& from, PlotStyle& s) const {
  const PlotPen grid = PenOfItem(from[kGrid]);
  s.frameColour = grid.colour;
  s.frameWidth = grid.width;
  s.minorGridStyle = grid.style;
  s.backgroundColour = static_cast<std::uint32_t>(from[kGraphBackground].colour);
  s.zeroLine = PenOfItem(from[kBaseline]);
  s.extraPen = PenOfItem(from[kCurveFit]);
}

void CG2DColorPage::LoadWindowItems(const PlotWindowDefaults& w) {
  items_[kWindowBackground] = ColourItem(w.windowBackground);
  items_[kSelect] = ColourItem(w.colours.selectColour);
  items_[kSelectBox] = ColourItem(w.colours.selectBoxColour);
  items_[kAnchor] = ColourItem(w.colours.anchorColour);
  items_[kTracker] = FontItem(w.colours.trackerFont, w.colours.trackerBackground);
  // Gives null for an item this plot does not offer, so the optional lines below skip it and the
  // list keeps its length.
  const auto at = [this](Optional o) -> PlotColorItem* {
    return optional_[o] >= 0 ? &items_[static_cast<std::size_t>(optional_[o])] : nullptr;
  };
  if (PlotColorItem* i = at(kCursorPrimary)) *i = ColourItem(w.cursors[0]);
  if (PlotColorItem* i = at(kCursorSecondary)) *i = ColourItem(w.cursors[1]);
  if (PlotColorItem* i = at(kDataPointLabels)) *i = FontItem(w.colours.dataLabelFont, w.colours.dataLabelBackground);
  if (PlotColorItem* i = at(kMarginLine)) *i = LineItem(w.margins.referencePen);
  if (PlotColorItem* i = at(kMarginArrow)) *i = LineItem(w.margins.arrowPen);
  if (PlotColorItem* i = at(kMarginText)) *i = FontItem(w.margins.textFont, w.margins.textBackground);
}

// Fields whose items are not listed are left as they came in. ApplyColors and OnSaveAsDefaults
// therefore fill the record from the document or the stored defaults before calling this.
void CG2DColorPage::StoreWindowItems(const std::vector<PlotColorItem>& from, PlotWindowDefaults& w) const {
  w.windowBackground = static_cast<std::uint32_t>(from[kWindowBackground].colour);
  w.colours.selectColour = static_cast<std::uint32_t>(from[kSelect].colour);
  w.colours.selectBoxColour = static_cast<std::uint32_t>(from[kSelectBox].colour);
  w.colours.anchorColour = static_cast<std::uint32_t>(from[kAnchor].colour);
  w.colours.trackerFont = FontOfItem(from[kTracker]);
  w.colours.trackerBackground = static_cast<std::uint32_t>(from[kTracker].background);
  // The index is also checked against the list passed in, because that may be the restore list and
  // not items_.
  const auto at = [&](Optional o) -> const PlotColorItem* {
    const int i = optional_[o];
    return i >= 0 && static_cast<std::size_t>(i) < from.size() ? &from[static_cast<std::size_t>(i)] : nullptr;
  };
  if (const PlotColorItem* i = at(kCursorPrimary)) w.cursors[0] = static_cast<std::uint32_t>(i->colour);
  if (const PlotColorItem* i = at(kCursorSecondary)) w.cursors[1] = static_cast<std::uint32_t>(i->colour);
  if (const PlotColorItem* i = at(kDataPointLabels)) {
    w.colours.dataLabelFont = FontOfItem(*i);
    w.colours.dataLabelBackground = static_cast<std::uint32_t>(i->background);
  }
  if (const PlotColorItem* i = at(kMarginLine)) w.margins.referencePen = PenOfItem(*i);
  if (const PlotColorItem* i = at(kMarginArrow)) w.margins.arrowPen = PenOfItem(*i);
  if (const PlotColorItem* i = at(kMarginText)) {
    w.margins.textFont = FontOfItem(*i);
    w.margins.textBackground = static_cast<std::uint32_t>(i->background);
  }
}

// On the defaults page this goes back to the built-in values, provided their callbacks are
// installed. On a document's page it loads the stored defaults, and the document itself stays
// unchanged until the page is applied.
void CG2DColorPage::OnResetToDefaults() {
  PlotStyle style;
  PlotWindowDefaults window;
  std::vector<CurveStyle> styles;
  if (!DefaultsMode() || !BuiltInDefaults(&style, &window, &styles)) {
    style = StoredStyle();
    window = StoredWindow();
    styles = StoredCurves();
  }
  LoadStyleItems(style);
  std::copy(std::begin(style.numberFormats), std::end(style.numberFormats), std::begin(formats_));
  ShowFormatLabels();
  LoadWindowItems(window);
  if (styles.empty()) styles.resize(1);
  // With more curves than styles the styles repeat: with 8 of them, the curve at index 9 takes
  // style 1. The list was given at least one entry above, so the remainder is not taken by zero.
  for (int k = 0; k < curveCount_; ++k)
    items_[static_cast<std::size_t>(FirstCurveItem() + k)] =
        CurveItemOf(styles[static_cast<std::size_t>(k) % styles.size()]);
  // Forgetting the edited item keeps the old contents of the font controls from being saved over
  // the fonts just loaded. It also makes UpdateControls load the controls again.
  fontItem_ = -1;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnSaveAsDefaults() {
  // Text still held in the font controls has to reach its item before the items are read.
  KeepEditedFont();
  // Starting from the stored record keeps the fields this page does not show. The same is done for
  // the window colours and the curve styles, where curves beyond the number of stored styles are
  // left out.
  PlotStyle style = StoredStyle();
  StoreStyleItems(items_, style);
  std::copy(std::begin(formats_), std::end(formats_), std::begin(style.numberFormats));
  PlotWindowDefaults window = StoredWindow();
  StoreWindowItems(items_, window);
  std::vector<CurveStyle> styles = StoredCurves();
  for (int k = 0; k < curveCount_ && k < static_cast<int>(styles.size()); ++k)
    styles[static_cast<std::size_t>(k)] = CurveItemStyle(k, true);
  StoreDefaults(style, window, styles);
}

int CG2DColorPage::ItemHint(int i) const {
  static constexpr int kFixedHints[kCommonItems] = {19128, 19125, 19127, 19126, 19134,
                                                    19156, 19113, 19122, 19116, 19188};
  static constexpr int kOptionalHints[kOptionalCount] = {19242, 19186, 19187, 19189, 19208, 19209, 19243};
  // No hint for a row outside the list, which includes -1 for no selection. Optional items are
  // found by comparing their current index, as their place changes with the kind of plot.
  if (i < 0 || i >= ItemCount()) return 0;
  if (i < kCommonItems) return kFixedHints[i];
  for (int o = 0; o < kOptionalCount; ++o)
    if (optional_[o] == i) return kOptionalHints[o];
  return i == AllCurvesItem() ? 19190 : 19132;
}

int CG2DColorPage::HintOf(int controlId) const {
  if (controlId == kColorItemList) return ItemHint(list_ ? list_->currentRow() : -1);
  return PromptOf(controlId);
}

QString CG2DColorPage::ItemName(int i) const {
  if (i < kCommonItems) return QString::fromLatin1(kFixedItemNames[i]);
  for (int o = 0; o < kOptionalCount; ++o)
    if (optional_[o] == i) return QString::fromLatin1(kOptionalItemNames[o]);
  if (i == AllCurvesItem()) return QStringLiteral("All Curves");
  // The number shown to the user counts from 1, so the first curve without an expression text of
  // its own is called "Curve 1".
  const std::size_t k = static_cast<std::size_t>(i - FirstCurveItem());
  if (DefaultsMode() || !sheet_) return QStringLiteral("Curve %1").arg(k + 1);
  // A plot whose rows are not curves yet (a performance plot before its
  // run) has items but no copies to name them by.
  const auto& work = sheet_->Copies().work;
  if (k >= work.size()) return QStringLiteral("Curve %1").arg(k + 1);
  return CurveLabel(work[k]);
}

// Rebuilds the names with the list's signals blocked, because clearing and setting a row would
// otherwise be taken for a choice by the user. The row is kept by number and pulled back to the
// last one when the list has become shorter.
void CG2DColorPage::RefreshNames() {
  if (!list_) return;
  const int row = list_->currentRow();
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (int i = 0; i < ItemCount(); ++i) list_->addItem(ItemName(i));
  if (row >= 0) list_->setCurrentRow(std::min(row, ItemCount() - 1));
}

// Extends the items by one curve at the end, in the given style or as a copy of the item of curve
// "from". The restore list is not extended, so a cancel has no colours to write for the new curve.
void CG2DColorPage::CurveAdded(int from, const CurveStyle* style) {
  if (curveCount_ == 0) return;
  const int k = std::clamp(from, 0, curveCount_ - 1);
  items_.push_back(style ? CurveItemOf(*style) : items_[static_cast<std::size_t>(FirstCurveItem() + k)]);
  ++curveCount_;
  RefreshNames();
}

// The last remaining curve can't be removed here. Font edits are saved first and fontItem_ is
// dropped, because the indices behind the erased entry move down by one and a remembered index
// could name another item.
void CG2DColorPage::CurveDeleted(int curve) {
  if (curve < 0 || curve >= curveCount_ || curveCount_ < 2) return;
  KeepEditedFont();
  fontItem_ = -1;
  items_.erase(items_.begin() + FirstCurveItem() + curve);
  --curveCount_;
  RefreshNames();
}

CurveStyle CG2DColorPage::CurveItemStyle(int curve, bool edited) const {
  const std::vector<PlotColorItem>& from = edited ? items_ : restore_;
  const std::size_t i = static_cast<std::size_t>(FirstCurveItem() + curve);
  CurveStyle style;
  // An index below 0 or past the end gives a default style and no access outside the list; the
  // restore list can be shorter than the edited one.
  if (curve < 0 || i >= from.size()) return style;
  const PlotColorItem& item = from[i];
  style.textColor = static_cast<std::uint32_t>(item.background);
  style.lineColor = static_cast<std::uint32_t>(item.colour);
  style.lineWidth = item.width;
  style.rainbow = item.check;
  style.dataPointStyle = item.marker;
  style.curveKind = item.style;
  style.linePattern = item.pattern;
  return style;
}

// Saves the font controls into the item they were loaded for, which need not be the row now
// selected. It has to run before the items are read, moved or replaced. A difference in colour
// alone does not mark the page, as colours are edited through the palettes.
void CG2DColorPage::KeepEditedFont() {
  if (fontItem_ < 0 || fontItem_ >= ItemCount()) return;
  PlotColorItem& item = items_[static_cast<std::size_t>(fontItem_)];
  if (!item.hasFont) return;
  const FontDesc before = item.font;
  StoreFont(item.font);
  if (item.font.DiffersIgnoringColour(before)) setWindowModified(true);
}

// The old item's font is saved before the controls are given another record; in the opposite order
// the edit would be lost. An item without a font hands the controls a null record.
void CG2DColorPage::ShowItemFont() {
  KeepEditedFont();
  const int s = list_ ? list_->currentRow() : -1;
  if (s >= 0 && s < ItemCount() && items_[static_cast<std::size_t>(s)].hasFont) {
    fontItem_ = s;
    SetFontRecord(&items_[static_cast<std::size_t>(s)].font, kFaceFilterAll);
  } else {
    fontItem_ = -1;
    SetFontRecord(nullptr, kFaceFilterAll);
  }
}

bool CG2DColorPage::OnInitDialog() {
  static const PlotRecordCopy kNoCurves;
  LoadItems(sheet_ ? sheet_->Copies().work : kNoCurves);
  restore_.clear();
  {
    // The restore copy is the curves as the sheet opened.
    std::vector<PlotColorItem> edited = items_;
    // LoadItems can only write to items_, so the edited list is set aside, the opening curves are
    // loaded in its place and moved to restore_, and the edited list is put back.
    LoadItems(sheet_ ? sheet_->Copies().restore : kNoCurves);
    restore_ = items_;
    items_ = edited;
  }
  // The three editors are filled in only where a caller has not supplied one, so a replacement has
  // to be set before the page is initialised.
  if (!editFont) editFont = [this](FontDesc& font) { return DialogHost().EditFont(this, &font); };
  if (!editTagFormats)
    editTagFormats = [this](FormatSpec* tags) {
      CSpinEditDlg2 dialog(this, tags);
      return dialog.DoModal() == 1 && dialog.Changed != 0;
    };
  if (!editFormulaFormat)
    editFormulaFormat = [this](FormatSpec& formula) {
      CSpinEditDlg dialog(this, &formula);
      return dialog.DoModal() == 1 && dialog.Changed != 0;
    };
  {
    CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
    const PlotStyle style = doc ? doc->plotStyle : StoredStyle();
    std::copy(std::begin(style.numberFormats), std::end(style.numberFormats), std::begin(formats_));
    std::copy(std::begin(formats_), std::end(formats_), std::begin(restoreFormats_));
  }
  // This has to come before the base initialisation, which builds the font controls. The grid
  // picked up just after it is the layout that the base class made.
  SetHasStyleList(true);
  CFontPage::OnInitDialog();
  // The font controls lie along the top; the items and their controls
  // below them.
  auto* grid = qobject_cast<QGridLayout*>(layout());
  constexpr int kTop = 6;
  list_ = new QListWidget(this);
  list_->setObjectName(Id(kColorItemList));
  list_->setMinimumWidth(140);
  RefreshNames();
  grid->addWidget(list_, kTop, 0, 6, 1);
  auto* controls = new QGridLayout;
  grid->addLayout(controls, kTop, 1, 6, 2);
  const auto combo = [&](int id, const char* label, int row) {
    controls->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    // The pattern combo must be the pen style kind, since it is cast to that type when it is
    // filled below. The object name is the only handle the later lookups have on it.
    QComboBox* c = id == kColorPatternCombo ? new CPenStyleCombo(this) : new QComboBox(this);
    c->setObjectName(Id(id));
    controls->addWidget(c, row, 1);
    return c;
  };
  QComboBox* width = combo(kColorWidthCombo, "Width", 0);
  for (int w = 1; w <= 10; ++w) width->addItem(QString::number(w), w);
  QComboBox* pattern = combo(kColorPatternCombo, "Pattern", 1);
  FillStyleCombo(static_cast<CPenStyleCombo*>(pattern), 0);
  QComboBox* marker = combo(kColorMarkerCombo, "Marker", 2);
  FillMarkerStyleCombo(marker);
  QComboBox* style = combo(kColorStyleCombo, "Plot Style", 3);
  FillPlotStyleCombo(style);
  check_ = new QCheckBox(QStringLiteral("Color By Run"), this);
  check_->setObjectName(Id(kColorCheckBox));
  controls->addWidget(check_, 4, 0, 1, 2);
  auto* font = new QPushButton(QStringLiteral("Font..."), this);
  font->setObjectName(Id(kColorFontButton));
  controls->addWidget(font, 5, 0);
  connect(font, &QPushButton::clicked, this, [this] { OnFontButton(); });
  // The number formats, each button beside what it edits.
  auto* formats = new QGridLayout;
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLineEdit(this);
    label->setObjectName(Id(kColorFormatLabels[i]));
    label->setReadOnly(true);
    label->setMinimumWidth(160);
    formats->addWidget(label, i, 1);
  }
  auto* tagFormat = new QPushButton(QStringLiteral("Tag Format..."), this);
  tagFormat->setObjectName(Id(kColorTagFormatButton));
  formats->addWidget(tagFormat, 0, 0, 2, 1);
  auto* formulaFormat = new QPushButton(QStringLiteral("Formula Format..."), this);
  formulaFormat->setObjectName(Id(kColorFormulaFormatButton));
  formats->addWidget(formulaFormat, 2, 0);
  connect(tagFormat, &QPushButton::clicked, this, [this] { OnFormatButton(false); });
  connect(formulaFormat, &QPushButton::clicked, this, [this] { OnFormatButton(true); });
  grid->addLayout(formats, 2, 3, 3, 1);
  ShowFormatLabels();
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(Id(1348));
  connect(defaults, &QPushButton::clicked, this, [this] { OnResetToDefaults(); });
  auto* setDefault = new QPushButton(QStringLiteral("Set As Default"), this);
  setDefault->setObjectName(Id(1349));
  // Both under the preview, beside the colour grid.
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(defaults);
  buttons->addWidget(setDefault);
  buttons->addStretch(1);
  grid->addLayout(buttons, kTop + 6, 3, 2, 1);
  // On the defaults page the button would repeat what accepting the page does, as ApplyColors
  // stores the defaults there.
  setDefault->setVisible(!DefaultsMode());
  connect(setDefault, &QPushButton::clicked, this, [this] { OnSaveAsDefaults(); });
  SetAltPrompt(DefaultsMode());
  connect(width, &QComboBox::activated, this,
          [this, width](int i) { OnWidthChosen(width->itemData(i).toInt()); });
  connect(pattern, &QComboBox::activated, this,
          [this, pattern](int i) { OnPatternChosen(pattern->itemData(i).toInt()); });
  connect(marker, &QComboBox::activated, this,
          [this, marker](int i) { OnMarkerChosen(marker->itemData(i).toInt()); });
  connect(style, &QComboBox::activated, this,
          [this, style](int i) { OnStyleChosen(style->itemData(i).toInt()); });
  connect(check_, &QCheckBox::clicked, this, [this](bool on) { OnCheckClicked(on); });
  const Palette colours = ProgramPalette();
  for (int which = 0; which < 2; ++which) {
    auto* palette = new QGridLayout;
    palette->setSpacing(1);
    // Named after what the chosen item's two colours are (UpdateControls).
    auto* label = new QLabel(this);
    label->setObjectName(Id(which ? kColorBackLabel : kColorLabel));
    palette->addWidget(label, 0, 0, 1, 8);
    // The buttons stand in rows of 16 below the label: colour 17 goes to row 2, column 1. Each is
    // named by its index after the first id of its palette, and the index is what OnPaletteColour
    // receives.
    for (int i = 0; i < kPaletteSize; ++i) {
      auto* button = new QToolButton(this);
      button->setObjectName(Id((which ? kColorBackPaletteFirst : kColorPaletteFirst) + i));
      button->setIcon(Swatch(colours[static_cast<std::size_t>(i)]));
      button->setFixedSize(16, 16);
      palette->addWidget(button, 1 + i / 16, i % 16);
      connect(button, &QToolButton::clicked, this, [this, i, which] { OnPaletteColour(i, which != 0); });
    }
    grid->addLayout(palette, kTop + 6 + which, 0, 1, 3);
  }
  grid->setRowStretch(kTop + 8, 1);
  preview_ = new ColorPreview(this, [this](QPainter& p, QRect r) { DrawPreview(p, r); });
  grid->addWidget(preview_, kTop, 3, 6, 1);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Choosing a curve moves the selection that the pages share. A fixed item such as the grid
    // leaves it where it was, so the other pages stay on their curve.
    if (row < 0 || showing_) return;
    if (IsCurveItem(row) && sheet_) sheet_->selectedCurve = row - FirstCurveItem();
    UpdateControls();
  });
  // A font edited in the controls is kept in its item at once, so that
  // the preview shows it.
  for (const int id : {kFontFaceCombo, kFontStyleCombo, kFontSizeCombo})
    if (QComboBox* c = CFontPage::Combo(id))
      connect(c, &QComboBox::activated, this, [this] {
        KeepEditedFont();
        if (preview_) preview_->update();
      });
  const int selected = sheet_ ? sheet_->selectedCurve : 0;
  // Opens on the curve the sheet has selected, kept within the curves that have items, or on the
  // first fixed item when there are none.
  SelectItem(curveCount_ > 0 ? FirstCurveItem() + std::clamp(selected, 0, curveCount_ - 1) : 0);
  return true;
}

void CG2DColorPage::ShowFormatLabels() {
  for (int i = 0; i < 3; ++i)
    if (auto* label = findChild<QLineEdit*>(Id(kColorFormatLabels[i])))
      label->setText(QString::fromStdString(formats_[i].GetLabel()));
}

void CG2DColorPage::OnFormatButton(bool formula) {
  // The editors get a copy of the three formats, so one that is left without confirmation has no
  // effect. The formula editor is handed the third entry alone, the tag editor the start of the
  // array.
  FormatSpec edited[3];
  std::copy(std::begin(formats_), std::end(formats_), std::begin(edited));
  const bool confirmed = formula ? editFormulaFormat && editFormulaFormat(edited[2])
                                 : editTagFormats && editTagFormats(edited);
  if (!confirmed) return;
  std::copy(std::begin(edited), std::end(edited), std::begin(formats_));
  setWindowModified(true);
  ShowFormatLabels();
}

// Draws from the back to the front: window, plot area, grid, baseline, curve, then labels and
// boxes on top. Each part uses the current item, so the sample shows edits before they are
// applied. It reads the common items without a test, which requires LoadItems to have run.
void CG2DColorPage::DrawPreview(QPainter& p, const QRect& r) const {
  const int s = list_ ? list_->currentRow() : -1;
  const auto item = [this](int i) -> const PlotColorItem& { return items_[static_cast<std::size_t>(i)]; };
  const auto colour = [](std::int32_t c) { return ToQColor(Shown(c)); };
  p.fillRect(r, Qt::white);
  // The scale labels in the "Analysis Text" font take the width of "-100"
  // on the left.
  p.setFont(QtFontOf(FontOfItem(item(kAnalysisText))));
  const int labelWidth = p.fontMetrics().horizontalAdvance(QStringLiteral("-100")) + 4;
  const int textHeight = p.fontMetrics().height();
  // The plot area leaves the measured label width free on the left and a line of text below, and
  // shrinks as the chosen font grows.
  const QRect area = r.adjusted(labelWidth, 10, -textHeight / 2, -textHeight);
  p.fillRect(r, colour(item(kWindowBackground).colour));
  p.fillRect(area, colour(item(kGraphBackground).colour));
  p.setPen(colour(item(kAnalysisText).colour));
  const char* const labels[] = {"100", "0", "-100"};
  // The labels sit at the top, middle and bottom of the area: with a top of 10 and a height of 100
  // they are centred on 10, 60 and 110.
  for (int k = 0; k < 3; ++k)
    p.drawText(QRect(r.left(), area.top() + area.height() * k / 2 - textHeight / 2, labelWidth - 4, textHeight),
               Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(labels[k]));
  const auto pen = [&](const PlotColorItem& i) {
    QPen q(colour(i.colour), std::max(1, i.width));
    // Only patterns 1 and 2 have a look of their own here, dashes and dots; the rest are drawn
    // solid. The frame is solid whatever the grid's pattern, which is why it gets a changed copy
    // of the grid's pen.
    q.setStyle(i.pattern == 1 ? Qt::DashLine : i.pattern == 2 ? Qt::DotLine : Qt::SolidLine);
    return q;
  };
  const PlotColorItem& g = item(kGrid);
  QPen framePen = pen(g);
  framePen.setStyle(Qt::SolidLine);
  p.setPen(framePen);
  p.drawRect(area);
  p.setPen(pen(g));
  for (int k = 1; k < 5; ++k) {
    p.drawLine(area.left() + area.width() * k / 5, area.top(), area.left() + area.width() * k / 5, area.bottom());
    p.drawLine(area.left(), area.top() + area.height() * k / 5, area.right(), area.top() + area.height() * k / 5);
  }
  // The baseline, or with a margin item chosen the margin line.
  const bool margin = s >= 0 && (s == ItemOf(kMarginLine) || s == ItemOf(kMarginArrow) || s == ItemOf(kMarginText));
  p.setPen(pen(margin ? item(ItemOf(kMarginLine)) : item(kBaseline)));
  p.drawLine(area.left(), area.center().y(), area.right(), area.center().y());
  // The sample curve: the selected curve item's style (the cursor items'
  // and the all-curves item's own colour), else the first curve's.
  const bool cursorItem = s >= 0 && (s == ItemOf(kCursorPrimary) || s == ItemOf(kCursorSecondary));
  const PlotColorItem* c = IsCurveItem(s) || s == AllCurvesItem() || cursorItem ? &item(s)
                           : curveCount_ > 0                                     ? &item(FirstCurveItem())
                                                                                 : nullptr;
  QPolygon curve;
  // The sample is a sawtooth of two teeth. In an area 100 high it starts 40 below the centre,
  // climbs to 32 above it at step 9 and drops back at step 10.
  for (int x = 0; x <= 20; ++x)
    curve << QPoint(area.left() + area.width() * x / 20,
                    area.center().y() - static_cast<int>(area.height() * 0.4 * ((x % 10) - 5) / 5.0));
  if (c) {
    QPen curvePen = pen(*c);
    if (cursorItem) curvePen.setWidth(1);
    p.setPen(curvePen);
    // Style 2 is markers without a line and style 1 has both; other styles are drawn as the line
    // alone.
    if (c->style != 2) p.drawPolyline(curve);
    // Markers: filled ones in the curve's colour, open ones in the graph
    // background.
    if (c->style == 2 || c->style == 1)
      for (const QPoint& q : curve) {
        // Markers 1 and 3 are filled, and from 2 upwards the shape is a square instead of a
        // circle.
        p.setBrush(c->marker == 1 || c->marker == 3 ? colour(c->colour) : colour(item(kGraphBackground).colour));
        if (c->marker >= 2)
          p.drawRect(q.x() - 2, q.y() - 2, 5, 5);
        else
          p.drawEllipse(q, 2, 2);
      }
    p.setBrush(Qt::NoBrush);
  }
  // A margin sample with its arrow and text.
  if (ItemOf(kMarginArrow) >= 0) {
    const int x = area.left() + area.width() * 3 / 10;
    p.setPen(pen(item(ItemOf(kMarginArrow))));
    p.drawLine(x, area.center().y(), x, area.top() + area.height() / 5);
    const PlotColorItem& t = item(ItemOf(kMarginText));
    p.setFont(QtFontOf(FontOfItem(t)));
    const QRect box(x + 4, area.top() + 2, p.fontMetrics().horizontalAdvance(QStringLiteral("Margin")) + 4,
                    p.fontMetrics().height());
    // The box is filled only for a plain colour. With no colour set, the grid stays visible behind
    // the text instead of a white patch.
    if ((static_cast<std::uint32_t>(t.background) & 0xFF000000u) == 0) p.fillRect(box, colour(t.background));
    p.setPen(colour(t.colour));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("Margin"));
  }
  // The selection box with its anchor mark in the upper right.
  const QRect select(area.left() + area.width() * 7 / 10, area.top() + area.height() / 10, area.width() / 5,
                     area.height() * 3 / 10);
  p.fillRect(select, colour(item(kGraphBackground).colour));
  p.setPen(QPen(colour(item(kSelectBox).colour), 1, Qt::DashLine));
  p.drawRect(select);
  p.fillRect(select.left() - 2, select.top() - 2, 5, 5, colour(item(kAnchor).colour));
  // A tracker label and (2D plot) a data-point label.
  const auto label = [&](const PlotColorItem& i, const QString& text, QPoint at, bool dot) {
    p.setFont(QtFontOf(FontOfItem(i)));
    const QRect box(at, QSize(p.fontMetrics().horizontalAdvance(text) + 4, p.fontMetrics().height()));
    p.fillRect(box, colour(i.background));
    p.setPen(colour(i.colour));
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, text);
    if (dot) {
      // The dot marks the point the label belongs to, just outside the box at its upper left; the
      // brush is removed again so that later shapes are not filled.
      p.setBrush(colour(i.colour));
      p.drawEllipse(QPoint(at.x() - 3, at.y() - 3), 2, 2);
      p.setBrush(Qt::NoBrush);
    }
  };
  label(item(kTracker), QStringLiteral("-50"), {area.left() + 4, area.bottom() - area.height() / 3}, false);
  if (ItemOf(kDataPointLabels) >= 0)
    label(item(ItemOf(kDataPointLabels)), QStringLiteral("50"),
          {area.left() + area.width() / 2, area.top() + area.height() / 3}, true);
  // The selected item's name below.
  p.setFont(QFont());
  p.setPen(Qt::black);
  p.drawText(QRect(r.left(), r.bottom() - 14, r.width(), 14), Qt::AlignCenter,
             s >= 0 && s < ItemCount() ? ItemName(s) : QString());
}

// UpdateControls is called directly because setting a row that is already current sends no signal,
// yet the item behind it may have changed.
void CG2DColorPage::SelectItem(int i) {
  if (list_ && i >= 0 && i < ItemCount()) list_->setCurrentRow(i);
  UpdateControls();
}

// Shows the selected item in the controls and opens only those that apply to it. The entry for all
// curves shows the values of the first one. showing_ is up meanwhile, so the choice handlers
// ignore the changes made here.
void CG2DColorPage::UpdateControls() {
  if (!list_) return;
  const int s = list_->currentRow();
  if (s < 0) return;
  showing_ = true;
  const bool all = s == AllCurvesItem();
  const PlotColorItem& shown = all && curveCount_ > 0 ? items_[static_cast<std::size_t>(FirstCurveItem())]
                                                      : items_[static_cast<std::size_t>(s)];
  const bool curve = IsCurveItem(s) || all;
  const bool line = items_[static_cast<std::size_t>(s)].line;
  // A value that is not in the combo is looked up as -1, which clears the combo. Passing -1 on
  // purpose thus blanks a combo that does not apply to the item.
  const auto select = [](QComboBox* c, int data) { c->setCurrentIndex(c->findData(data)); };
  select(Combo(kColorWidthCombo), line ? shown.width : -1);
  select(Combo(kColorPatternCombo), line ? shown.pattern : -1);
  select(Combo(kColorMarkerCombo), curve ? shown.marker : -1);
  select(Combo(kColorStyleCombo), curve ? shown.style : -1);
  // The check option is offered except on an attribute dialog's plot; a
  // digital curve keeps its own plot style (an FFT window's curves do not).
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  const bool offered = !doc || doc->kind != kKindAttributePlot;
  // A curve can have an item before the copies hold it, so its position is checked against them
  // before its digital flag is read.
  const bool digital = IsCurveItem(s) && doc && doc->kind != kKindFFT &&
                       static_cast<std::size_t>(s - FirstCurveItem()) < sheet_->Copies().work.size() &&
                       sheet_->Copies().work[static_cast<std::size_t>(s - FirstCurveItem())].digital;
  check_->setChecked(curve && offered && shown.check);
  Combo(kColorWidthCombo)->setEnabled(line);
  Combo(kColorPatternCombo)->setEnabled(line);
  check_->setEnabled(curve && offered);
  // A curve drawn as arrows has no point markers.
  Combo(kColorMarkerCombo)->setEnabled(curve && shown.style != 3);
  Combo(kColorStyleCombo)->setEnabled(curve && !digital);
  if (auto* font = findChild<QPushButton*>(Id(kColorFontButton)))
    font->setEnabled(items_[static_cast<std::size_t>(s)].hasFont);
  // Over the palettes: the item's name (a curve's "Line Color", a font
  // item's "Text Color"), and what its second colour is.
  const bool fontItem = s == kTracker || s == ItemOf(kDataPointLabels) || s == ItemOf(kMarginText);
  if (auto* first = findChild<QLabel*>(Id(kColorLabel)))
    first->setText(curve      ? QString::fromLatin1(ResourceText(15695).c_str())
                   : fontItem ? QString::fromLatin1(ResourceText(15698).c_str())
                              : ItemName(s));
  if (auto* second = findChild<QLabel*>(Id(kColorBackLabel)))
    second->setText(curve      ? QString::fromLatin1(ResourceText(15696).c_str())
                    : fontItem ? QString::fromLatin1(ResourceText(15697).c_str())
                               : QString());
  // The font controls are loaded again only when the selection has moved to another item. A
  // handler that drops fontItem_ to -1 forces the reload for the same one.
  if (fontItem_ != s) ShowItemFont();
  showing_ = false;
  RepaintSample();
  if (preview_) preview_->update();
}

// The entry for all curves stands for the curve items themselves and is not in the result. Another
// selection gives just its own row, and no selection gives an empty list, so the callers' loops
// then do nothing.
std::vector<int> CG2DColorPage::Targets() const {
  const int s = list_ ? list_->currentRow() : -1;
  std::vector<int> targets;
  if (s == AllCurvesItem() && curveCount_ > 0) {
    for (int k = 0; k < curveCount_; ++k) targets.push_back(FirstCurveItem() + k);
  } else if (s >= 0) {
    targets.push_back(s);
  }
  return targets;
}

void CG2DColorPage::OnWidthChosen(int width) {
  if (width < 1 || showing_) return;
  // Items without a line are passed over, so a width can't end up in a plain colour item.
  for (int t : Targets())
    if (items_[static_cast<std::size_t>(t)].line) items_[static_cast<std::size_t>(t)].width = width;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnPatternChosen(int pattern) {
  if (pattern < 0 || showing_) return;
  for (int t : Targets())
    if (items_[static_cast<std::size_t>(t)].line)
      items_[static_cast<std::size_t>(t)].pattern = static_cast<std::uint8_t>(pattern);
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnMarkerChosen(int marker) {
  if (marker < 0 || showing_) return;
  for (int t : Targets())
    if (IsCurveItem(t)) items_[static_cast<std::size_t>(t)].marker = marker;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnStyleChosen(int style) {
  if (style < 0 || showing_) return;
  for (int t : Targets()) {
    if (!IsCurveItem(t)) continue;
    // A digital curve keeps its own plot style (the FFT window's curves all take it).
    if (sheet_ && sheet_->Copies().work[static_cast<std::size_t>(t - FirstCurveItem())].digital &&
        sheet_->Document()->kind != kKindFFT)
      continue;
    items_[static_cast<std::size_t>(t)].style = style;
  }
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnCheckClicked(bool on) {
  if (showing_) return;
  for (int t : Targets())
    if (IsCurveItem(t)) items_[static_cast<std::size_t>(t)].check = on ? 1 : 0;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnPaletteColour(int index, bool background) {
  if (index < 0 || index >= kPaletteSize) return;
  const auto colour = static_cast<std::int32_t>(ProgramPalette()[static_cast<std::size_t>(index)]);
  const int s = list_ ? list_->currentRow() : -1;
  if (s < 0) return;
  std::vector<int> targets = Targets();
  // The entry for all curves takes the colour itself too, because the preview draws its sample in
  // that entry's own colour while it is selected.
  if (s == AllCurvesItem()) targets.push_back(s);
  for (int t : targets)
    (background ? items_[static_cast<std::size_t>(t)].background
                : items_[static_cast<std::size_t>(t)].colour) = colour;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnFontButton() {
  const int s = list_ ? list_->currentRow() : -1;
  // The editor is offered by item, so a row without a font or no row at all ends here. The button
  // is disabled in the same case.
  if (!editFont || s < 0 || s >= ItemCount() || !items_[static_cast<std::size_t>(s)].hasFont) return;
  KeepEditedFont();
  PlotColorItem& item = items_[static_cast<std::size_t>(s)];
  FontDesc edited = FontOfItem(item);
  if (!editFont(edited)) return;
  // The dialog can change the colour along with the font. It is copied into the item's colour
  // field as well, since FontOfItem reads it from there and would otherwise bring back the old
  // one.
  item.font = edited;
  item.colour = static_cast<std::int32_t>(edited.colour);
  // The controls show the font as the dialog left it.
  fontItem_ = -1;
  setWindowModified(true);
  UpdateControls();
}

// True writes the edited items and false those from the opening. In the first case the font
// controls are saved to their item beforehand; on a cancel their contents no longer matter.
void CG2DColorPage::ApplyColors(bool apply) {
  if (apply) KeepEditedFont();
  const std::vector<PlotColorItem>& from = apply ? items_ : restore_;
  // A page that was never initialised has empty lists and nothing to put back, so the document is
  // left alone.
  if (from.empty()) return;
  const auto curveStyle = [&](int k) { return CurveItemStyle(k, apply); };
  PlotStyle defaults = StoredStyle();
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  if (doc) doc->documentFont = FontOfItem(from[kAnalysisText]);
  // With a document the reference leads straight into its plot style, so the next calls already
  // change it. On the defaults page it refers to a local record, which takes effect only through
  // StoreDefaults.
  PlotStyle& s = doc ? doc->plotStyle : defaults;
  StoreStyleItems(from, s);
  const FormatSpec* formats = apply ? formats_ : restoreFormats_;
  std::copy(formats, formats + 3, std::begin(s.numberFormats));
  // Starting from the present colours keeps the ones this page does not list, because
  // StoreWindowItems leaves their fields untouched.
  PlotWindowDefaults window = DocumentWindowColours();
  StoreWindowItems(from, window);
  if (!doc) {
    // The defaults' page: the program-wide colours and curve styles.
    std::vector<CurveStyle> styles;
    for (int k = 0; k < curveCount_; ++k) styles.push_back(curveStyle(k));
    StoreDefaults(s, window, styles);
    return;
  }
  StoreDocumentWindowColours(window);
  if (CPMDoc* pm = DistortionPlot(doc)) {
    const auto label = static_cast<std::uint32_t>(from[static_cast<std::size_t>(optional_[kDistortion])].colour);
    if (apply && label != pm->labelBackground) pm->labelBackgroundChanged = 1;
    pm->labelBackground = label;
    RefreshDistortionLabelColours(*pm);
  }
  // Curves the sheet added have no record of the opening to go back to.
  const int itemCurves = static_cast<int>(from.size()) - FirstCurveItem();
  for (int k = 0; k < curveCount_ && k < itemCurves && k < doc->recordCount; ++k) {
    // The style goes to the document's curve and to the sheet's working copy alike. Left out of
    // the copy, it would be missing when the copies are used later, for example when the sheet
    // writes its rows.
    CurveStyle& style = doc->plotRecords[k].style;
    style = curveStyle(k);
    sheet_->Copies().work[static_cast<std::size_t>(k)].style = style;
  }
  // Pens and fonts made for the old colours are released after the last style is written, so the
  // next paint has to make new ones.
  doc->FreeViewGdiObjects();
}

void CG2DColorPage::OnOK() { ApplyColors(true); }

void CG2DColorPage::OnCancel() {
  if (!sheet_ || !sheet_->Accepted()) ApplyColors(false);
}

void CG2DColorPage::Refresh() { UpdateControls(); }

void CG2DColorPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // Without curve items there is no curve row to follow, and the clamp below would have an upper
  // limit under its lower one.
  if (!list_ || curveCount_ == 0) return;
  const int row = list_->currentRow();
  // A fixed item chosen here stays; a curve item follows the other pages.
  if (sheet_ && (row < 0 || IsCurveItem(row)))
    SelectItem(FirstCurveItem() + std::clamp(sheet_->selectedCurve, 0, curveCount_ - 1));
}

// ---------------------------------------------------------------- scope page

namespace {

// The texts are matched to the option keys by position, so their order must follow Keys. The last
// field is left out, as the tool to start with has its own radio buttons.
const char* const kScopeTexts[PlotDisplayOptions::kFieldCount - 1] = {"Data Points",
                                                                      "Tokens",
                                                                      "Ruler",
                                                                      "Plus Marks",
                                                                      "X Axis Grids",
                                                                      "Y Axis Grids",
                                                                      "Minor Log Grids",
                                                                      "Minor Log 2,5",
                                                                      "Label All Minors",
                                                                      "Baseline",
                                                                      "Margin Line",
                                                                      "Margin Arrow",
                                                                      "Margin Text",
                                                                      "Nyquist Text",
                                                                      "Horizontal Cursor",
                                                                      "Tracker Cursor",
                                                                      "Tracker Intercept",
                                                                      "Tracker Branch Info",
                                                                      "Tracker Mouse",
                                                                      "Align Cursor Size",
                                                                      "Align Cursors"};

struct ToolChoice {
  int id;
  const char* text;
};
const ToolChoice kTools[] = {{PlotDisplayOptions::kToolCursor, "Cursor"},
                             {PlotDisplayOptions::kToolSelect, "Select"},
                             {PlotDisplayOptions::kToolScale, "Scale"},
                             {kScopeNoTool, "Keep Current Tool"}};

}  // namespace

// The sheet is asked whether it was accepted when the page is closed and not now, so a function is
// handed over in place of a value. The sheet must outlive the page's last cancel for that.
CG2DScopePage::CG2DScopePage(CG2DPropSheet* sheet)
    : CG2DScopePage(sheet->Document(), [sheet] { return sheet->Accepted(); }) {}

// The page also works without a sheet. A null document puts it into defaults mode, where the
// program-wide options are edited.
CG2DScopePage::CG2DScopePage(CG2DDoc* document, std::function<bool()> accepted)
    : CPropertyPage2(kScopePageTemplate, document ? "Scope" : "Plot Scope"),
      doc_(document),
      accepted_(std::move(accepted)) {}

QCheckBox* CG2DScopePage::Box(int id) const { return Named<QCheckBox>(const_cast<CG2DScopePage*>(this), id); }

bool CG2DScopePage::OnInitDialog() {
  CG2DDoc* doc = doc_;
  block_ = saved_ = doc ? doc->displayOptions : DefaultDisplayOptions();
  auto* grid = new QGridLayout(this);
  const auto& keys = PlotDisplayOptions::Keys();
  for (int i = 0; i < PlotDisplayOptions::kFieldCount - 1; ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(kScopeTexts[i]), this);
    box->setObjectName(Id(keys[static_cast<std::size_t>(i)].id));
    // The boxes fill columns of 11: index 13 stands in row 2 of column 1.
    grid->addWidget(box, i % 11, i / 11);
    const int id = keys[static_cast<std::size_t>(i)].id;
    connect(box, &QCheckBox::clicked, this, [this, id] { OnControlClicked(id); });
  }
  // The branch information is offered by the 2D plot and FFT windows.
  if (doc) Box(keys[17].id)->setEnabled(doc->kind == kKindPlot2D || doc->kind == kKindFFT);
  // The margin switches have an effect only in a 2D plot of a stability analysis, so they are
  // closed for other documents. The defaults page leaves them open, as its settings serve later
  // stability plots too.
  if (doc && !(doc->kind == kKindPlot2D && doc->analysisKind == kAnalysisStability))
    for (int id = kScopeStabilityFirst; id <= kScopeStabilityLast; ++id) Box(id)->setEnabled(false);
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(Id(1348));
  grid->addWidget(defaults, 9, 2);
  connect(defaults, &QPushButton::clicked, this, [this] { OnResetToDefaults(); });
  auto* setDefault = new QPushButton(QStringLiteral("Set As Default"), this);
  setDefault->setObjectName(Id(1349));
  grid->addWidget(setDefault, 10, 2);
  setDefault->setVisible(!DefaultsMode());
  connect(setDefault, &QPushButton::clicked, this, [this] { OnSaveAsDefaults(); });
  SetAltPrompt(DefaultsMode());
  tools_ = new QButtonGroup(this);
  auto* label = new QLabel(QStringLiteral("At the end of a run"), this);
  grid->addWidget(label, 0, 2);
  int row = 1;
  for (const ToolChoice& tool : kTools) {
    auto* radio = new QRadioButton(QString::fromLatin1(tool.text), this);
    radio->setObjectName(Id(tool.id));
    tools_->addButton(radio, tool.id);
    grid->addWidget(radio, row++, 2);
    connect(radio, &QRadioButton::clicked, this, [this, tool] { OnControlClicked(tool.id); });
  }
  WriteControls();
  return true;
}

// The boxes are read into the option fields as 1 or 0. Having no tool button checked counts like
// "Keep Current Tool", and both are stored as -1.
void CG2DScopePage::ReadControls() {
  const auto& keys = PlotDisplayOptions::Keys();
  for (int i = 0; i < PlotDisplayOptions::kFieldCount - 1; ++i)
    *block_.Field(i) = Box(keys[static_cast<std::size_t>(i)].id)->isChecked() ? 1 : 0;
  const int tool = tools_->checkedId();
  block_.startTool = tool == kScopeNoTool || tool < 0 ? -1 : tool;
}

// The reverse of ReadControls: a stored -1 is turned back into the id of the last radio button. A
// tool without a button leaves the present choice as it is.
void CG2DScopePage::WriteControls() {
  const auto& keys = PlotDisplayOptions::Keys();
  for (int i = 0; i < PlotDisplayOptions::kFieldCount - 1; ++i)
    Box(keys[static_cast<std::size_t>(i)].id)->setChecked(*block_.Field(i) != 0);
  if (QAbstractButton* b = tools_->button(block_.startTool == -1 ? kScopeNoTool : block_.startTool))
    b->setChecked(true);
}

// Some options exclude each other. The new state is read in full first, and the controls are
// written back only when ClearOppositeOption had to switch the counterpart off.
void CG2DScopePage::OnControlClicked(int id) {
  ReadControls();
  if (ClearOppositeOption(block_, id)) WriteControls();
  setWindowModified(true);
}

// Without a document the values come from a newly constructed block with the margin switches on.
// With one they are the stored defaults, and the margin switches are turned off unless it is a
// stability plot, where the boxes are disabled anyway.
void CG2DScopePage::OnResetToDefaults() {
  if (DefaultsMode()) {
    block_ = PlotDisplayOptions{};
    SetStabilitySwitches(block_, 1);
  } else {
    block_ = DefaultDisplayOptions();
    if (!(doc_->kind == kKindPlot2D && doc_->analysisKind == kAnalysisStability))
      SetStabilitySwitches(block_, 0);
  }
  WriteControls();
  setWindowModified(true);
}

// Stores the controls as they stand without touching the document, so cancelling the sheet later
// does not take the new defaults back.
void CG2DScopePage::OnSaveAsDefaults() {
  ReadControls();
  if (Defaults2D().storeDisplayOptions) Defaults2D().storeDisplayOptions(block_);
}

void CG2DScopePage::OnOK() {
  ReadControls();
  if (DefaultsMode())
    OnSaveAsDefaults();
  else
    doc_->displayOptions = block_;
}

void CG2DScopePage::OnCancel() {
  // An accepted sheet has written its choice already, and the opening block must not be put over
  // it. The function may be empty, which counts as not accepted.
  if (accepted_ && accepted_()) return;
  if (DefaultsMode()) {
    if (Defaults2D().storeDisplayOptions) Defaults2D().storeDisplayOptions(saved_);
  } else {
    doc_->displayOptions = saved_;
  }
}

// ---------------------------------------------------------------- sheet

CG2DPropSheet::CG2DPropSheet(QWidget* parent, CG2DDoc* document, int viewKind, int mode, int* pageStore)
    : CPropertySheet2("Plot Properties", nullptr, parent, mode == kPlotSheetModeFirst ? nullptr : pageStore),
      doc_(document),
      viewKind_(viewKind),
      mode_(mode) {
  probe_ = document && document->probeMode != 0;
  // A sheet opened in the first mode starts at curve 0; in that mode the base class also gets no
  // page store, so it has no page to remember.
  initialSelection_ = mode == kPlotSheetModeFirst || !document ? 0 : document->selectedCurve;
  selectedCurve = initialSelection_;
  if (!document) return;
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(document);
  // The waveform page exports curves a run made, not ones built here.
  const bool hadCurves = ListedCurveCount(*document) > 0;
  // A window without curves has them built from its limits first.
  if (ListedCurveCount(*document) == 0 && !probe_ && limits && document->recordCount == 0)
    builtCurves_ = BuildCurvesFromLimits(*limits);
  // The count is taken again, because building curves from the limits may have raised it from 0.
  copies_.listedCount = ListedCurveCount(*document);
  // The curve pages need at least one curve to edit. They are created here but read no copies
  // until they are first shown, so the copies can be made later in OnInitDialog.
  if (copies_.listedCount > 0) {
    plot_ = new CG2DPlotPage(this, probe_ ? kPlotPageProbeTemplate : kPlotPageTemplate);
    format_ = new CG2DFormatPage(
        this, probe_ && viewKind == kKindPlot2D ? kFormatPageProbeTemplate : kFormatPageTemplate);
    colour_ = new CG2DColorPage(this);
    scope_ = new CG2DScopePage(this);
    AddPage(plot_);
    AddPage(format_);
    AddPage(colour_);
    AddPage(scope_);
  }
  // The Fourier settings of the plot, for the runs that transform.
  const int a = document->analysisKind;
  const bool transforms = a == kAnalysisTransient || a == kAnalysisAC || a == kAnalysisHmDistortion ||
                          a == kAnalysisImDistortion || a == kAnalysisStability;
  // A probe plot has Fourier settings only in an FFT window. Other documents need a run that can
  // be transformed and have to be a 2D plot or an FFT window.
  if ((!probe_ || document->kind == kKindFFT) && transforms &&
      (document->kind == kKindPlot2D || document->kind == kKindFFT)) {
    fft_ = new CFFTPage(this, viewKind == kKindFFT ? kKindFFT : kKindPlot2D);
    AddPage(fft_);
  }
  // What the runs of a 2D-plot-like window write into the numeric output
  // file (a probe plot writes none).
  const bool plotLike = document->kind == kKindPlot2D || document->kind == kKindFilterDesigner ||
                        document->kind == kKindAttributePlot;
  if (plotLike && !probe_) {
    numericHeader_ = new CG2DNumOutHeaderPage(this);
    AddPage(numericHeader_);
    numericOutput_ = new CG2DNumericOutputPage(this, kKindPlot2D);
    numericOutput_->BindSettings(kNumericOutputTemplate, &document->numericOut.settings);
    AddPage(numericOutput_);
    // The count from before the build is used here, so curves made only for this sheet do not
    // bring up the export page.
    if (hadCurves) {
      waveform_ = new CG2DWaveformPage(this);
      AddPage(waveform_);
    }
  }
  // The window's tool bar, except a performance plot's in a distortion run.
  const bool distortion =
      document->analysisKind == kAnalysisHmDistortion || document->analysisKind == kAnalysisImDistortion;
  if (!(document->kind == kKindPerformance && distortion)) {
    toolBar_ = new CToolBarPage(document->kind);
    AddPage(toolBar_);
  }
  std::string title = "Plot Properties";
  if (!document->pathName.empty()) {
    // Both slash directions are accepted: "dir\sub/amp" gives "amp", and a path without a slash is
    // used whole.
    const std::size_t slash = document->pathName.find_last_of("/\\");
    title += " - " + document->pathName.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  setWindowTitle(QString::fromLatin1(title.c_str()));
}

// Builds no pages, which leaves that to the derived sheet, and lists every curve record of the
// document once the copies are made.
CG2DPropSheet::CG2DPropSheet(QWidget* parent, CG2DDoc* document, int mode, PointI* positionStore,
                             int* pageStore, OwnPages)
    : CPropertySheet2("Plot Properties", positionStore, parent, pageStore),
      doc_(document),
      viewKind_(document ? document->kind : 0),
      mode_(mode),
      allCurvesListed_(true) {}

// Also leaves the pages to its user, but lists only the curves the document counts as listed. A
// negative selected curve is taken as 0.
CG2DPropSheet::CG2DPropSheet(QWidget* parent, CG2DDoc* document, const char* title, PointI* position,
                             int* pageStore)
    : CPropertySheet2(title, position, parent, pageStore),
      doc_(document),
      viewKind_(document ? document->kind : 0),
      mode_(kPlotSheetModeView) {
  initialSelection_ = document ? std::max(0, document->selectedCurve) : 0;
  selectedCurve = initialSelection_;
  if (document) copies_.listedCount = ListedCurveCount(*document);
}

// Registers pages that were made elsewhere, so hints and refreshes reach them. It does not add
// them to the sheet.
void CG2DPropSheet::UseSharedPages(CG2DFormatPage* format, CG2DColorPage* colour, CG2DScopePage* scope,
                                   CToolBarPage* toolBar) {
  format_ = format;
  colour_ = colour;
  scope_ = scope;
  toolBar_ = toolBar;
}

CG2DPropSheet::~CG2DPropSheet() {
  // Curves made for the sheet, before anything was run, go again: the next
  // run builds its own from the rows.
  if (builtCurves_ && doc_) ReleaseRunDataIfIdle(*doc_);
  // The count belongs to the plot the limits are run from (a child window's
  // parent).
  if (doc_) doc_->distortionStepCount = 0;
  if (auto* parent = doc_ ? dynamic_cast<CG2DDoc*>(doc_->parentPlot) : nullptr) parent->distortionStepCount = 0;
}

// Makes the copies before the base class shows the first page, because the pages read them and the
// selected curve as they are initialised.
bool CG2DPropSheet::OnInitDialog() {
  if (doc_) {
    if (copies_.Make(*doc_) != 0) {
      ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(nullptr), kErrOutOfMemory);
      CPropertySheet2::OnInitDialog();
      // The sheet is still being set up at this point, so closing it is queued and happens once
      // the event loop runs.
      QMetaObject::invokeMethod(
          this, [this] { done(2); }, Qt::QueuedConnection);
      return true;
    }
  }
  if (allCurvesListed_) copies_.listedCount = copies_.recordCount;
  CopiesMade();
  // A selection beyond the listed curves would index past the copies, so it falls back to the
  // first curve.
  if (initialSelection_ >= copies_.listedCount) initialSelection_ = selectedCurve = 0;
  CPropertySheet2::OnInitDialog();
  CreateHintBar([this](const QWidget* control) { return HintFor(control); });
  // The pages are made as they are first shown: the sheet takes the room
  // of its largest page (the scales page) from the start.
  resize(sizeHint().expandedTo(QSize(720, 560)));
  return true;
}

// Gives 0 unless the control lies on the page now shown. The plot and colour pages are asked
// through their own pointers, since their hints depend on the document or on the selected item.
int CG2DPropSheet::HintFor(const QWidget* control) const {
  const CPropertyPage2* page = Page(ActiveIndex());
  if (!page || !control || !page->isAncestorOf(control)) return 0;
  const int id = page->GetHintID(control);
  if (page == plot_) return plot_->HintOf(id);
  if (page == colour_) return colour_->HintOf(id);
  return page->PromptOf(id);
}

// The caches and drawing objects made from the old settings are dropped before the owner is told,
// because that call may repaint at once.
void CG2DPropSheet::UpdateDocument() {
  if (!doc_) return;
  doc_->FreeCurveCaches();
  doc_->FreeViewGdiObjects();
  if (documentChanged) documentChanged();
}

// Pages are initialised when they are first shown, and one that has not been shown has no controls
// to refresh; it will read the current state then.
void CG2DPropSheet::RefreshPages() {
  if (plot_ && plot_->Initialised()) plot_->Refresh();
  if (colour_ && colour_->Initialised()) colour_->Refresh();
  if (format_ && format_->Initialised()) format_->Refresh();
  if (numericOutput_ && numericOutput_->Initialised()) numericOutput_->RefreshList();
}

// The base class lets the pages write to the document first. The copies are committed after that,
// and the pages are refreshed last so that they show the committed state.
void CG2DPropSheet::OnApplyNow() {
  result_ = kSheetApplied;
  CPropertySheet2::OnApplyNow();
  UpdateDocument();
  if (doc_) copies_.Commit(*doc_);
  RefreshPages();
}

void CG2DPropSheet::OnOK() {
  result_ = kSheetAccepted;
  CPropertySheet2::OnOK();
  // Should a page refuse to close, the earlier pages may have written their values already, so the
  // outcome is set to applied instead of accepted and the steps below wait.
  if (result() != 1) {
    // A page kept the sheet open.
    result_ = kSheetApplied;
    return;
  }
  // The next run keeps what the sheet changed: its rows take it.
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(doc_);
  if (limits && limits->kind == kKindPlot2D && !probe_ &&
      WriteSheetToRows(
          *limits, copies_, PlotTypeInUse(limits->kind, limits->analysisKind, probe_),
          {numericOutput_ && numericOutput_->Initialised(), waveform_ && waveform_->Initialised()})) {
    // The circuit is marked modified only if WriteSheetToRows reports a change, so accepting an
    // untouched sheet does not make it look edited.
    limits->MarkCircuitModified();
    rowsWritten_ = true;
  }
  // In probe mode the probe curves keep what the sheet changed, and the
  // plot is replayed with it.
  if (limits && limits->kind == kKindPlot2D && probe_ && !ProbeCurves().empty()) {
    // The probe curves take over the sheet's settings before the replay starts, and the run mode
    // is set ahead of the call, since the analysis is given only the limits.
    ProbeCurvesFromPlotCurves(*limits, false);
    limits->runMode = kProbeReplay;
    RunProbeAnalysis(*limits);
  }
  UpdateDocument();
}

void CG2DPropSheet::OnCancel() {
  if (Ended()) return;
  // A sheet that was accepted keeps that outcome even if a cancel follows it while closing.
  if (result_ != kSheetAccepted) result_ = kSheetCancelled;
  CPropertySheet2::OnCancel();
  UpdateDocument();
}

int OpenPlotPropertySheet(QWidget* parent, CG2DDoc* document, int viewKind, bool runGoingOn,
                          const std::function<void()>& documentChanged, int startPage) {
  // Nothing is opened without a document or during a run, which may be adding to the curves the
  // sheet would copy. Thumbnails and plots inside dialogs have no sheet either.
  if (!document || runGoingOn || viewKind == kKindThumbnail || viewKind == kKindDialogPlotView) return 0;
  // The rows the sheet may write are not edited in the limits dialog meanwhile.
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(document); limits && limits->LimitsDialogOpen())
    limits->CloseLimitsDialog();
  // The page index is kept between calls, so the sheet opens on the page that was last in use.
  static int page = 0;
  CG2DPropSheet sheet(parent, document, viewKind, kPlotSheetModeView, &page);
  sheet.documentChanged = documentChanged;
  // The index is changed after the sheet is built, which works because the sheet was given a
  // pointer to it. Without a Fourier page the remembered page stays.
  if (startPage == kPlotSheetFftPage && sheet.FFTPage())
    for (int i = 0; i < sheet.PageCount(); ++i)
      if (sheet.Page(i) == sheet.FFTPage()) page = i;
  // Cancelling gives 0 even after an Apply, and the steps below are then skipped.
  if (sheet.DoModal() != 1) return 0;
  bool changed = false;
  if (document->IsStabilityPlot()) {
    // As at the end of a run: the margin texts are placed afresh for the
    // new scales and switches (where the user moved one, it stays), and a
    // kind switched off goes.
    document->bodeTextsPlaced = document->nyquistTextsPlaced = 0;
    changed = PlaceRunMarginTexts(*document) != 0;
  }
  // The fits follow the new scales (a log axis fits the logarithms).
  changed = ComputeCurveFits(*document, 0) || changed;
  // The sheet has already announced its own changes on closing. A second call is needed only when
  // margin texts or fits changed after that. The fits are computed ahead of the test of the
  // earlier result, so they run in either case.
  if (changed && documentChanged) documentChanged();
  return 1;
}

}  // namespace orvx
