// Title blocks and their shapes: the field names a title-block shape's
// texts use, pruning the fields a shape no longer uses, the shown values of
// the fields (their macros expanded for the painted page) put into the
// shape's texts, and the settings-file section "Printer" that keeps the
// title-block defaults with the print header and footer.
#pragma once

#include <string>
#include <vector>

#include "circuit/drawing_item.h"
#include "schematic/library/text_macros.h"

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

// The shadow of a field: its name with a blank after the first character
// (the last shown value; never edited by the user).
std::string ShadowName(const std::string& field);
// Sets the shadows of the title block's fields for a page: each value with
// its macros expanded (values without "$" as typed); with sheetsOnly only
// the fields whose value names a sheet. A shadow whose field is gone goes.
void ExpandTitleBlockFields(const CDoc* document, GraphicObjectItem* block, const PageMacroPlace& place,
                            bool sheetsOnly);
// The text with each field name replaced by its shown value (the shadows,
// in the block's attribute order; compared without case).
std::string SubstituteTitleBlockFields(const GraphicObjectItem& block, const std::string& text);

// The "Printer" section of the settings file.
int ExchangePrinterSection(SettingsFileContext& file);
// Registers it, with ResetTitleBlockDefaults as its defaults.
void RegisterPrinterSettings();

}  // namespace orvx
