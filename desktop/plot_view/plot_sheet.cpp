/*
 * Runs the property sheet of a 2D plot window, with its curve page and scope page, and supplies
 * the default formats, FFT parameters and display options behind it. The sheet makes working
 * copies of the curves before its pages are filled; the curve page edits those copies, while the
 * scope page edits a block of its own. A page's OnOK writes its values to the document and its
 * OnCancel writes the old ones back. After an accepted close the sheet carries the changes into
 * the analysis rows, or replays the probe curves, and then has the window updated through a
 * callback. Defaults go through one shared table of optional hooks, with the program globals or
 * local statics used where a hook is empty.
 */
#include "desktop/plot_view/plot_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <optional>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "desktop/gui/toolbar_page.h"
#include "plots/curvefit/curve_fit.h"
#include "plots/distortion/distortion_output_page.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/plot_commands.h"
#include "plots/probe/probe_mode.h"
#include "desktop/plot_view/fft_page.h"
#include "desktop/plot_view/num_out_header_page.h"
#include "desktop/plot_view/numeric_output_page.h"
#include "desktop/plot_view/plot_sheet_internal.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/waveform_page.h"

namespace orvx {

using namespace plot_sheet;

namespace {

// Without a hook the block comes from its own member initialisers, so callers get a filled block
// even when no defaults were installed.
PlotDisplayOptions DefaultDisplayOptions() {
  return Defaults2D().displayOptions ? Defaults2D().displayOptions() : PlotDisplayOptions{};
}

}  // namespace

// Being a local static, the table is constructed at the first call, so it can be used whatever the
// order in which other static objects are set up. The reference is writable: SetPlotSheetDefaults
// assigns through it.
PlotSheetDefaults& plot_sheet::Defaults2D() {
  static PlotSheetDefaults defaults;
  return defaults;
}

// Replaces the whole table. A hook left empty in the argument goes back to its fallback, even if
// an earlier call had set it.
void SetPlotSheetDefaults(PlotSheetDefaults defaults) { Defaults2D() = std::move(defaults); }

// The FFT kind has a global block of its own; every other kind shares the one in the analysis
// defaults. StoreFFTParameters makes the same choice and must be kept in step.
FFTParameters StoredFFTParameters(int viewKind) {
  if (Defaults2D().fftParameters) return Defaults2D().fftParameters(viewKind);
  const ProgramGlobals& globals = GetProgramGlobals();
  return viewKind == kKindFFT ? globals.prefPlotFft : globals.prefAnalysisDefaults.fft;
}

namespace {
// Headless: the performance and FFT kinds keep their formats here, starting
// from the 2D plot's.
std::array<FormatSpec, 2>& HeadlessNumericFormats(int viewKind) {
  // The lambda runs once, at the first call for either kind. Later changes to the 2D plot's
  // formats therefore don't reach these two slots. Slot 1 is the FFT kind, slot 0 is any other
  // kind passed in.
  static std::array<std::array<FormatSpec, 2>, 2> kept = [] {
    const PlotNumberFormats& f = GetProgramGlobals().prefAnalysisDefaults.plot.formats;
    const std::array<FormatSpec, 2> start{f.third[0], f.third[1]};
    return std::array<std::array<FormatSpec, 2>, 2>{start, start};
  }();
  return kept[viewKind == kKindFFT ? 1 : 0];
}
// Returned by reference so that StoreNumericPageFormat can overwrite it. The value lasts until the
// program ends.
FormatSpec& PageFormat() {
  // A new document's page format.
  static FormatSpec format = NumericOutputSettings{}.format;
  return format;
}
}  // namespace

// Tries the hook first, then the headless slots for kinds other than the 2D plot, then the
// globals, where the pair sits in third[0] and third[1].
std::array<FormatSpec, 2> StoredNumericFormats(int viewKind) {
  if (Defaults2D().numericFormats) return Defaults2D().numericFormats(viewKind);
  if (viewKind != kKindPlot2D) return HeadlessNumericFormats(viewKind);
  const PlotNumberFormats& f = GetProgramGlobals().prefAnalysisDefaults.plot.formats;
  return {f.third[0], f.third[1]};
}

// Follows the same order of places as StoredNumericFormats, so a stored pair is the pair read
// back. This holds only if the reading and the storing hook are installed together, since each is
// tested by itself.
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

// Without a hook the stored formats serve as the built-in ones, so a reset then gives back
// whatever was stored last.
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
// Reads a newly made settings object and not the kept static, so the answer stays the same after
// StoreNumericPageFormat has changed the page format.
FormatSpec BuiltInNumericPageFormat() {
  if (Defaults2D().builtInPageFormat) return Defaults2D().builtInPageFormat();
  return NumericOutputSettings{}.format;
}

void StoreFFTParameters(int viewKind, const FFTParameters& parameters) {
  if (Defaults2D().storeFftParameters) return Defaults2D().storeFftParameters(viewKind, parameters);
  ProgramGlobals& globals = GetProgramGlobals();
  FFTParameters& stored = viewKind == kKindFFT ? globals.prefPlotFft : globals.prefAnalysisDefaults.fft;
  // CopyFrom works on the whole block, so value is put back afterwards: the stored block keeps its
  // own whatever the caller's parameters hold.
  const std::int32_t kind = stored.value;
  stored.CopyFrom(parameters);
  stored.value = kind;
}

// Sets the four switches together so that they can't end up half on. The value is stored as given;
// the callers here pass 0 or 1.
void SetStabilitySwitches(PlotDisplayOptions& block, int on) {
  block.marginLine = block.marginArrow = on;
  block.stabilityMarks[0] = block.stabilityMarks[1] = on;
}

// Appends without clearing, so a second call on the same combo would list each choice twice.
void FillUnitPrefixCombo(QComboBox* combo) {
  for (const char* text : DistScaleFactorChoices()) combo->addItem(QString::fromLatin1(text));
}

void FillUnitNameCombo(QComboBox* combo) {
  for (const char* text : DistScaleUnitChoices()) combo->addItem(QString::fromLatin1(text));
}

// ---------------------------------------------------------------- plot page

CG2DPlotPage::CG2DPlotPage(CG2DPropSheet* sheet, int templateId)
    : CPlotPage(templateId, sheet->Document(), "Plot"), sheet_(sheet) {}

// Creates the controls, fills them, and only then connects most signals, so that the first filling
// isn't taken for an edit by the user. The sheet's copies must exist by now, because the list and
// the enabled states are read from them.
bool CG2DPlotPage::OnInitDialog() {
  CPlotPage::OnInitDialog();
  CG2DDoc* doc = sheet_->Document();
  PlotSheetCopies& copies = sheet_->Copies();
  // Decided once for the page. The same answer fills the type combo, guides moves between plot
  // numbers and is handed to ApplyPlotFields, so these agree with each other.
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
  // When the type doesn't apply, the combo shows just the first name and is disabled.
  // ShowSelectedWaveform then leaves its index alone, as indexes 1 and 2 don't exist.
  if (plotTypeInUse_) {
    for (const char* name : PlotTypeNames()) plotType_->addItem(QString::fromLatin1(name));
  } else {
    plotType_->addItem(QString::fromLatin1(PlotTypeNames()[0]));
    plotType_->setEnabled(false);
  }
  // A probe sheet gets no interval box, which is why OnOK and OnCancel test interval_ before using
  // it.
  if (!sheet_->Probe()) {
    auto* intervalLabel = new QLabel(QStringLiteral("Refresh Every"), this);
    intervalLabel->setGeometry(320, 192, 100, 18);
    interval_ = new QSpinBox(this);
    interval_->setObjectName(Id(kPlotIntervalSpin));
    interval_->setGeometry(320, 212, 80, 24);
    // A typed 0 is taken (and stored as 1); the spin stops at its range.
    interval_->setRange(0, kRefreshIntervalMax);
    // Kept for OnCancel. The value is set before the signal is connected, so opening the page
    // doesn't mark it modified.
    savedInterval_ = doc->refreshInterval;
    interval_->setValue(doc->refreshInterval);
    connect(interval_, &QSpinBox::valueChanged, this, [this] { SetModified(); });
  }
  // These three controls act on a selected curve and have nothing to act on here. The title and
  // the refresh interval stay usable.
  if (copies.listedCount == 0) {
    plotNumber_->setEnabled(false);
    curves_->setEnabled(false);
    plotType_->setEnabled(false);
  }
  FillCurves();
  connect(curves_, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) OnWaveformSelChanged();
  });
  // A change on a row that isn't current is passed over at this point. It isn't lost: when that
  // row becomes current, OnWaveformSelChanged reads its check box.
  connect(curves_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_ || item != curves_->currentItem()) return;
    OnWaveformSelChanged();
  });
  // activated is emitted for choices by the user and not for setCurrentIndex, so the handlers can
  // correct the combos without calling themselves again.
  connect(plotNumber_, &QComboBox::activated, this, [this] { OnPlotGroupChanged(); });
  connect(plotType_, &QComboBox::activated, this, [this] { OnPlotTypeChanged(); });
  // FillCurves chose the row before the signals were connected, so the combos have to be brought
  // in line by hand.
  ShowSelectedWaveform();
  // Placed by hand: a page made while the sheet is up shows them itself.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
  setMinimumSize(sizeHint());
  return true;
}

// Rebuilds the list from the working copies, with row i standing for work[i]. The other methods
// use the row as an index into the copies, so the list must not be sorted or filtered.
void CG2DPlotPage::FillCurves() {
  PlotSheetCopies& copies = sheet_->Copies();
  // Filling emits the same signals as a user's click. Without this flag they would reach
  // OnWaveformSelChanged, which writes the sheet's selected curve and the hidden flags.
  filling_ = true;
  curves_->clear();
  for (int i = 0; i < copies.listedCount; ++i) {
    const PlotWaveform& c = copies.work[static_cast<std::size_t>(i)];
    auto* item = new QListWidgetItem(CurveLabel(c), curves_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Both 0 and 99 count as shown; any other value leaves the box unchecked. OnWaveformSelChanged
    // must use the same test.
    item->setCheckState(c.hidden == 0 || c.hidden == 99 ? Qt::Checked : Qt::Unchecked);
  }
  if (copies.listedCount > 0)
    curves_->setCurrentRow(std::clamp(sheet_->selectedCurve, 0, copies.listedCount - 1));
  filling_ = false;
}

// Only sets controls and changes no copy. Plot numbers start at 1 and combo indexes at 0, so
// number 3 selects index 2, and a number of 0 or less is shown as 1. With no valid row the combos
// stay as they are.
void CG2DPlotPage::ShowSelectedWaveform() {
  PlotSheetCopies& copies = sheet_->Copies();
  const int s = curves_ ? curves_->currentRow() : -1;
  if (s < 0 || s >= copies.listedCount) return;
  const PlotWaveform& c = copies.work[static_cast<std::size_t>(s)];
  plotNumber_->setCurrentIndex(std::clamp(c.plotNumber, 1, kPlotPageNumbers) - 1);
  if (plotTypeInUse_) plotType_->setCurrentIndex(std::clamp(c.plotKind, 0, 2));
}

QSize CG2DPlotPage::sizeHint() const { return {470, 290}; }

// Two controls get prompts that differ from the table's, the auto title box only in a performance
// plot. The sheet's HintFor calls this for the curve page.
int CG2DPlotPage::HintOf(int controlId) const {
  if (controlId == kPlotTypeCombo) return 19554;
  if (controlId == kPlotAutoTitleBox && sheet_->Document() && sheet_->Document()->kind == kKindPerformance)
    return 20210;
  return PromptOf(controlId);
}

void CG2DPlotPage::MakeAutoTitle() {
  CG2DDoc* doc = sheet_->Document();
  if (!TitleEdit() || !doc) return;
  // The title is set up before the curve list is created, so a missing list is allowed for. Page
  // index 0 is used then, as it is when no row is selected.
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
  // The text is generated, so it can't be typed over while it is shown this way.
  TitleEdit()->setReadOnly(true);
}

// Serves both a change of row and a click on the current row's check box, and works out which it
// was by comparing the box with the copy.
void CG2DPlotPage::OnWaveformSelChanged() {
  PlotSheetCopies& copies = sheet_->Copies();
  const int s = curves_->currentRow();
  if (s < 0 || s >= copies.listedCount) return;
  sheet_->selectedCurve = s;
  PlotWaveform& c = copies.work[static_cast<std::size_t>(s)];
  const int state = curves_->item(s)->checkState() == Qt::Checked ? 0 : 1;
  // Both sides are reduced to 0 or 1 before comparing, so a mere selection keeps the exact value.
  // A curve with 99 and a checked box gives 0 on both sides and stays 99. Unchecking gives 0
  // against 1 and stores 1; checking again stores 0, not 99.
  if ((c.hidden == 0 || c.hidden == 99 ? 0 : 1) != state) {
    c.hidden = state;
    SetModified();
  }
  ShowSelectedWaveform();
  if (autoTitleOn_) MakeAutoTitle();
}

// MoveToPlotNumber returns the number the curve really has afterwards, which need not be the one
// asked for. The combo is set from that result, and the page counts as modified only if the number
// changed.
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

// No comparison is made with the old type, so picking the same type again also marks the page
// modified.
void CG2DPlotPage::OnPlotTypeChanged() {
  if (!plotTypeInUse_) return;
  PlotSheetCopies& copies = sheet_->Copies();
  SetPlotType(copies.work, copies.listedCount, curves_->currentRow(), plotType_->currentIndex());
  SetModified();
}

// Accepting and cancelling use the same call and differ only in the source: the edited copies or
// the restore copies. Both therefore touch the same fields for the same number of curves.
void CG2DPlotPage::ApplyWaveforms(bool apply) {
  PlotSheetCopies& copies = sheet_->Copies();
  ApplyPlotFields(*sheet_->Document(), apply ? copies.work : copies.restore, copies.listedCount,
                  plotTypeInUse_);
}

// The curve fields go to the document before the base class runs. The interval passes through
// StoredRefreshInterval, as the spin box allows a 0 that isn't stored as such.
void CG2DPlotPage::OnOK() {
  ApplyWaveforms(true);
  CPlotPage::OnOK();
  if (interval_) sheet_->Document()->SetRefreshInterval(StoredRefreshInterval(interval_->value()));
}

// Once the sheet has been accepted, a late cancel must not undo it. The interval is written
// straight to the field, so the value found at opening returns unchanged, without the adjustment
// made in OnOK.
void CG2DPlotPage::OnCancel() {
  if (sheet_->Accepted()) return;
  ApplyWaveforms(false);
  CPlotPage::OnCancel();
  if (interval_) sheet_->Document()->refreshInterval = savedInterval_;
}

// The selected curve is kept on the sheet and may have moved while this page was hidden. The row
// is set silently and the handler then called once by hand, because setCurrentRow emits nothing
// when the row is already the current one.
void CG2DPlotPage::showEvent(QShowEvent* event) {
  CPlotPage::showEvent(event);
  if (curves_ && sheet_->selectedCurve < curves_->count()) {
    filling_ = true;
    curves_->setCurrentRow(sheet_->selectedCurve);
    filling_ = false;
    OnWaveformSelChanged();
  }
}

// Before OnInitDialog there is no list, and the first filling will read the current copies anyway.
void CG2DPlotPage::Refresh() {
  if (!curves_) return;
  FillCurves();
  ShowSelectedWaveform();
}

// ---------------------------------------------------------------- scope page

namespace {

// Entry i labels the check box of Keys()[i] and Field(i), so all three must keep the same order.
// The size is one less than the field count because startTool is set by radio buttons and has no
// box.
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

// The id serves as the radio button's object name, as its id in the button group and as the value
// kept in startTool. The exception is kScopeNoTool, which is stored as -1.
struct ToolChoice {
  int id;
  const char* text;
};
const ToolChoice kTools[] = {{kCmdCursor, "Cursor"},
                             {kCmdSelect, "Select"},
                             {kCmdScale, "Scale"},
                             {kScopeNoTool, "Keep Current Tool"}};

}  // namespace

// The page learns about acceptance through a callback asked at cancel time, so it can also work
// without a sheet. The callback holds the sheet's pointer, so the sheet must still exist when
// OnCancel runs.
CG2DScopePage::CG2DScopePage(CG2DPropSheet* sheet)
    : CG2DScopePage(sheet->Document(), [sheet] { return sheet->Accepted(); }) {}

CG2DScopePage::CG2DScopePage(CG2DDoc* document, std::function<bool()> accepted)
    : CPropertyPage2(kScopePageTemplate, document ? "Scope" : "Plot Scope"),
      doc_(document),
      accepted_(std::move(accepted)) {}

// Finds the box by the object name given in OnInitDialog. Callers use the result directly, so an
// id must belong to a box that has already been created.
QCheckBox* CG2DScopePage::Box(int id) const { return Named<QCheckBox>(const_cast<CG2DScopePage*>(this), id); }

bool CG2DScopePage::OnInitDialog() {
  CG2DDoc* doc = doc_;
  // block_ follows the controls, while saved_ stays as it was at opening and is what OnCancel
  // writes back.
  block_ = saved_ = doc ? doc->displayOptions : DefaultDisplayOptions();
  auto* grid = new QGridLayout(this);
  const auto& keys = PlotDisplayOptions::Keys();
  for (int i = 0; i < PlotDisplayOptions::kFieldCount - 1; ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(kScopeTexts[i]), this);
    box->setObjectName(Id(keys[static_cast<std::size_t>(i)].id));
    // Eleven boxes go in a column: index 10 lands in row 10 of column 0, index 11 in row 0 of
    // column 1. Column 2 is left for the tools and buttons.
    grid->addWidget(box, i % 11, i / 11);
    const int id = keys[static_cast<std::size_t>(i)].id;
    // clicked isn't emitted by setChecked, so WriteControls can set the boxes without coming back
    // into OnControlClicked.
    connect(box, &QCheckBox::clicked, this, [this, id] { OnControlClicked(id); });
  }
  // The branch information is offered by the 2D plot and FFT windows.
  if (doc) Box(keys[17].id)->setEnabled(doc->kind == kKindPlot2D || doc->kind == kKindFFT);
  // These switches apply only to a 2D plot of a stability analysis. Without a document they stay
  // enabled, as the defaults serve such plots too.
  if (doc && !(doc->kind == kKindPlot2D && doc->analysisKind == kAnalysisStability))
    for (int id = kScopeStabilityFirst; id <= kScopeStabilityLast; ++id) Box(id)->setEnabled(false);
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(Id(1348));
  grid->addWidget(defaults, 9, 2);
  connect(defaults, &QPushButton::clicked, this, [this] { OnResetToDefaults(); });
  auto* setDefault = new QPushButton(QStringLiteral("Set As Default"), this);
  setDefault->setObjectName(Id(1349));
  grid->addWidget(setDefault, 10, 2);
  // In defaults mode OnOK already stores the block as the defaults, so a separate button would do
  // nothing more.
  setDefault->setVisible(!DefaultsMode());
  connect(setDefault, &QPushButton::clicked, this, [this] { OnSaveAsDefaults(); });
  SetAltPrompt(DefaultsMode());
  tools_ = new QButtonGroup(this);
  auto* label = new QLabel(QStringLiteral("At the end of a run"), this);
  grid->addWidget(label, 0, 2);
  // Row 0 holds the label, so the four tools take rows 1 to 4, clear of the buttons in rows 9 and
  // 10.
  int row = 1;
  for (const ToolChoice& tool : kTools) {
    auto* radio = new QRadioButton(QString::fromLatin1(tool.text), this);
    radio->setObjectName(Id(tool.id));
    tools_->addButton(radio, tool.id);
    grid->addWidget(radio, row++, 2);
    connect(radio, &QRadioButton::clicked, this, [this, tool] { OnControlClicked(tool.id); });
  }
  // Must come last: it looks up the boxes by name and the radio buttons through the group.
  WriteControls();
  return true;
}

// Reads disabled boxes as well, so switches that don't apply to this plot keep the values they
// were shown with.
void CG2DScopePage::ReadControls() {
  const auto& keys = PlotDisplayOptions::Keys();
  for (int i = 0; i < PlotDisplayOptions::kFieldCount - 1; ++i)
    *block_.Field(i) = Box(keys[static_cast<std::size_t>(i)].id)->isChecked() ? 1 : 0;
  // checkedId gives -1 when no button is checked. That case and the explicit choice to keep the
  // current tool both end as -1.
  const int tool = tools_->checkedId();
  block_.startTool = tool == kScopeNoTool || tool < 0 ? -1 : tool;
}

void CG2DScopePage::WriteControls() {
  const auto& keys = PlotDisplayOptions::Keys();
  for (int i = 0; i < PlotDisplayOptions::kFieldCount - 1; ++i)
    Box(keys[static_cast<std::size_t>(i)].id)->setChecked(*block_.Field(i) != 0);
  // button() returns null for an id the group doesn't have, so an unlisted tool leaves the radio
  // buttons as they are.
  if (QAbstractButton* b = tools_->button(block_.startTool == -1 ? kScopeNoTool : block_.startTool))
    b->setChecked(true);
}

// The block has to take in the click first, since ClearOppositeOption works on the block. The
// controls are rewritten only if it reports a change, such as an option cleared because its
// opposite was just switched on.
void CG2DScopePage::OnControlClicked(int id) {
  ReadControls();
  if (ClearOppositeOption(block_, id)) WriteControls();
  setWindowModified(true);
}

// In defaults mode this returns to the block's own initial values with the stability switches on.
// With a document it takes the stored defaults and turns those switches off unless the plot is a
// stability plot. Only the block and the controls change here; nothing is stored until OnOK.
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

// Takes effect at once and not at OK. Cancelling a page that edits a document restores the
// document's options but leaves the defaults stored here in place. Without a hook nothing is
// stored.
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

// Writes back the block found at opening, which also undoes an OnOK carried out since then. An
// empty callback counts as not accepted.
void CG2DScopePage::OnCancel() {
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
  // The first-time mode starts at curve 0, and is also given no page store, so it neither reads
  // nor leaves a remembered page.
  initialSelection_ = mode == kPlotSheetModeFirst || !document ? 0 : document->selectedCurve;
  selectedCurve = initialSelection_;
  if (!document) return;
  // The cast gives null for a document without analysis limits, and then no curves can be built
  // for it.
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(document);
  // The waveform page exports curves a run made, not ones built here.
  const bool hadCurves = ListedCurveCount(*document) > 0;
  // A window without curves has them built from its limits first.
  if (ListedCurveCount(*document) == 0 && !probe_ && limits && document->recordCount == 0)
    builtCurves_ = BuildCurvesFromLimits(*limits);
  // Counted again because curves may just have been built. The four curve pages are added only if
  // there is something to list.
  copies_.listedCount = ListedCurveCount(*document);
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
  // A probe plot gets the Fourier page only in an FFT window; other plots need a transforming
  // analysis in a 2D plot or FFT window.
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
    // The page is handed the address of the document's own settings, so the document must outlive
    // it.
    numericOutput_->BindSettings(kNumericOutputTemplate, &document->numericOut.settings);
    AddPage(numericOutput_);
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
    // Either kind of slash ends the folder part: "work/amp.cir" gives "Plot Properties - amp.cir".
    // With no slash the whole name is used.
    const std::size_t slash = document->pathName.find_last_of("/\\");
    title += " - " + document->pathName.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  setWindowTitle(QString::fromLatin1(title.c_str()));
}

CG2DPropSheet::CG2DPropSheet(QWidget* parent, CG2DDoc* document, int mode, PointI* positionStore,
                             int* pageStore, OwnPages)
    : CPropertySheet2("Plot Properties", positionStore, parent, pageStore),
      doc_(document),
      viewKind_(document ? document->kind : 0),
      mode_(mode),
      allCurvesListed_(true) {}

// Adds no pages. A negative selected curve becomes 0, and OnInitDialog later checks the upper end
// against the copies.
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

// Only notes the pointers, so that hints and refreshing can reach the pages; it doesn't add them
// to the sheet.
void CG2DPropSheet::UseSharedPages(CG2DFormatPage* format, CG2DColorPage* colour, CG2DScopePage* scope,
                                   CToolBarPage* toolBar) {
  format_ = format;
  colour_ = colour;
  scope_ = scope;
  toolBar_ = toolBar;
}

// Works on the document, which must therefore still exist when the sheet is destroyed.
CG2DPropSheet::~CG2DPropSheet() {
  // Curves made for the sheet, before anything was run, go again: the next
  // run builds its own from the rows.
  if (builtCurves_ && doc_) ReleaseRunDataIfIdle(*doc_);
  // The count belongs to the plot the limits are run from (a child window's
  // parent).
  if (doc_) doc_->distortionStepCount = 0;
  if (auto* parent = doc_ ? dynamic_cast<CG2DDoc*>(doc_->parentPlot) : nullptr) parent->distortionStepCount = 0;
}

bool CG2DPropSheet::OnInitDialog() {
  if (doc_) {
    // The copies have to be made before the base class call that brings up the pages. On failure
    // the close is queued so that it happens after this method has returned, and its result of 2
    // is not taken as acceptance by OpenPlotPropertySheet.
    if (copies_.Make(*doc_) != 0) {
      ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(nullptr), kErrOutOfMemory);
      CPropertySheet2::OnInitDialog();
      QMetaObject::invokeMethod(
          this, [this] { done(2); }, Qt::QueuedConnection);
      return true;
    }
  }
  // Read after Make, so the count matches the copies just made.
  if (allCurvesListed_) copies_.listedCount = copies_.recordCount;
  CopiesMade();
  // A selection past the listed curves falls back to the first: with 3 listed, index 3 becomes 0.
  if (initialSelection_ >= copies_.listedCount) initialSelection_ = selectedCurve = 0;
  CPropertySheet2::OnInitDialog();
  CreateHintBar([this](const QWidget* control) { return HintFor(control); });
  // The pages are made as they are first shown: the sheet takes the room
  // of its largest page (the scales page) from the start.
  resize(sizeHint().expandedTo(QSize(720, 560)));
  return true;
}

// Returns 0 for a control that isn't on the active page. The curve and colour pages are asked
// through their own HintOf, because they replace some prompts.
int CG2DPropSheet::HintFor(const QWidget* control) const {
  const CPropertyPage2* page = Page(ActiveIndex());
  if (!page || !control || !page->isAncestorOf(control)) return 0;
  const int id = page->GetHintID(control);
  if (page == plot_) return plot_->HintOf(id);
  if (page == colour_) return colour_->HintOf(id);
  return page->PromptOf(id);
}

// The caches and drawing objects are dropped before the callback, so that a redraw it starts can't
// use ones made with the old settings.
void CG2DPropSheet::UpdateDocument() {
  if (!doc_) return;
  doc_->FreeCurveCaches();
  doc_->FreeViewGdiObjects();
  if (documentChanged) documentChanged();
}

// A page not yet initialised is skipped: it has no controls to refresh and reads the copies when
// it is first set up.
void CG2DPropSheet::RefreshPages() {
  if (plot_ && plot_->Initialised()) plot_->Refresh();
  if (colour_ && colour_->Initialised()) colour_->Refresh();
  if (format_ && format_->Initialised()) format_->Refresh();
  if (numericOutput_ && numericOutput_->Initialised()) numericOutput_->RefreshList();
}

// The order matters: the pages write first, then the window is updated and the copies are
// committed. The pages reload last, so that they show the copies as Commit left them.
void CG2DPropSheet::OnApplyNow() {
  result_ = kSheetApplied;
  CPropertySheet2::OnApplyNow();
  UpdateDocument();
  if (doc_) copies_.Commit(*doc_);
  RefreshPages();
}

void CG2DPropSheet::OnOK() {
  // Set before the pages run and taken back below if the dialog didn't close with result 1. A
  // later cancel is then treated as a cancel and not as one coming after acceptance.
  result_ = kSheetAccepted;
  CPropertySheet2::OnOK();
  if (result() != 1) {
    // A page kept the sheet open.
    result_ = kSheetApplied;
    return;
  }
  // The next run keeps what the sheet changed: its rows take it.
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(doc_);
  // WriteSheetToRows does its work inside the condition and runs only after the other tests pass;
  // the circuit is marked modified only when it reports a change. The two flags tell it whether
  // the numeric output and waveform pages were ever initialised.
  if (limits && limits->kind == kKindPlot2D && !probe_ &&
      WriteSheetToRows(
          *limits, copies_, PlotTypeInUse(limits->kind, limits->analysisKind, probe_),
          {numericOutput_ && numericOutput_->Initialised(), waveform_ && waveform_->Initialised()})) {
    limits->MarkCircuitModified();
    rowsWritten_ = true;
  }
  // In probe mode the probe curves keep what the sheet changed, and the
  // plot is replayed with it.
  if (limits && limits->kind == kKindPlot2D && probe_ && !ProbeCurves().empty()) {
    // The probe curves must take the plot's changes before the replay, which would otherwise run
    // with the old ones.
    ProbeCurvesFromPlotCurves(*limits, false);
    limits->runMode = kProbeReplay;
    RunProbeAnalysis(*limits);
  }
  UpdateDocument();
}

// Ended() stops a second pass, and an accepted result is never turned into a cancelled one. The
// window is updated here too, since the pages have just written old values back.
void CG2DPropSheet::OnCancel() {
  if (Ended()) return;
  if (result_ != kSheetAccepted) result_ = kSheetCancelled;
  CPropertySheet2::OnCancel();
  UpdateDocument();
}

// Returns 1 only when the sheet is closed by accepting. Refusing to open and cancelling both give
// 0, even if changes were applied before the cancel.
int OpenPlotPropertySheet(QWidget* parent, CG2DDoc* document, int viewKind, bool runGoingOn,
                          const std::function<void()>& documentChanged, int startPage) {
  if (!document || runGoingOn || viewKind == kKindThumbnail || viewKind == kKindDialogPlotView) return 0;
  // The rows the sheet may write are not edited in the limits dialog meanwhile.
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(document); limits && limits->LimitsDialogOpen())
    limits->CloseLimitsDialog();
  // Static, so the next sheet opens on the page last used, whichever document it belongs to.
  static int page = 0;
  CG2DPropSheet sheet(parent, document, viewKind, kPlotSheetModeView, &page);
  // Must be set before DoModal, because Apply, OK and Cancel all call it through UpdateDocument.
  sheet.documentChanged = documentChanged;
  // The index is searched for because the pages added depend on the document. If there is no
  // Fourier page, the remembered page stays in force.
  if (startPage == kPlotSheetFftPage && sheet.FFTPage())
    for (int i = 0; i < sheet.PageCount(); ++i)
      if (sheet.Page(i) == sheet.FFTPage()) page = i;
  if (sheet.DoModal() != 1) return 0;
  // Collects whether margin texts or fits changed. ComputeCurveFits stands to the left of || below
  // so that it runs even when this is already true.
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
  // The sheet's own update came while it was closing, before the texts and fits were worked out,
  // so a second one is needed to show them.
  if (changed && documentChanged) documentChanged();
  return 1;
}

}  // namespace orvx
