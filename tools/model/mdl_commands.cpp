/*
 * Decides for one command id whether it is enabled and checked, from the document and a snapshot
 * of the window's state. The facts that several rules share, such as the current part, its current
 * graph and the number of shown graphs, are worked out first. Ranges of ids are then tested before
 * the switch over single ids. Nothing is changed on the way, and an id without a rule gives an
 * empty optional, which is not the same as a disabled state.
 */
#include "tools/model/mdl_commands.h"

namespace orvx {
namespace {

// A user part keeps the flag on each graph, while standard parts read a table row chosen by type,
// so two diodes share their flags. The range test must come first, as g indexes that table.
bool Shown(const CMDLDoc& doc, const MdlPart& part, int g) {
  if (g < 0 || g >= part.graphCount || g >= kMdlMaxGraphs) return false;
  if (part.IsUser()) return part.GetGraph(g) && part.GetGraph(g)->shown != 0;
  return doc.shownFlags[part.type][g] != 0;
}

int ShownCount(const CMDLDoc& doc, const MdlPart& part) {
  int n = 0;
  for (int g = 0; g < part.graphCount; ++g) n += Shown(doc, part, g) ? 1 : 0;
  return n;
}

// A shown graph before (step -1) or after (step 1) the current one.
bool ShownBeside(const CMDLDoc& doc, const MdlPart& part, int current, int step) {
  // The walk starts beside the current graph, so that graph itself never counts. The step must not
  // be 0, or the loop would stay in place.
  for (int g = current + step; g >= 0 && g < part.graphCount; g += step)
    if (Shown(doc, part, g)) return true;
  return false;
}

}  // namespace

std::optional<MdlCommandState> MdlCommandRule(const CMDLDoc& doc, const MdlWindowState& window, int id) {
  const bool input = window.runLock == 1;
  const MdlPart* part = doc.currentPart;
  const int type = part ? part->type : -1;
  const bool user = part && part->IsUser();
  // The current graph is remembered per part type, not per part, so the index may lie beyond this
  // part's graphs. The GetGraph test below catches that.
  const int current = part ? doc.currentGraph[type] : -1;
  const bool graph = part && part->GetGraph(current) != nullptr;
  // Without a part the index is -1, which would pass "index < last" in a document with parts. The
  // Next and Last rules therefore test the part as well.
  const int index = doc.IndexOfPart(part);
  const int last = doc.PartCount() - 1;
  const int shown = part ? ShownCount(doc, *part) : 0;
  MdlCommandState s;
  auto on = [&](bool enabled) {
    s.enabled = enabled;
    return s;
  };
  if (id >= kCmdMdlGraphEntry && id < kCmdMdlGraphEntry + kMdlMaxGraphs) {
    s.enabled = true;
    // The entry stays enabled while input is locked, but its check mark goes.
    s.checked = part && input && Shown(doc, *part, id - kCmdMdlGraphEntry);
    return s;
  }
  if (id >= kCmdMdlTemplateEntry && id < kCmdMdlTemplateEntry + kMdlTemplateEntries)
    return on(input && id - kCmdMdlTemplateEntry < window.templateCount);
  for (const int type : kMdlPartTypeCommands)
    if (id == type) return on(input);
  switch (id) {
    case kCmdMdlFirstPart:
    case kCmdMdlPrevPart:
      return on(input && part && index > 0);
    case kCmdMdlNextPart:
    case kCmdMdlLastPart:
      return on(input && part && index < last);
    case kCmdMdlFind:
      return on(part != nullptr);
    case kCmdMdlSort:
    case kCmdMdlDeletePart:
    case kCmdMdlAllGraphs:
    case kCmdMdlAutoScale:
    case kCmdMdlManualScale:
    case kCmdMdlStep:
      return on(input && part);
    case kCmdMdlPartsList:
      return on(input);
    case kCmdMdlExport:
      return on(input && part && part->graphCount > 0 && graph);
    case kCmdMdlMerge:
    case kCmdMdlAddMenu:
    case kCmdMdlUser:
    case kCmdMdlGs:
    case kCmdMdlLs:
    case kCmdMdlDefault:
      return on(input);
    case kCmdMdlTemplateLib:
    case kCmdMdlEditTemplateLib:
      return on(input && window.templateCount > 0);
    case kCmdMdlSavePartToTemplateLib:
      return on(input && user && !part->name.empty());
    case kCmdMdlImport:
      return on(input && user);
    case kCmdMdlAddGraph:
      // The window, its titles and its graph menu have room for ten.
      return on(input && user && part->graphCount < kMdlMaxGraphs);
    case kCmdMdlEditGraph:
      return on(input && user && graph);
    case kCmdMdlOrderGraph:
      return on(input && user && part->graphCount > 1);
    case kCmdMdlDeleteGraph:
      return on(input && user && part->graphCount >= 1);
    case kCmdMdlFirstGraph:
      // No test of the part is needed: without one the shown count is 0.
      return on(input && shown == 1 && current != 0);
    case kCmdMdlLastGraph:
      return on(input && part && shown == 1 && current != part->graphCount - 1);
    case kCmdMdlPrevGraph:
      // With one graph shown, a neighbour need not be shown to be reached. With graphs 1 and 3
      // shown and 3 current, Prev is enabled through 1 and Next is not.
      return on(input && part && (shown == 1 ? current > 0 : ShownBeside(doc, *part, current, -1)));
    case kCmdMdlNextGraph:
      return on(input && part &&
                (shown == 1 ? current < part->graphCount - 1 : ShownBeside(doc, *part, current, 1)));
    case kCmdMdlOneAtATime:
      // Set before the return, so the mark survives even when the command is disabled.
      s.checked = doc.oneAtATime != 0;
      return on(input && part);
    case kCmdMdlFillData:
      return on(input && part && !doc.IsSingleRowGraph(current));
    case kCmdMdlDeleteData:
      return on(input && window.selectedRow >= 0 && part);
    case kCmdMdlSpecialPaste:
      return on(input && part && type != kMdlOpamp && window.clipboardText);
    case kCmdMdlChangePolarity:
      return on(input && (type == kMdlBipolar || type == kMdlMosfet || type == kMdlJfet));
    case kCmdMdlChangeCoreUnits:
      return on(input && type == kMdlCore);
    case kCmdMdlInitPart:
    case kCmdMdlOptimizePart:
    case kCmdMdlInitPartAllGraphs:
    case kCmdMdlOptimizePartAllGraphs:
    case kCmdMdlInitAllParts:
    case kCmdMdlOptimizeAll:
      // A fit in another model window blocks these too, not just one in this window.
      return on(!window.anyModelRun && input && part && !window.busy);
    case kCmdMdlLocalAllGraphs:
    case kCmdMdlLogAllGraphs:
      return on(part != nullptr);
    case kCmdMdlLocalSameGraph:
    case kCmdMdlLogSameGraphs:
      return on(part && !user);
    default:
      return std::nullopt;
  }
}

}  // namespace orvx
