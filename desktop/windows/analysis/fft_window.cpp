/*
 * Puts FFT windows over a transient plot on the desktop: a view hosts the document's plot, and a
 * property sheet edits the rows, one row for each curve. The sheet works on its own copy of the
 * rows and keeps a list of working curves beside it, matched by index, so the plot page reports
 * each added, deleted or renamed row through callbacks. ApplyToDocument writes the copy into the
 * document and recomputes. The functions at the end make, list, save, close and reopen windows;
 * those saved with a schematic are opened once, before a new one is made, and are written back
 * only after that opening.
 */
#include "desktop/windows/analysis/fft_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cctype>
#include <new>
#include <span>

#include "catalog/analysis_kinds.h"
#include "circuit/file/result_windows.h"
#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/math/data_windows.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/context/run_flags.h"
#include "plots/curvefit/curve_fit.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/plot_sheet_rules.h"
#include "desktop/plot_view/fft_page.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/plot_view_window.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/schematic_run.h"
#include "shell/services/autorun/usage_file.h"
#include "desktop/windows/analysis/analysis_print_layout_dlg.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/dialogs/windows_dlg.h"

namespace orvx {

namespace {

// A paused run counts as going on too, so the property sheet, the numeric output and new windows
// stay refused until it has ended.
bool RunGoingOn() { return RunFlags().runActive.load() != 0 || RunFlags().runPaused.load() != 0; }

// Compares without regard to case. The sizes are compared first, so the index stays inside both
// strings; the casts are needed because toupper is undefined for negative char values.
bool SameText(const std::string& a, const char* b) {
  const std::string other(b);
  if (a.size() != other.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(other[i])))
      return false;
  return true;
}

// The time-domain curves of the source, in curve order.
std::vector<std::string> TimeCurves(CG2DDoc* source) {
  std::vector<std::string> names;
  if (!source) return names;
  for (const PlotWaveform& c : source->InUseRecords()) {
    // Either test is enough: the curve's own axis mark, or an X expression that is just T or TIME
    // in upper or lower case. An expression such as 2*T passes only through the mark.
    const bool time = c.axisMark[0] == kXKindTime || SameText(c.expressionText[0], "T") ||
                      SameText(c.expressionText[0], "TIME");
    // The Y expression is the name an FFT row stores to find its waveform again, so a curve
    // without one cannot be offered.
    if (time && !c.expressionText[1].empty()) names.push_back(c.expressionText[1]);
  }
  return names;
}

// Null for a null document, for one without a view and for a view of another type, so callers need
// just one test.
CFFTView* ViewOf(CFFTDoc* doc) { return doc ? dynamic_cast<CFFTView*>(doc->view) : nullptr; }

// Each sheet is a local object of ShowProperties; its position and page live here so that they
// outlast it and are shared by the sheets of all FFT windows.
PointI g_sheetPosition{-1, -1};
int g_sheetPage = 0;

}  // namespace

// ---------------------------------------------------------------- view

CFFTView::CFFTView(CFFTDoc* document, QWidget* parent) : CMDIView(document, parent), doc_(document) {
  kind = kKindFFT;
  window_ = new CPlotViewWnd(document, this);
  window_->viewKind = kKindFFT;
  window_->runInProgress = [] { return RunFlags().runActive.load() != 0; };
  window_->runPaused = [] { return RunFlags().runPaused.load() != 0; };
  window_->openProperties = [this] { OpenProperties(); };
  // The window's one sheet holds what a plot element would open.
  window_->openPlotElement = [this](QPoint) { OpenProperties(); };
  setFocusProxy(window_);
  if (doc_) {
    // Both callbacks sit in the document, which can outlive this view, and this one holds the
    // view's address. The destructor and ReleaseDocument therefore clear them.
    doc_->onUpdated = [this] { RefreshFromDocument(); };
    // Qt keeps override cursors on a stack, so every call with true needs one with false, or the
    // wait cursor stays.
    doc_->waitCursor = [](bool on) {
      if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
      else
        QApplication::restoreOverrideCursor();
    };
  }
  InstallCommands();
}

// Deleting the child window takes it off its parent, so Qt does not delete it a second time. The
// document's view pointer is cleared only while it still names this view, since the document may
// have been given another one.
CFFTView::~CFFTView() {
  delete window_;
  window_ = nullptr;
  if (doc_) doc_->onUpdated = nullptr, doc_->waitCursor = nullptr;
  if (doc_ && doc_->view == this) doc_->view = nullptr;
}

// Parts the view from a document that lives on. Afterwards doc_ is null, so a refresh or the
// property sheet returns at once and the destructor leaves the document alone. The base's pointer
// is cleared as well, because the frame's destructor releases the contents of the document it
// finds there.
void CFFTView::ReleaseDocument() {
  if (!doc_) return;
  doc_->onUpdated = nullptr;
  doc_->waitCursor = nullptr;
  if (doc_->view == this) doc_->view = nullptr;
  doc_ = nullptr;
  SetDocument(nullptr);
}

// The plot window is in no layout, so it is given the view's whole area by hand.
void CFFTView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  if (window_) window_->setGeometry(rect());
}

void CFFTView::focusInEvent(QFocusEvent* event) {
  CMDIView::focusInEvent(event);
  if (window_) window_->setFocus();
}

void CFFTView::RefreshFromDocument() {
  if (!doc_) return;
  if (frame) frame->setWindowTitle(QString::fromStdString(doc_->WindowTitle()));
  if (window_) window_->update();
}

void CFFTView::OpenProperties() {
  // The command is disabled during a run, but the plot window's openProperties and openPlotElement
  // callbacks come straight here, so the test is made again.
  if (RunGoingOn()) return;
  CountCommandUse(kCmdProperty);
  ShowProperties(1);
}

// Runs the modal sheet and returns 1 only when it was accepted; 0 also stands for no document.
// OnNewFFTWindow discards its new window on 0.
int CFFTView::ShowProperties(int startPage) {
  if (!doc_) return 0;
  // The pens are made again for the new styles; the source's rows are not
  // edited in its limits dialog meanwhile, and its curves exist for the
  // waveform list.
  if (window_) window_->view.FreeCachedPens();
  doc_->FreeViewGdiObjects();
  auto* source = dynamic_cast<CAnalysisLimitsDoc*>(doc_->parentPlot);
  if (source) {
    if (source->LimitsDialogOpen()) source->CloseLimitsDialog();
    BuildCurvesFromLimits(*source);
  }
  CFFTPropSheet sheet(this, *doc_, startPage);
  const int result = sheet.DoModal();
  // Curves the source made only for the list hold no run: they go again.
  if (source) ReleaseRunDataIfIdle(*source);
  // The fits over the window's curves follow the new curves.
  if (result == 1 && ComputeCurveFits(*doc_, 0) && window_) window_->update();
  // Done whatever the result: an Apply followed by Cancel has changed the rows and put them back,
  // and the title must follow.
  RefreshFromDocument();
  // The side panels' document tabs show the window's new title.
  Services::Windows().RefreshPanels(0x20);
  return result == 1 ? 1 : 0;
}

bool CFFTView::NumericOutputEnabled() const {
  // An analysis of the window's circuit is shown, no run goes on or waits,
  // and there are curves to write.
  return doc_ && doc_->ownerDoc && doc_->parentPlot && !RunGoingOn() && doc_->recordCount > 0;
}

void CFFTView::InstallCommands() {
  RegisterAnalysisWindowCommands(*this, false);
  Commands().On(kCmdProperty, {.run = [this] { OpenProperties(); }, .enabled = [] { return !RunGoingOn(); }});
  Commands().On(kCmdNumericOutput, {.run = [this] { doc_->WriteNumericOutput(); },
                                    .enabled = [this] { return NumericOutputEnabled(); }});
}

bool CFFTView::OnCommand(int id) {
  // The plot's own commands are its window's.
  if (window_ && window_->OnCommand(id)) return true;
  return CMDIView::OnCommand(id);
}

// ---------------------------------------------------------------- frame

CFFTFrame::CFFTFrame() {
  kind = kKindFFT;
  // A closed FFT window is gone with its document (a new one is made from
  // the transient plot again).
  setAttribute(Qt::WA_DeleteOnClose, true);
}

CFFTFrame::~CFFTFrame() {
  // The window's undo records, plot objects and curves go with it; the
  // document is closed by its view.
  if (view)
    if (auto* doc = dynamic_cast<CFFTDoc*>(view->Document())) doc->ReleaseForClose();
}

// ---------------------------------------------------------------- plot page

CFFTPlotPage::CFFTPlotPage(CFFTDoc& document, std::vector<PerformanceRow>& rows)
    : CPropertyPage2(307, "Plot"), doc_(document), rows_(rows) {}

// Null for an id that OnInitDialog has not registered. UpdateControls uses the result untested, so
// the page must be built before it runs.
QWidget* CFFTPlotPage::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

bool CFFTPlotPage::OnInitDialog() {
  auto* layout = new QGridLayout(this);
  curves_ = new QListWidget(this);
  layout->addWidget(new QLabel("Curves", this), 0, 0);
  layout->addWidget(curves_, 1, 0, 6, 1);
  auto* add = new QPushButton("Add", this);
  auto* remove = new QPushButton("Delete", this);
  controls_[kFFTAddCurve] = add;
  controls_[kFFTDeleteCurve] = remove;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  layout->addLayout(buttons, 7, 0);
  auto* waveform = new QComboBox(this);
  auto* window = new QComboBox(this);
  controls_[kFFTWaveformCombo] = waveform;
  controls_[kFFTWindowCombo] = window;
  layout->addWidget(new QLabel("Waveform", this), 0, 1);
  layout->addWidget(waveform, 1, 1);
  layout->addWidget(new QLabel("Window", this), 2, 1);
  layout->addWidget(window, 3, 1);
  functions_ = new QButtonGroup(this);
  auto* grid = new QGridLayout;
  int n = 0;
  for (const int id : {kFFTFunctionMag, kFFTFunctionDb, kFFTFunctionReal, kFFTFunctionIMag, kFFTFunctionPhase,
                       kFFTFunctionHarmn, kFFTFunctionDbHarmn, kFFTFunctionThd, kFFTFunctionIhd}) {
    // The function ids double as button ids, which lets checkedId and idClicked deliver a row's
    // function directly. Each id listed must be in the function table, because its keyword is read
    // without a test. Three go on a line: the fifth, with n = 4, lands in row 1, column 1.
    auto* radio = new QRadioButton(FindFFTFunction(id)->keyword, this);
    functions_->addButton(radio, id);
    controls_[id] = radio;
    grid->addWidget(radio, n / 3, n % 3);
    ++n;
  }
  layout->addLayout(grid, 4, 1);
  auto* label = new QLabel("Reference Frequency", this);
  auto* reference = new QLineEdit(this);
  controls_[kFFTReferenceLabel] = label;
  controls_[kFFTReferenceEdit] = reference;
  layout->addWidget(label, 5, 1);
  layout->addWidget(reference, 6, 1);

  filling_ = true;
  for (const std::string& name : TimeCurves(dynamic_cast<CG2DDoc*>(doc_.parentPlot)))
    waveform->addItem(QString::fromStdString(name));
  // The window's id travels as item data, so a row is matched by id and not by the position in the
  // list.
  for (const DataWindowInfo& w : DataWindowTable()) window->addItem(w.name, w.id);
  for (const PerformanceRow& row : rows_)
    curves_->addItem(
        QString::fromStdString(FFTCurveLabel(row.fft.function, row.fft.window, row.fft.waveform)));
  filling_ = false;
  // Of these signals only currentRowChanged also fires when code makes the change, and that is how
  // setCurrentRow fills the controls. The others (activated, textEdited, idClicked) come from the
  // user alone, so ShowSelectedWaveform can set the controls without writing back into the row.
  QObject::connect(curves_, &QListWidget::currentRowChanged, this, [this](int) { ShowSelectedWaveform(); });
  QObject::connect(waveform, &QComboBox::activated, this, [this](int) { OnWaveformChange(); });
  QObject::connect(window, &QComboBox::activated, this, [this](int) { OnWindowChange(); });
  QObject::connect(reference, &QLineEdit::textEdited, this, [this](const QString&) { OnReferenceChange(); });
  QObject::connect(functions_, &QButtonGroup::idClicked, this, [this](int id) { OnFunctionClicked(id); });
  QObject::connect(add, &QPushButton::clicked, this, [this] { OnAddCurve(); });
  QObject::connect(remove, &QPushButton::clicked, this, [this] { OnDeleteCurve(); });
  if (!rows_.empty()) curves_->setCurrentRow(0);
  UpdateControls();
  return true;
}

// Entry i of the list stands for rows_[i], so both must change together. The pointer goes into the
// vector and does not survive an added or deleted row.
PerformanceRow* CFFTPlotPage::Selected() {
  const int i = curves_ ? curves_->currentRow() : -1;
  return i >= 0 && static_cast<std::size_t>(i) < rows_.size() ? &rows_[static_cast<std::size_t>(i)] : nullptr;
}

// The label is built from function, window and waveform, so callers change the row first. The
// rowsChanged call then brings the sheet's working curves up to date.
void CFFTPlotPage::RefreshLabels() {
  const int i = curves_->currentRow();
  if (PerformanceRow* row = Selected())
    if (QListWidgetItem* item = curves_->item(i))
      item->setText(
          QString::fromStdString(FFTCurveLabel(row->fft.function, row->fft.window, row->fft.waveform)));
  if (rowsChanged) rowsChanged();
}

void CFFTPlotPage::ShowSelectedWaveform() {
  PerformanceRow* row = Selected();
  if (!row || filling_) {
    UpdateControls();
    return;
  }
  filling_ = true;
  modified_ = true;
  auto* waveform = Item<QComboBox>(kFFTWaveformCombo);
  const int at = waveform->findText(QString::fromStdString(row->fft.waveform), Qt::MatchExactly);
  // A row may name a waveform the source no longer has. It then takes the first one offered, in
  // the row itself and not just in the combo; with an empty list the row keeps its name.
  if (at >= 0) {
    waveform->setCurrentIndex(at);
  } else if (waveform->count() > 0) {
    waveform->setCurrentIndex(0);
    row->fft.waveform = waveform->itemText(0).toStdString();
    RefreshLabels();
  }
  auto* window = Item<QComboBox>(kFFTWindowCombo);
  // findData gives -1 for an unknown window id, which leaves the combo without a selection.
  window->setCurrentIndex(window->findData(row->fft.window));
  if (QAbstractButton* b = functions_->button(row->fft.function)) b->setChecked(true);
  Item<QLineEdit>(kFFTReferenceEdit)->setText(QString::fromStdString(row->fft.refText));
  filling_ = false;
  UpdateControls();
}

void CFFTPlotPage::UpdateControls() {
  // With no button checked the id is -1; the test of info for null then leaves the reference edit
  // disabled.
  const int f = functions_ ? functions_->checkedId() : -1;
  const FFTFunctionInfo* info = FindFFTFunction(f);
  Item<QLineEdit>(kFFTReferenceEdit)->setEnabled(info && info->needsReference);
  // The last row stays.
  Control(kFFTDeleteCurve)->setEnabled(Selected() != nullptr && rows_.size() > 1);
}

void CFFTPlotPage::OnWaveformChange() {
  PerformanceRow* row = Selected();
  auto* waveform = Item<QComboBox>(kFFTWaveformCombo);
  if (!row || waveform->currentIndex() < 0) return;
  row->fft.waveform = waveform->currentText().toStdString();
  modified_ = true;
  RefreshLabels();
}

void CFFTPlotPage::OnWindowChange() {
  PerformanceRow* row = Selected();
  if (!row) return;
  modified_ = true;
  auto* window = Item<QComboBox>(kFFTWindowCombo);
  row->fft.window = window->currentIndex() >= 0 ? window->currentData().toInt() : -1;
  RefreshLabels();
}

// Stores the typed text while a waveform is chosen. The labels are not refreshed, because the
// reference is no part of them.
void CFFTPlotPage::OnReferenceChange() {
  PerformanceRow* row = Selected();
  if (!row) return;
  modified_ = true;
  if (Item<QComboBox>(kFFTWaveformCombo)->currentIndex() >= 0)
    row->fft.refText = Item<QLineEdit>(kFFTReferenceEdit)->text().toStdString();
}

void CFFTPlotPage::OnFunctionClicked(int id) {
  PerformanceRow* row = Selected();
  if (!row) return;
  modified_ = true;
  row->fft.function = id;
  auto* window = Item<QComboBox>(kFFTWindowCombo);
  row->fft.window = window->currentIndex() >= 0 ? window->currentData().toInt() : -1;
  // Magnitudes read best on a logarithmic axis, levels and phases on a
  // linear one; the real and imaginary parts keep the axis as it is.
  int linear = -1;
  if (id == kFFTFunctionMag || id == kFFTFunctionHarmn) linear = 0;
  if (id == kFFTFunctionDb || id == kFFTFunctionThd || id == kFFTFunctionDbHarmn || id == kFFTFunctionIhd ||
      id == kFFTFunctionPhase)
    linear = 1;
  // Rows of one plot group share the axis, so the whole group follows the clicked function. A
  // negative yLinear counts as linear: with -1, a click on the magnitude sets 0, while a click on
  // dB finds it linear already and leaves -1. RefreshLabels below passes the change on to the
  // working curves.
  if (linear >= 0)
    for (PerformanceRow& r : rows_)
      if (r.plotGroup == row->plotGroup && (r.yLinear < 0 ? 1 : r.yLinear) != linear) {
        // When the axis turns logarithmic, a fixed range from 0.01 to 10 is kept, while 0 to 10 or
        // 5 to 5 switches the automatic Y scale on.
        r.yLinear = linear;
        // A logarithmic range must be positive.
        if (linear == 0 && !(r.ranges[1] > 0 && r.ranges[3] > r.ranges[1])) r.autoScale[1] = 1;
      }
  RefreshLabels();
  UpdateControls();
}

void CFFTPlotPage::OnAddCurve() {
  const std::vector<std::string> names = TimeCurves(dynamic_cast<CG2DDoc*>(doc_.parentPlot));
  PerformanceRow row;
  row.fft.waveform = names.empty() ? std::string() : names.front();
  // The new row starts with the style of the curve it transforms, if the source has that curve.
  if (auto* source = dynamic_cast<CG2DDoc*>(doc_.parentPlot))
    if (const int i = FindCurveByName(*source, row.fft.waveform); i >= 0)
      row.style = source->plotRecords[i].style;
  // Takes the smallest free id from 1 up: with 1, 2 and 4 in use the new row gets 3. CopiesMade
  // pairs rows and curves by this id, so it must be unique.
  std::int32_t id = 1;
  while (std::any_of(rows_.begin(), rows_.end(), [id](const PerformanceRow& r) { return r.rowId == id; }))
    ++id;
  row.rowId = id;
  const int from = curves_->currentRow();
  rows_.push_back(row);
  modified_ = true;
  // The sheet makes its working curve before the list entry is added and selected, so everything
  // the selection sets off finds one curve per row.
  if (rowAdded) rowAdded(from);
  curves_->addItem(QString::fromStdString(FFTCurveLabel(row.fft.function, row.fft.window, row.fft.waveform)));
  curves_->setCurrentRow(curves_->count() - 1);
}

void CFFTPlotPage::OnDeleteCurve() {
  const int i = curves_->currentRow();
  if (i < 0 || static_cast<std::size_t>(i) >= rows_.size() || rows_.size() < 2) return;
  rows_.erase(rows_.begin() + i);
  modified_ = true;
  if (rowDeleted) rowDeleted(i);
  delete curves_->takeItem(i);
  UpdateControls();
}

// ---------------------------------------------------------------- sheet

CFFTPropSheet::CFFTPropSheet(QWidget* parent, CFFTDoc& document, int startPage)
    : CG2DPropSheet(parent, &document, "FFT Window Properties", &g_sheetPosition, &g_sheetPage),
      fftDoc_(document),
      rows_(document.rows),
      openedRows_(document.rows) {
  // The page gets a reference to the sheet's copy of the rows, so its edits reach the document
  // only through ApplyToDocument. openedRows_ stays untouched for Cancel.
  plot_ = new CFFTPlotPage(fftDoc_, rows_);
  plot_->rowAdded = [this](int from) { RowAdded(from); };
  plot_->rowDeleted = [this](int row) { RowDeleted(row); };
  plot_->rowsChanged = [this] { RowsChanged(); };
  parametersPage_ = new CFFTPage(this, kKindFFT);
  AddPage(plot_);
  // The format and colour pages show one working curve per row (rows the
  // plot page adds or deletes too).
  CG2DFormatPage* format = nullptr;
  // Both pointers stay null when no curve is listed, which is why the row callbacks test the pages
  // before using them.
  CG2DColorPage* colour = nullptr;
  if (Copies().listedCount > 0) {
    format = new CG2DFormatPage(this, kFormatPageTemplate);
    colour = new CG2DColorPage(this);
    AddPage(format);
    AddPage(colour);
  }
  // This page must stay last but one, with the scope page after it, because the start page is
  // worked out as PageCount() - 2: index 3 of five pages, or 1 of three without format and colour.
  AddPage(parametersPage_);
  auto* scope = new CG2DScopePage(this);
  AddPage(scope);
  UseSharedPages(format, colour, scope);
  // The FFT page when the parameters were refused, the plot page for a new
  // window; else the page last shown.
  if (startPage == kPlotSheetFftPage)
    g_sheetPage = PageCount() - 2;
  else if (startPage == 2)
    g_sheetPage = 0;
  SetActivePage(g_sheetPage);
}

namespace {

// Even indexes belong to the X axis and odd ones to Y; StoreEditsIntoRows relies on this when it
// steps through them by two.
std::array<double, 8> ScaleOf(const PlotWaveform& c) {
  return {c.rangeLow[0], c.rangeLow[1], c.rangeHigh[0], c.rangeHigh[1],
          c.gridStep[0], c.gridStep[1], c.boldStep[0],  c.boldStep[1]};
}

}  // namespace

void CFFTPropSheet::CopiesMade() {
  PlotSheetCopies& copies = Copies();
  // A copy leaves out the row id and the bold step: the document's curves
  // (in row order) have them.
  const std::size_t made = std::min(copies.work.size(), static_cast<std::size_t>(fftDoc_.recordCount));
  // The count is the smaller of the two lists, so neither is read past its end.
  for (std::size_t i = 0; i < made; ++i) {
    const PlotWaveform& c = fftDoc_.plotRecords[i];
    copies.work[i].rowId = c.rowId;
    for (int a = 0; a < 2; ++a) copies.work[i].boldStep[a] = c.boldStep[a];
  }
  // One working curve per row, in row order: the document's curve of the
  // row, else one made from the row.
  PlotRecordCopy work;
  work.reserve(rows_.size());
  for (const PerformanceRow& row : rows_) {
    work.emplace_back();
    // Matching by id keeps a curve with its row when the order differs. The curve is moved out, so
    // a second row with the same id would get an emptied one.
    const auto it = std::find_if(copies.work.begin(), copies.work.end(),
                                 [&row](const PlotWaveform& c) { return c.rowId == row.rowId; });
    if (it != copies.work.end())
      work.back() = std::move(*it);
    else
      fftDoc_.SetupCurveFromRow(work.back(), row, false);
  }
  copies.work = std::move(work);
  copies.listedCount = copies.recordCount = static_cast<int>(copies.work.size());
  copies.rangeChanged.assign(copies.work.size(), {0, 0});
  copies.scaleTypeChanged.assign(copies.work.size(), {0, 0});
  // The scales as made are the baseline StoreEditsIntoRows compares with; rowAxes_ does the same
  // for the axis kind in RowsChanged. Both must match the working curves index by index.
  madeScales_.clear();
  for (const PlotWaveform& c : copies.work) madeScales_.push_back(ScaleOf(c));
  rowAxes_.clear();
  for (const PerformanceRow& row : rows_) rowAxes_.push_back(row.yLinear);
}

// Expects the new row at the end of rows_, where the plot page has just put it. The curve, its
// baseline scale, its axis kind and its change flags are all appended, so the indexes stay in
// step.
void CFFTPropSheet::RowAdded(int from) {
  PlotSheetCopies& copies = Copies();
  if (rows_.empty()) return;
  copies.work.emplace_back();
  fftDoc_.SetupCurveFromRow(copies.work.back(), rows_.back(), false);
  madeScales_.push_back(ScaleOf(copies.work.back()));
  rowAxes_.push_back(rows_.back().yLinear);
  copies.listedCount = copies.recordCount = static_cast<int>(copies.work.size());
  copies.rangeChanged.resize(copies.work.size(), {0, 0});
  copies.scaleTypeChanged.resize(copies.work.size(), {0, 0});
  if (ColorPage() && ColorPage()->Initialised()) ColorPage()->CurveAdded(from, &rows_.back().style);
  if (FormatPage() && FormatPage()->Initialised()) FormatPage()->Refresh();
}

void CFFTPropSheet::RowDeleted(int row) {
  PlotSheetCopies& copies = Copies();
  if (row < 0 || static_cast<std::size_t>(row) >= copies.work.size()) return;
  copies.work.erase(copies.work.begin() + row);
  madeScales_.erase(madeScales_.begin() + row);
  if (static_cast<std::size_t>(row) < rowAxes_.size()) rowAxes_.erase(rowAxes_.begin() + row);
  copies.listedCount = copies.recordCount = static_cast<int>(copies.work.size());
  copies.rangeChanged.resize(copies.work.size());
  copies.scaleTypeChanged.resize(copies.work.size());
  // Keeps the selection on an existing curve: with the last of three selected, index 2 becomes 1
  // after a deletion. The inner max keeps the upper bound from falling below zero, which
  // std::clamp does not allow.
  selectedCurve = std::clamp(selectedCurve, 0, std::max(0, copies.listedCount - 1));
  if (ColorPage() && ColorPage()->Initialised()) ColorPage()->CurveDeleted(row);
  if (FormatPage() && FormatPage()->Initialised()) FormatPage()->Refresh();
}

void CFFTPropSheet::RowsChanged() {
  // The names the pages list and the axis kinds the functions chose.
  PlotRecordCopy& work = Copies().work;
  for (std::size_t i = 0; i < work.size() && i < rows_.size(); ++i) {
    const PerformanceRow& row = rows_[i];
    work[i].expressionText[1] = work[i].label[1] =
        FFTCurveLabel(row.fft.function, row.fft.window, row.fft.waveform);
    // The axis kind is copied only when the row's value has changed since it was last seen. A mere
    // change of name or window thus leaves an axis kind set on another page alone, and a negative
    // value never reaches the curve.
    if (i < rowAxes_.size() && row.yLinear != rowAxes_[i]) {
      rowAxes_[i] = row.yLinear;
      if (row.yLinear >= 0) work[i].axisLinear[1] = row.yLinear;
    }
  }
  if (ColorPage() && ColorPage()->Initialised()) ColorPage()->RefreshNames();
  if (FormatPage() && FormatPage()->Initialised()) FormatPage()->Refresh();
}

void CFFTPropSheet::StoreEditsIntoRows() {
  PlotRecordCopy& work = Copies().work;
  // The colour page keeps its edits in its items until it applies them.
  if (CG2DColorPage* colour = ColorPage(); colour && colour->Initialised())
    for (int k = 0; k < colour->CurveItemCount() && static_cast<std::size_t>(k) < work.size(); ++k)
      work[static_cast<std::size_t>(k)].style = colour->CurveItemStyle(k, true);
  // One flag per curve and axis, set by an exact comparison with the baseline. If the Y maximum
  // goes from 10 to 20, element 3 differs and the curve's flags become {0, 1}.
  std::vector<std::array<std::int32_t, 2>> edited(work.size(), {0, 0});
  for (std::size_t i = 0; i < work.size() && i < madeScales_.size(); ++i) {
    const std::array<double, 8> now = ScaleOf(work[i]);
    for (int a = 0; a < 2; ++a)
      for (int k = a; k < 8; k += 2)
        if (now[static_cast<std::size_t>(k)] != madeScales_[i][static_cast<std::size_t>(k)]) edited[i][a] = 1;
  }
  CFFTDoc::StoreCurvesIntoRows(rows_, std::span<const PlotWaveform>(work.data(), work.size()), edited);
}

void CFFTPropSheet::ApplyToDocument() {
  // The rows go in first, because the reset and the recompute work on the document and not on the
  // sheet.
  fftDoc_.rows = rows_;
  fftDoc_.ResetFFT();
  fftDoc_.UpdateFFT(1);
  if (CFFTView* view = ViewOf(&fftDoc_)) view->RefreshFromDocument();
}

void CFFTPropSheet::OnOK() {
  // The baseline scales are not renewed here, so if the base does not accept, the same edits are
  // found again at the next OK. The document is written only after acceptance.
  StoreEditsIntoRows();
  CG2DPropSheet::OnOK();
  if (Accepted()) ApplyToDocument();
}

void CFFTPropSheet::OnApplyNow() {
  // The pages' edits go into the rows before the plot sheet's apply copies
  // the document's curves back over the working ones.
  StoreEditsIntoRows();
  CG2DPropSheet::OnApplyNow();
  ApplyToDocument();
  // The pages go on over the curves just made.
  if (Copies().Make(fftDoc_) != 0)
    ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(nullptr), kErrOutOfMemory);
  // This also makes the current scales the new baseline; otherwise edits already applied would
  // count as edits again at the next Apply or OK.
  CopiesMade();
  RefreshPages();
}

void CFFTPropSheet::OnCancel() {
  if (Ended()) return;
  // The pages put back what they found first (the FFT page its parameters).
  CG2DPropSheet::OnCancel();
  // Without an Apply the document was never changed, and after acceptance the changes stay.
  // Otherwise the rows from the opening of the sheet come back, which undoes several Applies at
  // once.
  if (!Applied() || Accepted()) return;
  rows_ = openedRows_;
  ApplyToDocument();
}

// ---------------------------------------------------------------- commands

bool NewFFTWindowEnabled(CG2DDoc* source) {
  return source && source->analysisKind == kAnalysisTransient && !RunGoingOn();
}

CFFTDoc* OnNewFFTWindow(CG2DDoc& source) {
  if (!NewFFTWindowEnabled(&source)) return nullptr;
  // The file's windows first, so that a save keeps them beside the new one.
  OpenSavedFFTWindows(source);
  auto* doc = dynamic_cast<CFFTDoc*>(CreateAnalysisChildDocument(&source, kKindFFT, nullptr));
  CFFTView* view = ViewOf(doc);
  if (!doc || !view) return nullptr;
  doc->BindToSource(source);
  // If the document has no rows after binding, it gets one on the source's first time curve, or
  // one with an empty waveform when there is none.
  if (doc->rows.empty()) {
    const std::vector<std::string> names = TimeCurves(&source);
    doc->AddFFTRow(names.empty() ? std::string() : names.front());
  }
  // The curves are computed before the sheet opens, since it works on copies of them and leaves
  // out the format and colour pages when none is listed.
  doc->UpdateFFT(0);
  view->ShowAndLayoutFrame(1, 1);
  view->SetToolMode(kCmdSelect);
  view->RefreshFromDocument();
  if (!view->ShowProperties(2)) {
    // Out of the circuit's list at once; the window and the document go
    // when the frame is deleted.
    if (doc->ownerDoc) doc->ownerDoc->RemoveResultDocument(doc);
    if (CMDIFrame* frame = view->frame) frame->close();
    return nullptr;
  }
  return doc;
}

// Returns a list of its own in the order of the circuit's results, empty for a null circuit.
// ShowFFTWindow counts its n in this order.
std::vector<CFFTDoc*> FFTWindowsOf(CCTDoc* circuit) {
  std::vector<CFFTDoc*> out;
  if (!circuit) return out;
  for (CANDoc* d : circuit->resultDocs[kAnalysisTransient][kResultsFFT])
    if (auto* fft = dynamic_cast<CFFTDoc*>(d)) out.push_back(fft);
  return out;
}

void ShowFFTWindow(CCTDoc* circuit, int n) {
  const std::vector<CFFTDoc*> list = FFTWindowsOf(circuit);
  if (n < 0 || static_cast<std::size_t>(n) >= list.size()) return;
  // A document whose window was closed with the analysis has no view, so nothing is shown for it.
  if (CFFTView* view = ViewOf(list[static_cast<std::size_t>(n)])) view->ShowAndLayoutFrame(1, 0);
}

void OpenFFTWindowList(CCTDoc* circuit, QWidget* owner) {
  // The windows are passed as a function and not as a finished list, so the dialog can ask again
  // after one has been closed.
  RunResultWindowList([circuit] { return FFTWindowsOf(circuit); },
                      [](CFFTDoc& doc) { return doc.WindowTitle(); }, owner);
}

void OpenSavedFFTWindows(CG2DDoc& plot) {
  auto* run = dynamic_cast<CSchematicRunDoc*>(plot.ownerDoc);
  // Saved windows belong to a schematic, so a plot whose owner is no schematic run has none to
  // open.
  if (!run || plot.analysisKind != kAnalysisTransient) return;
  ResultWindows& saved = ResultWindowsOf(run->Schematic());
  if (saved.fftWindowsOpened) return;
  // Set before the first window is made, so neither a call from within the loop nor a later one
  // opens the records twice, even if all the windows have been closed since.
  saved.fftWindowsOpened = true;
  for (const std::unique_ptr<FFTWindow>& w : saved.fft) {
    auto* doc = dynamic_cast<CFFTDoc*>(CreateAnalysisChildDocument(&plot, kKindFFT, nullptr));
    CFFTView* view = ViewOf(doc);
    // A record whose window cannot be made is passed over, and the others still open.
    if (!doc || !view) continue;
    doc->BindToSource(plot);
    FFTDocumentFromRecord(*doc, *w);
    view->ShowAndLayoutFrame(0, 1);
    view->SetToolMode(kCmdSelect);
    view->RefreshFromDocument();
  }
}

void StoreFFTWindows(CCirDoc& schematic) {
  ResultWindows& saved = ResultWindowsOf(schematic);
  // Windows that were never opened exist only as these records, so they must stay. Once opened,
  // the list is rebuilt from the documents: of two saved windows, one closed since, one record
  // remains.
  if (!saved.fftWindowsOpened) return;
  CSchematicRunDoc* run = SchematicRunDocumentOf(schematic);
  saved.fft.clear();
  for (CFFTDoc* doc : FFTWindowsOf(run)) {
    auto w = std::make_unique<FFTWindow>();
    FFTRecordFromDocument(*w, *doc);
    saved.fft.push_back(std::move(w));
  }
}

void CloseFFTWindowWithAnalysis(CFFTDoc& doc) {
  CFFTView* view = ViewOf(&doc);
  if (!view) return;
  // Marks the document as kept before the frame closes. ReleaseDocument then clears doc.view,
  // which ReopenFFTWindow requires to be null.
  doc.keptByCircuit = true;
  // The frame's own close would take the document with it.
  Services::Windows().CloseFrameKeepDocument(view);
  view->ReleaseDocument();
}

void ReopenFFTWindow(CFFTDoc& doc) {
  auto* source = dynamic_cast<CG2DDoc*>(doc.parentPlot);
  // A document that still has a window, or whose parent is no 2D plot, is left as it is.
  if (doc.view || !source) return;
  auto* view = dynamic_cast<CFFTView*>(CreateFrameAndView(&doc, nullptr));
  if (!view) return;
  // Cleared only once the new view exists, so after a failed attempt the document is still marked
  // as kept and can be reopened later.
  doc.keptByCircuit = false;
  doc.BindToSource(*source);
  view->ShowAndLayoutFrame(0, 1);
  view->SetToolMode(kCmdSelect);
  view->RefreshFromDocument();
  Services::Windows().RefreshDocumentTabs(0);
}

void InstallFFTWindows() {
  // With nothrow a failed allocation gives null instead of an exception, which the callers' tests
  // of the created document catch.
  SetDocumentTemplate(kKindFFT, []() -> CDoc* { return new (std::nothrow) CFFTDoc(); });
}

}  // namespace orvx
