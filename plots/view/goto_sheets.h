// The Go To value sheet of the 2D plot window: GOTOX, GOTOY and GOTOBRNC
// move the plot cursors to where a curve reaches an X or a Y value, or to
// the same place in another run branch. Modal; the value texts and the
// sheet's position are remembered for the life of the program.
#pragma once

#include <QString>

#include "platform/gui/dialog2.h"

class QComboBox;
class QLineEdit;

namespace orvx {

class CPlotViewWnd;

// Button row of the cursor tool sheets.
inline constexpr int kGoToLeftButton = 17242;
inline constexpr int kGoToRightButton = 17243;
inline constexpr int kGoToTagLeftButton = 17244;
inline constexpr int kGoToTagRightButton = 17245;
inline constexpr int kGoToCloseButton = 23;
inline constexpr int kGoToValueEdit = 116;
inline constexpr int kGoToBranchCombo = 117;
inline constexpr int kGoToTextLimit = 19;
// Captions and the message of a bad digital state letter.
inline constexpr int kCaptionGoToX = 800;
inline constexpr int kCaptionGoToY = 801;
inline constexpr int kCaptionGoToBranch = 17196;
inline constexpr int kMsgBadDigitalState = 13616;

class CGoToValueSheet : public CDialog2 {
 public:
  CGoToValueSheet(CPlotViewWnd& view, int command);

  // The Go To of cursor 0 (left) or 1 (right): true when a cursor moved.
  bool GoTo(int cursor);
  // Go To, then the view's cursor tag for that cursor (cursors on only).
  void TagCursor(int cursor);
  bool OnCommand(int id) override;

  // The remembered texts: GOTOX's, and the one GOTOY and GOTOBRNC share.
  static QString& RememberedText(int command);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  CPlotViewWnd& view_;
  int command_;
  QLineEdit* edit_ = nullptr;
  QComboBox* branches_ = nullptr;
};

}  // namespace orvx
