/*
 * Forwards requests to the user-part runner behind the MdlFitRunner interface. MakeMdlEngine
 * creates that runner, and the functions taking an engine cast the reference back without a check,
 * so they must be given an engine whose real type is MdlUserPartRunner. The template, slot
 * position and slot lookup functions work on a document or graph alone and need no engine.
 * MdlCurveEntries has a sequence of its own: open a test circuit, read its plotted curves, release
 * it.
 */
#include "desktop/windows/tools/mdl_engine.h"

#include "tools/model/mdl_dialog_rules.h"
#include "tools/model/mdl_import.h"
#include "tools/model/user_part_runner.h"

namespace orvx {

std::unique_ptr<MdlFitRunner> MakeMdlEngine(CMDLDoc& document) {
  return std::make_unique<MdlUserPartRunner>(document);
}

std::string MdlSlotValueText(const MdlFitRunner& engine, int slot, int* position) {
  return static_cast<const MdlUserPartRunner&>(engine).SlotValueText(slot, position);
}

void MdlConditionFields(const MdlFitRunner& engine, std::string labels[3], std::string fields[3]) {
  static_cast<const MdlUserPartRunner&>(engine).ShowConditionFields(labels, fields);
}

void MdlChooseMeasuredCurve(MdlFitRunner& engine) {
  static_cast<MdlUserPartRunner&>(engine).ChooseMeasuredCurve();
}

std::vector<std::string> MdlCurveEntries(MdlFitRunner& engine, const std::string& circuit, int analysis) {
  std::vector<std::string> entries;
  // Only analyses 0 to 2 are accepted; an unset analysis of -1 or an empty circuit name gives an
  // empty list without opening anything.
  if (analysis < 0 || analysis > 2 || circuit.empty()) return entries;
  auto& runner = static_cast<MdlUserPartRunner&>(engine);
  MdlCircuitDocument* document = runner.OpenTestCircuit(circuit);
  if (!document) return entries;
  if (const std::vector<MdlPlotCurve>* curves = runner.PlottedCurves(*document, analysis))
    for (const MdlPlotCurve& curve : *curves)
      if (!curve.hidden) AddMdlCurveEntry(entries, curve.xExpr, curve.yExpr);
  // Reached also when the analysis has no plot, so a circuit that was opened is released on both
  // paths. The entries are strings of their own by now.
  runner.ReleaseTestCircuit(document);
  return entries;
}

int MdlRunImport(MdlFitRunner& engine, const std::function<bool(std::string* file, bool* append)>& dialog) {
  return RunMdlImport(static_cast<MdlUserPartRunner&>(engine), dialog);
}

int MdlLoadTemplatePart(CMDLDoc& document, int index) { return LoadTemplatePart(document, index); }

int MdlActiveSlotPosition(const MdlGraph& graph, int partType, int slot) {
  return ActiveSlotPosition(graph, partType, slot);
}

MdlSlot* MdlSlotOf(MdlGraph& graph, int slot) {
  // With three slots, 0 to 2 give a pointer into the graph itself, while -1 and 3 give null.
  return slot >= 0 && static_cast<std::size_t>(slot) < graph.slots.size()
             ? &graph.slots[static_cast<std::size_t>(slot)]
             : nullptr;
}

CThread* MdlBoundCircuitContext(MdlFitRunner& engine, bool* ac) {
  auto& runner = static_cast<MdlUserPartRunner&>(engine);
  // Set even when no circuit is bound, so the returned pointer has to be tested separately.
  if (ac) *ac = runner.targetAnalysis == 1;
  return runner.target ? GetMdlTestCircuitHost().ReferenceContext(*runner.target) : nullptr;
}

bool MdlApplySlotEdit(MdlFitRunner& engine, int slot, const std::string& description, std::uint32_t flags,
                      const double* saved) {
  return static_cast<MdlUserPartRunner&>(engine).ApplySlotEdit(slot, description, flags, saved);
}

bool MdlApplyConditionEdit(MdlFitRunner& engine, int index, const std::string& description) {
  return static_cast<MdlUserPartRunner&>(engine).ApplyConditionEdit(index, description);
}

void MdlDeleteSlot(MdlFitRunner& engine, int slot) {
  static_cast<MdlUserPartRunner&>(engine).DeleteParameterSlot(slot);
}

void MdlDeleteCondition(MdlFitRunner& engine, int index) {
  static_cast<MdlUserPartRunner&>(engine).DeleteMeasurementCondition(index);
}

}  // namespace orvx
