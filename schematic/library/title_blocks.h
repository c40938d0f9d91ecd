// Title blocks and their shapes: the field names a title-block shape's
// texts use, pruning the fields a shape no longer uses, and the
// settings-file section "Printer" that keeps the title-block defaults with
// the print header and footer.
#pragma once

#include <string>
#include <vector>

#include "circuit/drawing_item.h"

namespace orvx {

class CCirThread;
class CDoc;
struct ShapeDef;
class SettingsFileContext;

// Every "#" name (the "#" and a run of letters, digits and "_") the shape's
// texts use, each once (compared without case), in order of first use.
std::vector<std::string> CollectShapeFields(const ShapeDef& shape);

// Every title block whose shape the title-block library holds loses the
// fields that shape does not use; a block whose shape is not found keeps
// them all. The number of fields removed.
int PruneTitleBlockFields(CCirThread& circuit);

// The "Printer" section of the settings file.
int ExchangePrinterSection(SettingsFileContext& file);
// Registers it, with ResetTitleBlockDefaults as its defaults.
void RegisterPrinterSettings();

}  // namespace orvx
