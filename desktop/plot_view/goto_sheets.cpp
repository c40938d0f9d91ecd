/*
 * Runs the modal sheet that moves a plot cursor to an X value, a Y value or another run branch.
 * RunGoTo builds the sheet for one command, the constructor gives it either a text edit or a
 * branch list, and GoTo turns the content of that control into a SetCursorAtValue call on the
 * view. Sheet position and typed text sit in static storage and so outlast each sheet; the text is
 * loaded in OnInitDialog and stored in OnCancel. The performance command takes another path,
 * through a registered runner.
 */
#include "desktop/plot_view/goto_sheets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "expr/eval/digital_expressions.h"
#include "plots/plot2d/cursor_model.h"
#include "plots/plot2d/plot_commands.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx {

namespace {

// Passed by address to the base class and to PlaceToolSheet, so the sheets of all three commands
// share one position.
PointI g_goToPosition{-1, -1};

int CaptionOf(int command) {
  return command == kCmdGotoX ? kCaptionGoToX : command == kCmdGotoY ? kCaptionGoToY : kCaptionGoToBranch;
}

}  // namespace

QString& CGoToValueSheet::RememberedText(int command) {
  static QString x, other;
  return command == kCmdGotoX ? x : other;
}

CGoToValueSheet::CGoToValueSheet(CPlotViewWnd& view, int command)
    : CCursorToolSheet(
          [command] {
            // The buffer ends with the lambda, so the caption leaves it as a std::string copy.
            char caption[64];
            return std::string(LoadResString(caption, sizeof caption, CaptionOf(command)));
          }(),
          &g_goToPosition, &view, view.view.doc, command, nullptr) {
  // The value's page (none for GOTOBRNC, whose page is the branch to go to).
  auto* page = new CPropertyPage2(kGoToValuePageTemplate);
  page->SetHelpId(command);
  auto* box = new QVBoxLayout(page);
  if (command != kCmdGotoBranch) {
    edit_ = new QLineEdit(page);
    edit_->setObjectName(QString::number(kGoToValueEdit));
    edit_->setMaxLength(kGoToTextLimit);
    box->addWidget(edit_);
  } else {
    // The run branch to go to.
    branches_ = new QComboBox(page);
    branches_->setObjectName(QString::number(kGoToBranchCombo));
    const int curve = view.CursorCurve(0);
    const int count = curve >= 0 ? static_cast<int>(view.CursorData(curve).branchStart.size()) : 0;
    // The text counts from 1 and the item data from 0, so the entry "3" carries branch 2.
    for (int b = 0; b < count; ++b) branches_->addItem(QString::number(b + 1), b);
    const int current = curve >= 0 ? view.CursorBranchOf(curve, 0) : -1;
    if (current >= 0) branches_->setCurrentIndex(current);
    box->addWidget(branches_);
  }
  AddPage(page);
}

bool CGoToValueSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  if (edit_) {
    edit_->setText(RememberedText(Command()));
  }
  LayoutButtons();
  PlaceToolSheet(&g_goToPosition);
  return true;
}

QWidget* CGoToValueSheet::FirstFocus() const {
  if (edit_) return edit_;
  return branches_;
}

bool CGoToValueSheet::GoTo(int cursor) {
  CPlotViewWnd& view = *View();
  const int command = Command();
  CAPDoc* doc = view.view.doc;
  const int curve = view.CursorCurve(cursor);
  if (!doc || curve < 0) return false;
  const CursorCurveData data = view.CursorData(curve);
  const int point = doc->plotRecords[curve].cursorPoint[cursor];
  // A cursor not yet placed searches the first branch from its start.
  int own = CursorBranchOfPoint(data, point);
  const bool placed = own >= 0;
  if (!placed && !data.branchStart.empty())
    own = NextCursorBranch(data, static_cast<int>(data.branchStart.size()) - 1, 1);
  if (command == kCmdGotoBranch) {
    const int b = branches_ ? branches_->currentData().toInt() : -1;
    // The list was filled from the left cursor's curve when the sheet opened, while data belongs
    // to the cursor being moved now, so the index is checked again. A branch whose end lies before
    // its start has no points and is refused too.
    if (b < 0 || b >= static_cast<int>(data.branchStart.size()) || data.branchEnd[b] < data.branchStart[b]) {
      BeepForMessage(0, 1);
      return false;
    }
    const int offset = placed ? point - data.branchStart[own] : 0;
    // Keeps the cursor's distance from the branch start, cut to the new branch's end: point 57 in
    // a branch from 50 has offset 7, which in a branch of 100 to 104 ends at 104.
    const int p = std::min(data.branchStart[b] + offset, data.branchEnd[b]);
    const bool moved = view.SetCursorAtValue(curve, data.x[p], cursor, 0, p - data.branchStart[b], b);
    if (!moved) BeepForMessage(0, 1);
    return moved;
  }
  const QString text = edit_ ? edit_->text().left(kGoToTextLimit).trimmed() : QString();
  if (text.isEmpty()) return false;
  double target = 0;
  const bool digital = doc->plotRecords[curve].digital != 0;
  if (digital && command == kCmdGotoY) {
    // A digital trace takes exactly one state letter; a longer text counts as bad just like an
    // unknown letter.
    const int state = text.size() == 1 ? DigitalStateFromChar(text.at(0).toLatin1()) : -1;
    if (state < 0) {
      ReportMessage(nullptr, 0, "E", kMsgBadDigitalState);
      return false;
    }
    target = state | 8;
  } else {
    const QByteArray bytes = text.toUtf8();
    target = EvaluateTextValue(bytes.constData(), nullptr);
  }
  const int axis = command == kCmdGotoY ? 1 : 0;
  // For a placed cursor the offset is one past its own point (point 57 in a branch from 50 gives
  // 8), an unplaced one starts at 0.
  const int offset = placed ? point - data.branchStart[own] + 1 : 0;
  // A curve without a branch leaves own negative, which ends in the beep.
  const bool moved = own >= 0 && view.SetCursorAtValue(curve, target, cursor, axis, offset, own);
  if (!moved) BeepForMessage(0, 1);
  return moved;
}

void CGoToValueSheet::TagCursor(int cursor) {
  if (GoTo(cursor)) View()->AddCursorTag(cursor);
}

// Return in the edit closes the sheet as Close does.
void CGoToValueSheet::OnOK() { OnCancel(); }

void CGoToValueSheet::OnCancel() {
  // OnOK also comes through here; a sheet that has ended must not store its text or close a second
  // time.
  if (Ended()) return;
  if (edit_) RememberedText(Command()) = edit_->text().left(kGoToTextLimit);
  CPropertySheet2::OnCancel();
}

std::function<void(CPlotViewWnd& view)>& GoToPerformanceSheetRunner() {
  static std::function<void(CPlotViewWnd&)> run;
  return run;
}

void CPlotViewWnd::RunGoTo(int id) {
  if (!view.doc) return;
  if (id == kCmdGotoPerformance) {
    // Calling an empty std::function throws, hence the test first.
    if (GoToPerformanceSheetRunner()) GoToPerformanceSheetRunner()(*this);
    return;
  }
  CGoToValueSheet sheet(*this, id);
  sheet.DoModal();
}

}  // namespace orvx
