// Small helpers dialog code uses on its controls: rectangles in client
// coordinates, the checked button of a range, unit conversions, check-box
// exchange of one-byte flags, control texts and numbers, frame sizes.
#pragma once

#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gui/draw_context.h"

class QAbstractButton;
class QComboBox;

namespace orvx {

class CDialog2;

// A control's rectangle in the dialog's client coordinates; empty when the
// dialog has no control with that id.
RectI GetItemClientRect(const QWidget* dialog, int controlId);
inline RectI GetDlgItemClientRect(const QWidget* dialog, int controlId) {
  return GetItemClientRect(dialog, controlId);
}
// A window's rectangle in its parent's client coordinates (a top-level
// window's frame on the screen).
RectI GetWindowRectInParent(const QWidget* window);
// The first id in [first, last] whose button is checked, else 0.
int GetCheckedButtonInRange(const CDialog2* dialog, int first, int last);
int DialogUnitsToPixelsY(const CDialog2* dialog, int units);
// pixels * 4 / (the pixels of 4 horizontal units), rounded half away from
// zero; -1 without a base unit.
int PixelsToDialogUnitsX(const CDialog2* dialog, int pixels);

// Check-box exchange of a one-byte flag: to the box (non-zero is checked),
// or back from it as 0 or 1.
void ExchangeFlag(bool fromControl, CDialog2* dialog, int controlId, std::uint8_t* flag);

// Program text (8-bit bytes) to and from the texts widgets show.
QString FromBytes(const std::string& text);
std::string ToBytes(const QString& text);

// Texts of edits, labels, buttons, text boxes and combo boxes; "" for
// other controls.
std::string ControlText(const QWidget* control);
void SetControlText(QWidget* control, const std::string& text);
// "%.8g" of the value, or the value through a format of the program's own.
void SetDlgItemReal(CDialog2* dialog, int controlId, double value);
void SetDlgItemRealFormat(CDialog2* dialog, int controlId, const char* format, double value);

// Places a child in the dialog's units under its numeric id (0: no id) and
// shows it; the child itself.
QWidget* PlaceControl(CDialog2* dialog, QWidget* w, int id, int x, int y, int width, int height);
// Puts a child made by the dialog code in the place of the template's
// control with that id (its geometry and id taken, the template's control
// deleted) and shows it; the child itself.
QWidget* TakeControlPlace(CDialog2* dialog, int id, QWidget* control);
// A button's clicks as a dialog's own: OK accepts, Cancel rejects, any
// other id is the dialog's command.
void ConnectCommandButton(CDialog2* dialog, QAbstractButton* button, int id);
// Push buttons placed in the dialog's units (14 high) and connected as
// above; OK is the default button.
struct DialogButtonSpec {
  int id;
  int x, y, width;
  const char* text;
};
void AddCommandButtons(CDialog2* dialog, std::initializer_list<DialogButtonSpec> buttons);

// Shows or hides a dialog's control (nothing when it has none).
void ShowDlgItem(CDialog2* dialog, int id, bool on);
// Fills a combo with (text, data) entries, the entry of that data chosen
// (the first when none has it).
void FillDataCombo(QComboBox* combo, const std::vector<std::pair<QString, int>>& entries, int selected);
// The data of the chosen entry of a dialog's combo; fallback without one.
int ChosenComboData(const CDialog2* dialog, int id, int fallback);
// The graphic-object editors' choices: widths 1 to 10, the pen styles
// ("Solid", then dashes 1 to 10) and the fill patterns ("None" is 10, then
// six hatches), each with the given value chosen.
void FillGraphicStyleCombos(CDialog2* dialog, int widthId, int penId, int patternId, int width, int pen,
                            int pattern);

// Extra width and height of a window's frame over its client area.
void NonClientSize(const QWidget* window, int out[2]);

// The template's plain combo replaced by the dialog's own kind at its
// place, with its id, one line high (a template's combo
// height counts its drop-down list). Shown, as the dialog may be already.
template <typename Combo, typename Dialog>
Combo* ReplaceDlgCombo(Dialog& dialog, int id) {
  QWidget* plain = dialog.GetDlgItem(id);
  auto* control = new Combo(&dialog);
  if (plain) {
    const RectI at = GetItemClientRect(&dialog, id);
    const int height = std::min(at.bottom - at.top, control->sizeHint().height());
    control->setGeometry(at.left, at.top, at.right - at.left, height);
    control->setObjectName(QString::number(id));
    delete plain;
  }
  control->show();
  return control;
}

}  // namespace orvx
