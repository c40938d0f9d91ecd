/*
 * Builds the property sheet of a 3D plot and its pages, which edit one CG3DDoc taken from the
 * view. Pages keep copies of what they found so Cancel can put it back. Some choices, such as the
 * axis variables and the number formats, go into the document while the sheet is open; others,
 * such as colours and patch counts, stay in the page until its OnOK. After OK or Apply the sheet
 * refreshes the view, which builds the surface from the document again. The colour and font pages
 * also run without a document and then edit the program's defaults.
 */
#include "desktop/windows/analysis/graph3d_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "catalog/analysis_kinds.h"
#include "core/lists/doc_list.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/palette.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/run_branches.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/spin_edit.h"
#include "plots/distortion/distortion_measures.h"
#include "plots/limits/limits_doc.h"
#include "plots/performance/performance_rows.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/default_records.h"
#include "desktop/windows/analysis/graph3d_window.h"

namespace orvx {

namespace {

inline constexpr int kG3DSheetCaption = 13850;
// Curve i of the analysis plot is stored in the curve list as item data 10 + i, so curve 2 is 12.
// FillVariables and WriteChoices subtract the base again before they index plotRecords.
inline constexpr int kCurveItemBase = 10;
inline constexpr std::size_t kTitleLimit = 160;

// Position and page are handed by address to the base sheet, so one pair serves the sheets of all
// 3D plots.
PointI g_sheetPosition{-1, -1};
int g_sheetPage = 0;

// The resource text is itself the printf format and the owner's path name its argument. Without a
// document or an owner the path is the empty string, and a longer caption is cut at 511
// characters.
std::string SheetCaption(const CG3DDoc* doc) {
  char format[256] = {};
  LoadResText(format, sizeof format, kG3DSheetCaption);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, doc && doc->ownerDoc ? doc->ownerDoc->pathName.c_str() : "");
  return buffer;
}

// Gives a control its id as object name, in decimal, so it can be found by number, and returns it
// so that creation and assignment fit on one line. The height is fixed at 24; callers that stack
// rows count on that.
template <class W>
W* Place(QWidget* parent, W* w, int id, int x, int y, int width) {
  w->setObjectName(QString::number(id));
  w->setGeometry(x, y, width, 24);
  // Made while the page is first shown: shown with it.
  if (parent->isVisible()) w->show();
  return w;
}

void Label(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setGeometry(x, y, 110, 24);
  if (parent->isVisible()) label->show();
}

}  // namespace

namespace {

// Gives -1 when there is no document or its parent plot is not a CG2DDoc, so the page then takes
// the plain, non-distortion layout.
int AnalysisOf(const CG3DDoc* doc) {
  auto* source = doc ? dynamic_cast<CG2DDoc*>(doc->parentPlot) : nullptr;
  return source ? source->analysisKind : -1;
}

// Runs while the page's base class is being constructed, before analysis_ has a value, so it works
// the kind out from the document instead of reading the member.
int PlotTemplateOf(const CG3DDoc* doc) {
  const int analysis = AnalysisOf(doc);
  return analysis == kAnalysisHmDistortion   ? kG3DHarmonicTemplate
         : analysis == kAnalysisImDistortion ? kG3DIntermodTemplate
                                             : kG3DPlotTemplate;
}

// Bits of the distortion flag words.
constexpr std::uint32_t kBitF = 0x1, kBitVin = 0x2, kBitVout = 0x4, kBitPout = 0x8, kBitPin = 0x10;
constexpr std::uint32_t kBitPercent = 0x20, kBitDb = 0x40, kBitDbm = 0x80, kBitPlain = 0x100;
// Peak and RMS together make 0x600, the mask FillDistortionProducts uses to split the measure from
// the rest of a flag word.
constexpr std::uint32_t kBitPeak = 0x200, kBitRms = 0x400, kBitVoltage = 0x2000, kBitPower = 0x4000;
constexpr std::uint32_t kBitThd = 0x8000, kBitThdn = 0x10000, kBitSinad = 0x20000, kBitSnr = 0x40000,
                        kBitHarmonic = 0x80000, kBitGain = 0x100000, kBitPhase = 0x200000;

// X products: the level or frequency kinds with a scale; Y products of
// harmonic runs: each quantity with the scales and measures it is shown in.
struct DistortionProduct {
  // A list entry's code is the quantity or-ed with one of its forms: THD in percent is 0x8000 |
  // 0x20 | 0x2000 = 0xA020. Peak or RMS is not part of it; the radio buttons add that later.
  std::uint32_t quantity;
  std::vector<std::uint32_t> forms;
};
// Built once, on the first call. The order here is the order of the Y list, and its first entry,
// THD in percent, is what the page falls back on when the document's flags match no entry.
const std::vector<DistortionProduct>& HarmonicYProducts() {
  static const std::vector<DistortionProduct> products = {
      {kBitThd, {kBitPercent | kBitVoltage, kBitDb | kBitVoltage}},
      {kBitThdn, {kBitPercent | kBitVoltage, kBitDb | kBitVoltage}},
      {kBitSinad, {kBitPercent | kBitVoltage, kBitDb | kBitVoltage}},
      {kBitSnr, {kBitPercent | kBitVoltage, kBitDb | kBitVoltage}},
      {kBitHarmonic,
       {kBitPercent | kBitVoltage, kBitDb | kBitVoltage, kBitDbm | kBitPower, kBitPlain | kBitVoltage}},
      {kBitGain, {kBitDb | kBitVoltage, kBitPlain | kBitVoltage, kBitDb | kBitPower}},
      {kBitPhase, {kBitPlain | kBitVoltage}},
  };
  return products;
}

}  // namespace

CG3DPlotPage::CG3DPlotPage(CG3DDoc* document)
    : CPropertyPage2(PlotTemplateOf(document), "Plot"), analysis_(AnalysisOf(document)), doc_(document) {
  // The case combos work on the runs of the analysis plot, not on the 3D document, so the selector
  // base gets the parent plot, or null when there is none.
  BranchSelector::document = document ? dynamic_cast<CG2DDoc*>(document->parentPlot) : nullptr;
  chooseFunction = CPlotPage::DefaultFunctionChooser();
  // The controls are placed by hand; the page keeps room for all of them
  // and for two rows of case combos below them (the intermodulation
  // buttons take more room).
  setMinimumSize(560, analysis_ == kAnalysisImDistortion ? 460 : 400);
}

bool CG3DPlotPage::Distortion() const {
  return analysis_ == kAnalysisHmDistortion || analysis_ == kAnalysisImDistortion;
}

// Intermodulation pages have no curve list, so curve_ may be null here; they never count as
// performance plots.
bool CG3DPlotPage::PerformanceChosen() const {
  return curve_ && curve_->currentData().toInt() == kG3DPerformanceItem;
}

// The steps depend on each other: the controls must exist before the selector base gets its
// pointers, the document's values are saved before a handler can change them, the lists are filled
// next, and the signals are connected last so that filling does not count as a user's choice.
bool CG3DPlotPage::OnInitDialog() {
  loading_ = true;
  filling_ = true;
  if (Distortion()) {
    BuildDistortionControls();
  } else {
  Label(this, "Curve:", 10, 10);
  curve_ = Place(this, new QComboBox(this), kG3DCurveCombo, 120, 10, 300);
  Label(this, "Expression:", 10, 42);
  expression_ = Place(this, new QLineEdit(this), kPlotFunctionText, 120, 42, 300);
  builder_ = Place(this, new QPushButton(QStringLiteral("..."), this), kPlotFunctionBuilder, 426, 42, 30);
  Label(this, "X variable:", 10, 74);
  xVariable_ = Place(this, new QComboBox(this), kG3DXVariableCombo, 120, 74, 300);
  Label(this, "Z variable:", 10, 106);
  zVariable_ = Place(this, new QComboBox(this), kG3DZVariableCombo, 120, 106, 300);
  Label(this, "Title:", 10, 138);
  title_ = Place(this, new QLineEdit(this), kG3DTitleEdit, 120, 138, 300);
  title_->setMaxLength(static_cast<int>(kTitleLimit));
  generated_ = Place(this, new QCheckBox(QStringLiteral("Generate title"), this), kG3DGeneratedTitleBox, 120, 170, 200);
  flipZ_ = Place(this, new QCheckBox(QStringLiteral("FlipZ"), this), kG3DFlipZBox, 120, 198, 200);
  }
  // The run-case combos of the dimensions neither axis spans.
  firstAxisCombo = xVariable_;
  // The selector base works on this page's own X, Z and curve combos. These pointers have to be
  // set before Init and Attach run; on intermodulation pages curve_ is still null.
  thirdCombo = zVariable_;
  curveKindCombo = curve_;
  noAll = true;
  gridLeft = 10;
  // The intermodulation buttons end at 196 + 5 * 22 + 24 = 330, so the case combos start at 340
  // there. The other layouts end at 222 or above, which leaves 236 free.
  gridTop = analysis_ == kAnalysisImDistortion ? 340 : 236;
  Init(this, 5, analysis_ == kAnalysisImDistortion ? 1 : 2);
  Attach(true, this, true);
  // Without a document the controls stay empty and unconnected, and the handlers are never reached
  // from them.
  if (!doc_) {
    filling_ = false;
    loading_ = false;
    return true;
  }
  // ChoiceChanged and the distortion handlers write into the document before OK, so these copies
  // must be taken before the signals are connected. OnCancel puts them back.
  savedTitle_ = doc_->titleText;
  savedGenerated_ = doc_->generatedTitle;
  savedExpression_ = doc_->settings.expression;
  savedExpressionX_ = doc_->settings.expressionX;
  savedFlipZ_ = doc_->settings.flipZ;
  savedPerformance_ = doc_->settings.performance;
  savedSelection_ = doc_->selection;
  generated_->setChecked(doc_->generatedTitle);
  flipZ_->setChecked(doc_->settings.flipZ != 0);
  // The curve list comes before the variables: FillVariables asks which curve, or which distortion
  // product, is chosen to decide what X and Z may hold.
  FillCurves();
  if (expression_) expression_->setText(QString::fromStdString(doc_->selection.expression));
  FillCombos(doc_->selection);
  FillVariables();
  if (Distortion()) ShowDistortionButtons();
  UpdateEnabled();
  UpdateControls(false, true, true);

  if (doc_->generatedTitle) GenerateTitle();
  else title_->setText(QString::fromStdString(doc_->titleText));
  title_->setReadOnly(doc_->generatedTitle);
  // The clicked signal comes from the user and not from setChecked. Switching the box off keeps
  // the generated text as a starting point for typing; switching it on replaces what was typed.
  connect(generated_, &QCheckBox::clicked, this, [this](bool on) {
    title_->setReadOnly(on);
    if (on) GenerateTitle();
  });
  for (QComboBox* combo : {curve_, xVariable_, zVariable_})
    if (combo)
      connect(combo, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) ChoiceChanged();
      });
  if (expression_)
    connect(expression_, &QLineEdit::textEdited, this, [this] {
      if (!loading_ && generated_->isChecked()) GenerateTitle();
    });
  if (builder_) connect(builder_, &QPushButton::clicked, this, [this] { OnBuilder(); });
  // The init-capture copies the id out of the structured binding, so each button's handler keeps
  // its own number.
  for (const auto& [id, button] : distButtons_)
    connect(button, &QAbstractButton::clicked, this, [this, id = id] {
      if (!loading_) OnDistortionButton(id);
    });
  if (harmonic_) {
    // textEdited is not emitted by setText, so the handler can correct the text without calling
    // itself. editingFinished comes on Enter or when the focus leaves, and that is when unreadable
    // input is replaced.
    connect(harmonic_, &QLineEdit::textEdited, this, [this] { OnHarmonicEdit(false); });
    connect(harmonic_, &QLineEdit::editingFinished, this, [this] { OnHarmonicEdit(true); });
  }
  filling_ = false;
  loading_ = false;
  return true;
}

// One entry per curve of the analysis plot, its Y expression shown, and
// "Performance" when the runs vary in two ways.
void CG3DPlotPage::FillCurves() {
  if (Distortion()) {
    FillDistortionProducts();
    return;
  }
  curve_->clear();
  const int chosen = doc_->FindCurve();
  if (auto* source = dynamic_cast<CG2DDoc*>(doc_->parentPlot)) {
    // Stops at the smaller of the two counts, so that a record beyond either is not read.
    for (int i = 0; i < source->recordCount && i < source->recordTotal; ++i)
      curve_->addItem(QString::fromStdString(source->plotRecords[i].expressionText[1]), kCurveItemBase + i);
  }
  if (offerPerformance) curve_->addItem(QString::fromLatin1(kG3DPerformanceText), kG3DPerformanceItem);
  // The saved performance choice counts only while the sheet offers that entry. A curve that is no
  // longer in the list gives -1, and the first entry is taken.
  const int at = curve_->findData(offerPerformance && doc_->settings.performance ? kG3DPerformanceItem
                                                                                 : kCurveItemBase + chosen);
  curve_->setCurrentIndex(at >= 0 ? at : 0);
}

// X: a curve's own X variable, or with "Performance" a run variable; Z:
// a run variable other than X's. The document's codes are selected, else
// those the last preparation used.
void CG3DPlotPage::FillVariables() {
  // Called both while the page loads and from ChoiceChanged, so the old value of loading_ is kept
  // and restored instead of being cleared. Without the guard, clearing and refilling the combos
  // would emit index changes that lead back into ChoiceChanged.
  auto* source = dynamic_cast<CG2DDoc*>(doc_->parentPlot);
  if (!source) return;
  const bool was = loading_;
  loading_ = true;
  const CaseDimensions& d = Dimensions();
  std::vector<int> kinds;
  // A run variable becomes an axis candidate only when the runs vary in it; a single kept run has
  // no second value to draw along an axis.
  if (d.runsKept >= 2) kinds.push_back(kCaseKindRun);
  if (d.temperatureList) kinds.push_back(kCaseKindTemperature);
  if (d.monteCarlo) kinds.push_back(kCaseKindMonteCarlo);
  if (d.secondSweep) kinds.push_back(kCaseKindSecondSweep);
  for (int row = 0; row < kCaseStepRows; ++row)
    if (d.StepPresent(row)) kinds.push_back(kCaseKindStepRow + row);
  auto name = [&](int kind) {
    const std::optional<std::string> n = CaseKindName(*source, kind);
    return QString::fromStdString(n && !n->empty() ? *n : std::string("Unknown"));
  };
  const PerformanceSelection& s = doc_->selection;
  if (Distortion()) {
    // X holds the distortion products; Z the run variables but the sweep.
    const int sweep = DistortionSweepCode(xVariable_->currentData().toInt());
    zVariable_->clear();
    for (int kind : kinds)
      if (kind != sweep) zVariable_->addItem(name(kind), kind);
    // The document's chosen variable comes first, then the one the last preparation used, then the
    // first entry. The second lookup matters when the chosen one has just been taken by X and is
    // missing from the list.
    int at = zVariable_->findData(s.secondVariable);
    if (at < 0) at = zVariable_->findData(doc_->zCode);
    zVariable_->setCurrentIndex(at >= 0 ? at : 0);
    loading_ = was;
    return;
  }
  xVariable_->clear();
  // With Performance, X is a run variable too, so the list offers them all. For an ordinary curve
  // X is fixed to the curve's own X expression, a single entry, which UpdateEnabled then greys
  // out.
  if (PerformanceChosen()) {
    for (int kind : kinds) xVariable_->addItem(name(kind), kind);
  } else {
    const int curve = curve_->currentData().toInt() - kCurveItemBase;
    std::string x = "X";
    if (curve >= 0 && curve < source->recordCount && curve < source->recordTotal &&
        !source->plotRecords[curve].expressionText[0].empty())
      x = source->plotRecords[curve].expressionText[0];
    xVariable_->addItem(QString::fromStdString(x), kCaseKindCurve);
  }
  int at = xVariable_->findData(s.xVariable);
  if (at < 0) at = xVariable_->findData(doc_->xCode);
  xVariable_->setCurrentIndex(at >= 0 ? at : 0);
  // Z can be filled only after X is settled, since both axes may not span the same variable. With
  // temperature and one step row as candidates, X on temperature leaves Z the step row alone.
  const int xKind = xVariable_->currentData().toInt();
  zVariable_->clear();
  for (int kind : kinds)
    if (kind != xKind) zVariable_->addItem(name(kind), kind);
  at = zVariable_->findData(s.secondVariable);
  if (at < 0) at = zVariable_->findData(doc_->zCode);
  zVariable_->setCurrentIndex(at >= 0 ? at : 0);
  loading_ = was;
}

void CG3DPlotPage::UpdateEnabled() {
  const bool performance = PerformanceChosen();
  if (expression_) {
    expression_->setEnabled(performance);
    // Moves the cursor to the start so that a long expression shows its beginning while it cannot
    // be edited.
    if (!performance) expression_->setCursorPosition(0);
  }
  if (builder_) builder_->setEnabled(performance && chooseFunction != nullptr);
  // A list with a single entry offers no choice, so the combo is greyed out.
  xVariable_->setEnabled(xVariable_->count() > 1);
  zVariable_->setEnabled(zVariable_->count() > 1);
  if (Distortion()) UpdateDistortionEnabled();
}

// Stores the new choice, refills the dependent lists, then enables controls, updates the case
// combos and makes the title. The title comes last because it reads the lists as they finally
// stand.
void CG3DPlotPage::ChoiceChanged() {
  if (!doc_) return;
  if (Distortion()) {
    ReadDistortionFlags(doc_->selection);
    doc_->selection.secondVariable = zVariable_->currentData().toInt();
    ReadSelection(doc_->selection);
    FillVariables();
    // The sweep behind the new X product is taken out of the Z list by the refill, which may move
    // Z to another entry, so Z is read a second time.
    doc_->selection.secondVariable = zVariable_->currentData().toInt();
    UpdateEnabled();
    UpdateControls(false, true, true);
    setWindowModified(true);
    if (generated_->isChecked()) GenerateTitle();
    return;
  }
  doc_->selection.xVariable = xVariable_->currentData().toInt();
  doc_->selection.secondVariable = zVariable_->currentData().toInt();
  ReadSelection(doc_->selection);
  FillVariables();
  // Read again because the refill may have changed the combos. If X is set to the variable Z had,
  // that entry leaves the Z list and Z falls to another; without this second read the document
  // would hold the same variable for both axes.
  doc_->selection.xVariable = xVariable_->currentData().toInt();
  doc_->selection.secondVariable = zVariable_->currentData().toInt();
  UpdateEnabled();
  UpdateControls(false, true, true);
  setWindowModified(true);
  if (generated_->isChecked()) GenerateTitle();
}

void CG3DPlotPage::CaseComboSelected(int /*comboId*/) {
  // The combos also change while the page is being filled; reading them then would store
  // half-filled choices and mark the page as modified.
  if (!doc_ || loading_) return;
  ReadSelection(doc_->selection);
  setWindowModified(true);
  // The generated title names the case chosen.
  if (generated_->isChecked()) GenerateTitle();
}

void CG3DPlotPage::OnBuilder() {
  if (!chooseFunction || !PerformanceChosen()) return;
  const std::string text = chooseFunction(BranchSelector::document, expression_->text().toStdString());
  // An empty answer means nothing was chosen, so the expression and the modified mark stay as they
  // are.
  if (text.empty()) return;
  // Goes in at the cursor and replaces selected text, so a function can be put into the middle of
  // an expression.
  expression_->insert(QString::fromStdString(text));
  expression_->setFocus();
  setWindowModified(true);
  if (generated_->isChecked()) GenerateTitle();
}

// Writes the page's choices into the document for good from OnOK and for a moment from
// GenerateTitle. The case combos are not covered here; both callers read them with ReadSelection
// themselves.
void CG3DPlotPage::WriteChoices(CG3DDoc& doc) const {
  doc.settings.flipZ = flipZ_->isChecked() ? 1 : 0;
  if (Distortion()) {
    ReadDistortionFlags(doc.selection);
    doc.selection.secondVariable = zVariable_->currentData().toInt();
    doc.settings.performance = 0;
    return;
  }
  doc.selection.xVariable = xVariable_->currentData().toInt();
  doc.selection.secondVariable = zVariable_->currentData().toInt();
  if (PerformanceChosen()) {
    doc.settings.performance = 1;
    doc.selection.expression = expression_->text().toStdString();
    return;
  }
  auto* source = dynamic_cast<CG2DDoc*>(doc.parentPlot);
  const int curve = curve_->currentData().toInt() - kCurveItemBase;
  // If the list's number no longer fits the plot's records, the settings keep the expressions and
  // the performance flag they had.
  if (source && curve >= 0 && curve < source->recordCount && curve < source->recordTotal) {
    doc.settings.performance = 0;
    // Index 1 of expressionText is the Y expression and index 0 the X expression; the two must
    // stay a pair from the same record.
    doc.settings.expression = source->plotRecords[curve].expressionText[1];
    doc.settings.expressionX = source->plotRecords[curve].expressionText[0];
  }
}

// The title the document would build for the page's choices, the
// document's own choices kept.
void CG3DPlotPage::GenerateTitle() {
  // TitleText builds from the document, so the page's choices are written into it for the call and
  // everything touched is put back after. Whatever else this method or WriteChoices comes to
  // change must join the copies kept here, or making a title would alter the document before OK.
  if (!doc_) return;
  const Graph3DSettings kept = doc_->settings;
  const PerformanceSelection keptSelection = doc_->selection;
  const int source = doc_->sourceCurve;
  std::string axisKept[3] = {doc_->axisTitle[0], doc_->axisTitle[1], doc_->axisTitle[2]};
  const std::vector<int> branchesKept = doc_->rowSourceBranches;
  WriteChoices(*doc_);
  auto* analysis = dynamic_cast<CG2DDoc*>(doc_->parentPlot);
  // The title's case label reads the branch the page's case combos choose,
  // not the one the surface was last built from.
  if (analysis && !loading_) {
    ReadSelection(doc_->selection);
    // One branch replaces the whole list for the call: the one the case combos pick. While the
    // page loads this is skipped, and the title uses the branches the surface was built from.
    doc_->rowSourceBranches.assign(
        1, FillBranchFromSelection(*analysis, static_cast<BranchRecord*>(nullptr), doc_->selection));
  }
  if (Distortion() && analysis) {
    doc_->MakeDistortionTitles(*analysis, zVariable_->currentData().toInt());
  } else {
    // The value axis is named after the curve's Y expression or the
    // performance expression; X and Z after the variables chosen.
    doc_->axisTitle[1] = doc_->settings.performance ? doc_->selection.expression : doc_->settings.expression;
    doc_->axisTitle[0] = xVariable_->currentText().toStdString();
    doc_->axisTitle[2] = zVariable_->currentText().toStdString();
  }
  const std::string text = doc_->TitleText(true);
  doc_->settings = kept;
  doc_->selection = keptSelection;
  doc_->sourceCurve = source;
  for (int a = 0; a < 3; ++a) doc_->axisTitle[a] = axisKept[a];
  doc_->rowSourceBranches = branchesKept;
  // setText moves the cursor to the end and clears the undo history, so an unchanged title is left
  // alone.
  if (title_->text().toStdString() != text) title_->setText(QString::fromStdString(text));
}

void CG3DPlotPage::OnOK() {
  if (!doc_) return;
  ReadSelection(doc_->selection);
  WriteChoices(*doc_);
  doc_->generatedTitle = generated_->isChecked();
  doc_->titleText = title_->text().toStdString().substr(0, kTitleLimit);
}

// The handlers have written the selection into the document while the user chose, so it has to be
// put back even if OnOK never ran.
void CG3DPlotPage::OnCancel() {
  if (!doc_) return;
  doc_->settings.expression = savedExpression_;
  doc_->settings.expressionX = savedExpressionX_;
  doc_->settings.flipZ = savedFlipZ_;
  doc_->settings.performance = savedPerformance_;
  doc_->selection = savedSelection_;
  doc_->titleText = savedTitle_;
  doc_->generatedTitle = savedGenerated_;
}

// ---------------------------------------------------------------- distortion choices

void CG3DPlotPage::BuildDistortionControls() {
  // Both distortion layouts share X, Z and the title. Harmonic runs choose Y from a combo with a
  // number edit beside it; intermodulation runs choose it with buttons, so curve_ and harmonic_
  // stay null there and users of these pointers test them.
  const bool harmonic = analysis_ == kAnalysisHmDistortion;
  Label(this, "X quantity:", 10, 10);
  xVariable_ = Place(this, new QComboBox(this), kG3DXVariableCombo, 120, 10, 300);
  if (harmonic) {
    Label(this, "Y quantity:", 10, 42);
    curve_ = Place(this, new QComboBox(this), kG3DCurveCombo, 120, 42, 300);
    harmonic_ = Place(this, new QLineEdit(this), kDistHarmonicEdit, 426, 42, 46);
  }
  Label(this, "Z variable:", 10, 74);
  zVariable_ = Place(this, new QComboBox(this), kG3DZVariableCombo, 120, 74, 300);
  Label(this, "Title:", 10, 106);
  title_ = Place(this, new QLineEdit(this), kG3DTitleEdit, 120, 106, 300);
  title_->setMaxLength(static_cast<int>(kTitleLimit));
  generated_ = Place(this, new QCheckBox(QStringLiteral("Generate title"), this), kG3DGeneratedTitleBox, 120, 138, 200);
  flipZ_ = Place(this, new QCheckBox(QStringLiteral("FlipZ"), this), kG3DFlipZBox, 120, 166, 200);
  auto radio = [&](int id, const char* text, int x, int y) {
    auto* b = Place(this, new QRadioButton(QString::fromLatin1(text), this), id, x, y, x > 440 ? 80 : 130);
    // Qt treats sibling radio buttons of one parent as a single exclusive group. Several
    // independent groups share this page, so that is switched off and OnDistortionButton keeps the
    // groups through CheckDistortionRadio.
    b->setAutoExclusive(false);
    distButtons_[id] = b;
  };
  auto check = [&](int id, const char* text, int x, int y) {
    distButtons_[id] = Place(this, new QCheckBox(QString::fromLatin1(text), this), id, x, y, 130);
  };
  radio(kDistPeakRadio, "Peak", 486, 10);
  radio(kDistRmsRadio, "RMS", 486, 34);
  radio(kDistValueName, "Value", 486, 66);
  radio(kDistNamed, "Name", 486, 90);
  if (harmonic) return;
  // The intermodulation products, their shift by FL, the forms, the
  // measure and the scale.
  const int top = 196, step = 22;
  radio(kDistFirstHarmonic, "First Harmonic", 10, top);
  radio(kDistIm2Radio, "IM2", 10, top + step);
  radio(kDistIm3Radio, "IM3", 10, top + 2 * step);
  f2Label_ = new QLabel(this);
  f2Label_->setObjectName(QString::number(kDistF2Label));
  f2Label_->setGeometry(10, top + 3 * step, 130, 24);
  if (isVisible()) f2Label_->show();
  radio(kDistPlusFL, "+FL", 10, top + 4 * step);
  radio(kDistMinusFL, "-FL", 10, top + 5 * step);
  // Six buttons with the ids 2315 to 2320 and no text yet; ShowDistortionButtons sets the texts
  // ProductLabels gives by id.
  for (int k = 0; k < 6; ++k) radio(2315 + k, "", 150, top + k * step);
  check(kDistNormalised, "Normalised", 290, top);
  check(kDistDivideF2, "", 290, top + step);
  check(kDistDivideOne, "Divide by 1", 290, top + 2 * step);
  radio(kDistVoltageRadio, "Voltage", 290, top + 3 * step);
  radio(kDistPowerRadio, "Power", 290, top + 4 * step);
  radio(kDistYPercent, "%", 430, top);
  radio(kDistYDb, "dB", 430, top + step);
  radio(kDistYDbm, "dBm", 430, top + 2 * step);
  radio(kDistYAbsolute, "Absolute", 430, top + 3 * step);
}

// The X list: the sweep's levels (and for harmonic runs the frequency)
// in each scale they are shown in; the harmonic Y list: each quantity in
// its scales and measures.
void CG3DPlotPage::FillDistortionProducts() {
  if (!doc_) return;
  const bool was = loading_;
  loading_ = true;
  const PerformanceSelection& s = doc_->selection;
  const auto x = static_cast<std::uint32_t>(s.distortionXFlags), y = static_cast<std::uint32_t>(s.distortionYFlags);
  // A selection with neither Peak nor RMS set counts as Peak, so that the names and the validity
  // test have a measure to work with.
  const std::uint32_t peakRms = x & 0x600 ? x & 0x600 : kBitPeak;
  std::vector<std::uint32_t> kinds = {kBitVin, kBitVout, kBitPin, kBitPout};
  // Frequency is an X quantity for harmonic runs only. It goes in front and so becomes the
  // fallback entry of their X list.
  if (analysis_ == kAnalysisHmDistortion) kinds.insert(kinds.begin(), kBitF);
  xVariable_->clear();
  for (std::uint32_t kind : kinds)
    for (std::uint32_t scale : {kBitDb, kBitDbm, kBitPlain}) {
      // The item data leave out Peak or RMS, since the radio buttons hold it; it is added for the
      // test and the name alone. Pairs of quantity and scale that are not valid are left out of
      // the list.
      const std::uint32_t code = kind | scale;
      if (!DistortionQuantityValid(code | peakRms)) continue;
      xVariable_->addItem(QString::fromStdString(DistortionQuantityName(analysis_, code | peakRms, 1)),
                          static_cast<int>(code));
    }
  // The measure bits are masked off to match the item data: Vin in dB, peak, is 0x2 | 0x40 | 0x200
  // = 0x242, and 0x242 without 0x600 is 0x42, the entry's code.
  const int at = xVariable_->findData(static_cast<int>(x & ~0x600u));
  xVariable_->setCurrentIndex(at >= 0 ? at : 0);
  if (curve_) {
    curve_->clear();
    for (const DistortionProduct& p : HarmonicYProducts())
      for (std::uint32_t form : p.forms) {
        const std::uint32_t code = p.quantity | form;
        // A harmonic stands for any: its number is the edit's beside the
        // list, so the name shows 'x' in its place ("HxV(dB)").
        std::string name = DistortionQuantityName(analysis_, code | kBitPeak, 1);
        if ((code & kBitHarmonic) && name.size() > 1) name[1] = 'x';
        curve_->addItem(QString::fromStdString(name), static_cast<int>(code));
      }
    const int y0 = curve_->findData(static_cast<int>(y & ~0x600u));
    curve_->setCurrentIndex(y0 >= 0 ? y0 : 0);
  }
  loading_ = was;
}

// The set of checked control ids is the form in which the shared distortion rules take and give
// the state of the buttons.
CheckedControls CG3DPlotPage::DistortionChecked() const {
  CheckedControls checked;
  for (const auto& [id, button] : distButtons_)
    if (button->isChecked()) checked.insert(id);
  return checked;
}

// Sets all the buttons in one go with their signals blocked, so no handler sees a state in
// between. Unchecking a radio works here because it is not auto-exclusive; Qt keeps the checked
// button of an exclusive group checked.
void CG3DPlotPage::SetDistortionChecked(const CheckedControls& checked) {
  for (const auto& [id, button] : distButtons_) {
    const QSignalBlocker block(button);
    button->setChecked(checked.count(id) != 0);
  }
}

void CG3DPlotPage::ShowDistortionButtons() {
  if (!doc_) return;
  SetDistortionChecked(DistortionControlsOf(analysis_, doc_->selection));
  // A harmonic number not yet set, 0, is shown as 1.
  if (harmonic_) harmonic_->setText(QString::number(std::max(1, doc_->selection.harmonic)));
  if (analysis_ != kAnalysisImDistortion) return;
  const CG2DDoc* source = BranchSelector::document;
  const double f1 = source ? source->F1 : 0, f2 = source ? source->F2 : 0;
  const double fl = source && !source->branches.empty() ? source->branches.front().loFrequency : 0;
  bool flPresent = false;
  if (const auto* limits = dynamic_cast<const CAnalysisLimitsDoc*>(source)) {
    std::string text = limits->limitStrings[2];
    // For text made of blanks alone both searches give npos: the first erase empties the string,
    // and npos + 1 wraps to 0, so the second does nothing. Blank text therefore counts as no FL.
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    flPresent = !text.empty() && !str_equal_nocase(text, "none");
  }
  // The product labels depend on the sign of the FL shift, so this method runs again when one of
  // the two FL buttons is clicked.
  const bool minus = distButtons_.count(kDistMinusFL) && distButtons_.at(kDistMinusFL)->isChecked();
  for (const auto& [id, text] : ProductLabels(f1, f2, fl, flPresent, minus)) {
    const QString shown = QString::fromStdString(text);
    if (auto it = distButtons_.find(id); it != distButtons_.end())
      it->second->setText(shown);
    else if (id == kDistF2Label && f2Label_)
      f2Label_->setText(shown);
  }
}

// Turns the buttons and lists into the selection's flag words. A list without a current entry
// leaves its flag word as it was. Not const in effect on the selection: flags, analysis and X
// variable are all rewritten together so that they agree.
void CG3DPlotPage::ReadDistortionFlags(PerformanceSelection& s) const {
  const CheckedControls checked = DistortionChecked();
  // RMS counts only when it is checked, otherwise Peak is taken, so exactly one of the two bits is
  // added. Entry 0x42 with Peak becomes 0x242.
  const std::uint32_t peakRms = checked.count(kDistRmsRadio) ? kBitRms : kBitPeak;
  const int x = xVariable_->currentData().isValid() ? xVariable_->currentData().toInt() : -1;
  if (x >= 0) s.distortionXFlags = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) | peakRms);
  if (analysis_ == kAnalysisHmDistortion) {
    const int y = curve_ && curve_->currentData().isValid() ? curve_->currentData().toInt() : -1;
    if (y >= 0) s.distortionYFlags = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) | peakRms);
  } else {
    s.distortionYFlags = static_cast<std::int32_t>(DistortionYFlagsOf(analysis_, checked));
  }
  s.namedQuantity = checked.count(kDistValueName) ? 0 : 1;
  s.distortionPlot = 1;
  s.analysis = analysis_;
  // The X variable is derived from the product shown on X and not chosen separately; FillVariables
  // keeps the same sweep out of the Z list.
  s.xVariable = DistortionSweepCode(s.distortionXFlags);
}

void CG3DPlotPage::OnDistortionButton(int id) {
  if (!doc_) return;
  CheckedControls checked = DistortionChecked();
  // Check boxes toggle by themselves; a radio takes its group's others out.
  if (qobject_cast<QRadioButton*>(distButtons_.at(id))) CheckDistortionRadio(checked, id);
  SetDistortionChecked(checked);
  // Kept to tell a real change from a click that ends in the same flags; such a click neither
  // marks the page as modified nor makes the title again.
  const PerformanceSelection before = doc_->selection;
  ReadDistortionFlags(doc_->selection);
  // Has to follow ReadDistortionFlags: it sets the buttons from the document's selection and would
  // otherwise undo the click.
  if (id == kDistPlusFL || id == kDistMinusFL) ShowDistortionButtons();
  // This may move a choice that became invalid and read the flags again, so it comes before the
  // comparison below.
  UpdateDistortionEnabled();
  if (before.distortionXFlags == doc_->selection.distortionXFlags &&
      before.distortionYFlags == doc_->selection.distortionYFlags &&
      before.namedQuantity == doc_->selection.namedQuantity)
    return;
  setWindowModified(true);
  if (generated_->isChecked()) GenerateTitle();
}

// Runs on each keystroke and once more when editing ends. Unreadable text is left alone while the
// user types, since it may be half a number, and replaced by the stored number at the end.
void CG3DPlotPage::OnHarmonicEdit(bool finished) {
  if (!doc_ || !harmonic_ || loading_) return;
  int error = 0;
  const std::string text = harmonic_->text().toStdString();
  const double value = ParseNumber(text.c_str(), &error);
  if (error) {
    if (finished) harmonic_->setText(QString::number(std::max(1, doc_->selection.harmonic)));
    return;
  }
  // Not beyond the last point of the run's first branch of the curve the
  // quantity reads.
  int last = -1;
  if (const CG2DDoc* source = BranchSelector::document) {
    const int curve = GetDistMeasureCurve(*source, static_cast<std::uint32_t>(doc_->selection.distortionYFlags));
    if (curve >= 0 && curve < source->recordCount) {
      const PlotWaveform& c = source->plotRecords[curve];
      // The distance between the branch's first and last point, so points 0 to 10 give 10. It
      // stays -1 when the curve or its points are not there.
      if (!c.firstPoint.empty() && !c.lastPoint.empty()) last = c.lastPoint[0] - c.firstPoint[0];
    }
  }
  const int n = ClampHarmonicNumber(value, last);
  if (n != doc_->selection.harmonic) {
    const int caret = harmonic_->cursorPosition();
    doc_->selection.harmonic = n;
    harmonic_->setText(QString::number(n));
    // setText puts the cursor at the end, so the old place is restored, but not beyond the new
    // text: with the caret at 3 in 999 and the number brought down to 10, it goes to 2.
    harmonic_->setCursorPosition(std::min(caret, static_cast<int>(harmonic_->text().size())));
    setWindowModified(true);
    FillDistortionProducts();
    if (generated_->isChecked()) GenerateTitle();
  } else if (finished && harmonic_->text() != QString::number(n)) {
    harmonic_->setText(QString::number(n));
  }
}

void CG3DPlotPage::UpdateDistortionEnabled() {
  if (analysis_ == kAnalysisHmDistortion) {
    const int y = curve_ ? curve_->currentData().toInt() : 0;
    // The number edit belongs to the single-harmonic quantity; for the others, such as THD or
    // gain, it is greyed out.
    if (harmonic_) harmonic_->setEnabled((static_cast<std::uint32_t>(y) & kBitHarmonic) != 0);
    return;
  }
  bool flPresent = false;
  if (const auto* limits = dynamic_cast<const CAnalysisLimitsDoc*>(BranchSelector::document)) {
    const std::string& text = limits->limitStrings[2];
    flPresent = text.find_first_not_of(" \t") != std::string::npos && !str_equal_nocase(text, "none");
  }
  const DistortionControlStates states = DistortionEnableRules(analysis_, DistortionChecked(), true, flPresent);
  // The rules may name controls that this page does not have, so each id is looked up before use.
  for (const auto& [id, on] : states.enabled)
    if (auto it = distButtons_.find(id); it != distButtons_.end()) it->second->setEnabled(on);
  if (states.moved && doc_) {
    // A choice that became invalid moved to one that is valid.
    SetDistortionChecked(states.checked);
    ReadDistortionFlags(doc_->selection);
  }
}

CG3DOptionsPage::CG3DOptionsPage(CG3DDoc* document)
    : CPropertyPage2(kG3DOptionsTemplate, "Options"), doc_(document) {
  setMinimumSize(440, 210);
}

// Maps a box number to its field in the document. The order must match kNames in OnInitDialog, and
// CheckIsolines relies on iso-lines being number 5. Needs a document and an index below
// kG3DOptionBoxCount; callers test doc_ first.
std::int32_t* CG3DOptionsPage::Flag(int i) const {
  Graph3DSettings& s = doc_->settings;
  std::int32_t* flags[kG3DOptionBoxCount] = {&s.contour, &s.axisBackground, &s.axes,       &s.grid,
                                             &s.scales,  &s.isolines,       &s.flashCursor};
  return flags[i];
}

// Text ParsePatches answers with 0 still gives a usable count: a leading number above the limit
// becomes the limit, and anything else, such as letters, becomes 2.
int CG3DOptionsPage::PatchCount(const std::string& text) {
  if (const int n = ParsePatches(text)) return n;
  const char* begin = text.c_str();
  char* end = nullptr;
  const long n = std::strtol(begin, &end, 10);
  return end != begin && n > kGraph3DMaxPatches ? kGraph3DMaxPatches : 2;
}

void CG3DOptionsPage::CheckIsolines() {
  // The box exists only once the page has been initialised; before that the call does nothing.
  if (boxes_[5]) boxes_[5]->setChecked(true);
}

bool CG3DOptionsPage::OnInitDialog() {
  static const char* const kNames[kG3DOptionBoxCount] = {"Contour", "Axis Background", "Axes",        "Grid",
                                                         "Scales",  "Isolines",        "Flash Cursor"};
  for (int i = 0; i < kG3DOptionBoxCount; ++i) {
    boxes_[i] = Place(this, new QCheckBox(QString::fromLatin1(kNames[i]), this), kG3DOptionBoxFirst + i, 10,
                      10 + 26 * (i % 4), 180);
    // Boxes 0 to 3 form the left column and 4 to 6 the right one, starting at the top again: box 5
    // lands at 200, 36.
    if (i >= 4) boxes_[i]->move(200, 10 + 26 * (i - 4));
  }
  Label(this, "Patches X:", 10, 124);
  patches_[0] = Place(this, new QLineEdit(this), kG3DPatchesXEdit, 120, 124, 80);
  Label(this, "Patches Z:", 10, 154);
  patches_[1] = Place(this, new QLineEdit(this), kG3DPatchesZEdit, 120, 154, 80);
  if (!doc_) return true;
  for (int i = 0; i < kG3DOptionBoxCount; ++i) {
    // The saved flags both fill the boxes and serve OnCancel, which writes them back to the
    // document.
    saved_[i] = *Flag(i);
    boxes_[i]->setChecked(saved_[i] != 0);
  }
  savedPatches_[0] = doc_->settings.patchesX;
  savedPatches_[1] = doc_->settings.patchesZ;
  for (int a = 0; a < 2; ++a) patches_[a]->setText(QString::number(savedPatches_[a]));
  return true;
}

void CG3DOptionsPage::OnOK() {
  if (!doc_) return;
  // A changed count takes effect when the sheet rebuilds the surface.
  doc_->settings.patchesX = PatchCount(patches_[0]->text().toStdString());
  doc_->settings.patchesZ = PatchCount(patches_[1]->text().toStdString());
  for (int i = 0; i < kG3DOptionBoxCount; ++i) *Flag(i) = boxes_[i]->isChecked() ? 1 : 0;
}

void CG3DOptionsPage::OnCancel() {
  if (!doc_) return;
  for (int i = 0; i < kG3DOptionBoxCount; ++i) *Flag(i) = saved_[i];
  doc_->settings.patchesX = savedPatches_[0];
  doc_->settings.patchesZ = savedPatches_[1];
}

// ---------------------------------------------------------------- format page

CG3DFormatPage::CG3DFormatPage(CG3DDoc* document) : CPropertyPage2(kG3DFormatTemplate, "Format"), doc_(document) {
  setMinimumSize(440, 210);
  // Held as a function so that the dialog can be replaced. True means the dialog ended with OK and
  // something was changed; otherwise the caller drops its copy.
  editFormat = [this](FormatSpec& spec) {
    CSpinEditDlg dialog(this, &spec);
    return dialog.DoModal() == 1 && dialog.Changed != 0;
  };
}

// Numbers the formats for the whole page: 0 to 2 are the scale formats of X, Y and Z, 3 to 5 the
// value formats, 6 the formula format. Number 4 is thus valueFormat[1], the Y value. The pointer
// leads into the document's settings, so writing through it takes effect at once.
FormatSpec* CG3DFormatPage::Format(int i) const {
  if (!doc_) return nullptr;
  Graph3DSettings& s = doc_->settings;
  if (i < 3) return &s.scaleFormat[i];
  if (i < 6) return &s.valueFormat[i - 3];
  return &s.formulaFormat;
}

bool CG3DFormatPage::OnInitDialog() {
  static const char* const kAxes[3] = {"X", "Y", "Z"};
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < 7; ++i) {
    // Button and label ids follow the same numbering as Format, which lets ShowLabels find each
    // label again by its object name.
    const int button = i < 3 ? kG3DScaleFormatButton + i : i < 6 ? kG3DValueFormatButton + i - 3 : kG3DFormulaFormatButton;
    const int label = i < 3 ? kG3DScaleFormatLabel + i : i < 6 ? kG3DValueFormatLabel + i - 3 : kG3DFormulaFormatLabel;
    const std::string text = i < 3 ? std::string(kAxes[i]) + " Scale Format..."
                             : i < 6 ? std::string(kAxes[i - 3]) + " Value Format..."
                                     : std::string("Formula Format...");
    auto* b = new QPushButton(QString::fromStdString(text), this);
    b->setObjectName(QString::number(button));
    auto* l = new QLineEdit(this);
    l->setObjectName(QString::number(label));
    l->setReadOnly(true);
    grid->addWidget(b, i, 0);
    grid->addWidget(l, i, 1);
    connect(b, &QPushButton::clicked, this, [this, i] { OnFormatButton(i); });
  }
  grid->addWidget(new QLabel(QStringLiteral("Slope Calculation:"), this), 7, 0);
  slope_ = new QComboBox(this);
  slope_->setObjectName(QString::number(kG3DSlopeCombo));
  slope_->addItems({QStringLiteral("Normal"), QStringLiteral("dB/Octave"), QStringLiteral("dB/Decade")});
  grid->addWidget(slope_, 7, 1);
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(QString::number(kG3DPageDefaults));
  grid->addWidget(defaults, 8, 0);
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  if (!doc_) return true;
  for (int i = 0; i < 7; ++i) saved_[i] = *Format(i);
  savedSlope_ = doc_->settings.slopeCalculation;
  // A stored value outside 0 to 2 is shown as the nearest choice, while savedSlope_ keeps it as
  // found for Cancel. The signal is connected below, so setting the combo here does not mark the
  // page as modified.
  slope_->setCurrentIndex(std::clamp(savedSlope_, 0, 2));
  connect(slope_, &QComboBox::currentIndexChanged, this, [this] { setWindowModified(true); });
  ShowLabels();
  return true;
}

void CG3DFormatPage::ShowLabels() {
  for (int i = 0; i < 7; ++i) {
    const int label = i < 3 ? kG3DScaleFormatLabel + i : i < 6 ? kG3DValueFormatLabel + i - 3 : kG3DFormulaFormatLabel;
    if (auto* l = findChild<QLineEdit*>(QString::number(label)); l && Format(i))
      l->setText(QString::fromStdString(Format(i)->GetLabel()));
  }
}

void CG3DFormatPage::OnFormatButton(int i) {
  FormatSpec* f = i >= 0 && i < 7 ? Format(i) : nullptr;
  if (!f || !editFormat) return;
  // The dialog edits a copy, so the document's format stays untouched when the edit is refused.
  FormatSpec edited = *f;
  if (!editFormat(edited)) return;
  *f = edited;
  setWindowModified(true);
  ShowLabels();
}

void CG3DFormatPage::OnDefaults() {
  if (!doc_) return;
  const DefaultRecords& d = Defaults();
  for (int a = 0; a < 3; ++a) {
    // A default record with empty text is taken as not set, and the document keeps its own format
    // for that axis.
    if (d.g3dScale[static_cast<std::size_t>(a)].text[0]) *Format(a) = d.g3dScale[static_cast<std::size_t>(a)];
    if (d.g3dValue[static_cast<std::size_t>(a)].text[0]) *Format(3 + a) = d.g3dValue[static_cast<std::size_t>(a)];
  }
  // The slope changes in the combo and reaches the document at OK, whereas the formats around it
  // are written to the document right away.
  if (slope_) slope_->setCurrentIndex(std::clamp(d.g3dSlopeMode, 0, 2));
  SetFormatSpec(Format(6), "3");
  setWindowModified(true);
  ShowLabels();
}

void CG3DFormatPage::OnOK() {
  // The formats are already in the document, written as they were edited; the slope is all that is
  // left to store.
  if (doc_ && slope_) doc_->settings.slopeCalculation = slope_->currentIndex();
}

void CG3DFormatPage::OnCancel() {
  if (!doc_) return;
  doc_->settings.slopeCalculation = savedSlope_;
  // Takes back formats that were changed through the buttons or Defaults while the page was open.
  for (int i = 0; i < 7; ++i) *Format(i) = saved_[i];
}

// ---------------------------------------------------------------- colours

namespace {

// The program's named colours of the twelve items, in list order.
const char* const kDefaultColourNames[kG3DColorItems] = {
    "3D Font",  "3D Grid",    "3D Wire Grid Color", "3D X Axis Plain Color", "3D Y Axis Plain Color",
    "3D Z Axis Plain Color", "3D Window Background", "G3D Select", "G3D Select Box", "G3D Color 1", "G3D Color 2",
    "G3D Anchor"};
// The label of item i is resource text 6440 + i, with kColourLabels as the fallback: the wire
// grid, item 2, is 6442. Names, hints, labels and the colour set share one item order, so an item
// has to be added at the same place in all of them.
inline constexpr int kColourLabelFirst = 6440;
const int kColourHints[kG3DColorItems] = {19158, 19159, 19160, 19161, 19162, 19163,
                                          19156, 19113, 19122, 19164, 19165, 19116};
const char* const kColourLabels[kG3DColorItems] = {
    "Text",           "Grid",         "Wire Grid",  "X Axis Background", "Y Axis Background", "Z Axis Background",
    "Window Background", "Select",    "Select Box", "Color 1",           "Color 2",           "Anchor"};
// The position in this list is the colour mode stored in the settings. Mode 0, None, makes the
// sheet turn the iso-lines on.
const char* const kModeNames[kG3DColorModes] = {"None", "Rainbow", "Grey", "Blue", "Red", "Green", "Two Colors"};

// The buffer starts out empty, so a text that could not be loaded leads to the fallback.
std::string ResTextOr(int id, const char* fallback) {
  char buffer[256] = {};
  LoadResText(buffer, sizeof buffer, id);
  return buffer[0] ? std::string(buffer) : std::string(fallback);
}


}  // namespace

namespace {
// The order of the members here must be that of the fields array in SetGraph3DColours, or reading
// and writing a set would swap colours.
Graph3DColourSet ColoursOf(const Graph3DSettings& s) {
  return {{s.fontColor, s.gridColor, s.wireGridColor, s.backGround[0], s.backGround[1], s.backGround[2],
           s.windowBackground, s.selectColor, s.selectBoxColor, s.color1, s.color2, s.anchorColor}};
}
}  // namespace

Graph3DColourSet Graph3DColours(const CG3DDoc& doc) { return ColoursOf(doc.settings); }

void SetGraph3DColours(CG3DDoc& doc, const Graph3DColourSet& set) {
  Graph3DSettings& s = doc.settings;
  std::uint32_t* fields[kG3DColorItems] = {&s.fontColor,        &s.gridColor,     &s.wireGridColor,  &s.backGround[0],
                                           &s.backGround[1],    &s.backGround[2], &s.windowBackground, &s.selectColor,
                                           &s.selectBoxColor,   &s.color1,        &s.color2,         &s.anchorColor};
  // Keeps the low 24 bits, the colour itself: 0xFF112233 is stored as 0x112233.
  for (int i = 0; i < kG3DColorItems; ++i) *fields[i] = set.c[i] & 0xFFFFFF;
  // The text colour is held twice, in the settings and in the font record. This keeps them equal,
  // and as CG3DFontPage::OnOK does the same, it does not matter which of the two pages stores
  // first.
  s.font.colour = s.fontColor;
}

Graph3DColourSet DefaultGraph3DColours() {
  // Starts from the colours of freshly made settings, so an item whose name is not among the
  // program's named colours still has a value.
  Graph3DColourSet set = ColoursOf(Graph3DSettings());
  for (int i = 0; i < kG3DColorItems; ++i)
    if (const int at = NamedColorIndex(kDefaultColourNames[i]); at >= 0)
      set.c[i] = NamedColors().fonts[static_cast<std::size_t>(at)].colour & 0xFFFFFF;
  return set;
}

// Clamped because OnDefaults uses the result as an index into modes_.
int DefaultGraph3DColourMode() { return std::clamp(Defaults().g3dPatchColor, 0, kG3DColorModes - 1); }

// The counterpart of DefaultGraph3DColours: items whose name is unknown are skipped, and their
// colour in the set is not kept.
void StoreDefaultGraph3DColours(const Graph3DColourSet& set, int mode) {
  for (int i = 0; i < kG3DColorItems; ++i)
    if (const int at = NamedColorIndex(kDefaultColourNames[i]); at >= 0)
      NamedColors().fonts[static_cast<std::size_t>(at)].colour = set.c[i];
  Defaults().g3dPatchColor = std::clamp(mode, 0, kG3DColorModes - 1);
}

// Gives a document the program's defaults for colours, colour mode, font, number formats and
// slope. Formats without a stored default stay as the document has them.
void ApplyGraph3DDefaults(CG3DDoc& doc) {
  SetGraph3DColours(doc, DefaultGraph3DColours());
  doc.settings.color = DefaultGraph3DColourMode();
  if (const int at = NamedColorIndex("3D Font"); at >= 0) {
    doc.settings.font.Copy(NamedColors().fonts[static_cast<std::size_t>(at)]);
    // Copy brings the colour of the named font along; the text colour set above wins, so both
    // places agree again.
    doc.settings.font.colour = doc.settings.fontColor;
  }
  const DefaultRecords& d = Defaults();
  for (std::size_t a = 0; a < 3; ++a) {
    if (d.g3dScale[a].text[0]) doc.settings.scaleFormat[a] = d.g3dScale[a];
    if (d.g3dValue[a].text[0]) doc.settings.valueFormat[a] = d.g3dValue[a];
  }
  doc.settings.slopeCalculation = std::clamp(d.g3dSlopeMode, 0, 2);
}

CG3DColorPage::CG3DColorPage(CG3DDoc* document) : CPropertyPage2(kG3DColorTemplate, "Colors"), doc_(document) {
  chooseColour = [this](std::uint32_t old) -> std::optional<std::uint32_t> {
    ColorValue colour = old;
    // An empty answer, not the old colour, reports that the user cancelled, so the caller can
    // leave the page unmodified.
    if (!ChooseCustomColor(this, &colour)) return std::nullopt;
    return colour;
  };
}

bool CG3DColorPage::OnInitDialog() {
  // The page edits edited_ and leaves the document alone until OnOK; saved_ is what OnCancel
  // writes back.
  edited_ = saved_ = doc_ ? Graph3DColours(*doc_) : DefaultGraph3DColours();
  savedMode_ = doc_ ? doc_->settings.color : DefaultGraph3DColourMode();
  auto* grid = new QGridLayout(this);
  auto* modes = new QVBoxLayout;
  for (int m = 0; m < kG3DColorModes; ++m) {
    modes_[m] = new QRadioButton(QString::fromLatin1(kModeNames[m]), this);
    modes_[m]->setObjectName(QString::number(kG3DColorModeFirst + m));
    modes->addWidget(modes_[m]);
    connect(modes_[m], &QRadioButton::clicked, this, [this, m] { CheckMode(m); });
  }
  // With a stored mode outside the list no button is checked, and CheckedMode then returns that
  // stored value unchanged.
  if (savedMode_ >= 0 && savedMode_ < kG3DColorModes) modes_[savedMode_]->setChecked(true);
  grid->addLayout(modes, 0, 0, 2, 1);
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kG3DColorList));
  for (int i = 0; i < kG3DColorItems; ++i)
    list_->addItem(
        new QListWidgetItem(PaletteSwatch(edited_.c[i]), QString::fromStdString(ResTextOr(kColourLabelFirst + i, kColourLabels[i]))));
  // Selects the first item so that the palette and Other buttons have a target from the start.
  list_->setCurrentRow(0);
  grid->addWidget(list_, 0, 1, 2, 1);
  grid->addLayout(MakePaletteButtons(this, kG3DPaletteFirst, [this](int i) { OnPaletteButton(i); }), 0, 2);
  auto* other = new QPushButton(QStringLiteral("Other..."), this);
  other->setObjectName(QString::number(kG3DOtherColor));
  grid->addWidget(other, 1, 2);
  connect(other, &QPushButton::clicked, this, [this] {
    const int entry = SelectedEntry();
    if (entry < 0 || !chooseColour) return;
    if (const std::optional<std::uint32_t> c = chooseColour(edited_.c[entry])) {
      edited_.c[entry] = *c;
      setWindowModified(true);
      Refresh();
    }
  });
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(QString::number(kG3DPageDefaults));
  auto* setDefault = new QPushButton(QStringLiteral("Set As Default"), this);
  setDefault->setObjectName(QString::number(kG3DPageSetAsDefault));
  grid->addWidget(defaults, 2, 1);
  grid->addWidget(setDefault, 2, 2);
  // Without a document the page's OK itself stores the defaults, so the button would add nothing.
  setDefault->setVisible(doc_ != nullptr);
  SetAltPrompt(doc_ == nullptr);
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  connect(setDefault, &QPushButton::clicked, this, [this] { OnSetAsDefault(); });
  return true;
}

int CG3DColorPage::SelectedEntry() const { return list_ ? list_->currentRow() : -1; }
void CG3DColorPage::SelectEntry(int i) {
  if (list_) list_->setCurrentRow(i);
}

int CG3DColorPage::CheckedMode() const {
  for (int m = 0; m < kG3DColorModes; ++m)
    if (modes_[m] && modes_[m]->isChecked()) return m;
  return savedMode_;
}

bool CG3DColorPage::ModeZeroChecked() const { return modes_[0] && modes_[0]->isChecked(); }

void CG3DColorPage::CheckMode(int mode) {
  // A surface without colours shows its iso-lines.
  if (mode == 0)
    if (auto* sheet = dynamic_cast<CG3DGetSheet*>(GetParentSheet()); sheet && sheet->OptionsPage()->Initialised())
      sheet->OptionsPage()->CheckIsolines();
  setWindowModified(true);
}

void CG3DColorPage::Refresh() {
  if (list_)
    for (int i = 0; i < kG3DColorItems && i < list_->count(); ++i) list_->item(i)->setIcon(PaletteSwatch(edited_.c[i]));
}

void CG3DColorPage::OnPaletteButton(int index) {
  const int entry = SelectedEntry();
  if (entry < 0 || entry >= kG3DColorItems || index < 0 || index >= kPaletteSize) return;
  edited_.c[entry] = ProgramPalette()[static_cast<std::size_t>(index)] & 0xFFFFFF;
  setWindowModified(true);
  Refresh();
}

void CG3DColorPage::OnDefaults() {
  if (!doc_) {
    // The preferences' page: the program's own colours, which are the
    // defaults at once (Cancel keeps them).
    ResetG3DColors();
    // The saved copies move along with the reset, so that a later Cancel writes the reset colours
    // back and not the earlier ones.
    saved_ = DefaultGraph3DColours();
    savedMode_ = DefaultGraph3DColourMode();
  }
  edited_ = DefaultGraph3DColours();
  const int mode = DefaultGraph3DColourMode();
  if (modes_[mode]) modes_[mode]->setChecked(true);
  setWindowModified(true);
  Refresh();
}

void CG3DColorPage::OnSetAsDefault() { StoreDefaultGraph3DColours(edited_, CheckedMode()); }

int CG3DColorPage::HintOf(int controlId) const {
  // The hint for the colour list depends on the item selected in it; with no selection it is 0.
  if (controlId == kG3DColorList) {
    const int entry = SelectedEntry();
    return entry >= 0 && entry < kG3DColorItems ? kColourHints[entry] : 0;
  }
  return PromptOf(controlId);
}

void CG3DColorPage::OnOK() {
  if (!doc_) {
    StoreDefaultGraph3DColours(edited_, CheckedMode());
    return;
  }
  doc_->settings.color = CheckedMode();
  SetGraph3DColours(*doc_, edited_);
}

void CG3DColorPage::OnCancel() {
  if (!doc_) {
    // Set again even though OnOK may not have run, with the copies that OnDefaults may have
    // renewed.
    StoreDefaultGraph3DColours(saved_, savedMode_);
    return;
  }
  SetGraph3DColours(*doc_, saved_);
  doc_->settings.color = savedMode_;
}

// ---------------------------------------------------------------- font page

CG3DFontPage::CG3DFontPage(CG3DDoc* document) : CFontPage(kFontPageTemplate, true), doc_(document) {}

namespace {
// Returns the program's own record, not a copy, so callers change the default through it. If the
// name is missing, a fallback font that lives as long as the program takes its place.
FontDesc& DefaultGraph3DFont() {
  static FontDesc fallback = [] {
    FontDesc f;
    f.SetDefault();
    return f;
  }();
  const int at = NamedColorIndex("3D Font");
  return at >= 0 ? NamedColors().fonts[static_cast<std::size_t>(at)] : fallback;
}
}  // namespace

bool CG3DFontPage::OnInitDialog() {
  CFontPage::OnInitDialog();
  // The page gets the address of the live record, in the document or in the defaults, which must
  // therefore outlive the page.
  SetFontRecord(doc_ ? &doc_->settings.font : &DefaultGraph3DFont(), kFaceFilterTrueType);
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
    defaults->setObjectName(QString::number(kG3DPageDefaults));
    auto* setDefault = new QPushButton(QStringLiteral("Set As Default"), this);
    setDefault->setObjectName(QString::number(kG3DPageSetAsDefault));
    grid->addWidget(defaults, 4, 0);
    grid->addWidget(setDefault, 4, 1);
    setDefault->setVisible(doc_ != nullptr);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    connect(setDefault, &QPushButton::clicked, this, [this] { OnSetAsDefault(); });
  }
  SetAltPrompt(doc_ == nullptr);
  return true;
}

void CG3DFontPage::OnOK() {
  CFontPage::OnOK();
  // The text colour is the colour page's.
  if (doc_) doc_->settings.font.colour = doc_->settings.fontColor;
}

void CG3DFontPage::OnDefaults() {
  if (!doc_) {
    DefaultGraph3DFont().SetDefault();
  } else {
    // The copy brings the default's text colour with it; OnOK puts the document's own colour back.
    doc_->settings.font.Copy(DefaultGraph3DFont());
  }
  UpdateControls();
  setWindowModified(true);
}

void CG3DFontPage::OnSetAsDefault() { StoreFont(DefaultGraph3DFont()); }

// ---------------------------------------------------------------- sheet

CG3DGetSheet::CG3DGetSheet(CG3DView* view, int mode)
    : CPlotGetSheet(SheetCaption(view ? view->Graph() : nullptr), &g_sheetPosition, view, &g_sheetPage),
      mode_(mode),
      view_(view),
      doc_(view ? view->Graph() : nullptr) {
  // The sheet of a newly made plot starts on the plot page, whatever page an earlier sheet left
  // behind.
  if (mode == kG3DSheetCreation) g_sheetPage = 0;
  plot_ = new CG3DPlotPage(doc_);
  options_ = new CG3DOptionsPage(doc_);
  format_ = new CG3DFormatPage(doc_);
  colour_ = new CG3DColorPage(doc_);
  font_ = new CG3DFontPage(doc_);
  toolBar_ = new CToolBarPage(kKindPlot3D);
  // The order added is the tab order, so the plot page is page 0, the one the creation sheet asks
  // for.
  AddPage(plot_);
  AddPage(options_);
  AddPage(format_);
  AddPage(colour_);
  AddPage(font_);
  AddPage(toolBar_);
}

bool CG3DGetSheet::OnInitDialog() {
  // Performance plots need two run variables, one for X and one for Z, so the ways in which the
  // runs vary are counted first.
  if (auto* source = doc_ ? dynamic_cast<CG2DDoc*>(doc_->parentPlot) : nullptr) {
    const CaseDimensions d = DocumentCaseDimensions(*source);
    int steps = 0;
    for (int row = 0; row < kCaseStepRows; ++row) steps += d.StepPresent(row) ? 1 : 0;
    // Linked step rows change together and count as one. Three linked rows alone give 1 and no
    // performance entry; with a temperature list as well the count is 2 and the entry is offered.
    if (d.linkedSteps) steps = std::min(steps, 1);
    const int dimensions = (d.monteCarlo ? 1 : 0) + (d.temperatureList ? 1 : 0) + steps;
    noPerformanceChoice_ = dimensions <= 1;
  }
  if (doc_ && noPerformanceChoice_) doc_->settings.performance = 0;
  // Must be set before the plot page's OnInitDialog, which reads it when it fills the curve list.
  plot_->offerPerformance = !noPerformanceChoice_;
  return CPlotGetSheet::OnInitDialog();
}

std::string CG3DGetSheet::Caption() const { return SheetCaption(doc_); }

int CG3DGetSheet::PageHint(const CPropertyPage2& page, int id) const {
  // The colour page answers for itself, because its list has a hint for each item.
  if (&page == colour_) return colour_->HintOf(id);
  if (&page == options_ && id == kG3DTitleEdit) return 20300;
  return CPlotGetSheet::PageHint(page, id);
}

void CG3DGetSheet::OnTabChanged(int index) {
  CPlotGetSheet::OnTabChanged(index);
  // The options page shown with colour mode 0 chosen shows iso-lines on.
  if (Page(index) == options_ && colour_->Initialised() && colour_->ModeZeroChecked()) options_->CheckIsolines();
}

// Ends both OK and Apply: the view builds the surface again from what the pages have stored.
// Without a document or a view there is nothing to refresh.
void CG3DGetSheet::Rebuild() {
  if (!doc_ || !view_) return;
  // Without colours the surface shows its iso-lines.
  if (doc_->settings.color == 0) doc_->settings.isolines = 1;
  view_->Refresh();
}

void CG3DGetSheet::OnApplyNow() {
  // The base comes first so that the pages have written to the document before the surface is made
  // from it.
  CPlotGetSheet::OnApplyNow();
  Rebuild();
}

void CG3DGetSheet::OnCancel() {
  if (!doc_ || !view_) {
    CPlotGetSheet::OnCancel();
    return;
  }
  CPlotGetSheet::OnCancel();
  // The properties sheet opens on a plot already shown, so its surface is made again from the
  // restored values. In creation mode no refresh is done here.
  if (mode_ == kG3DSheetProperties) view_->Refresh();
}

void CG3DGetSheet::OnOK() {
  CPlotGetSheet::OnOK();
  if (result() != 1) return;  // a page kept the sheet open
  Rebuild();
  // The schematic keeps its 3D plots: it has changed.
  if (auto* run = doc_ ? dynamic_cast<CSchematicRunDoc*>(doc_->ownerDoc) : nullptr) run->Schematic().modified = true;
}

}  // namespace orvx
