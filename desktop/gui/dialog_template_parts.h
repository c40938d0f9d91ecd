// The parts of the dialog templates, split by what the dialogs are for:
// the program's general dialogs (dialog_templates.cpp), those of analysis
// and plot windows (dialog_templates_analysis.cpp), of circuit windows
// (dialog_templates_schematic.cpp) and of the library editors
// (dialog_templates_editors.cpp). FindDialogTemplate looks an id up in each;
// a template id stands in one part only.
#pragma once

#include <span>

#include "desktop/gui/dialog_template.h"

namespace orvx::dialog_templates {

std::span<const DialogTemplate> General();
std::span<const DialogTemplate> Analysis();
std::span<const DialogTemplate> Schematic();
std::span<const DialogTemplate> Editors();

}  // namespace orvx::dialog_templates

// One spin edit: four style radios, the digit edit with its spin button and
// the sample text, at a vertical offset (rows of the number-format dialogs
// and the measurements options; K is ControlKind, as each part names it).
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
