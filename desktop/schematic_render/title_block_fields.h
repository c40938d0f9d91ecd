// The fields of a title block as a page shows them: each field's value
// with its text macros expanded for the painted page is kept in the field's
// shadow attribute (its name with a blank after the first character), and
// the shape's texts show the shadows in place of the field names.
#pragma once

#include <string>

#include "circuit/drawing_item.h"
#include "shell/documents/text_macros.h"

namespace orvx {

class CDoc;

// The shadow of a field: its name with a blank after the first character.
std::string ShadowName(const std::string& field);
// Sets the shadows of the title block's fields for a page: each value with
// its macros expanded (values without "$" as typed); with sheetsOnly only
// the fields whose value names a sheet. A shadow whose field is gone goes.
void ExpandTitleBlockFields(const CDoc* document, GraphicObjectItem* block, const PageMacroPlace& place,
                            bool sheetsOnly);
// The text with each field name replaced by its shown value (the shadows,
// in the block's attribute order; compared without case).
std::string SubstituteTitleBlockFields(const GraphicObjectItem& block, const std::string& text);

}  // namespace orvx
