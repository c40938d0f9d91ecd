#include "ui/windows/limits_zoom_edit_dlg.h"

#include <QTextEdit>

#include "core/services/report_host.h"
#include "core/services/services.h"
#include "platform/gui/dialog_template.h"
#include "plots/limits/limits_expression_menus.h"

namespace orvx {
namespace {

// Where the editor was last, while the program runs.
RectI g_rect{-1, -1, -1, -1};

}  // namespace

CLimitsZoomEditDlg::CLimitsZoomEditDlg(QWidget* parent, const std::string& text, const std::string& label,
                                       bool yExpression)
    : CZoomEditDlg(kLimitsZoomTemplate, parent, &g_rect, kLimitsZoomMinWidth, kLimitsZoomMaxWidth) {
  SetText(text);
  SetLabel(label);
  SetYExpression(yExpression);
}

bool CLimitsZoomEditDlg::OnInitDialog() {
  CZoomEditDlg::OnInitDialog();
  setWindowTitle(QString::fromStdString(label_.empty() ? std::string("Edit") : label_));
  return true;
}

std::string CLimitsZoomEditDlg::CellText() const { return ZoomEditorResult(Result()); }

std::optional<std::string> RunLimitsZoomEditor(QWidget* parent, const std::string& text, const std::string& label,
                                               bool yExpression) {
  CLimitsZoomEditDlg dialog(parent, text, label, yExpression);
  IReportHost& host = Services::ReportHost();
  host.EnableMainWindow(false);
  const int result = dialog.DoModal();
  host.EnableMainWindow(true);
  if (result != kIdOk) return std::nullopt;
  return dialog.CellText();
}

}  // namespace orvx
