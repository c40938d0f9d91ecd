// The dialog templates (data only).
#include <iterator>

#include "platform/gui/dialog_template.h"

namespace orvx {

namespace {

using K = ControlKind;

// One spin edit: four style radios, the digit edit with its spin button and
// the sample text, at a vertical offset.
#define ORVX_SPIN_EDIT(offset, top, sample)                                \
  {0, K::GroupBox, 7, top, 186, 62, "Format"},                             \
      {5801 + (offset), K::Radio, 14, (top) + 12, 60, 10, "Exponent (E)"}, \
      {5802 + (offset), K::Radio, 14, (top) + 24, 60, 10, "Engineering"},  \
      {5803 + (offset), K::Radio, 14, (top) + 36, 60, 10, "Fixed (F)"},    \
      {5804 + (offset), K::Radio, 14, (top) + 48, 60, 10, "General (G)"},  \
      {0, K::Static, 90, (top) + 12, 40, 10, "Digits"},                    \
      {5805 + (offset), K::Edit, 132, (top) + 10, 30, 12, ""},             \
      {5806 + (offset), K::SpinButton, 162, (top) + 10, 10, 12, ""}, {     \
    sample, K::Static, 90, (top) + 32, 100, 20, ""                         \
  }

constexpr DialogControl kSpinEdit[] = {
    ORVX_SPIN_EDIT(0, 4, 1217),
    {kIdOk, K::DefaultButton, 200, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 200, 26, 50, 14, "Cancel"},
};

constexpr DialogControl kSpinEditPair[] = {
    ORVX_SPIN_EDIT(0, 4, 1217),
    ORVX_SPIN_EDIT(14, 70, 1218),
    {kIdOk, K::DefaultButton, 200, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 200, 26, 50, 14, "Cancel"},
};

#undef ORVX_SPIN_EDIT

// The message dialog: sizes here are the starting sizes; the dialog lays
// itself out around the message.
constexpr DialogControl kMessage[] = {
    {101, K::Static, 10, 10, 180, 10, ""},
    {109, K::MultiLineEdit, 10, 30, 180, 30, ""},
    {112, K::CheckBox, 10, 64, 180, 10, "Do not show this message again"},
    {116, K::MultiLineEdit, 10, 80, 180, 60, ""},
    {126, K::RichEdit, 10, 144, 180, 24, ""},
};

constexpr DialogTemplate kTemplates[] = {
    {454, "Number Format", 258, 72, kSpinEdit},
    {24161, "Number Formats", 258, 138, kSpinEditPair},
    {1123, "", 200, 180, kMessage},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& t : kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace orvx
