/*
 * Runs the zoomed editor for the limits grid and hands its text back. ZoomLimitsCell picks the
 * column, RunLimitsZoomEditor shows the modal dialog, and the result goes either into the whole
 * column or back to the caller for one cell. The editors share one remembered window rectangle.
 */
#include "ui/windows/limits_zoom_edit_dlg.h"

#include <QTextEdit>
#include <iterator>

#include "core/services/report_host.h"
#include "core/services/services.h"
#include "platform/gui/dialog_template.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_expression_menus.h"

namespace orvx {
namespace {

// Where the editor was last, while the program runs.
RectI g_rect{-1, -1, -1, -1};

constexpr int kHeaderStrings = 16711;

}  // namespace

CLimitsZoomEditDlg::CLimitsZoomEditDlg(QWidget* parent, const std::string& text, const std::string& label,
                                       bool yExpression)
    : CZoomEditDlg(kLimitsZoomTemplate, parent, &g_rect, kLimitsZoomMinWidth, kLimitsZoomMaxWidth) {
  SetText(text);
  SetLabel(label);
  SetYExpression(yExpression);
}

bool CLimitsZoomEditDlg::OnInitDialog() {
  // The base sets itself up first, so the title set here replaces any it gave.
  CZoomEditDlg::OnInitDialog();
  setWindowTitle(QString::fromStdString(label_.empty() ? std::string("Edit") : label_));
  return true;
}

std::string CLimitsZoomEditDlg::CellText() const { return ZoomEditorResult(Result()); }

std::optional<std::string> RunLimitsZoomEditor(QWidget* parent, const std::string& text,
                                               const std::string& label, bool yExpression) {
  CLimitsZoomEditDlg dialog(parent, text, label, yExpression);
  IReportHost& host = Services::ReportHost();
  host.EnableMainWindow(false);
  const int result = dialog.DoModal();
  // Enabled again before the result is looked at, so Cancel restores the main window too.
  host.EnableMainWindow(true);
  if (result != kIdOk) return std::nullopt;
  return dialog.CellText();
}

std::string LimitsColumnHeader(int column) {
  static const char* const kFallback[] = {"Page", "P", "X Expression", "Y Expression", "X Range", "Y Range"};
  // Column 3 reads string 16714 and falls back to "Y Expression" when that is empty. A column
  // outside the table can return an empty header, which titles the editor "Edit".
  std::string text = Services::Strings().GetString(kHeaderStrings + column);
  if (text.empty() && column >= 0 && column < static_cast<int>(std::size(kFallback)))
    text = kFallback[column];
  return text;
}

std::optional<std::string> ZoomLimitsCell(QWidget* owner, CAnalysisLimitsDoc& document, int selectedColumn,
                                          int focusedColumn, const std::string& text) {
  // A selected header wins over the focused cell: -1 and 2 edit column 2, 4 and 2 edit column 4.
  const int column = selectedColumn >= 0 ? selectedColumn : focusedColumn;
  if (column < 0 || column == kColumnPlot || column > kColumnYRng) return std::nullopt;
  std::optional<std::string> edited =
      RunLimitsZoomEditor(owner, text, LimitsColumnHeader(column), column == kColumnYExp);
  if (!edited) return std::nullopt;
  if (selectedColumn >= 0) {
    StoreZoomTextInColumn(document, column, *edited);
  } else {
    // The single cell is not written here; the caller stores the returned text.
    document.runCounter = 0;
    document.MarkCircuitModified();
    document.SetLimitsDialogChanged();
  }
  return edited;
}

}  // namespace orvx
