// The zoomed editor of the limits dialog (template 3103): one grid cell's
// text, or a whole column's, in a large editor labelled with the column's
// header. OK gives the text with its line ends turned into blanks.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "desktop/gui/zoom_edit_dlg.h"

class QMenu;
class QTextEdit;

namespace orvx {

class CAnalysisLimitsDoc;

inline constexpr int kLimitsZoomTemplate = 3103;
inline constexpr int kLimitsZoomMinWidth = 100;
inline constexpr int kLimitsZoomMaxWidth = 800;

// What the limits dialog offers a Y expression's editor: its expression
// popup (added to the editor's context menu, before the edit entries) and
// the handler of the popup's commands, which inserts into the editor.
struct LimitsZoomExpressions {
  std::function<void(QMenu* menu)> popup;
  std::function<bool(QTextEdit* editor, int id)> command;
};

class CLimitsZoomEditDlg : public CZoomEditDlg {
 public:
  CLimitsZoomEditDlg(QWidget* parent, const std::string& text, const std::string& label, bool yExpression,
                     LimitsZoomExpressions expressions = {});
  // After OK: the text as a cell takes it.
  std::string CellText() const;

 protected:
  // An expression editor: parentheses coloured, Ctrl+U / Ctrl+L, the
  // edit menu, and for a Y expression the limits' expression popup.
  QTextEdit* NewEditor() override;
  bool OnInitDialog() override;

 private:
  LimitsZoomExpressions expressions_;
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
                                          int focusedColumn, const std::string& text,
                                          const LimitsZoomExpressions& expressions = {});

// Runs the editor with the main window disabled; the cell text on OK.
std::optional<std::string> RunLimitsZoomEditor(QWidget* parent, const std::string& text,
                                               const std::string& label, bool yExpression,
                                               const LimitsZoomExpressions& expressions = {});

}  // namespace orvx
