// The plot property sheet's scales and formats page: each curve's axis
// bounds, grids, log scales and units, the number formats of its axes and
// the Smith chart's settings.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "core/lists/doc_list.h"
#include "core/numbers/evaluate_text.h"
#include "engine/context/documents.h"
#include "desktop/gui/spin_edit.h"
#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/resource_text.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/plot_sheet_internal.h"

namespace orvx {

using namespace plot_sheet;

namespace {

// Edits axis bounds, grids, units and number formats on the sheet's working copies of the curves,
// and the plot-wide switches on the page's own copy of the axis options. OnInitDialog builds the
// controls and connects them to handlers. A handler typically reads its control, changes the
// copies or options_, marks the window modified and calls ShowWaveformFormat, which writes the
// stored values back into the controls. While showing_ is set, the guarded signals are ignored, so
// this rewriting is not taken for an edit. The document itself changes in ApplyFormats, reached
// from OnOK and OnCancel.
std::string NumberText(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A typed value in the circuit's context: numbers with suffixes and the
// circuit's symbols. False when it does not evaluate.
bool ReadValue(CG2DDoc* doc, const QString& text, double* value) {
  // A document that is not an analysis limits document, or one without a context, has its text
  // evaluated in the global settings instead.
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(doc);
  std::string error;
  const std::string t = text.trimmed().toStdString();
  // Blank text counts as no value, so a field that was cleared by mistake never reaches the
  // evaluator.
  if (t.empty()) return false;
  CThread* circuit = limits && limits->Context() ? limits->Context() : GetGlobalSettings();
  *value = EvaluateTextWithResult(t.c_str(), &error, circuit, 0);
  // By now value has been written even if the evaluation failed, so a caller may use it only after
  // true. OnBoundEdited puts the old bound back itself for this reason.
  return error.empty();
}

// The constructor stores this in beep. The handlers test beep before calling it, so an empty one
// makes refused input silent.
void SystemBeep() { QApplication::beep(); }

}  // namespace

// ---------------------------------------------------------------- format page

CG2DFormatPage::CG2DFormatPage(CG2DPropSheet* sheet, int templateId)
    : CPropertyPage2(templateId, "Scales and Formats"), beep(SystemBeep), sheet_(sheet) {
  // The dialog edits the spec it is given in place, and only a result of 1 counts as accepted. The
  // caller must therefore pass a copy it can throw away, as OnFormatButton does.
  editFormat = [this](FormatSpec& spec) {
    CSpinEditDlg dialog(this, &spec);
    return dialog.DoModal() == 1;
  };
}

// Controls are found by the object names given in OnInitDialog, not through members. The display
// mode and Smith controls are built only for some documents, so their lookups have to be tested
// for null.
QLineEdit* CG2DFormatPage::Edit(int id) const {
  return Named<QLineEdit>(const_cast<CG2DFormatPage*>(this), id);
}
QCheckBox* CG2DFormatPage::Box(int id) const {
  return Named<QCheckBox>(const_cast<CG2DFormatPage*>(this), id);
}
QComboBox* CG2DFormatPage::Combo(int id) const {
  return Named<QComboBox>(const_cast<CG2DFormatPage*>(this), id);
}

// Builds the controls by hand on one grid: the curve list in column 0, row captions in column 1, X
// in column 2 and Y in column 3. Control ids become object names, which Edit, Box and Combo rely
// on later.
bool CG2DFormatPage::OnInitDialog() {
  CG2DDoc* doc = sheet_->Document();
  // options_ takes the user's changes, while openingOptions_ stays as it was when the page opened
  // and is what a cancel writes back.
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
    // The lambda itself lives for one pass of the loop, so it may capture by reference. The
    // connections outlive it, which is why they copy the handler and with it the axis number.
    const auto edit = [&](int id, int row, auto handler) {
      auto* e = new QLineEdit(this);
      e->setObjectName(Id(id));
      grid->addWidget(e, row, 2 + a);
      // editingFinished comes on Return and when the focus leaves the field. Disabling a focused
      // field during a rewrite can cause the latter, and showing_ keeps that from running the
      // handler.
      connect(e, &QLineEdit::editingFinished, this, [this, handler] {
        if (!showing_) handler();
      });
      // textEdited reports typing but not setText, so filling the fields from the copies does not
      // mark the page as modified.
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
    // Index 0 is the prefix box, kept in unitText, and index 1 the unit name box, kept in
    // scaleUnit. OnUnitChosen gets the same choice as a bool.
    for (int which = 0; which < 2; ++which) {
      auto* combo = new QComboBox(this);
      combo->setObjectName(Id(which ? kFormatNameCombo[a] : kFormatPrefixCombo[a]));
      combo->setEditable(true);
      which ? FillUnitNameCombo(combo) : FillUnitPrefixCombo(combo);
      grid->addWidget(combo, 6 + which, 2 + a);
      // A pick from the list arrives through activated and typed text through editingFinished. One
      // choice may raise both, which is harmless because OnUnitChosen returns when the text is
      // already stored.
      connect(combo, &QComboBox::activated, this, [this, a, which] { OnUnitChosen(a, which != 0); });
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
  // Other document kinds get neither the display mode nor the Smith field, so ShowWaveformFormat
  // checks that these exist before filling them.
  const bool plotLike = doc->kind == kKindPlot2D || doc->kind == 9 || doc->kind == 10;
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
      const bool ac = doc->analysisKind == kAnalysisAC || doc->analysisKind == kAnalysisStability;
      // The field is shown for the other plot-like documents too, but it can be edited only in an
      // AC or stability plot.
      smith->setEnabled(doc->kind == kKindPlot2D && ac);
    }
  }
  const char* const optionTexts[] = {"Same Y Scales",          "Enable X Scaling", "Enable Y Scaling",
                                     "Keep X Scales The Same", "Static Grids",     "Save Scales To Limits"};
  for (int i = 0; i < 6; ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(optionTexts[i]), this);
    box->setObjectName(Id(kFormatOptionBoxes[i]));
    // Two boxes stand side by side, each two columns wide: i = 3 gives row 13 + 1 = 14 and column
    // 2. The last pair ends in row 15, just above the copy buttons in row 16.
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
  // The first fill runs before the list's signal is connected. Later fills have the connection in
  // place and depend on showing_ to keep OnCurveSelected out.
  Refresh();
  connect(curves_, &QListWidget::currentRowChanged, this, [this] {
    if (!showing_) OnCurveSelected();
  });
  return true;
}

// Gives -1 when the list is not built, has no current row, or the row lies beyond the listed
// curves. Handlers that work on a curve return at once on it, so the index can be used on the
// copies directly.
int CG2DFormatPage::Selected() const {
  const int s = curves_ ? curves_->currentRow() : -1;
  return s >= 0 && s < sheet_->Copies().listedCount ? s : -1;
}

void CG2DFormatPage::Refresh() {
  if (!curves_) return;
  // Both clear and setCurrentRow change the current row. Without the flag, OnCurveSelected would
  // run on the half-built list and could overwrite the sheet's selected curve.
  showing_ = true;
  curves_->clear();
  PlotSheetCopies& copies = sheet_->Copies();
  for (int i = 0; i < copies.listedCount; ++i)
    curves_->addItem(CurveLabel(copies.work[static_cast<std::size_t>(i)]));
  // The test is needed because with no curves the clamp's upper limit would be -1, below its lower
  // one. With 3 curves, a remembered row 7 becomes row 2.
  if (copies.listedCount > 0)
    curves_->setCurrentRow(std::clamp(sheet_->selectedCurve, 0, copies.listedCount - 1));
  showing_ = false;
  ShowWaveformFormat();
}

void CG2DFormatPage::OnCurveSelected() {
  const int s = Selected();
  // The selection is kept on the sheet, not here, and showEvent reads it back. With nothing
  // selected, the last valid choice stays.
  if (s >= 0) sheet_->selectedCurve = s;
  ShowWaveformFormat();
}

// Rewrites the controls from the selected copy and options_. Handlers call it after refused input
// as well, which is how a field falls back to the value actually stored.
void CG2DFormatPage::ShowWaveformFormat() {
  const int s = Selected();
  // This return has to come before showing_ is set, or the flag would stay on and later edits
  // would be ignored.
  if (s < 0) return;
  showing_ = true;
  const PlotWaveform& c = sheet_->Copies().work[static_cast<std::size_t>(s)];
  const bool rectangular = c.plotKind == kPlotRectangular;
  const bool polar = c.plotKind == kPlotPolar;
  // An AC chart names its axes after what they show.
  CG2DDoc* doc = sheet_->Document();
  const bool ac = doc->analysisKind == kAnalysisAC || doc->analysisKind == kAnalysisStability;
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
    // The grid step can be edited only on a linear rectangular axis whose lower bound is editable,
    // and not while the axis is cut into a fixed number of divisions.
    Edit(kFormatFirstGrid[a])->setEnabled(rectangular && c.axisLinear[a] && !options_.useDivisions && lowOn);
    Edit(kFormatSecondGrid[a])->setText(QString::fromStdString(NumberText(c.boldStep[a])));
    // A bold step needs an ordinary step beside it, so the field stays disabled while gridStep is
    // 0.
    Edit(kFormatSecondGrid[a])->setEnabled(c.gridStep[a] != 0 && rectangular && !options_.useDivisions);
    Box(kFormatLogBox[a])->setChecked(!c.axisLinear[a]);
    Box(kFormatLogBox[a])->setEnabled(rectangular);
    Combo(kFormatPrefixCombo[a])->setCurrentText(QString::fromLatin1(c.unitText[a].c_str()));
    Combo(kFormatNameCombo[a])->setCurrentText(QString::fromLatin1(c.scaleUnit[a].c_str()));
    // Divisions belong to the axis options, not to a curve, so the number stays the same whichever
    // curve is selected.
    Edit(kFormatDivisions[a])->setText(QString::number(a == 0 ? options_.xDivisions : options_.yDivisions));
    Edit(kFormatDivisions[a])->setEnabled(rectangular);
  }
  for (int which = 0; which < 2; ++which)
    for (int a = 0; a < 2; ++a)
      if (auto* label = findChild<QLabel*>(Id(kFormatLabels[which][a])))
        label->setText(QString::fromStdString(c.numberFormats[which][a].GetLabel()));
  if (auto* scale = findChild<QPushButton*>(Id(kFormatAutoScale[0]))) scale->setEnabled(rectangular);
  if (auto* scale = findChild<QPushButton*>(Id(kFormatAutoScale[1]))) scale->setEnabled(rectangular || polar);
  // A stored mode outside 0 to 2 is shown as the nearest entry. The curve keeps its own number
  // until OnDisplayModeChosen replaces it.
  if (QComboBox* mode = Combo(kFormatDisplayMode))
    mode->setCurrentIndex(std::clamp(c.slopeCalculation, 0, 2));
  if (QLineEdit* smith = Edit(kFormatSmithEdit)) smith->setText(QString::fromLatin1(c.smithText.c_str()));
  // The order must match the captions in OnInitDialog and the pointers in OnOptionClicked. The
  // sixth word, reserved, holds the state of the "Save Scales To Limits" box.
  const std::int32_t words[6] = {options_.sameYScales, options_.xZoomable,    options_.yZoomable,
                                 options_.linkXRanges, options_.useDivisions, options_.reserved};
  for (int i = 0; i < 6; ++i) Box(kFormatOptionBoxes[i])->setChecked(words[i] != 0);
  showing_ = false;
}

// Returns whether the low and the high bound may be edited. A polar curve has just the high bound
// of axis 1: with Y scaling enabled that gives {false, true}, and axis 0 gives {false, false}.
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
  // Text that does not evaluate counts as the old bound. Nothing is set and no beep sounds, and
  // the redisplay at the end replaces the text.
  if (!ReadValue(sheet_->Document(), text, &value)) value = old;
  if (value != old) {
    // SetBound may refuse a value that did evaluate. The beep is for that case, and the field then
    // shows the stored bound again.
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
    const PlotWaveform& c = copies.work[static_cast<std::size_t>(s)];
    // The old step is taken before the call because c refers into the copies. Afterwards c shows
    // what SetGridSpacing really stored, and the page counts as modified only if that differs.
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
  if ((name ? c.scaleUnit : c.unitText)[axis] == text) return;
  // X units are the plot's; Y units stay per curve.
  std::vector<int> targets{s};
  if (axis == 0) {
    // A local set of options is used instead of options_, so the page's own boxes have no say in
    // which curves take the X unit.
    PlotAxisOptions wholePlot;
    wholePlot.sameYScales = 1;
    targets = CurvesSharing(copies.work, copies.listedCount, s, 0, wholePlot);
  }
  for (int i : targets)
    (name ? copies.work[static_cast<std::size_t>(i)].scaleUnit
          : copies.work[static_cast<std::size_t>(i)].unitText)[axis] = text;
  setWindowModified(true);
}

void CG2DFormatPage::OnOptionClicked(int index) {
  // The same order as in ShowWaveformFormat. The redisplay below also updates what may be edited:
  // clearing "Enable X Scaling" disables both X bounds at once.
  std::int32_t* words[6] = {&options_.sameYScales, &options_.xZoomable,    &options_.yZoomable,
                            &options_.linkXRanges, &options_.useDivisions, &options_.reserved};
  *words[index] = Box(kFormatOptionBoxes[index])->isChecked() ? 1 : 0;
  setWindowModified(true);
  ShowWaveformFormat();
}

void CG2DFormatPage::OnDivisionsEdited(int axis) {
  std::int32_t& word = axis == 0 ? options_.xDivisions : options_.yDivisions;
  std::int32_t value = word;
  // The word changes only if the text is accepted and the number is a new one. Otherwise the
  // redisplay puts the old number back into the field.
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
  // Written as !(value > 0) so that a result that is not a number is refused together with zero
  // and negative ones.
  if (!ReadValue(sheet_->Document(), text, &value) || !(value > 0)) {
    if (beep) beep();
  } else {
    // The typed text is stored, not its value, so an entry with a suffix or a circuit symbol is
    // shown again as it was written.
    const std::string smith = text.toStdString();
    PlotAxisOptions wholePlot;
    wholePlot.sameYScales = 1;
    for (int i : CurvesSharing(copies.work, copies.listedCount, s, 1, wholePlot))
      copies.work[static_cast<std::size_t>(i)].smithText = smith;
    setWindowModified(true);
  }
  ShowWaveformFormat();
}

void CG2DFormatPage::OnCopyFormats() {
  const int s = Selected();
  if (s < 0) return;
  PlotSheetCopies& copies = sheet_->Copies();
  const PlotWaveform& from = copies.work[static_cast<std::size_t>(s)];
  // Every other listed curve takes the formats, units and Smith text, whichever plot it is in.
  // OnCopyBounds, in contrast, stays within one plot.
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
  // A copy is edited, so cancelling the dialog leaves the curves as they were.
  FormatSpec edited = copies.work[static_cast<std::size_t>(s)].numberFormats[which][axis];
  if (!editFormat(edited)) return;
  // Writes to the curves that share this axis under the page's present options. The cast assigns
  // just the FormatSpec part of each format and leaves whatever else the element holds.
  for (int i : CurvesSharing(copies.work, copies.listedCount, s, axis, options_))
    static_cast<FormatSpec&>(copies.work[static_cast<std::size_t>(i)].numberFormats[which][axis]) = edited;
  setWindowModified(true);
  ShowWaveformFormat();
}

// With apply true the edited options go to the document, otherwise those from the opening of the
// page. ApplyFormatFields gets the same flag, so options and curves go forward or back together.
void CG2DFormatPage::ApplyFormats(bool apply) {
  CG2DDoc* doc = sheet_->Document();
  PlotAxisOptions options = apply ? options_ : openingOptions_;
  // The box for this word is hidden for such documents and in probe mode, so the document's
  // present value is kept on OK as well as on cancel.
  if (doc->kind != kKindPlot2D || sheet_->Probe()) options.reserved = doc->axisOptions.reserved;
  doc->axisOptions = options;
  ApplyFormatFields(*doc, sheet_->Copies(), apply);
}

void CG2DFormatPage::OnOK() { ApplyFormats(true); }

void CG2DFormatPage::OnCancel() {
  // Once the sheet has been accepted, its changes stand and closing it must not put the opening
  // state back.
  if (!sheet_->Accepted()) ApplyFormats(false);
}

void CG2DFormatPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // The page may be shown again after the sheet's selected curve has changed. The row is set with
  // showing_ on, and the fields are then refreshed explicitly, which also covers copies changed
  // while the row stayed the same.
  if (curves_ && sheet_->selectedCurve < curves_->count()) {
    showing_ = true;
    curves_->setCurrentRow(sheet_->selectedCurve);
    showing_ = false;
    ShowWaveformFormat();
  }
}

}  // namespace orvx
