/*
 * Builds and runs the property sheet of the Monte Carlo histogram window on top of the document's
 * settings record. The plot and colour pages keep an edited copy and a copy of what they found at
 * opening; OK writes the first into the record, and Cancel writes the second back. The sheet lets
 * its base class drive the pages first, then recomputes the document, settles the axis texts and
 * repaints. Colour and font pages turn to the program-wide defaults in defaults mode or when the
 * document gives no settings. Sheet position and last page are shared by all these sheets.
 */
#include "desktop/plot_view/mc_plot_sheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "core/lists/doc_list.h"
#include "core/numbers/evaluate_text.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/spin_edit.h"

namespace orvx {

namespace {

std::string ResText(int id) {
  char buffer[256];
  LoadResText(buffer, sizeof buffer, id);
  return buffer;
}

// The decimal control id becomes the object name, the same scheme by which labels and boxes are
// found again with findChild. The page, as parent, owns the button.
QPushButton* AddButton(QWidget* page, int id, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), page);
  button->setObjectName(QString::number(id));
  return button;
}

// The preview static: the nine colours drawn as a small histogram.
class McColorPreview : public QWidget {
 public:
  // The preview borrows the array and does not copy it. The colour page passes its own edited_, so
  // a changed colour needs no more than an update() to show here.
  McColorPreview(QWidget* parent, const ColorValue* colours) : QWidget(parent), colours_(colours) {
    setObjectName(QString::number(kMcColorPreview));
    setMinimumSize(160, 100);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    CPainterDC dc(&painter);
    // The drawing gets a local copy, so nothing it does to the array can reach the page's colours.
    ColorValue colours[kMcHistogramColors];
    std::copy(colours_, colours_ + kMcHistogramColors, colours);
    DrawMcColorPreview(dc, {0, 0, width(), height()}, colours);
  }

 private:
  const ColorValue* colours_;
};

// The values a selection chooses, as "name=value" for each dimension the
// branches vary in, leaving out the axis kind.
std::string SelectionLabel(CG2DDoc& doc, const CaseDimensions& d, const PlotRowExtra& s, int axisKind) {
  std::string label;
  // The axis kind is dropped before its name is looked up. A dimension without a name still adds
  // its value, as "=5".
  const auto add = [&](int kind, const std::string& value) {
    if (kind == axisKind) return;
    const std::optional<std::string> name = CaseKindName(doc, kind);
    if (!label.empty()) label += ' ';
    label += (name ? *name : std::string()) + "=" + value;
  };
  // %g keeps six significant digits and drops trailing zeros: 27.0 gives "27" and 0.0001234567
  // gives "0.000123457".
  const auto number = [](double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return std::string(buffer);
  };
  // Run and Monte Carlo indices count from 0 in the selection but from 1 in the text, so index 2
  // is written as 3. With a single kept run there is nothing to tell apart, and no text is added.
  if (d.runsKept > 1 && s.run != kCaseAll) add(kCaseKindRun, std::to_string(s.run + 1));
  // The selection holds an index into the document's temperature list, not a temperature. With the
  // list 0, 27, 50 an index of 1 gives "27"; a negative index or one past the end adds nothing.
  if (d.temperatureList && s.temperature >= 0 &&
      s.temperature < static_cast<int>(doc.temperatures.values.size()))
    add(kCaseKindTemperature, number(doc.temperatures.values[static_cast<std::size_t>(s.temperature)]));
  for (int row = 0; row < kCaseStepRows; ++row)
    if (d.StepPresent(row) && s.steps[row] != kCaseAll)
      add(kCaseKindStepRow + row, GetStepValueText(doc, row, s.steps[row]));
  if (d.monteCarlo && s.monteCarlo != kCaseAll) add(kCaseKindMonteCarlo, std::to_string(s.monteCarlo + 1));
  if (d.secondSweep)
    for (const BranchRecord& r : doc.branches)
      if (r.dcIndex2 == s.secondSweep) {
        // The selection knows only the index of the second sweep; its value is stored in the
        // branches. Several branches may share that index, so the search stops at the first, or
        // the value would be added repeatedly. If no branch matches, the label stays without it.
        add(kCaseKindSecondSweep, number(r.dcValue2));
        break;
      }
  return label;
}

}  // namespace

// ---------------------------------------------------------------- plot page

CMCPlotPage::CMCPlotPage(McHistogramDocument* document)
    : CPlotPage(kMcPlotTemplate, document ? document->Analysis() : nullptr, "Plot"),
      doc_(document),
      record_(document ? document->Settings() : nullptr) {
  // The dialog is held in a function member, so an owner can put another in its place. It edits
  // the passed spec directly, which is why OnFormatButton hands over a copy.
  editFormat = [this](FormatSpec& spec) {
    CSpinEditDlg dialog(this, &spec);
    return dialog.DoModal() == 1;
  };
}

// The title and its automatic flag live in the record itself, and the base page reaches them
// through these two pointers. Both are null when the page has no record.
std::string* CMCPlotPage::TitleStore() { return record_ ? &record_->titleText : nullptr; }
std::int32_t* CMCPlotPage::AutoTitleStore() { return record_ ? &record_->autoTitle : nullptr; }

bool CMCPlotPage::OnInitDialog() {
  Attach(true, this, false);
  CPlotPage::OnInitDialog();
  if (!record_) return true;
  SetUpTitle();
  SetFunctionText(record_->expression);
  usesMonteCarlo = false;
  gridTop = 76;
  Init(this, 5, 2);
  Attach(true, this, false);
  UpdateControls(false, false, false);
  FillCombos(record_->selection);
  // Setting up the title ran before the combos were filled.
  if (autoTitleOn_) MakeAutoTitle();

  // The format controls start below two rows of 60 pixels: 76 + 120 + 8 = 204. Label and check box
  // follow at 232 and 256, and the second column begins at x = 210.
  const int formatsTop = gridTop + 2 * 60 + 8;
  for (int i = 0; i < 2; ++i) {
    // Index i ties together a format, its button and label, and the option box below them, so the
    // id arrays and the record's formats and options must keep the same order. The found values
    // are what OnCancel restores.
    edited_[i] = found_[i] = record_->formats[i];
    QPushButton* button =
        AddButton(this, kMcFormatButtons[i], i == 0 ? "Percent Format..." : "Value Format...");
    button->setGeometry(10 + i * 200, formatsTop, 120, 24);
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(kMcFormatLabels[i]));
    label->setGeometry(10 + i * 200, formatsTop + 28, 180, 20);
    connect(button, &QPushButton::clicked, this, [this, i] { OnFormatButton(i); });
    auto* box = new QCheckBox(QString::fromLatin1(i == 0 ? "Show Statistics" : "Cumulative"), this);
    box->setObjectName(QString::number(kMcOptionBoxes[i]));
    box->setGeometry(10 + i * 200, formatsTop + 52, 180, 22);
    box->setChecked(record_->options[i] != 0);
    connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
    foundOptions_[i] = record_->options[i];
  }
  ShowFormatLabels();
  foundSelection_.Copy(record_->selection);
  foundExpression_ = record_->expression;
  // The range of axis 0 is fixed at 0 to 100, while axis 1 takes the range of the data.
  // ApplyAxisRanges later compares against these numbers, so it must use the same rule for each
  // axis.
  foundLow[0] = 0;
  foundHigh[0] = 100;
  if (doc_) doc_->DataRange(foundLow[1], foundHigh[1]);
  for (int a = 0; a < 2; ++a) {
    foundFrom[a] = record_->axes[a].from;
    foundTo[a] = record_->axes[a].to;
  }
  // The page is made while the sheet is already up and its controls are
  // placed by hand: they are not shown with the page, and without a layout
  // the page asks for no room, so the sheet would stay at its empty size.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
  // childrenRect() leaves out hidden children, so the controls have to be shown before the size is
  // taken. A control that was shown or hidden explicitly earlier keeps its state in the loop
  // above.
  const QRect used = childrenRect();
  setMinimumSize(used.right() + 10, used.bottom() + 10);
  // The zero timer delays the focus until control is back in the event loop. With the page as
  // context, the call is dropped if the page is destroyed first.
  QTimer::singleShot(0, this, [this] { OnFocusControl(kPlotFunctionText); });
  return true;
}

void CMCPlotPage::ShowFormatLabels() {
  for (int i = 0; i < 2; ++i)
    if (auto* label = findChild<QLabel*>(QString::number(kMcFormatLabels[i])))
      label->setText(QString::fromStdString(edited_[i].GetLabel()));
}

// The dialog works on a copy, so a cancelled one leaves edited_ as it was. A confirmed format
// reaches the record only in OnOK; until then just the label shows it.
void CMCPlotPage::OnFormatButton(int which) {
  if (which < 0 || which > 1 || !editFormat) return;
  FormatSpec spec = edited_[which];
  if (!editFormat(spec)) return;
  edited_[which] = spec;
  SetModified();
  ShowFormatLabels();
}

int CMCPlotPage::HintOf(int controlId) const {
  return controlId == kPlotAutoTitleBox ? kMcAutoTitleHint : PromptOf(controlId);
}

void CMCPlotPage::OnOK() {
  if (!record_) return;
  record_->expression = FunctionText();
  for (int i = 0; i < 2; ++i) {
    if (const auto* box = findChild<QCheckBox*>(QString::number(kMcOptionBoxes[i])))
      record_->options[i] = box->isChecked() ? 1 : 0;
    record_->formats[i] = edited_[i];
  }
  ReadSelection(record_->selection);
  // Expression, selection and options decide what is counted, so the old bins are marked stale.
  // The sheet calls Recompute after the pages have stored their values.
  record_->state = kMcStateRecompute;
  CPlotPage::OnOK();
}

// Apply may already have stored edited values in the record, so cancelling has to write the found
// ones back and cannot just discard the edits. The base class runs first, which gives these
// assignments the last word.
void CMCPlotPage::OnCancel() {
  if (!record_) return;
  CPlotPage::OnCancel();
  for (int i = 0; i < 2; ++i) {
    record_->formats[i] = found_[i];
    record_->options[i] = foundOptions_[i];
  }
  record_->selection.Copy(foundSelection_);
  record_->expression = foundExpression_;
}

// The title is the expression followed by the chosen cases, read from the combos before anything
// is stored. The stored selection is copied first as a starting point for ReadSelection. Monte
// Carlo is passed as the axis kind, so its number never enters the title: an expression "V(1)" at
// a dimension named T with value 27 gives "V(1) T=27".
void CMCPlotPage::MakeAutoTitle() {
  if (!TitleEdit()) return;
  std::string title = FunctionText();
  if (document) {
    PlotRowExtra shown;
    if (record_) shown.Copy(record_->selection);
    ReadSelection(shown);
    const std::string cases = SelectionLabel(*document, Dimensions(), shown, kCaseKindMonteCarlo);
    if (!cases.empty()) title += " " + cases;
  }
  TitleEdit()->setText(QString::fromStdString(title));
  // While the title is made here, the next change of expression or case overwrites it, so typing
  // into it is blocked.
  TitleEdit()->setReadOnly(true);
}

// With suppressChanges_ set, a change of the text neither remakes the title nor marks the page as
// modified.
void CMCPlotPage::OnExpressionChanged() {
  if (suppressChanges_) return;
  if (autoTitleOn_) MakeAutoTitle();
  SetModified();
}

void CMCPlotPage::CaseComboSelected(int comboId) {
  if (autoTitleOn_ && comboId != 20492) MakeAutoTitle();
  CPlotPage::CaseComboSelected(comboId);
}

// ---------------------------------------------------------------- colour page

CMCColorPage::CMCColorPage(McHistogramDocument* document, bool defaultsMode)
    : CPropertyPage2(kMcColorTemplate, "Colors"), doc_(document), defaultsMode_(defaultsMode) {
  chooseColour = [this](ColorValue old) -> std::optional<ColorValue> {
    ColorValue colour = old;
    if (!ChooseCustomColor(this, &colour)) return std::nullopt;
    return colour;
  };
}

bool CMCColorPage::OnInitDialog() {
  McHistogramSettings* record = doc_ ? doc_->Settings() : nullptr;
  // Write() and CMCFontPage::Target() make the same choice. They must agree, or a page could read
  // from one place and store in the other.
  const bool fromDefaults = defaultsMode_ || !record;
  for (int i = 0; i < kMcColours; ++i)
    edited_[i] = found_[i] = fromDefaults ? McHistogramDefaultSettings().colours[i] : record->Colour(i);

  auto* grid = new QGridLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kMcColorList));
  // List row i is colour entry i. SelectedEntry and Refresh rely on that, so the list must not be
  // sorted or given extra rows.
  for (int i = 0; i < kMcColours; ++i)
    list_->addItem(
        new QListWidgetItem(PaletteSwatch(edited_[i]), QString::fromStdString(ResText(kMcColorNameFirst + i))));
  // A row is selected from the start, so the palette buttons have an entry to act on at once.
  list_->setCurrentRow(0);
  grid->addWidget(list_, 0, 0, 2, 1);

  grid->addLayout(MakePaletteButtons(this, kMcPaletteFirst, [this](int i) { OnPaletteButton(i); }), 0, 1);
  QPushButton* other = AddButton(this, kMcOtherColor, "Other...");
  grid->addWidget(other, 1, 1);
  connect(other, &QPushButton::clicked, this, [this] {
    const int entry = SelectedEntry();
    if (entry < 0 || !chooseColour) return;
    if (const std::optional<ColorValue> c = chooseColour(edited_[entry])) {
      edited_[entry] = *c;
      setWindowModified(true);
      Refresh();
    }
  });
  preview_ = new McColorPreview(this, edited_);
  grid->addWidget(preview_, 2, 0, 1, 2);
  QPushButton* defaults = AddButton(this, kPageDefaultsButton, "Defaults");
  QPushButton* setDefault = AddButton(this, kPageSetAsDefaultButton, "Set As Default");
  grid->addWidget(defaults, 3, 0);
  grid->addWidget(setDefault, 3, 1);
  // When the page already edits the defaults, OK stores them there, and a separate button for it
  // has no use.
  setDefault->setVisible(!fromDefaults);
  SetAltPrompt(defaultsMode_);
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  connect(setDefault, &QPushButton::clicked, this, [this] { OnSetAsDefault(); });
  return true;
}

// Returns -1 before the list is built or while no row is current; the handlers that change a
// colour do nothing then.
int CMCColorPage::SelectedEntry() const { return list_ ? list_->currentRow() : -1; }
void CMCColorPage::SelectEntry(int i) {
  if (list_) list_->setCurrentRow(i);
}

void CMCColorPage::Refresh() {
  if (list_)
    for (int i = 0; i < kMcColours && i < list_->count(); ++i) list_->item(i)->setIcon(PaletteSwatch(edited_[i]));
  if (preview_) preview_->update();
}

void CMCColorPage::OnPaletteButton(int index) {
  const int entry = SelectedEntry();
  if (entry < 0 || entry >= kMcColours || index < 0 || index >= kPaletteSize) return;
  edited_[entry] = ProgramPalette()[static_cast<std::size_t>(index)];
  setWindowModified(true);
  Refresh();
}

// Only the edited copy changes here. The record follows on OK, and Cancel still brings back the
// found colours.
void CMCColorPage::OnDefaults() {
  std::copy(std::begin(McHistogramDefaultSettings().colours), std::end(McHistogramDefaultSettings().colours),
            edited_);
  setWindowModified(true);
  Refresh();
}

// Takes effect at once with the colours as edited so far. On a page that edits a document, Cancel
// restores the record only, so the new defaults remain.
void CMCColorPage::OnSetAsDefault() {
  std::copy(std::begin(edited_), std::end(edited_), McHistogramDefaultSettings().colours);
}

int CMCColorPage::HintOf(int controlId) const {
  if (controlId == kMcColorList) return McColorHint(SelectedEntry());
  return PromptOf(controlId);
}

// Serves both OK and Cancel, with the edited or the found colours. The array reference fixes the
// count at compile time, so neither copy can run past the end.
void CMCColorPage::Write(const ColorValue (&colours)[kMcColours]) {
  McHistogramSettings* record = doc_ ? doc_->Settings() : nullptr;
  if (defaultsMode_ || !record) {
    std::copy(std::begin(colours), std::end(colours), McHistogramDefaultSettings().colours);
    return;
  }
  for (int i = 0; i < kMcColours; ++i) record->SetColour(i, colours[i]);
}

void CMCColorPage::OnOK() { Write(edited_); }
void CMCColorPage::OnCancel() { Write(found_); }

// ---------------------------------------------------------------- font page

CMCFontPage::CMCFontPage(McHistogramDocument* document, bool defaultsMode)
    : CFontPage(kFontPageTemplate, true), doc_(document), defaultsMode_(defaultsMode) {}

// Returns a pointer to the live font in the record or the defaults, never null and not a copy.
FontDesc* CMCFontPage::Target() const {
  McHistogramSettings* record = doc_ ? doc_->Settings() : nullptr;
  return defaultsMode_ || !record ? &McHistogramDefaultSettings().font : &record->font;
}

bool CMCFontPage::OnInitDialog() {
  CFontPage::OnInitDialog();
  SetFontRecord(Target(), kFaceFilterTrueType);
  // The base page's grid takes the two buttons in its row 4. If its layout is of another kind, the
  // page goes without them.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    QPushButton* defaults = AddButton(this, kPageDefaultsButton, "Defaults");
    QPushButton* setDefault = AddButton(this, kPageSetAsDefaultButton, "Set As Default");
    grid->addWidget(defaults, 4, 0);
    grid->addWidget(setDefault, 4, 1);
    setDefault->setVisible(!defaultsMode_ && doc_ && doc_->Settings());
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    connect(setDefault, &QPushButton::clicked, this, [this] { OnSetAsDefault(); });
  }
  SetAltPrompt(defaultsMode_);
  return true;
}

void CMCFontPage::OnDefaults() {
  FontDesc* target = Target();
  // In defaults mode the target is the default font itself, and copying it onto itself would
  // change nothing; SetDefault resets it instead.
  if (defaultsMode_)
    target->SetDefault();
  else
    target->Copy(McHistogramDefaultSettings().font);
  UpdateControls();
  setWindowModified(true);
}

void CMCFontPage::OnSetAsDefault() { StoreFont(McHistogramDefaultSettings().font); }

// ---------------------------------------------------------------- sheet

namespace {

// Both are handed by address to the base of each sheet, so all histogram sheets of the program
// share them, and they last until it ends.
PointI g_sheetPosition{-1, -1};
int g_sheetPage = 0;

std::string SheetCaption(const McHistogramDocument* doc) {
  char buffer[512];
  // The resource text serves as the printf format and must take exactly one string, the file name.
  // The temporary it comes from lives until the call returns, and a caption over 511 characters is
  // cut.
  std::snprintf(buffer, sizeof buffer, ResText(kMcSheetCaption).c_str(), doc ? doc->fileName.c_str() : "");
  return buffer;
}

}  // namespace

CMCGetSheet::CMCGetSheet(QWidget* parent, McHistogramDocument* document, int mode, bool defaultsMode)
    : CPlotGetSheet(SheetCaption(document), &g_sheetPosition, parent, &g_sheetPage), doc_(document) {
  if (mode == kMcSheetModeFirstPage) g_sheetPage = 0;
  // Only the colour and font pages are told about defaults mode; the plot page works on the
  // document in either case. The plot page is added first, which makes it page 0.
  plot_ = new CMCPlotPage(document);
  colour_ = new CMCColorPage(document, defaultsMode);
  font_ = new CMCFontPage(document, defaultsMode);
  toolBar_ = new CToolBarPage(kKindMonteCarlo);
  AddPage(plot_);
  AddPage(colour_);
  AddPage(font_);
  AddPage(toolBar_);
}

std::string CMCGetSheet::Caption() const { return SheetCaption(doc_); }

int CMCGetSheet::PageHint(const CPropertyPage2& page, int id) const {
  if (&page == plot_) return plot_->HintOf(id);
  if (&page == colour_) return colour_->HintOf(id);
  return CPlotGetSheet::PageHint(page, id);
}

// Recompute comes first, so that DataRange tells the range under the new settings. If an axis
// still has the range found at opening, its texts from then are put back; otherwise those left by
// Recompute stand. With data from 2 to 8 both times, limits of "3" and "7" survive; if a new
// expression gives 0 to 50, they do not. Empty texts are not restored.
void CMCGetSheet::ApplyAxisRanges() {
  McHistogramSettings* record = doc_ ? doc_->Settings() : nullptr;
  if (!record) return;
  doc_->Recompute();
  for (int a = 0; a < 2; ++a) {
    double low = 0, high = 100;
    if (a == 1) doc_->DataRange(low, high);
    McHistogramAxis& axis = record->axes[a];
    if (plot_->Initialised() && low == plot_->foundLow[a] && high == plot_->foundHigh[a] &&
        !plot_->foundFrom[a].empty() && !plot_->foundTo[a].empty()) {
      axis.from = plot_->foundFrom[a];
      axis.to = plot_->foundTo[a];
      doc_->ShowAxis(a);
    }
    // An empty step text asks for a step chosen from the limits, so this has to follow their
    // restoring. The result is written back as text, and a later pass keeps it.
    if (axis.stepText.empty()) {
      const double from = EvaluateTextDefault(axis.from.c_str(), nullptr);
      const double to = EvaluateTextDefault(axis.to.c_str(), nullptr);
      axis.step = McHistogramGridStep(a, from, to);
      axis.stepText = doc_->FormatGridStep(axis.step);
      doc_->ShowAxis(a);
    }
  }
  // The texts are evaluated once both axes are settled, and the repaint comes last so that it
  // draws the final values.
  doc_->ReevaluateTexts();
  doc_->Repaint();
}

void CMCGetSheet::OnApplyNow() {
  CPlotGetSheet::OnApplyNow();
  ApplyAxisRanges();
}

void CMCGetSheet::OnCancel() {
  CPlotGetSheet::OnCancel();
  if (!doc_) return;
  doc_->Recompute();
  // Recompute runs on the restored settings and may set new limits, so the found texts are written
  // after it. If the plot page was never initialised, they are still empty and would wipe the
  // axes.
  if (McHistogramSettings* record = doc_->Settings(); record && plot_->Initialised()) {
    for (int a = 0; a < 2; ++a) {
      record->axes[a].from = plot_->foundFrom[a];
      record->axes[a].to = plot_->foundTo[a];
      doc_->ShowAxis(a);
    }
  }
  doc_->Repaint();
}

void CMCGetSheet::OnOK() {
  CPlotGetSheet::OnOK();
  if (result() != 1) return;  // a page kept the sheet open
  ApplyAxisRanges();
  // Reached only when the sheet really closes with OK; Apply updates the histogram without this
  // call.
  if (doc_) doc_->CircuitChanged();
}

}  // namespace orvx
