// What the model program window's source files share: the view acting on
// a command or a paint (whose engine the run host speaks for) and the text
// helpers of its cells.
#pragma once

#include <string>
#include <utility>

#include "tools/model/mdl_document.h"
#include "desktop/windows/tools/mdl_view.h"

class QLabel;
class QLineEdit;

namespace orvx {

class CMDLView;

namespace mdl_view_parts {

inline constexpr int kCells = 3 * kMdlRows;

// The view whose engine the model program's run host speaks for: the one
// acting on a command or a paint, else the one whose fit runs.
inline CMDLView* g_acting = nullptr;

class ActingScope {
 public:
  explicit ActingScope(CMDLView* view) : saved_(std::exchange(g_acting, view)) {}
  ~ActingScope() { g_acting = saved_; }
  ActingScope(const ActingScope&) = delete;
  ActingScope& operator=(const ActingScope&) = delete;

 private:
  CMDLView* saved_;
};

bool ClipboardHasText();
std::string Trim(std::string s);
// The text of a data cell: column 0 the x value, 1 the measured, 2 the fitted.
std::string CellText(const CMDLDoc& doc, const MdlPart& part, const MdlGraph& graph, int column, int point);
void SetTextIfChanged(QLineEdit* edit, const std::string& text);
void SetTextIfChanged(QLabel* label, const std::string& text);

}  // namespace mdl_view_parts
}  // namespace orvx
