/*
 * Frames a device plot and edits the limits behind it. The frame gets its view from a maker that
 * has to be set before the frame is constructed, and ShowPlot then swaps runs: DropPlot releases
 * the old one, the new one is held by shared pointer, and its document is bound and shown. The
 * limits dialog works directly on the caller's strings and reaches the analysis through optional
 * callbacks.
 */
#include "desktop/schematic_render/device_plot_dlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "catalog/analysis_kinds.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "engine/context/analysis_doc.h"

namespace orvx {

namespace {
DevicePlotContentMaker& ContentMaker() {
  // Made on first use, so a maker can be set even while other static objects are being
  // initialized.
  static DevicePlotContentMaker maker;
  return maker;
}

}  // namespace

// The curve colours a new plot frame starts from (0x00BBGGRR).
void CDevicePlotDlg::ResetCurveStyles() {
  // The loop below reads one colour per style, so the table needs at least kDevicePlotStyles
  // entries.
  static const ColorValue kColours[] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x004080, 0x808000, 0x008080, 0x000000};
  CurveStyle styles[kDevicePlotStyles];
  for (int i = 0; i < kDevicePlotStyles; ++i) {
    styles[i].lineColor = kColours[i];
    styles[i].lineWidth = 2;
  }
  ResetDevicePlotCurveStyles(styles, kDevicePlotStyles);
}

void SetDevicePlotContentMaker(DevicePlotContentMaker maker) { ContentMaker() = std::move(maker); }

CDevicePlotDlg::CDevicePlotDlg(QWidget* parent) : CPlotDlg(parent) {
  // Qt deletes the frame when it closes, so it has to be created with new and not be used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  // With no maker set there is no content, and the frame is hosted without a view or bar.
  if (ContentMaker()) content_ = ContentMaker()(*this);
  QWidget* view = content_ ? content_->View() : nullptr;
  HostView(view, kKindAttributePlot, content_ ? content_->Bar() : nullptr);
  // F9 and Esc in the view act on the frame.
  if (view) view->installEventFilter(this);
}

CDevicePlotDlg::~CDevicePlotDlg() {
  // The view draws the run's document: it lets go first, then the test
  // circuit closes with its documents.
  DropPlot();
  content_.reset();
}

void CDevicePlotDlg::DropPlot() {
  if (content_) content_->Show(nullptr);
  BindDocument(nullptr);
  // Goes last, because this may be the final reference to the run and with it the document.
  run_.reset();
}

CAPDoc* CDevicePlotDlg::SelectPlotDocument(int analysisKind) {
  // Carries the styles of the shown curves over to the next plot, so it has to happen before
  // DropPlot. With 3 records just styles 0 to 2 are replaced.
  if (CAPDoc* shown = Document())
    for (int i = 0; i < kDevicePlotStyles && i < shown->recordCount; ++i)
      DevicePlotCurveStyles()[static_cast<std::size_t>(i)] = shown->plotRecords[i].style;
  DropPlot();
  if (analysisKind < 0 || analysisKind >= static_cast<int>(documents_.documents.size())) return nullptr;
  return documents_.documents[static_cast<std::size_t>(analysisKind)];
}

bool CDevicePlotDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  QWidget* view = content_ ? content_->View() : nullptr;
  if (event->type() == QEvent::KeyPress && widget && view && (widget == view || view->isAncestorOf(widget))) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F9 && key->modifiers() == Qt::NoModifier) {
      OnCommand(kCmdOpenLimits);
      // Returning true ends the event here, so the view never sees the key.
      return true;
    }
    // Esc in the view closes the frame too, unless it ends a shape being
    // drawn there.
    const CAPDoc* doc = Document();
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
        (!doc || doc->tool == kCmdSelect || doc->tool == kCmdCursor)) {
      CloseDialog();
      return true;
    }
  }
  return CPlotDlg::eventFilter(watched, event);
}

bool CDevicePlotDlg::OnCommand(int id) {
  if (id == kCmdOpenLimits) {
    // Without a callback the command still counts as handled and does not reach the base.
    if (openLimits) openLimits();
    return true;
  }
  return CPlotDlg::OnCommand(id);
}

void CDevicePlotDlg::CloseDialog() {
  // When stopsOnly returns true it has used up the request: the frame stays open and keeps its
  // plot.
  if (stopsOnly && stopsOnly()) return;
  DropPlot();
  CPlotDlg::CloseDialog();
}

void CDevicePlotDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
    OnCommand(kCmdOpenLimits);
    return;
  }
  CPlotDlg::keyPressEvent(event);
}

void CDevicePlotDlg::ShowPlot(int analysisKind, const std::string& plotTitle, std::shared_ptr<DevicePlotKept> run) {
  // Indexed by the analysis kind, so the order has to match kAnalysisTransient to kAnalysisDC;
  // another kind gives the title "Plot: Analysis".
  static const char* kKinds[] = {"Transient", "AC", "DC"};
  setWindowTitle(QString::asprintf("Plot:%s Analysis",
                                   analysisKind >= kAnalysisTransient && analysisKind <= kAnalysisDC ? kKinds[analysisKind] : ""));
  plotTitle_ = plotTitle;
  // The old document is unbound before run_ is replaced, since the assignment may destroy it. A
  // null run leaves the frame empty.
  DropPlot();
  run_ = std::move(run);
  BindDocument(run_ ? run_->document : nullptr);
  if (content_) content_->Show(Document());
}

// The strings belong to the caller and have to outlive the dialog.
CAttLimitsDlg::CAttLimitsDlg(int analysisKind, std::string* limitStrings, QWidget* parent)
    : CDialog2(DevicePlotLimitsTemplate(analysisKind), parent), kind_(analysisKind), strings_(limitStrings) {}

void CAttLimitsDlg::UpdateLimitsDialog(bool enable) {
  if (QWidget* apply = GetDlgItem(kLimitsApply)) apply->setEnabled(enable);
  // The first two edits follow lockRanges alone, whatever enable says.
  for (int edit = 0; edit < 2; ++edit)
    if (QWidget* w = GetDlgItem(kLimitsFirstEdit + edit)) w->setEnabled(!lockRanges);
  update();
}

void CAttLimitsDlg::FillFields() {
  for (int edit = 0; edit < 4; ++edit) {
    auto* field = Item<QLineEdit>(kLimitsFirstEdit + edit);
    const int index = DevicePlotLimitIndex(kind_, kLimitsFirstEdit + edit);
    // A negative index means this analysis kind has no string for the edit, which is then left
    // alone.
    if (field && index >= 0) field->setText(QString::fromLatin1(strings_[index].c_str()));
  }
}

void CAttLimitsDlg::ReadLimitEdits() {
  for (int edit = 0; edit < 4; ++edit) {
    auto* field = Item<QLineEdit>(kLimitsFirstEdit + edit);
    const int index = DevicePlotLimitIndex(kind_, kLimitsFirstEdit + edit);
    // Stored as Latin-1, as FillFields reads it, so characters outside that set are lost.
    if (field && index >= 0) strings_[index] = field->text().toLatin1().toStdString();
  }
}

bool CAttLimitsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  UpdateLimitsDialog(!(running && running()));
  FillFields();
  return true;
}

bool CAttLimitsDlg::OnCommand(int id) {
  if (id == kLimitsApply) {
    // The callback needs the typed text in the strings first; refilling afterwards shows whatever
    // it changed there.
    ReadLimitEdits();
    if (apply) apply();
    FillFields();
    return true;
  }
  if (id == kLimitsDefaults) {
    // The edits are not read here, so typed text that was not applied is replaced by the strings.
    if (defaults) defaults();
    FillFields();
    return true;
  }
  return CDialog2::OnCommand(id);
}

}  // namespace orvx
