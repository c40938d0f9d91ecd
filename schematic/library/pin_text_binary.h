// The pin text of the old binary component libraries: an unsigned 16-bit
// length, then that many bytes holding the kind letter, the name, a zero
// and, for Macro and Subckt pins with an upper-case kind letter, a second
// name with its own zero.
#pragma once

#include "circuit/component_def.h"
#include "core/files/bin_file.h"

namespace orvx {

// Reads one pin text into the pin of a definition of that type. 0, 15002
// when the buffer cannot be had, or the file's read code when it ends
// early (the pin is then left without a text).
int ReadPinTextBinary(PinDef& pin, int type, CBinFile& file);

}  // namespace orvx
