// Parameter definition lines (.PARAM and .FUNC) read from text pages, grid
// texts, libraries and the dot-command readers of SPICE text, subcircuit
// levels included: each item enters the current section's definition table
// in the scope of the place the line came from.
#pragma once

#include <string_view>

#include "engine/context/run_messages.h"

namespace orvx {

class CThread;

// Reads the line. ".FUNC" lines go whole to the definition table; otherwise
// the items NAME[(args)][=]value after the keyword are read one by one (one
// "," or blanks between them). 0, 15002, or 15055 after a report: 11903 an
// item without a name, 11900 "<value>" an empty value, 11900 "}" a braced
// value that does not close.
int ReadParamLine(CThread& context, std::string_view line, const SourcePos& place);

// The reader registered for ".PARAM" statements of SPICE text: the line at
// the current text place.
int ReadParamLineHere(CThread& context, std::string_view line);

}  // namespace orvx
