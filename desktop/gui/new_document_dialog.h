// The NEW command's dialog: eight kinds of file as radio buttons, each with
// a picture that can be clicked instead; the choice is kept for the next
// use until the program exits.
#pragma once

#include <string>

#include "desktop/gui/dialog2.h"

namespace orvx {

inline constexpr int kNewDocumentTemplate = 11400;

// One choice: radio button, picture control, document type, extension.
struct NewDocumentChoice {
  int radio;
  int picture;
  int type;
  const char* extension;
};
// The choice of a radio button or of its picture; null for other ids.
const NewDocumentChoice* NewDocumentChoiceOfRadio(int radio);
const NewDocumentChoice* NewDocumentChoiceOfPicture(int picture);

// The radio button chosen last (11401 at start-up) and the dialog's
// position store ((-1, -1) at start-up).
int& NewDocChoice();
inline constexpr int kNewDocumentCircuitChoice = 11401;  // "Schematic circuit (.cir)"
PointI& NewDocPosition();

class CNewDocDialog : public CDialog2 {
 public:
  explicit CNewDocDialog(QWidget* parent = nullptr);
  // Set by OK: the type (-1 before) and the extension.
  int documentType = -1;
  std::string extension;

  // A click on the dialog at a point in its client area: a picture of the
  // table checks its radio button and gives it the focus.
  void ClickAt(QPoint point);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Check(int radio);
};

}  // namespace orvx
