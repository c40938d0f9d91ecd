// The circuit file's [OPMethods] sections: one per analysis kind's
// operating-point method list, written after [Slider] and read back into
// the document's eight lists.
#pragma once

#include <functional>

namespace orvx {

class CircuitFileContext;
struct OPMethodList;

// The eight lists (by analysis kind) of the document a circuit file reads
// or writes; null when it has none. The layer that pairs circuit files with
// their run documents registers it; without one, a run document given as
// the file's document is used.
using OPMethodListsResolver = std::function<OPMethodList*(CircuitFileContext& file)>;
void SetOPMethodListsResolver(OPMethodListsResolver resolver);

// Writing: for targets from 9.0 one section per list (9.x and 10.x
// Transient, AC and DC; 11.0 also Stability; from 11.1 all eight), each with
// "Analysis" and a "name=ms,iterations" line per used slot. Reading one
// section: its "Analysis" selects and empties a list, the method lines
// fill it in order (unknown names, repeats and a sixth line ignored; an
// empty value keeps the slot's time and count). The reader's status.
int OPMethodsSection(CircuitFileContext& file);

// Registers OPMethodsSection with the circuit file's section table.
void RegisterOPMethodsSection();

}  // namespace orvx
