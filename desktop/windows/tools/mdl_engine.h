// The fitting engine of a model program window and what the window reads
// of it beyond the fitting runner's interface. The engine is the user-part
// runner (test circuits for user parts); its header is kept out of the
// window's files, whose document layer names its open flags differently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
// The curve entries ("X vs. Y", each once) the analysis of a test circuit
// plots; none when the circuit cannot be opened or has no such plot.
std::vector<std::string> MdlCurveEntries(MdlFitRunner& engine, const std::string& circuit, int analysis);
// MDL_IMPORT on the current user graph: the dialog gives the file and the
// append switch; 0, 1 when the run could not be prepared, or the code.
int MdlRunImport(MdlFitRunner& engine, const std::function<bool(std::string* file, bool* append)>& dialog);
// A new user part from template `index` of the template list: 0 or the
// reported code.
int MdlLoadTemplatePart(CMDLDoc& document, int index);
// The slot's place in the work vector, -1 when it is not fitted.
int MdlActiveSlotPosition(const MdlGraph& graph, int partType, int slot);
// Parameter slot i of a graph, null beyond its slots (for files that see
// Qt's keyword macros).
MdlSlot* MdlSlotOf(MdlGraph& graph, int slot);

// The simulation context of the test circuit the engine has bound, whose
// parts, models and symbols the reference editor offers; null while none
// is. ac: the bound analysis is an AC one.
CThread* MdlBoundCircuitContext(MdlFitRunner& engine, bool* ac);
// The reference editor's OK, and its Delete, on a slot or a condition of
// the current graph (MdlUserPartRunner's rules).
bool MdlApplySlotEdit(MdlFitRunner& engine, int slot, const std::string& description, std::uint32_t flags,
                      const double* saved);
bool MdlApplyConditionEdit(MdlFitRunner& engine, int index, const std::string& description);
void MdlDeleteSlot(MdlFitRunner& engine, int slot);
void MdlDeleteCondition(MdlFitRunner& engine, int index);

}  // namespace orvx
