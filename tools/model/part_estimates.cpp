// A new part of a type with the limits table's start values, and the start
// values and single-point estimates of one graph's parameters.
#include <algorithm>

#include "tools/model/fit_engine.h"
#include "tools/model/mdl_limits.h"

namespace orvx {

// Returns the new part's index, or -1 when the command is unknown, a user part comes without a
// graph, or no part can be added. Type and polarity are set before the values and graphs are
// allocated. Start values go in before InitGraphParameters, which loads its work vector from them.
int MdlFitEngine::SetPartType(int command, const MdlGraph* firstUserGraph) {
  int polarity = 1;
  const int type = PartTypeOfCommand(command, &polarity);
  // An unknown command adds nothing (an empty part would be saved later).
  if (type < 0 || (type == kMdlUser && !firstUserGraph)) return -1;
  MdlPart* part = doc.AddPart();
  if (!part) return -1;
  doc.currentPart = part;
  doc.modified = true;
  doc.currentGraph[type] = 0;
  part->coreUnits = 0;
  part->type = type;
  part->polarity = polarity;
  part->AllocateValues();
  if (type == kMdlUser) {
    part->graphs.assign(1, *firstUserGraph);
    part->graphCount = 1;
  } else {
    part->CreateGraphs();
  }
  part->AllocateGraphData();
  part->name.clear();
  part->source.clear();
  part->memo.clear();
  part->author.clear();
  part->ClearPointCounts();
  pointCount = 0;
  std::fill(std::begin(doc.workValues), std::end(doc.workValues), 0.0);
  if (type != kMdlUser) {
    const std::vector<ParameterLimit>& limits = LimitsOf(ModelTypeOfPart(type, polarity));
    for (std::size_t i = 0; i < part->values.size() && i < limits.size(); ++i)
      part->values[i] = limits[i].start;
    if (type == kMdlDiode) {
      // A new diode leaks nothing until its leakage graph is fitted.
      for (const MdlGraph& g : part->graphs)
        for (const MdlSlot& s : g.slots)
          if (s.name == "RL" && s.index >= 0 && s.index < static_cast<int>(part->values.size()))
            part->values[static_cast<std::size_t>(s.index)] = 1e9;
    }
  }
  if (type != kMdlOpamp)
    for (int g = 0; g < static_cast<int>(part->graphs.size()); ++g) InitGraphParameters(*part, g);
  part->SetDefaultConditions();
  if (type == kMdlUser) {
    for (MdlGraph& g : part->graphs) g.manualScale = 0;
  } else if (type == kMdlCore) {
    // A core begins with one point at the origin, with z set to 1 where the graph has that column.
    MdlGraph& g = part->graphs[0];
    g.pointCount = 1;
    g.ResizePoints(0);
    g.x[0] = 0;
    g.y[0] = 0;
    if (!g.z.empty()) g.z[0] = 1;
  }
  return doc.IndexOfPart(part);
}

// Fills a graph's active slots with start values, then refines a standard part by one evaluation.
// The selections and modes it changes are put back before it returns.
void MdlFitEngine::InitGraphParameters(MdlPart& part, int graph) {
  MdlGraph* g = part.GetGraph(graph);
  if (!g || part.type < 0 || part.type >= kMdlPartTypes) return;
  double* work = doc.workValues;
  part.TransferParameters(graph, false, work, part.values.data());
  const int saved = doc.currentGraph[part.type];
  doc.currentGraph[part.type] = graph;
  const int n = std::min(g->paramCount, static_cast<int>(g->slots.size()));
  int k = 0;
  // Here j counts slots and k counts active slots, because the work vector is packed. If slot 1 of
  // three is inactive, work[0] and work[1] belong to slots 0 and 2. A kept slot must still advance
  // k, or later values would shift by one place.
  for (int j = 0; j < n && k < kMdlMaxSlots; ++j) {
    if (!part.IsSlotActive(graph, j)) continue;
    const bool keep = (part.type == kMdlDiode && graph == 1 && (j == 4 || j == 5)) ||
                      (part.type == kMdlDiode && graph == 2 && j == 1) ||
                      (part.type == kMdlCore && j >= 4 && j <= 6 && work[k] != 0);
    if (!keep) work[k] = GetParameterStart(part, graph, j);
    ++k;
  }
  // The start values are stored in the part before the evaluation, and whatever the evaluation
  // leaves in the work vector is stored again after it.
  part.TransferParameters(graph, true, work, part.values.data());
  if (!part.IsUser()) {
    rebuildTables = true;
    singlePointEstimate = true;
    MdlPart* previous = doc.currentPart;
    doc.currentPart = &part;
    const bool savedMode = curveMode;
    curveMode = false;
    const int savedCount = pointCount;
    // A core is evaluated over its graph's points, the other standard types at a single point.
    pointCount = part.type == kMdlCore ? g->pointCount : 1;
    EvaluatePart(work);
    pointCount = savedCount;
    curveMode = savedMode;
    doc.currentPart = previous;
    singlePointEstimate = false;
    part.TransferParameters(graph, true, work, part.values.data());
  }
  doc.currentGraph[part.type] = saved;
}

}  // namespace orvx
