// What the passive parts' value readers share: the value and model name of
// a part read from SPICE text in a dialect that writes them in either
// order, and the lot tolerance written after the value.
#pragma once

#include <cstddef>
#include <string>

namespace orvx {

class CThread;
class CDevice;
struct DrawingItem;

// The model of a part read from SPICE3, HSPICE or ambiguous SPICE text,
// whose value attribute may start "value model" or "model value": the word
// that names a model becomes MODEL, the other the value, and the value
// attribute is rewritten as "value rest". Other parts bind their MODEL as
// it stands. The model's entry index, or -1 (no MODEL, or one that names
// no model: reported, code 15055).
int SplitDialectValue(CThread& context, DrawingItem* part, int* code);

// A lot tolerance at *position of the text ("LOT", "/" and a lot number,
// "/GAUSS", "/UNIFORM" or "/WCASE", "=", a value and an optional "%"):
// stored as the device's lot tolerance and, except in secondary run
// contexts, entered in the document's tolerance list as the part's "value"
// parameter; *position moves past it and its blanks. Text that does not
// start with LOT is left untouched. 0, or 15055 (reported when `report`
// is set).
int ReadTolerance(CThread& context, CDevice* device, std::size_t* position, DrawingItem* part,
                  const std::string& text, bool report);

}  // namespace orvx
