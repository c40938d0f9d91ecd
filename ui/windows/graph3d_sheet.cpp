/*
 * Edits a 3D plot document through a sheet of two pages, one for the curve and title and one for
 * the display options. Each page reads the document in OnInitDialog and keeps the values it found,
 * writes its controls back in OnOK, and restores the kept values in OnCancel. The pages change
 * only the document; the sheet then refreshes the view, so its handlers call the base class first.
 * The pages and the sheet share one document pointer, which may be null, and then the controls
 * exist but nothing is read or written.
 */
#include "ui/windows/graph3d_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>

#include "core/resources/resource_texts.h"
#include "engine/context/documents.h"
#include "ui/windows/graph3d_window.h"

namespace orvx {

namespace {

inline constexpr int kG3DSheetCaption = 13850;
// Added to the record index in the combo's item data. A combo without a selection yields 0, which
// becomes -10 once the base is taken off and so cannot pass for record 0.
inline constexpr int kCurveItemBase = 10;
inline constexpr std::size_t kTitleLimit = 160;

PointI g_sheetPosition{-1, -1};
// Shared by all sheets through its address, so a sheet can open on the page used last.
int g_sheetPage = 0;

std::string SheetCaption(const CG3DDoc* doc) {
  char format[256] = {};
  LoadResText(format, sizeof format, kG3DSheetCaption);
  char buffer[512];
  // The resource text serves as the printf format and gets one string, the owner's path, or ""
  // without an owner. A result longer than 511 characters is cut.
  std::snprintf(buffer, sizeof buffer, format, doc && doc->ownerDoc ? doc->ownerDoc->pathName.c_str() : "");
  return buffer;
}

// Names the control by its numeric id, so that it can be found through its object name, and
// returns it in its own type for direct assignment.
template <class W>
W* Place(QWidget* parent, W* w, int id, int x, int y, int width) {
  w->setObjectName(QString::number(id));
  w->setGeometry(x, y, width, 24);
  (void)parent;
  return w;
}

void Label(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setGeometry(x, y, 110, 24);
}

}  // namespace

CG3DPlotPage::CG3DPlotPage(CG3DDoc* document) : CPropertyPage2(kG3DPlotTemplate, "Plot"), doc_(document) {
  // The controls are placed by hand; the page keeps room for all of them.
  setMinimumSize(440, 210);
}

bool CG3DPlotPage::OnInitDialog() {
  loading_ = true;
  Label(this, "Curve:", 10, 10);
  curve_ = Place(this, new QComboBox(this), kG3DCurveCombo, 120, 10, 300);
  Label(this, "X variable:", 10, 44);
  xVariable_ = Place(this, new QComboBox(this), kG3DXVariableCombo, 120, 44, 300);
  Label(this, "Z variable:", 10, 78);
  zVariable_ = Place(this, new QComboBox(this), kG3DZVariableCombo, 120, 78, 300);
  Label(this, "Title:", 10, 112);
  title_ = Place(this, new QLineEdit(this), kG3DTitleEdit, 120, 112, 300);
  title_->setMaxLength(static_cast<int>(kTitleLimit));
  generated_ = Place(this, new QCheckBox(QStringLiteral("Generate title"), this), kG3DGeneratedTitleBox, 120, 146, 200);
  flipZ_ = Place(this, new QCheckBox(QStringLiteral("FlipZ"), this), kG3DFlipZBox, 120, 176, 200);
  if (!doc_) return true;
  // Taken once, when the page is set up, and not renewed by OnOK. OnCancel therefore goes back to
  // these values even if OnOK has written others in between.
  savedTitle_ = doc_->titleText;
  savedGenerated_ = doc_->generatedTitle;
  savedExpression_ = doc_->settings.expression;
  savedExpressionX_ = doc_->settings.expressionX;
  savedFlipZ_ = doc_->settings.flipZ;
  generated_->setChecked(doc_->generatedTitle);
  flipZ_->setChecked(doc_->settings.flipZ != 0);

  // One entry per curve of the analysis plot, its Y expression shown.
  const int chosen = doc_->FindCurve();
  if (auto* source = dynamic_cast<CG2DDoc*>(doc_->parentPlot)) {
    // Both counts bound the loop, as they do in WriteChoices, so a record beyond either one is
    // never read.
    for (int i = 0; i < source->recordCount && i < source->recordTotal; ++i)
      curve_->addItem(QString::fromStdString(source->plotRecords[i].expressionText[1]), kCurveItemBase + i);
  }
  // If the document's curve is not among the items, findData gives -1 and the first curve is
  // selected.
  const int at = curve_->findData(kCurveItemBase + chosen);
  curve_->setCurrentIndex(at >= 0 ? at : 0);
  // The axes follow the curve's X and what the runs vary in.
  xVariable_->addItem(QString::fromStdString(doc_->axisTitle[0].empty() ? "X" : doc_->axisTitle[0]));
  zVariable_->addItem(QString::fromStdString(doc_->axisTitle[2].empty() ? "Run" : doc_->axisTitle[2]));
  // Both axis combos only inform: each holds a single entry and cannot be changed.
  xVariable_->setEnabled(false);
  zVariable_->setEnabled(false);

  if (doc_->generatedTitle) GenerateTitle();
  else title_->setText(QString::fromStdString(doc_->titleText));
  title_->setReadOnly(doc_->generatedTitle);
  // Ticking the box replaces a typed title at once. Clearing it leaves the generated text in place
  // as a start for editing.
  connect(generated_, &QCheckBox::clicked, this, [this](bool on) {
    title_->setReadOnly(on);
    if (on) GenerateTitle();
  });
  connect(curve_, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_ && generated_->isChecked()) GenerateTitle();
  });
  loading_ = false;
  return true;
}

// Also used by GenerateTitle for a temporary change, so any further field written here must be
// covered by what that method puts back.
void CG3DPlotPage::WriteChoices(CG3DDoc& doc) const {
  doc.settings.flipZ = flipZ_->isChecked() ? 1 : 0;
  auto* source = dynamic_cast<CG2DDoc*>(doc.parentPlot);
  // Item data 12 means record 2. Without a valid curve the expressions stay as they were, while
  // the Z flip above is still taken over.
  const int curve = curve_->currentData().toInt() - kCurveItemBase;
  if (source && curve >= 0 && curve < source->recordCount && curve < source->recordTotal) {
    doc.settings.performance = 0;
    doc.settings.expression = source->plotRecords[curve].expressionText[1];
    doc.settings.expressionX = source->plotRecords[curve].expressionText[0];
  }
}

// The title the document would build for the page's choices, the
// document's own choices kept.
void CG3DPlotPage::GenerateTitle() {
  if (!doc_) return;
  // TitleText works on the document itself, so the page's choices are written into it for the one
  // call. The settings, source curve and axis titles are copied first and put back afterwards.
  const Graph3DSettings kept = doc_->settings;
  const int source = doc_->sourceCurve;
  std::string axisKept[3] = {doc_->axisTitle[0], doc_->axisTitle[1], doc_->axisTitle[2]};
  WriteChoices(*doc_);
  // The value axis is named after the curve's Y expression.
  doc_->axisTitle[1] = doc_->settings.expression;
  const std::string text = doc_->TitleText(true);
  doc_->settings = kept;
  doc_->sourceCurve = source;
  for (int a = 0; a < 3; ++a) doc_->axisTitle[a] = axisKept[a];
  // Setting the text would move the cursor and clear the undo history, so an unchanged title is
  // left alone.
  if (title_->text().toStdString() != text) title_->setText(QString::fromStdString(text));
}

void CG3DPlotPage::OnOK() {
  if (!doc_) return;
  WriteChoices(*doc_);
  doc_->generatedTitle = generated_->isChecked();
  // The field holds the generated title too, so this one line serves both cases.
  doc_->titleText = title_->text().toStdString().substr(0, kTitleLimit);
}

void CG3DPlotPage::OnCancel() {
  if (!doc_) return;
  doc_->settings.expression = savedExpression_;
  doc_->settings.expressionX = savedExpressionX_;
  doc_->settings.flipZ = savedFlipZ_;
  doc_->titleText = savedTitle_;
  doc_->generatedTitle = savedGenerated_;
}

CG3DOptionsPage::CG3DOptionsPage(CG3DDoc* document)
    : CPropertyPage2(kG3DOptionsTemplate, "Options"), doc_(document) {
  setMinimumSize(440, 210);
}

// Maps a box index to its setting. The order must match kNames in OnInitDialog, and CheckIsolines
// relies on index 5 being the iso-lines. Needs a document and an index from 0 to
// kG3DOptionBoxCount - 1.
std::int32_t* CG3DOptionsPage::Flag(int i) const {
  Graph3DSettings& s = doc_->settings;
  std::int32_t* flags[kG3DOptionBoxCount] = {&s.contour, &s.axisBackground, &s.axes,       &s.grid,
                                             &s.scales,  &s.isolines,       &s.flashCursor};
  return flags[i];
}

int CG3DOptionsPage::PatchCount(const std::string& text) {
  // A nonzero result is used as it is. Zero means the text was not accepted, and the code below
  // finds out why.
  if (const int n = ParsePatches(text)) return n;
  const char* begin = text.c_str();
  char* end = nullptr;
  const long n = std::strtol(begin, &end, 10);
  // Text without a leading number, such as "abc", leaves end at begin and gives 2, as does "-5". A
  // number above the limit gives the limit, and so does one too large for long, because strtol
  // then returns the largest long.
  return end != begin && n > kGraph3DMaxPatches ? kGraph3DMaxPatches : 2;
}

void CG3DOptionsPage::CheckIsolines() {
  // The boxes are null until OnInitDialog has run. Only the box changes here; the document follows
  // in OnOK.
  if (boxes_[5]) boxes_[5]->setChecked(true);
}

bool CG3DOptionsPage::OnInitDialog() {
  static const char* const kNames[kG3DOptionBoxCount] = {"Contour", "Axis Background", "Axes",        "Grid",
                                                         "Scales",  "Isolines",        "Flash Cursor"};
  for (int i = 0; i < kG3DOptionBoxCount; ++i) {
    boxes_[i] = Place(this, new QCheckBox(QString::fromLatin1(kNames[i]), this), kG3DOptionBoxFirst + i, 10,
                      10 + 26 * (i % 4), 180);
    // The first four boxes form the left column and the rest move to the right one. Box 5 is
    // placed at y = 10 + 26 * 1 = 36 and then moved to x = 200 at the same height.
    if (i >= 4) boxes_[i]->move(200, 10 + 26 * (i - 4));
  }
  Label(this, "Patches X:", 10, 124);
  patches_[0] = Place(this, new QLineEdit(this), kG3DPatchesXEdit, 120, 124, 80);
  Label(this, "Patches Z:", 10, 154);
  patches_[1] = Place(this, new QLineEdit(this), kG3DPatchesZEdit, 120, 154, 80);
  if (!doc_) return true;
  for (int i = 0; i < kG3DOptionBoxCount; ++i) {
    // The raw value is kept for OnCancel, since a box can only give back 0 or 1.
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

CG3DGetSheet::CG3DGetSheet(CG3DView* view, int mode)
    : CPropertySheet2(SheetCaption(view ? view->Graph() : nullptr), &g_sheetPosition, view, &g_sheetPage),
      mode_(mode),
      view_(view),
      doc_(view ? view->Graph() : nullptr) {
  // A plot just added starts on the Plot page, index 0 because it is added first below, whatever
  // page was used last.
  if (mode == kG3DSheetCreation) g_sheetPage = 0;
  plot_ = new CG3DPlotPage(doc_);
  options_ = new CG3DOptionsPage(doc_);
  AddPage(plot_);
  AddPage(options_);
}

// Runs after the pages have written their boxes, so for a surface without colours it overrides a
// cleared "Isolines" box.
void CG3DGetSheet::Rebuild() {
  if (!doc_ || !view_) return;
  // Without colours the surface shows its iso-lines.
  if (doc_->settings.color == 0) doc_->settings.isolines = 1;
  view_->Refresh();
}

void CG3DGetSheet::OnApplyNow() {
  // The base call lets the pages write their choices first; a refresh before it would draw the old
  // settings.
  CPropertySheet2::OnApplyNow();
  Rebuild();
}

void CG3DGetSheet::OnCancel() {
  if (!doc_ || !view_) {
    CPropertySheet2::OnCancel();
    return;
  }
  CPropertySheet2::OnCancel();
  // The view is drawn again from the restored values only when the sheet was opened for an
  // existing plot's properties, not in creation mode.
  if (mode_ == kG3DSheetProperties) view_->Refresh();
}

void CG3DGetSheet::OnOK() {
  CPropertySheet2::OnOK();
  if (result() != 1) return;  // a page kept the sheet open
  Rebuild();
}

}  // namespace orvx
