// The Go To value sheet of the 2D plot window: GOTOX, GOTOY and GOTOBRNC
// move the plot cursors to where a curve reaches an X or a Y value, or to
// the same place in another run branch. Modal; the value texts and the
// sheet's position are remembered for the life of the program.
#pragma once

#include <QString>
#include <functional>

#include "desktop/plot_view/cursor_tool_sheet.h"

class QComboBox;
class QLineEdit;

namespace orvx {

class CPlotViewWnd;

inline constexpr int kGoToValuePageTemplate = 17184;
inline constexpr int kGoToValueEdit = 116;
inline constexpr int kGoToBranchCombo = 117;
inline constexpr int kGoToTextLimit = 19;
// Captions and the message of a bad digital state letter.
inline constexpr int kCaptionGoToX = 800;
inline constexpr int kCaptionGoToY = 801;
inline constexpr int kCaptionGoToBranch = 17196;
inline constexpr int kMsgBadDigitalState = 13616;

class CGoToValueSheet : public CCursorToolSheet {
 public:
  CGoToValueSheet(CPlotViewWnd& view, int command);

  // The Go To of cursor 0 (left) or 1 (right): true when a cursor moved.
  bool GoTo(int cursor) override;
  // Go To, then the view's cursor tag for that cursor.
  void TagCursor(int cursor);
  void OnTagLeft() override { TagCursor(0); }
  void OnTagRight() override { TagCursor(1); }

  // The remembered texts: GOTOX's, and the one GOTOY and GOTOBRNC share.
  static QString& RememberedText(int command);

  void OnOK() override;
  void OnCancel() override;

 protected:
  bool OnInitDialog() override;
  QWidget* FirstFocus() const override;

 private:
  QLineEdit* edit_ = nullptr;
  QComboBox* branches_ = nullptr;
};

// What GOTOPERF opens over a plot window: the performance-function cursor
// sheet, which the window layer that owns the performance page registers
// (none: the command does nothing).
std::function<void(CPlotViewWnd& view)>& GoToPerformanceSheetRunner();

}  // namespace orvx
