/*
 * Edits the text of a limits grid cell or column in a modal window and hands it back as an
 * optional. ZoomLimitsCell decides which column is meant, RunLimitsZoomEditor runs the dialog and
 * turns Cancel into nullopt, and the edited text then goes either into the document's rows or back
 * to the caller for the focused cell. The Y expression column gets a different editor class, wired
 * to the handlers passed in.
 */
#include "desktop/windows/analysis/limits_zoom_edit_dlg.h"

#include <QTextEdit>
#include <iterator>

#include "core/services/report_host.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/rich_edit2.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_expression_menus.h"

namespace orvx {
namespace {

// Where the editor was last, while the program runs.
RectI g_rect{-1, -1, -1, -1};

constexpr int kHeaderStrings = 16711;

}  // namespace

CLimitsZoomEditDlg::CLimitsZoomEditDlg(QWidget* parent, const std::string& text, const std::string& label,
                                       bool yExpression, LimitsZoomExpressions expressions)
    : CZoomEditDlg(kLimitsZoomTemplate, parent, &g_rect, kLimitsZoomMinWidth, kLimitsZoomMaxWidth),
      expressions_(std::move(expressions)) {
  SetText(text);
  SetLabel(label);
  // NewEditor chooses the editor class by this flag, so it has to be set before the dialog creates
  // its editor.
  SetYExpression(yExpression);
}

QTextEdit* CLimitsZoomEditDlg::NewEditor() {
  if (!yExpression_) return new CRichEdit2(this);
  auto* editor = new CRichEditExpr2(this);
  // A handler is attached just when one was given, since calling an empty std::function throws.
  // Both lambdas reach expressions_ through this and so depend on the dialog being alive.
  if (expressions_.popup) editor->expressionPopup = [this](QMenu* menu, int) { expressions_.popup(menu); };
  if (expressions_.command)
    editor->expressionCommand = [this, editor](int id) { return expressions_.command(editor, id); };
  return editor;
}

bool CLimitsZoomEditDlg::OnInitDialog() {
  CZoomEditDlg::OnInitDialog();
  setWindowTitle(QString::fromStdString(label_.empty() ? std::string("Edit") : label_));
  return true;
}

std::string CLimitsZoomEditDlg::CellText() const { return ZoomEditorResult(Result()); }

std::optional<std::string> RunLimitsZoomEditor(QWidget* parent, const std::string& text,
                                               const std::string& label, bool yExpression,
                                               const LimitsZoomExpressions& expressions) {
  CLimitsZoomEditDlg dialog(parent, text, label, yExpression, expressions);
  IReportHost& host = Services::ReportHost();
  host.EnableMainWindow(false);
  const int result = dialog.DoModal();
  // Enabled again before the result is looked at, so Cancel restores the main window as well.
  host.EnableMainWindow(true);
  // nullopt means cancelled; an empty string is a valid result, a cell that was cleared.
  if (result != kIdOk) return std::nullopt;
  return dialog.CellText();
}

std::string LimitsColumnHeader(int column) {
  static const char* const kFallback[] = {"Page", "P", "X Expression", "Y Expression", "X Range", "Y Range"};
  std::string text = Services::Strings().GetString(kHeaderStrings + column);
  // The built-in names cover columns 0 to 5. Column 3 asks for string 16714 and falls back to "Y
  // Expression"; a column outside the range with no string gives an empty header.
  if (text.empty() && column >= 0 && column < static_cast<int>(std::size(kFallback)))
    text = kFallback[column];
  return text;
}

std::optional<std::string> ZoomLimitsCell(QWidget* owner, CAnalysisLimitsDoc& document, int selectedColumn,
                                          int focusedColumn, const std::string& text,
                                          const LimitsZoomExpressions& expressions) {
  // A selected header wins over the focus: selected 2 with focus 4 edits column 2, selected -1
  // with focus 4 edits column 4.
  const int column = selectedColumn >= 0 ? selectedColumn : focusedColumn;
  if (column < 0 || column == kColumnPlot || column > kColumnYRng) return std::nullopt;
  std::optional<std::string> edited =
      RunLimitsZoomEditor(owner, text, LimitsColumnHeader(column), column == kColumnYExp, expressions);
  if (!edited) return std::nullopt;
  if (selectedColumn >= 0) {
    StoreZoomTextInColumn(document, column, *edited);
  } else {
    // The new text is not written here: the caller puts the returned text in the cell, while the
    // document's marks are set in this branch.
    document.runCounter = 0;
    document.MarkCircuitModified();
    document.SetLimitsDialogChanged();
  }
  return edited;
}

}  // namespace orvx
