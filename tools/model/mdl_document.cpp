// The model program's records, the graph catalogue and the operations over
// parts and graphs that do not need a window.
#include "tools/model/mdl_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

// Takes its argument by value, so the caller's text keeps its case. The shared parameter index
// builds its keys with it.
std::string UpperCopy(std::string text) {
  for (char& c : text) c = ToUpperChar(c);
  return text;
}

OptimizerSettings& GlobalSettingsStorage() {
  // Created on first use, so a graph constructed early, whose constructor may already read these
  // settings, finds them ready.
  static OptimizerSettings settings(1);
  return settings;
}

}  // namespace

// The reference is writable, and a change reaches every graph without local settings. Their result
// lists keep their old length until ResetMethodResults runs.
OptimizerSettings& GlobalMdlSettings() { return GlobalSettingsStorage(); }

int PartTypeOfCommand(int command, int* polarity) {
  int type = -1, pol = 1;
  switch (command) {
    case kCmdMdlDiode:
      type = kMdlDiode;
      break;
    case kCmdMdlNpn:
      type = kMdlBipolar;
      break;
    case kCmdMdlPnp:
      type = kMdlBipolar, pol = 2;
      break;
    case kCmdMdlNmos:
      type = kMdlMosfet;
      break;
    case kCmdMdlPmos:
      type = kMdlMosfet, pol = 2;
      break;
    case kCmdMdlNjfet:
      type = kMdlJfet;
      break;
    case kCmdMdlPjfet:
      type = kMdlJfet, pol = 2;
      break;
    case kCmdMdlOpamp:
      type = kMdlOpamp;
      break;
    case kCmdMdlCore:
      type = kMdlCore;
      break;
    case kCmdMdlUser:
      type = kMdlUser;
      break;
    default:
      break;
  }
  // The polarity is written even for an unknown command, as 1, so the returned type of -1 is the
  // sign to test.
  if (polarity) *polarity = pol;
  return type;
}

// Any polarity other than 1 counts as the second one. Test for a missing model type with a
// negative result, since 0 is the answer for an opamp.
int ModelTypeOfPart(int type, int polarity) {
  switch (type) {
    case kMdlDiode:
      return 1;
    case kMdlBipolar:
      return polarity == 1 ? 2 : 15;
    case kMdlMosfet:
      return polarity == 1 ? 3 : 16;
    case kMdlJfet:
      return polarity == 1 ? 4 : 17;
    case kMdlOpamp:
      return 0;
    case kMdlCore:
      return 8;
    default:
      return -1;
  }
}

// ---------------------------------------------------------------- graphs

MdlGraph::MdlGraph() {
  settings.ResetMethodList(1, 0);
  // Comes after the method list is set, because a graph with local settings takes its number of
  // results from that list.
  ResetMethodResults();
}

// For a user graph this wipes names, circuit and slots, so it belongs before any of them is filled
// in. For others it just parses the settings.
void MdlGraph::InitSlots(bool user) {
  if (user) {
    name.clear();
    circuitFile.clear();
    for (std::string& c : conditionNames) c.clear();
    // Read from the analysis index as it stands now; a later change of that index does not change
    // the number of columns.
    columnKind = analysisIndex == 2 ? 3 : 2;
    xText = kDoubleClickText;
    yText = kDoubleClickText;
    zText.clear();
    // A user graph gets the full number of slots at once, and paramCount tells how many are in
    // use. In a standard graph the two numbers agree, so loops over user slots must not rely on
    // the size of the list.
    slots.assign(kMdlMaxSlots, MdlSlot{});
    for (MdlSlot& s : slots) s.ref.flags = 0x16;
  }
  settings.ParseValues();
}

// Takes over the catalogue's description of the graph and rebuilds its slots. Condition values,
// points and settings are not touched, so CreateGraphs parses the settings itself.
void MdlGraph::CopyTemplate(const MdlGraphTemplate& t, int modelType) {
  name = t.name;
  logFlags = t.logFlags;
  xFromY = t.xFromY;
  style = t.style;
  columnKind = t.columnKind;
  fittedCount = t.fittedCount;
  for (int i = 0; i < 3; ++i) conditionNames[i] = t.conditionNames[i];
  std::copy(t.signs, t.signs + 4, signs);
  std::copy(t.ranges, t.ranges + 4, defaultRanges);
  xText = t.xText;
  yText = t.yText;
  zText = t.zText;
  slots.clear();
  for (const char* slotName : t.slots) {
    // The name list ends at the first null or when the array is full.
    if (!slotName) break;
    MdlSlot s;
    // A negative lookup result becomes 0, so no slot starts with a negative index.
    s.index = std::max(0, ModelParamIndex(modelType, slotName));
    slots.push_back(std::move(s));
  }
  paramCount = static_cast<std::int32_t>(slots.size());
}

const OptimizerSettings& MdlGraph::EffectiveSettings() const {
  // The one place that chooses between local and global settings. Code that counts or names
  // methods has to ask here, or its indices may not fit the results list.
  return localSettings ? settings : GlobalMdlSettings();
}

void MdlGraph::ResetMethodResults() {
  // Matches the length only: entries that remain keep their error, and added ones start with
  // defaults.
  results.resize(static_cast<std::size_t>(EffectiveSettings().methods.Count()));
}

// Discards the old data and sets the columns to zeros for the present pointCount. At least one
// element is kept for a graph without points, and z stays empty unless the graph has three
// columns.
int MdlGraph::AllocateData() {
  const std::size_t n = static_cast<std::size_t>(std::max(1, pointCount));
  x.assign(n, 0.0);
  y.assign(n, 0.0);
  if (columnKind == 3)
    z.assign(n, 0.0);
  else
    z.clear();
  return 0;
}

// Expects pointCount to hold the new number already, with the old one passed in. The first
// min(old, new) rows survive.
int MdlGraph::ResizePoints(int oldCount) {
  const std::size_t n = static_cast<std::size_t>(std::max(1, pointCount));
  const std::size_t keep = static_cast<std::size_t>(std::clamp(oldCount, 0, static_cast<int>(n)));
  auto resize = [&](std::vector<double>& v) {
    // Cut to the valid rows first, then grow with zeros. Growing from 0 to 4 points thus drops the
    // placeholder element instead of turning it into a first row.
    v.resize(std::min(keep, v.size()));
    v.resize(n, 0.0);
  };
  resize(x);
  resize(y);
  if (columnKind == 3) resize(z);
  return 0;
}

// Gives the position of the last named condition, not the number of names: with just the second
// one named the result is 2.
int MdlGraph::CountConditions() const {
  for (int i = 2; i >= 0; --i)
    if (!conditionNames[i].empty()) return i + 1;
  return 0;
}

bool MdlGraph::MethodApplies(int method, int partType, int graphIndex) const {
  if (paramCount <= 0) return false;
  // Needs at least as many points as parameters: 5 parameters with 4 points rule it out. The
  // pointCount test also refuses a graph without data.
  if (method == kMethodLevenbergMarquardt)
    return pointCount > 0 && fittedCount > 0 && pointCount >= paramCount;
  // Two MOSFET graphs, at positions 5 and 6, are excluded. The rule goes by position, so it
  // depends on the order of the graph catalogue.
  if (method == kMethodDifferentialEvolution)
    return !(partType == kMdlMosfet && (graphIndex == 5 || graphIndex == 6));
  return true;
}

// Falls back to the given text, or to an empty one, when the index is out of range or the method
// does not apply to this graph.
std::string MdlGraph::FormatMethodResult(const char* format, const char* text, int index, int partType,
                                         int graphIndex) const {
  const OptimizerSettings& s = EffectiveSettings();
  if (index < 0 || index >= s.methods.Count()) return text ? text : "";
  if (!MethodApplies(s.methods[index].method, partType, graphIndex)) return text ? text : "";
  // The results list may be shorter than the method list after the settings changed; a missing
  // entry reads as 0.
  const double error =
      static_cast<std::size_t>(index) < results.size() ? results[static_cast<std::size_t>(index)].error : 0;
  char buffer[64];
  // The caller's format must take exactly one double. Output longer than 63 characters is cut.
  std::snprintf(buffer, sizeof buffer, format ? format : "%g", error);
  return buffer;
}

// ---------------------------------------------------------------- parts

MdlGraph* MdlPart::GetGraph(int index) {
  // The pointer leads into the graph vector, so it must not be kept across CreateGraphs, which
  // refills that vector.
  return index >= 0 && index < static_cast<int>(graphs.size()) ? &graphs[static_cast<std::size_t>(index)]
                                                               : nullptr;
}
const MdlGraph* MdlPart::GetGraph(int index) const {
  return index >= 0 && index < static_cast<int>(graphs.size()) ? &graphs[static_cast<std::size_t>(index)]
                                                               : nullptr;
}

// Drops the existing graphs with their data and builds new ones. A standard part takes its count
// from the catalogue; a user part must have graphCount set beforehand. Type and polarity must be
// set too, as they choose the catalogue and the model's parameter numbers.
int MdlPart::CreateGraphs() {
  int n = 0;
  const MdlGraphTemplate* table = GraphCatalogue(type, &n);
  if (!IsUser()) graphCount = n;
  graphCount = std::clamp(graphCount, 0, kMdlMaxGraphs);
  graphs.clear();
  graphs.resize(static_cast<std::size_t>(graphCount));
  const int modelType = ModelTypeOfPart(type, polarity);
  for (int i = 0; i < graphCount; ++i) {
    MdlGraph& g = graphs[static_cast<std::size_t>(i)];
    if (table)
      g.CopyTemplate(table[i], modelType);
    else
      g.InitSlots(true);
    // InitSlots has already parsed the settings of a graph without a template.
    if (table) g.settings.ParseValues();
  }
  return 0;
}

int MdlPart::AllocateGraphData() {
  for (MdlGraph& g : graphs)
    if (int rc = g.AllocateData()) return rc;
  return 0;
}

// For a user part the number is the one BuildSharedParameterIndex last stored, so it is out of
// date after slots change until that runs again.
int MdlPart::GetParameterCount() const {
  if (IsUser()) return valueCount;
  return ListedParamCount(ModelTypeOfPart(type, polarity));
}

void MdlPart::AllocateValues() {
  values.assign(static_cast<std::size_t>(std::max(0, GetParameterCount())), 0.0);
}

void MdlPart::SetDefaultConditions() {
  if (IsUser()) return;
  for (int i = 0; i < static_cast<int>(graphs.size()); ++i) {
    // Only the first two conditions get defaults; the third keeps its value.
    graphs[static_cast<std::size_t>(i)].conditions[0] = DefaultConditionValue(type, i, 0);
    graphs[static_cast<std::size_t>(i)].conditions[1] = DefaultConditionValue(type, i, 1);
  }
}

void MdlPart::ClearPointCounts() {
  // The columns keep their length here; AllocateData or ResizePoints brings them into line with
  // the count.
  for (MdlGraph& g : graphs) g.pointCount = 0;
}

// Renumbers a user part's slots so that equal parameters of one circuit use one value. If graph 0
// has IS and N and graph 1, on the same circuit, has "*is" and RS, the indices become 0, 1 and 0,
// 2, with three values in all.
void MdlPart::BuildSharedParameterIndex() {
  if (!IsUser()) return;
  // Old values by (circuit, name) so a renumbering keeps them.
  std::map<std::pair<std::string, std::string>, int> shared;
  // Collected apart from the old values, because slots not yet visited still point into the old
  // list.
  std::vector<double> newValues;
  for (MdlGraph& g : graphs) {
    // Two spellings of one test circuit share their values.
    std::string circuit = g.circuitFile.substr(0, 259);
    // On a non-zero result the stored name is taken again, so the key does not depend on what the
    // search left in the string.
    if (FindFileInPaths(circuit, 0) != 0) circuit = g.circuitFile.substr(0, 259);
    const int n = std::clamp(g.paramCount, 0, std::min(static_cast<int>(g.slots.size()), kMdlMaxSlots));
    for (int s = 0; s < n; ++s) {
      MdlSlot& slot = g.slots[static_cast<std::size_t>(s)];
      std::string key = slot.name;
      std::size_t b = 0;
      while (b < key.size() && (key[b] == ' ' || key[b] == '*')) ++b;
      // Leading blanks and stars are dropped and case is ignored for the key only; the slot keeps
      // its name as written.
      key = UpperCopy(key.substr(b));
      const auto id = std::make_pair(UpperCopy(circuit), key);
      auto it = shared.find(id);
      // Must be read before slot.index is overwritten below. An index outside the old list gives
      // 0.
      const double old = slot.index >= 0 && slot.index < static_cast<int>(values.size())
                             ? values[static_cast<std::size_t>(slot.index)]
                             : 0.0;
      if (it == shared.end()) {
        it = shared.emplace(id, static_cast<int>(newValues.size())).first;
        // The first slot with a key decides the shared value; the old values of later ones are
        // dropped.
        newValues.push_back(old);
      }
      slot.index = it->second;
    }
  }
  // Values that no slot refers to any more disappear here.
  values = std::move(newValues);
  valueCount = static_cast<std::int32_t>(values.size());
}

bool MdlPart::IsSlotActive(int graph, int slot) const {
  if (!IsUser()) return true;
  const MdlGraph* g = GetGraph(graph);
  if (!g || slot < 0 || slot >= static_cast<int>(g->slots.size())) return false;
  const std::uint32_t f = g->slots[static_cast<std::size_t>(slot)].ref.flags;
  // A user slot is active when marked as fitted and not marked as fixed. Slots of standard parts
  // always count as active.
  return (f & kRefFitted) && !(f & kRefFixed);
}

std::string MdlPart::GetParameterName(int graph, int slot) const {
  const MdlGraph* g = GetGraph(graph);
  if (!g || slot < 0 || slot >= static_cast<int>(g->slots.size())) return "";
  const MdlSlot& s = g->slots[static_cast<std::size_t>(slot)];
  if (IsUser()) return s.name;
  if (type == kMdlCore) {
    static const char* const kCoreNames[] = {"AREA(sq-cm)", "PATH(cm)", "GAP(cm)", "MS(A/M)", "A(A/M)"};
    // An index beyond these five falls through to the general model name below.
    if (s.index >= 0 && s.index < 5) return kCoreNames[s.index];
  }
  char buffer[64];
  GetModelParamName(buffer, sizeof buffer, ModelTypeOfPart(type, polarity), s.index);
  return buffer;
}

// The writable counterpart of the shown test in the command rules. For a standard part the flag
// belongs to the type, so writing it affects every part of that type in the document; null means
// that there is no such flag.
std::int32_t* ShownFlagOf(CMDLDoc& doc, MdlPart& part, int graph) {
  if (graph < 0 || graph >= kMdlMaxGraphs) return nullptr;
  if (part.IsUser()) {
    MdlGraph* g = part.GetGraph(graph);
    return g ? &g->shown : nullptr;
  }
  if (part.type < 0 || part.type >= kMdlStandardTypes) return nullptr;
  return &doc.shownFlags[part.type][graph];
}

std::string GetColumnHeading(const MdlPart& part, const MdlGraph& graph, int column) {
  const std::string* text = column == 0   ? &graph.xText
                            : column == 1 ? &graph.yText
                            : column == 2 ? &graph.zText
                                          : nullptr;
  if (!text) return "";
  if (part.type == kMdlCore) {
    // Only the exact texts "B" and "H" get a unit; other headings of a core part pass unchanged.
    if (*text == "B") return part.coreUnits ? "B(Tesla)" : "B(Gauss)";
    if (*text == "H") return part.coreUnits ? "H(Amps/Meter)" : "H(Oersteds)";
  }
  return *text;
}

std::string GetGraphMenuName(const MdlPart& part, const MdlGraph& graph) {
  if (part.type == kMdlCore) return part.coreUnits ? "B vs. H (Tesla-A/M)" : "B vs. H (Gauss-Oersted)";
  return graph.name.empty() ? kNoGraphNameText : graph.name;
}

// Rebuilds the target from scratch and then fills it. The two must be different parts, since
// CreateGraphs drops the target's graphs before the source's are read. A standard part takes
// names, slots and scales from the catalogue again, so only its conditions and points are copied
// per graph.
int CopyPart(MdlPart& target, const MdlPart& source) {
  target.type = source.type;
  target.polarity = source.polarity;
  target.coreUnits = source.coreUnits;
  target.name = source.name;
  target.source = source.source;
  target.memo = source.memo;
  target.author = source.author;
  target.valueCount = source.valueCount;
  target.values = source.values;
  target.graphCount = source.graphCount;
  // Reads type, polarity and graphCount, which is why they are copied first.
  if (int rc = target.CreateGraphs()) return rc;
  const bool user = source.IsUser();
  for (int i = 0; i < target.graphCount; ++i) {
    MdlGraph& t = target.graphs[static_cast<std::size_t>(i)];
    const MdlGraph* s = source.GetGraph(i);
    if (!s) continue;
    std::copy(s->conditions, s->conditions + 3, t.conditions);
    if (user) {
      t.circuitFile = s->circuitFile;
      t.name = s->name;
      t.analysisIndex = s->analysisIndex;
      t.manualScale = s->manualScale;
      t.fittedCount = s->fittedCount;
      t.shown = s->shown;
      t.logFlags = s->logFlags;
      t.columnKind = s->columnKind;
      t.xText = s->xText;
      t.yText = s->yText;
      t.zText = s->zText;
      t.settings.CopyFrom(s->settings);
      t.localSettings = s->localSettings;
      t.logError = s->logError;
      // Follows the copy of the settings and of localSettings, which together decide how many
      // results there are.
      t.ResetMethodResults();
      t.paramCount = s->paramCount;
      for (std::size_t k = 0; k < t.slots.size() && k < s->slots.size(); ++k) {
        t.slots[k].index = s->slots[k].index;
        t.slots[k].name = s->slots[k].name;
        t.slots[k].ref = s->slots[k].ref;
        t.slots[k].hasFixedText = s->slots[k].hasFixedText;
        t.slots[k].fixedText = s->slots[k].fixedText;
      }
      for (int c = 0; c < 3; ++c) t.conditionNames[c] = s->conditionNames[c];
    }
    t.pointCount = s->pointCount;
  }
  if (user) {
    // Looks up each value through the copied slot indices, so both the values and the slots have
    // to be in place by now.
    target.BuildSharedParameterIndex();
    if (target.valueCount == source.valueCount && source.valueCount > 0) target.values = source.values;
  }
  for (int i = 0; i < target.graphCount; ++i) {
    MdlGraph& t = target.graphs[static_cast<std::size_t>(i)];
    const MdlGraph* s = source.GetGraph(i);
    // Sizes the columns from pointCount and columnKind, so it waits until both are copied. Where
    // the source column is shorter, the rest stays 0.
    if (int rc = t.AllocateData()) return rc;
    if (!s) continue;
    std::copy_n(s->x.begin(), std::min(s->x.size(), t.x.size()), t.x.begin());
    std::copy_n(s->y.begin(), std::min(s->y.size(), t.y.size()), t.y.begin());
    if (t.columnKind == 3) std::copy_n(s->z.begin(), std::min(s->z.size(), t.z.size()), t.z.begin());
  }
  return 0;
}

// ---------------------------------------------------------------- document

CMDLDoc::CMDLDoc() {
  // Each standard type starts with its first graph shown. User parts have no row here, as their
  // flags sit on the graphs.
  for (int t = 0; t < kMdlStandardTypes; ++t) shownFlags[t][0] = 1;
  for (MdlAppearance& a : appearance) a.font.SetDefault();
  SetFormatSpec(&xFormat, "3");
  SetFormatSpec(&yFormat, "3");
  SetFormatSpec(&valueFormat, "5");
}

MdlPart* CMDLDoc::AddPart() {
  // Parts are held by pointer, so the returned address stays valid while the list grows. The new
  // part is neither made current nor marked as a change.
  parts.push_back(std::make_unique<MdlPart>());
  return parts.back().get();
}

int CMDLDoc::IndexOfPart(const MdlPart* part) const {
  // Compares addresses, not contents; a null or foreign pointer gives -1.
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].get() == part) return static_cast<int>(i);
  return -1;
}

void CMDLDoc::FreeParts() {
  parts.clear();
  // The document owns the parts, so the pointer would otherwise refer to a destroyed one.
  currentPart = nullptr;
}

// Clears what a load fills in and restores the defaults of the constructor for shown graphs and
// number formats. Fonts, the modified mark and the one-at-a-time mode are left as they are.
void CMDLDoc::ResetForLoad() {
  FreeParts();
  std::fill(std::begin(percentError), std::end(percentError), 0.0);
  std::fill(std::begin(workValues), std::end(workValues), 0.0);
  fieldCount = 0;
  std::fill(std::begin(currentGraph), std::end(currentGraph), 0);
  for (auto& row : shownFlags) std::fill(std::begin(row), std::end(row), 0);
  for (int t = 0; t < kMdlStandardTypes; ++t) shownFlags[t][0] = 1;
  layoutFlag = 1;
  visibleRows = 0;
  SetFormatSpec(&xFormat, "3");
  SetFormatSpec(&yFormat, "3");
  SetFormatSpec(&valueFormat, "5");
}

bool CMDLDoc::SelectFirstShownGraph() {
  if (!currentPart || currentPart->type < 0 || currentPart->type >= kMdlPartTypes) return false;
  std::int32_t& current = currentGraph[currentPart->type];
  // Set before the search, so the index is 0 even when no graph is shown and the result is false.
  // With flags 0, 0, 1 it ends as 2.
  current = 0;
  for (int i = 0; i < currentPart->graphCount && i < kMdlMaxGraphs; ++i) {
    const std::int32_t* flag = ShownFlagOf(*this, *currentPart, i);
    if (flag && *flag) {
      current = i;
      return true;
    }
  }
  return false;
}

void CMDLDoc::ShowOnlyCurrentGraph() {
  if (!currentPart || currentPart->type < 0 || currentPart->type >= kMdlPartTypes) return;
  // Clears first and sets afterwards, so the current graph ends up shown whatever its flag was.
  for (int i = 0; i < currentPart->graphCount && i < kMdlMaxGraphs; ++i)
    if (std::int32_t* flag = ShownFlagOf(*this, *currentPart, i)) *flag = 0;
  if (std::int32_t* flag = ShownFlagOf(*this, *currentPart, currentGraph[currentPart->type])) *flag = 1;
}

bool CMDLDoc::IsSingleRowGraph(int graph) const {
  // The rule goes by graph position and looks at the current part, not at one passed in.
  return currentPart && currentPart->type == kMdlMosfet && graph >= 4 && graph <= 6;
}

void CMDLDoc::ForceSingleRow(int graph) {
  // A true answer also proves that there is a current part, so the next line can use it.
  if (!IsSingleRowGraph(graph)) return;
  MdlGraph* g = currentPart->GetGraph(graph);
  if (!g || g->pointCount == 1) return;
  // ResizePoints needs the former count: from 3 points the first row is kept, from 0 the single
  // row is zeros.
  const int old = g->pointCount;
  g->pointCount = 1;
  g->ResizePoints(old);
}

// ---------------------------------------------------------------- sorting

int SortGraphPoints(int n, double* key, double* second, double* third, unsigned char* marks, bool coreFlag) {
  // Sorts in place by comparing entries a gap apart and shrinking the gap. For 10 points it starts
  // at 16 and runs with 7, 3 and 1; without a key the starting gap is returned and nothing is
  // sorted.
  int gap = 1;
  while (gap < n) gap *= 2;
  if (!key) return gap;
  while (gap > 1) {
    // The lower bound of 1 matters for a gap of 2, which would otherwise become 0 and skip the
    // final pass over neighbours.
    gap = std::max(1, (gap - 1) / 2);
    for (bool exchanged = true; exchanged;) {
      exchanged = false;
      for (int i = 0; i + gap < n; ++i) {
        const int j = i + gap;
        // The direction is read from the row at i. With coreFlag set, the third column must
        // therefore be equal over the whole range; mixed values could swap the same pair back and
        // forth without end.
        const bool descending = coreFlag && third && third[i] == 2;
        // A NaN key counts as above every number, so the passes end.
        const bool swap =
            descending ? key[i] < key[j] : (std::isnan(key[i]) ? !std::isnan(key[j]) : key[i] > key[j]);
        if (!swap) continue;
        std::swap(key[i], key[j]);
        if (second) std::swap(second[i], second[j]);
        if (third) std::swap(third[i], third[j]);
        if (marks) std::swap(marks[i], marks[j]);
        exchanged = true;
      }
    }
  }
  return gap;
}

void SortGraphData(const MdlPart& part, MdlGraph& g) {
  // Graphs of another style keep their points in the order entered.
  if (g.style != 0) return;
  // The shortest of count and columns, so the sort never runs past the data.
  const int n = std::min({g.pointCount, static_cast<int>(g.x.size()), static_cast<int>(g.y.size())});
  if (n < 2) return;
  if (g.columnKind != 3 || static_cast<int>(g.z.size()) < n) {
    SortGraphPoints(n, g.x.data(), g.y.data(), nullptr, nullptr, false);
    return;
  }
  // Three columns are sorted by z first, with x and y carried along, so that rows of equal z lie
  // together for the loop below.
  SortGraphPoints(n, g.z.data(), g.x.data(), g.y.data(), nullptr, false);
  for (int start = 0; start < n;) {
    // Starts one past the first row, so the loop moves on even for a NaN, which equals nothing.
    int end = start + 1;
    while (end < n && g.z[static_cast<std::size_t>(end)] == g.z[static_cast<std::size_t>(start)]) ++end;
    // Orders one run of equal z by x: rows (z, x) of (2, 5), (1, 3), (2, 1) end as (1, 3), (2, 1),
    // (2, 5). In a core part the run with z = 2 is put in falling order instead, 5 before 1.
    SortGraphPoints(end - start, g.x.data() + start, g.y.data() + start, g.z.data() + start, nullptr,
                    part.type == kMdlCore);
    start = end;
  }
}

}  // namespace orvx
