// The zoomed editor of the limits dialog (template 3103): one grid cell's
// text, or a whole column's, in a large editor labelled with the column's
// header. OK gives the text with its line ends turned into blanks.
#pragma once

#include <optional>
#include <string>

#include "platform/gui/zoom_edit_dlg.h"

namespace orvx {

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

// Runs the editor with the main window disabled; the cell text on OK.
std::optional<std::string> RunLimitsZoomEditor(QWidget* parent, const std::string& text, const std::string& label,
                                               bool yExpression);

}  // namespace orvx
