// The documents come before any Qt header (whose "slots" macro they would
// meet).
#include "desktop/plot_view/waveform_labels.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/text_measure.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/data_point_labels.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {

namespace {

// A label that would start this close to the plot's right edge is moved in.
constexpr int kRightEdgeRoom = 20;

// The branches of the curve that hold stored points.
int BranchCount(const PlotWaveform& c) {
  // The smaller of the two sizes, so that an index below it is valid in both arrays.
  return static_cast<int>(std::min(c.firstPoint.size(), c.lastPoint.size()));
}

// Both ends are inclusive: first 5 and last 5 is one point, while a negative first or a last below
// first means none. Only the upper end of the branch index is checked, so callers pass 0 or more.
bool BranchHasPoints(const PlotWaveform& c, int branch) {
  return branch < BranchCount(c) && c.firstPoint[branch] >= 0 && c.lastPoint[branch] >= c.firstPoint[branch];
}

}  // namespace

bool RemoveWaveformLabels(CAPDoc& doc) {
  bool removed = false;
  for (CNode* node = doc.graphicObjects.head; node;) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    if (object->listKind == kListWaveformLabel) {
      // The walk goes on from the node that RemoveAndFree returns, because the freed node's next
      // can no longer be read.
      node = doc.graphicObjects.RemoveAndFree(node);
      removed = true;
    } else {
      node = node->next;
    }
  }
  return removed;
}

bool LabelWaveformEnabled(const CAPDoc& doc, bool runInProgress, bool paused) {
  if (runInProgress || paused || !doc.plotRecords || !doc.HasPointData()) return false;
  int branches = 0;
  bool plotted = false;
  for (int i = 0; i < doc.recordCount; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    if (c.hidden) continue;
    int withPoints = 0;
    for (int b = 0; b < BranchCount(c); ++b) withPoints += BranchHasPoints(c, b);
    plotted = plotted || withPoints > 0;
    // Keeps the largest count found on one curve, not the sum: two curves with one branch each
    // give 1, and the command stays off.
    branches = std::max(branches, withPoints);
  }
  return plotted && branches >= 2;
}

// Works in two steps: it finds one X value for the whole curve, then puts a text tag on each
// titled branch at that X. Returns false, with nothing added, when the curve index is out of
// range, branch 0 has no points or no X can be found.
bool LabelWaveform(CAPView& view, int curve, int mode, const std::string& text) {
  CAPDoc* doc = view.doc;
  if (!doc || !doc->plotRecords || curve < 0 || curve >= doc->recordCount) return false;
  const PlotWaveform& c = doc->plotRecords[curve];
  const int n = BranchCount(c);
  // Branch 0 must hold points because the automatic search below takes its X values from that
  // branch.
  if (n <= 0 || !BranchHasPoints(c, 0)) return false;
  const int panel = view.panel;
  const std::int32_t* plot = c.panelRects[panel];
  double at = 0;
  if (mode == kLabelAtValue) {
    at = EvaluateTextValue(text.c_str(), nullptr);
    // Kept within the curve's data.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    // Only the first and last point of each branch are read. With branches running from 0 to 1 and
    // from 0 to 2, a typed 5 becomes 2 and a typed -1 becomes 0.
    for (int b = 0; b < n; ++b)
      if (BranchHasPoints(c, b))
        for (int p : {c.firstPoint[b], c.lastPoint[b]})
          if (const double* v = doc->GetPointValue(nullptr, c.xColumn, p)) {
            low = std::min(low, *v);
            high = std::max(high, *v);
          }
    // If no end point could be read, low is still infinity and high minus infinity; the test then
    // skips the clamp and the typed value stands.
    if (low <= high) at = std::clamp(at, low, high);
  } else {
    // Where the branches lie farthest apart among the visible X values of
    // branch 0 (ties: the later point).
    std::vector<int> search(static_cast<std::size_t>(n));
    // One start index per branch, carried from one X to the next, so that a lookup resumes just
    // before the last hit instead of at the start of the branch.
    for (int b = 0; b < n; ++b) search[b] = BranchHasPoints(c, b) ? c.firstPoint[b] : 0;
    double bestDifference = -1;
    bool any = false;
    for (int f = c.firstPoint[0]; f <= c.lastPoint[0]; ++f) {
      const double* xv = doc->GetPointValue(nullptr, c.xColumn, f);
      if (!xv) continue;
      const double x = *xv;
      const int px = ScaleToAxis(c, panel, 0, x);
      // Compared in pixels, so points scrolled or zoomed out of the plot cannot win; both edges
      // count as visible.
      if (px < plot[0] || px > plot[2]) continue;
      double low = 0, high = 0;
      bool first = true;
      for (int b = 0; b < n; ++b) {
        double y = 0;
        bool found = false;
        const int index = GetCurvePointAt(*doc, curve, b, x, search[b], &y, &found);
        if (!found) continue;
        // One point before the hit, but not before the branch's own first point.
        search[b] = std::max(c.firstPoint[b], index - 1);
        low = first ? y : std::min(low, y);
        high = first ? y : std::max(high, y);
        first = false;
        // The spread can only grow as branches are added, so testing it inside the loop ends with
        // the full value: Y values 1, 4 and 2 give 0, 3 and 3. Since bestDifference starts at -1,
        // an X where a single branch was found (spread 0) is accepted too. The >= lets a later X
        // win a tie.
        if (high - low >= bestDifference) {
          bestDifference = high - low;
          at = x;
          any = true;
        }
      }
    }
    // Reached when no X of branch 0 is both readable and inside the plot, or no branch has a value
    // there.
    if (!any) return false;
  }

  bool made = false;
  for (int b = 0; b < n; ++b) {
    const std::optional<std::string> title = view.BranchTitle(b);
    // The first branch without a title ends the loop, whereas a blank title, or a branch with no
    // value at this X, skips only that branch.
    if (!title) break;
    const std::string label(str_trim_blanks(*title));
    if (label.empty()) continue;
    double y = 0;
    bool found = false;
    GetCurvePointAt(*doc, curve, b, at, BranchHasPoints(c, b) ? c.firstPoint[b] : 0, &y, &found);
    if (!found) continue;
    double x = at;
    PlotGraphicObject* object = AddTextTag(*doc, label, x, y, curve, c.compactPlot);
    if (!object) break;
    // This mark is what RemoveWaveformLabels looks for; without it the label would stay as an
    // ordinary text object.
    object->listKind = kListWaveformLabel;
    object->panel = panel;
    object->font.colour = view.BranchColour(curve, b);
    // Text in the colour of its own fill could not be read, so it takes the view's background
    // colour.
    if (object->font.colour == object->fillColour) object->font.colour = view.backgroundColour;
    // A label that would start near the plot's right edge ends at it.
    if (ValueToPixel(c, panel, 0, x) + kRightEdgeRoom > plot[2]) {
      int width = 0;
      if (std::unique_ptr<CDC> dc = CreateScreenDC()) {
        CDrawContext ctx(dc.get());
        width = MeasureTextObject(ctx, *object, view.deviceScale).x;
      }
      // With the right edge at pixel 500, a label at pixel 485 is moved since 485 + 20 is over
      // 500; if it is 40 pixels wide, it now starts at 460. The width is measured only after the
      // font colour and panel are set on the object.
      object->x1 = object->x2 = PixelToValue(c, panel, 0, plot[2] - width);
    }
    made = true;
  }
  // The circuit is marked changed only when a label was really added.
  if (made && doc->ownerDoc) doc->ownerDoc->NotifyChanged();
  return made;
}

// ---- the dialog

CLabelWaveformDlg::CLabelWaveformDlg(QWidget* parent, int* mode, std::string* text)
    : CDialog2(kLabelWaveformTemplate, parent), mode_(mode), text_(text) {}

bool CLabelWaveformDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const bool atValue = mode_ && *mode_ == kLabelAtValue;
  if (auto* radio = Item<QRadioButton>(atValue ? kLabelAtValue : kLabelAutomatic)) radio->setChecked(true);
  if (auto* edit = Item<QLineEdit>(kLabelValueEdit)) {
    edit->setMaxLength(kLabelValueChars);
    // setText does not emit textEdited, so filling in the starting text leaves the chosen radio
    // button alone.
    edit->setText(QString::fromStdString(text_ ? *text_ : std::string()));
    // Typing a location chooses it.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this] {
      if (auto* radio = Item<QRadioButton>(kLabelAtValue)) radio->setChecked(true);
    });
    if (atValue) edit->setFocus();
  }
  return true;
}

bool CLabelWaveformDlg::OnCommand(int id) { return CDialog2::OnCommand(id); }

// The results are written through the pointers before the base class handles OK; on any other way
// out, the caller's values stay as they were. Without a ticked value button the mode is automatic.
void CLabelWaveformDlg::OnOK() {
  auto* atValue = Item<QRadioButton>(kLabelAtValue);
  if (mode_) *mode_ = atValue && atValue->isChecked() ? kLabelAtValue : kLabelAutomatic;
  if (auto* edit = Item<QLineEdit>(kLabelValueEdit); edit && text_) *text_ = edit->text().toStdString();
  CDialog2::OnOK();
}

void RunLabelWaveformCommand(CPlotViewWnd& window) {
  CAPDoc* doc = window.view.doc;
  if (!doc) return;
  // The mode is remembered while the program runs; the location is typed
  // afresh each time.
  static int mode = kLabelAutomatic;
  std::string text;
  CLabelWaveformDlg dialog(&window, &mode, &text);
  if (dialog.DoModal() != kIdOk) return;
  // Comes after the dialog, so that cancelling leaves no undo step, and before the labels are
  // added.
  doc->SaveUndo("Label Waveform");
  // With no records the upper bound becomes 0 rather than -1, which keeps the clamp valid;
  // LabelWaveform then refuses curve 0.
  const int curve = std::clamp(doc->selectedCurve, 0, std::max(0, doc->recordCount - 1));
  if (LabelWaveform(window.view, curve, mode, text)) window.update();
}

bool LabelDataPointsEnabled(const CAPDoc& doc, int viewKind, bool runInProgress, bool paused) {
  // The cast gives null for a document of another type, and the probe test is then passed over.
  const auto* plot = dynamic_cast<const CG2DDoc*>(&doc);
  if (viewKind != kKindPlot2D || runInProgress || paused || (plot && plot->probeMode) || !doc.plotRecords ||
      !doc.HasPointData())
    return false;
  for (int i = 0; i < doc.recordCount; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    for (int b = 0; b < BranchCount(c); ++b)
      if (!c.hidden && BranchHasPoints(c, b)) return true;
  }
  return false;
}

CLabelPointsDlg::CLabelPointsDlg(QWidget* parent, bool* on, std::string* list, bool* showY)
    : CDialog2(kLabelPointsTemplate, parent), on_(on), list_(list), showY_(showY) {}

// Unlike the waveform dialog, this one reads its three pointers without a null test, so the caller
// must supply them all.
bool CLabelPointsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* radio = Item<QRadioButton>(*on_ ? kLabelPointsOn : kLabelPointsOff)) radio->setChecked(true);
  if (auto* check = Item<QCheckBox>(kLabelPointsShowY)) check->setChecked(*showY_);
  if (auto* edit = Item<QLineEdit>(kLabelPointsList)) {
    // Set by code, so textEdited stays quiet and an "off" setting is not switched on by the
    // initial fill.
    edit->setText(QString::fromStdString(*list_));
    // Typing a list turns the labels on.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this] {
      if (auto* radio = Item<QRadioButton>(kLabelPointsOn)) radio->setChecked(true);
    });
    edit->setFocus();
  }
  return true;
}

void CLabelPointsDlg::OnOK() {
  auto* on = Item<QRadioButton>(kLabelPointsOn);
  *on_ = on && on->isChecked();
  if (auto* edit = Item<QLineEdit>(kLabelPointsList)) *list_ = edit->text().toStdString();
  if (auto* check = Item<QCheckBox>(kLabelPointsShowY)) *showY_ = check->isChecked();
  CDialog2::OnOK();
}

// Acts only on a limits document whose selected curve belongs to an existing row; otherwise it
// returns before any dialog is shown.
void RunLabelDataPointsCommand(CPlotViewWnd& window) {
  auto* doc = dynamic_cast<CAnalysisLimitsDoc*>(window.view.doc);
  if (!doc || !doc->plotRecords || doc->recordCount <= 0) return;
  const int curve = std::clamp(doc->selectedCurve, 0, doc->recordCount - 1);
  const int rowIndex = doc->plotRecords[curve].rowIndex;
  if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= doc->rows.size()) return;
  PlotRow& row = doc->rows[static_cast<std::size_t>(rowIndex)];
  // The dialog works on local copies, so a cancel leaves the row untouched.
  bool on = row.showDataPoints != 0, showY = row.showDataPointsLabelY != 0;
  std::string list = row.dataPoints;
  CLabelPointsDlg dialog(&window, &on, &list, &showY);
  if (dialog.DoModal() != kIdOk) return;
  // The row must be updated before ComputeDataPointLabels, which is given only the document and
  // the curve, not the new settings.
  row.showDataPoints = on ? 1 : 0;
  row.showDataPointsLabelY = showY ? 1 : 0;
  row.dataPoints = list;
  if (doc->ownerDoc) doc->ownerDoc->NotifyChanged();
  // Switching off releases the curve's existing point labels first; the redraw comes last so that
  // it shows the final state.
  if (!on) doc->plotRecords[curve].FreePointLabels();
  ComputeDataPointLabels(*doc, curve);
  window.view.FreeCachedPens();
  window.RedrawWhole();
}

}  // namespace orvx
