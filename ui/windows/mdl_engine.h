// The fitting engine of a model program window and what the window reads
// of it beyond the fitting runner's interface. The engine is the user-part
// runner (test circuits for user parts); its header is kept out of the
// window's files, whose document layer names its open flags differently.
#pragma once

#include <memory>
#include <string>

#include "tools/model/fit_runner.h"

namespace orvx {

std::unique_ptr<MdlFitRunner> MakeMdlEngine(CMDLDoc& document);
// The text of parameter field `slot` of the current graph (position: the
// work vector's next value, advanced past each value shown).
std::string MdlSlotValueText(const MdlFitRunner& engine, int slot, int* position);
// The measurement rows: labels and field texts of rows 0 to 2.
void MdlConditionFields(const MdlFitRunner& engine, std::string labels[3], std::string fields[3]);
// A user graph's measured curve chosen anew for its test circuit.
void MdlChooseMeasuredCurve(MdlFitRunner& engine);
// A new user part from template `index` of the template list: 0 or the
// reported code.
int MdlLoadTemplatePart(CMDLDoc& document, int index);
// The slot's place in the work vector, -1 when it is not fitted.
int MdlActiveSlotPosition(const MdlGraph& graph, int partType, int slot);
// Parameter slot i of a graph, null beyond its slots (for files that see
// Qt's keyword macros).
MdlSlot* MdlSlotOf(MdlGraph& graph, int slot);

}  // namespace orvx
