// The digital parts of an exported netlist as U devices: the primitive with
// its size, the power and ground nodes, the pins' nodes, a continuation line
// with the timing and I/O models, and the logic, delay, constraint or
// stimulus body where the part has one.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CThread;
struct ComponentItem;

// Whether the type is one of the digital primitives the export writes.
bool IsExportedDigitalType(int type);

// The sum of the leading digits 1 to 4 of a stimulus format (each the bits
// of one format character); counting stops at the first other character.
int StimFormatWidth(std::string_view format);

// Appends the part's lines. False when the type has no digital device form
// (the caller writes the unsupported-part comment).
bool WriteDigitalPart(CThread& context, std::string& line, const ComponentItem& part, int group, int dialect);

}  // namespace orvx
