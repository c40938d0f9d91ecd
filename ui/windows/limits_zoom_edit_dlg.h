// The zoomed editor of the limits dialog (template 3103): one grid cell's
// text, or a whole column's, in a large editor labelled with the column's
// header. OK gives the text with its line ends turned into blanks.
#pragma once

#include <optional>
#include <string>

#include "platform/gui/zoom_edit_dlg.h"

namespace orvx {

class CAnalysisLimitsDoc;

inline constexpr int kLimitsZoomTemplate = 3103;
inline constexpr int kLimitsZoomMinWidth = 100;
inline constexpr int kLimitsZoomMaxWidth = 800;

class CLimitsZoomEditDlg : public CZoomEditDlg {
 public:
  CLimitsZoomEditDlg(QWidget* parent, const std::string& text, const std::string& label, bool yExpression);
  // After OK: the text as a cell takes it.
  std::string CellText() const;

 protected:
  bool OnInitDialog() override;
};

// The header text of a grid column (string 16711 + column).
std::string LimitsColumnHeader(int column);

// The zoom command of the limits dialog: with a selected header column
// (selectedColumn >= 0) that column is edited, starting from text (its cell
// in the first visible slot), and written into the rows; otherwise the
// focused cell's column (not the plot number's) is edited and its new text
// returned for the cell. Nothing when refused or cancelled. On OK the
// circuit is marked modified, the dialog changed and the run counter reset.
std::optional<std::string> ZoomLimitsCell(QWidget* owner, CAnalysisLimitsDoc& document, int selectedColumn,
                                          int focusedColumn, const std::string& text);

// Runs the editor with the main window disabled; the cell text on OK.
std::optional<std::string> RunLimitsZoomEditor(QWidget* parent, const std::string& text,
                                               const std::string& label, bool yExpression);

}  // namespace orvx
