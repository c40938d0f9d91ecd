/*
 * Writes model, operating point, device and noise tables as aligned text columns. Most tables run
 * twice through the same code: pass 0 writes nothing and widens columnWidth, then the number of
 * columns per block is worked out, and pass 1 writes with both. Put picks the destination, which
 * is a string, one device's text or the report stream. Counts decides which devices are listed,
 * and headings, rows and the step to the next block all rely on it, which keeps a device's name
 * above its values. Devices and nodes inside a protected subcircuit are left out of the tables.
 */
#include "plots/numeric_output/device_listing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <filesystem>

#include "catalog/model_types.h"
#include "circuit/sections.h"
#include "core/files/replace_file.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/generated_nodes.h"
#include "engine/context/define_table.h"
#include "engine/context/generation_state.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/storage_records.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "plots/numeric_output/listing_support.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/resource_text.h"
#include "plots/plot2d/dynamic_mode.h"

namespace orvx {
namespace {

constexpr int kFormatListValue = 14;    // sign column, zeros kept to the precision
constexpr int kFormatSingleValue = 70;  // trimmed, no sign column

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 1199 characters is cut, so long pieces such as complete heading lines are joined as
// strings instead.
std::string Printf(const char* format, ...) {
  char buffer[1200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string OwnName(CDevice* device) {
  const CGeneratedFields* g = GeneratedFieldsOf(device);
  return g ? g->name.str() : std::string();
}

std::string ModelTypeDescription(int type) {
  const char* d = ModelTypeRow(type).Description;
  return d ? d : "";
}

// Whether the device's model statement was read from a global library
// file; such models are left out of the model-parameter tables.
bool ModelFromGlobalLibrary(CDevice* device) {
  const ModelRecord* model = device ? device->model : nullptr;
  if (!model || !device->header || !device->header->owner) return false;
  CThread& context = *device->header->owner;
  // The model's two indices are checked against the context's lists before use. A model that
  // cannot be traced to its statement counts as not global and so stays in the tables.
  if (model->definitionsRow < 0 || model->entryIndex < 0 ||
      static_cast<std::size_t>(model->definitionsRow) >= context.modelStatementLists.size())
    return false;
  const ModelList& list = context.modelStatementLists[static_cast<std::size_t>(model->definitionsRow)];
  if (static_cast<std::size_t>(model->entryIndex) >= list.entries.size()) return false;
  return GetRecordSourceFlag(list.entries[static_cast<std::size_t>(model->entryIndex)]) != 0;
}

}  // namespace

// Codes start at 1, so 1 is SAT and 10 is ACC. Other codes give an empty string rather than null,
// which lets ListStateRow measure the result directly.
const char* RegionName(int code) {
  static const char* const kNames[] = {"SAT", "ON",   "OFF",   "HOT", "ZENER",
                                       "LIN", "WEAK", "TRANS", "SUB", "ACC"};
  return code >= 1 && code <= 10 ? kNames[code - 1] : "";
}

char DigitalStateChar(unsigned stateWord) {
  // Bits 3 to 8 are the drive strengths: a node nothing drives floats, its
  // level bits notwithstanding. Level 7 has no letter of its own.
  static const char kLetters[] = "0RF1XZ??";
  constexpr unsigned kStrengthBits = 0x1F8;
  // State word 0x0B has strength bit 3 set and level 3, which gives '1'. The word 0x03 has the
  // same level but no strength and gives 'Z'.
  return (stateWord & kStrengthBits) ? kLetters[stateWord & 7] : 'Z';
}

// Orders parameter names without regard to case, with leff and then weff moved towards the end by
// a leading z in their sort keys. The two names themselves are recognised in lower case alone.
int CompareParamNamesWLLast(const char* a, const char* b) {
  auto key = [](const char* name) -> std::string {
    if (std::strcmp(name, "weff") == 0) return "zweff";
    if (std::strcmp(name, "leff") == 0) return "zleff";
    return name;
  };
  const std::string x = key(a), y = key(b);
  for (std::size_t i = 0;; ++i) {
    // The end of a name reads as 0, so a name sorts before a longer one that begins with it, as
    // "is" before "isr".
    const int cx = i < x.size() ? std::tolower(static_cast<unsigned char>(x[i])) : 0;
    const int cy = i < y.size() ? std::tolower(static_cast<unsigned char>(y[i])) : 0;
    if (cx != cy) return cx < cy ? -1 : 1;
    if (!cx) return 0;
  }
}

// A part with a named binding gives its scoped name. Otherwise the name is built up along the
// owners: an element RB owned by Q1 becomes "Q1.RB", and one without a name of its own takes its
// owner's.
std::string DeviceScopedName(CThread& context, CDevice* device) {
  if (!device) return {};
  if (device->part)
    if (const PartBinding* binding = FindPartBinding(context, device->part); binding && binding->named)
      return GetScopedPartName(&context, device->part);
  const std::string own = OwnName(device);
  const CGeneratedFields* g = GeneratedFieldsOf(device);
  // A device can be recorded as its own owner; without this test the recursion would not end.
  if (g && g->owner && g->owner != device) {
    const std::string parent = DeviceScopedName(context, g->owner);
    if (!parent.empty()) return own.empty() ? parent : parent + "." + own;
  }
  return own;
}

int ProtectedInstanceOf(CThread& context, CDevice* device) {
  // A generated device stands for its owner's part; the walk is bounded in
  // case a damaged owner link makes a loop.
  for (int steps = 0; device && steps < 64; ++steps) {
    if (device->part) return context.OutermostProtectedInstance(device->part->place.macroInstance);
    const CGeneratedFields* g = GeneratedFieldsOf(device);
    // With neither a part nor another owner there is nothing to place the device in a subcircuit.
    // A null owner ends the loop and gives 0 as well.
    if (!g || g->owner == device) return 0;
    device = g->owner;
  }
  return 0;
}

int ProtectedInstanceOfNode(const CThread& context, const NodeNameEntry* entry) {
  return entry ? context.OutermostProtectedInstance(entry->instance) : 0;
}

std::string ProtectedInstanceName(const CThread& context, int instance) {
  // Instance 1 is the circuit itself, so names count from 2. The question mark keeps a hidden
  // device or node from showing as blank.
  const char* name = instance > 1 && instance < context.instanceCount && context.instances
                         ? context.instances[instance].name
                         : nullptr;
  return name && *name ? name : "?";
}

std::string ShownDeviceName(CThread& context, CDevice* device) {
  // Asked first, so that the name inside a protected subcircuit is not built at all when the
  // instance's name stands for it.
  if (const int hidden = ProtectedInstanceOf(context, device)) return ProtectedInstanceName(context, hidden);
  return DeviceScopedName(context, device);
}

std::string ShownNodeName(const CThread& context, int node, int nodeClass) {
  // The entry the name is taken from: the circuit's own, else the first.
  const NodeNameEntry* named = nullptr;
  // The first matching entry is held until one of instance 1 turns up, which replaces it and ends
  // the search.
  for (const NodeNameEntry& e : context.nodeNames.entries)
    if (e.nodeClass == nodeClass && e.number == node && (!named || e.instance == 1)) {
      named = &e;
      if (e.instance == 1) break;
    }
  if (const int hidden = ProtectedInstanceOfNode(context, named))
    return ProtectedInstanceName(context, hidden);
  const char* name = context.GetNodeNameByNumber(node, 1, nodeClass, true);
  return name ? name : "";
}

DeviceListing::DeviceListing(CG2DDoc* plot, char separatorChar)
    : plotDocument(plot), separator(separatorChar) {
  circuitDocument = plot ? plot->ownerDoc : nullptr;
  if (plot) {
    // Digits and letter are copied here, so a format changed in the plot later does not reach this
    // listing. Without a plot both keep their initial values.
    const FormatSpec& f = plot->numericOut.settings.format;
    precision_ = f.digits;
    format_ = f.letter;
  }
}

bool DeviceListing::DynamicAC() const { return CurrentDynamicMode() == kDynamicAC; }

// ---- selection

bool DeviceListing::Counts(CDevice* device, int type) const {
  if (!device) return false;
  // A device inside a protected subcircuit is its text: never listed.
  if (device->header && device->header->owner && ProtectedInstanceOf(*device->header->owner, device))
    return false;
  // A single device is matched by identity, and the filters for model, type and kit below do not
  // apply to it.
  if (singleDevice) return device == singleDevice;
  if (withModelOnly && !device->model) return false;
  // Resistors and capacitors with neither a part nor a name would stand in a column without a
  // heading, so they are left out.
  if ((type == 12 || type == 14) && !device->part && OwnName(device).empty()) return false;
  if (withModelOnly && ModelFromGlobalLibrary(device)) return false;
  if (kitFilter) {
    // While the kit filter is on, the type argument is a kit code and not a model type number.
    return KitTypeCodeOf(device) == type;
  }
  // Type -1 accepts all model types, and a device without a model fits whichever type is asked
  // for.
  return type == -1 || !device->model || device->model->modelType == type;
}

CDevice* DeviceListing::FirstListedDevice(const CDeviceHeader& family, int type) const {
  for (CDevice* d = family.First(); d; d = CDeviceHeader::Next(d))
    if (Counts(d, type)) return d;
  return nullptr;
}

CDevice* DeviceListing::FirstModelDevice(CThread& /*context*/, const CDeviceHeader& family, int type) {
  // The model-listing exclusion goes with withModelOnly (see Counts).
  const int saved = withModelOnly;
  withModelOnly = 1;
  CDevice* first = FirstListedDevice(family, type);
  // Put back so that the search does not change which devices the caller's own listing counts.
  withModelOnly = saved;
  return first;
}

// Finds where the next block starts: with 3 columns and seven listed devices, starting from the
// first gives the fourth. It has to count exactly as BlockDevices does, or devices would be
// repeated or lost between blocks.
CDevice* DeviceListing::SkipDevices(CDevice* device, int type) const {
  // At least one device is passed over; with 0 the same device would come back and the callers'
  // block loops would not end.
  const int n = std::max(columnsPerBlock, 1);
  int seen = 0;
  for (CDevice* d = device; d; d = CDeviceHeader::Next(d)) {
    if (!Counts(d, type)) continue;
    if (seen == n) return d;
    ++seen;
  }
  return nullptr;
}

std::vector<CDevice*> DeviceListing::BlockDevices(CDevice* first, int type) const {
  std::vector<CDevice*> block;
  const std::size_t n = static_cast<std::size_t>(std::max(columnsPerBlock, 1));
  for (CDevice* d = first; d && block.size() < n; d = CDeviceHeader::Next(d))
    if (Counts(d, type)) block.push_back(d);
  return block;
}

// ---- output and cells

void DeviceListing::Put(const std::string& piece) {
  // Nothing is written while measuring, so the cell methods have to record their widths themselves
  // in pass 0.
  if (pass != 1) return;
  // The string target wins over a single device's text, and that over the stream. With none of
  // them the piece is dropped.
  if (target)
    *target += piece;
  else if (singleDevice)
    text += piece;
  else if (stream_)
    std::fputs(piece.c_str(), stream_);
}

std::string DeviceListing::ValueText(double value) const {
  char buffer[350];
  FormatNumber(buffer, sizeof buffer, &value, precision_, format_, kFormatListValue);
  return buffer;
}

std::string DeviceListing::FormatValueText(double value) const {
  // Zero is written without going through the formatter. The trailing blank here and below
  // separates the value from what follows on the line.
  if (value == 0) return "0 ";
  char buffer[350];
  FormatNumber(buffer, sizeof buffer, &value, precision_, format_, kFormatSingleValue);
  std::string s = buffer;
  const std::size_t b = s.find_first_not_of(' ');
  const std::size_t e = s.find_last_not_of(' ');
  s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  return s + " ";
}

void DeviceListing::LabelCell(const char* label) {
  // One device's text runs on as "label=value". In a table the label opens its own line, so rows
  // need no line end of their own, and it is padded or cut to labelWidth.
  if (singleDevice)
    Put(Printf("%s=", label));
  else
    Put(Printf("\n%-*.*s", labelWidth, labelWidth, label));
}

void DeviceListing::ListTextCell(const std::string& cell) {
  if (singleDevice) {
    Put(cell + " ");
    return;
  }
  // A written cell is the separator, three blanks and columnWidth characters. The column counts in
  // WriteReport and WriteNoisePoint divide by columnWidth + 4 for this reason, so a change to the
  // cell has to reach them too.
  if (pass == 0)
    columnWidth = std::max(columnWidth, static_cast<std::int32_t>(cell.size()));
  else
    Put(Printf("%c   %*s", separator, columnWidth, cell.c_str()));
}

void DeviceListing::ListValueCell(double value) {
  if (singleDevice)
    Put(FormatValueText(value));
  else
    ListTextCell(ValueText(value));
}

double DeviceListing::NodeVoltage(LoadContext& context, int node) const {
  if (singleDevice) return NodeVoltageOfPin(*context.owner, node);
  // Node 0 and numbers outside the solution read as 0 volts.
  if (node <= 0 || static_cast<std::size_t>(node) >= context.solution.size()) return 0;
  return context.solution[static_cast<std::size_t>(node)];
}

double NodeVoltageOfPin(CThread& context, int node) {
  auto solved = [&](int n) {
    return n > 0 && static_cast<std::size_t>(n) < context.solution.size()
               ? context.solution[static_cast<std::size_t>(n)]
               : 0.0;
  };
  const CircuitSection* section = context.GetActiveSectionRecord();
  // Without an active section that has a node table, the number is used directly as an index into
  // the solution.
  if (!section || !section->nodeTable || section->nodeCount <= 0) return solved(node);
  if (node <= 0) return 0;
  for (int i = 0; i < section->nodeCount && i < section->nodeCapacity; ++i) {
    const SchematicNode& entry = section->nodeTable[i];
    // With a table, the number has to belong to an analog node that is not an interface node;
    // otherwise the voltage is 0. The loop stops at the smaller of count and capacity to stay
    // inside the table.
    if (entry.kind == kNodeAnalog && entry.interfaceKind == 0 && entry.sequence == node)
      return solved(entry.sequence);
  }
  return 0;
}

void DeviceListing::ListValueRow(LoadContext& /*context*/, const char* label, CDevice* first,
                                 const Value& value) {
  // The devices come from modelType, which WriteDeviceHeads or ListNoiseTable sets. Calling a row
  // method before the headings would list by the type of an earlier table.
  LabelCell(label);
  for (CDevice* d : BlockDevices(first, modelType)) ListValueCell(value(d));
}

void DeviceListing::ListNodeDifferenceRow(LoadContext& context, const char* label, CDevice* first,
                                          const std::function<int(CDevice*)>& nodeA,
                                          const std::function<int(CDevice*)>& nodeB) {
  ListValueRow(context, label, first,
               [&](CDevice* d) { return NodeVoltage(context, nodeA(d)) - NodeVoltage(context, nodeB(d)); });
}

void DeviceListing::ListValueRowIfListed(LoadContext& /*context*/, const char* label, CDevice* first,
                                         const Value& value) {
  // The label waits for the first listed device, so an empty block writes nothing, whereas
  // ListValueRow would leave a lone label.
  bool labelled = false;
  for (CDevice* d : BlockDevices(first, modelType)) {
    if (!labelled) LabelCell(label);
    labelled = true;
    ListValueCell(value(d));
  }
}

void DeviceListing::ListAcDcRow(LoadContext& context, const char* label, CDevice* first, const Value& dc,
                                const ComplexOf& ac) {
  if (!DynamicAC()) {
    ListValueRow(context, label, first, dc);
    return;
  }
  LabelCell(label);
  for (CDevice* d : BlockDevices(first, modelType)) {
    // A row without an AC function shows zero in both parts, which keeps the columns filled.
    const ComplexValue z = ac ? ac(d) : ComplexValue{};
    ListTextCell(FormatDynamicValue(circuitDocument, z.re, z.im, precision_, format_));
  }
}

void DeviceListing::ListDeviceVariables(LoadContext& context, CDevice* first,
                                        const std::vector<DeviceVariableRow>& rows, bool withHeading) {
  auto shown = [&](const DeviceVariableRow& row) {
    // A row's condition is asked for a single device alone. In a table the row is shared by all
    // devices of a block and stays.
    return !(singleDevice && row.given && !row.given(singleDevice));
  };
  // One device's text has the heading only above a row it shows.
  if (withHeading && (!singleDevice || std::any_of(rows.begin(), rows.end(), shown)))
    Put("\n\nDevice Variables:");
  for (const DeviceVariableRow& row : rows)
    if (shown(row)) ListValueRow(context, row.label, first, row.value);
}

void DeviceListing::ListStateRow(LoadContext& /*context*/, CDevice* first, bool blankLine,
                                 const std::function<int(CDevice*)>& region) {
  if (blankLine && !singleDevice) Put("\n");
  Put("\nCondition:");
  LabelCell("State");
  for (CDevice* d : BlockDevices(first, modelType)) {
    const char* name = RegionName(region(d));
    // Here the three blanks stand before the separator, unlike in ListTextCell, but the cell is
    // still columnWidth + 4 wide and lines up at its right edge.
    if (singleDevice)
      Put(name);
    else if (pass == 0)
      columnWidth = std::max(columnWidth, static_cast<std::int32_t>(std::strlen(name)));
    else
      Put(Printf("   %c%*.*s", separator, columnWidth, columnWidth, name));
  }
}

// ---- headings

void DeviceListing::ListDeviceHeads(CThread& context, std::string& target, CDevice* first, int type,
                                    bool valueSuffixes) {
  const std::vector<CDevice*> block = BlockDevices(first, type);
  // Three blanks match the place of the "(*)" mark behind the values in a model table, so names
  // and numbers end in the same column.
  const char* suffix = valueSuffixes ? "   " : "";
  // Separator plus this width makes columnWidth + 4, the same as a value cell. In pass 0 it is
  // taken before the names widen the column, which does no harm because that text is discarded.
  const int w = columnWidth + 3;
  std::string names = Printf("%-*.*s", labelWidth, labelWidth, "Instance:");
  for (CDevice* d : block) {
    const std::string name = DeviceScopedName(context, d) + suffix;
    if (pass == 0) columnWidth = std::max(columnWidth, static_cast<std::int32_t>(name.size()));
    names += Printf("%c%*.*s", separator, w, w, name.c_str());
  }
  std::string models;
  // The first device of the block decides whether there is a model line; a later one without a
  // model name shows NA.
  if (!block.empty() && block.front()->model) {
    models = Printf("\n%-*.*s", labelWidth, labelWidth, "Using model:");
    for (CDevice* d : block) {
      std::string name = d->model && !d->model->scopedName.empty() ? d->model->scopedName : "NA";
      name += suffix;
      if (pass == 0) columnWidth = std::max(columnWidth, static_cast<std::int32_t>(name.size()));
      models += Printf("%c%*.*s", separator, w, w, name.c_str());
    }
  }
  if (pass == 1) target += names + models;
}

void DeviceListing::WriteDeviceHeads(LoadContext& context, CDevice* first, int type, bool valueSuffixes) {
  // Set before the return for a single device, since the rows that follow use it in either form.
  modelType = type;
  if (singleDevice) return;
  std::string heads;
  ListDeviceHeads(*context.owner, heads, first, type, valueSuffixes);
  Put(heads);
}

void DeviceListing::ListFamilyHeading(LoadContext& /*context*/, const std::string& familyWord) {
  if (singleDevice || pass != 1) return;
  // The resource texts serve as format strings: the dynamic title has to take two strings, the
  // plain one a single string.
  const std::string title = DynamicAC()
                                ? Printf(ResourceText(kStrDynamicFamilyTitle).c_str(), familyWord.c_str(),
                                         DynamicFormatDescription(circuitDocument).c_str())
                                : Printf(ResourceText(kStrFamilyTitle).c_str(), familyWord.c_str());
  Put("\n" + title + "\n" + std::string(title.size(), '=') + "\n");
}

void DeviceListing::ListPowerHeading(LoadContext& /*context*/, bool isAC, bool addBlankLine) {
  const std::string power = ResourceText(kStrPower), tail = ResourceText(kStrHeadingTail);
  if (singleDevice) {
    Put(Printf("\n%s%s %s", power.c_str(), isAC ? "AC " : "", tail.c_str()));
    return;
  }
  if (addBlankLine) Put("\n");
  Put(Printf("\n%s %s %s", power.c_str(), isAC ? "AC" : "DC", tail.c_str()));
}

void DeviceListing::ListPinCurrentHeading(LoadContext& /*context*/, bool isAC) {
  if (singleDevice)
    Put(Printf("\n%s%s", isAC ? "AC " : "", "Pin Currents:"));
  else
    Put(Printf("\n\n%s %s", isAC ? "AC" : "DC", "Pin Currents:"));
}

void DeviceListing::ListSectionBreak(LoadContext& /*context*/, int stringId) {
  // Identifier 0 asks for the line break alone, without a heading.
  if (stringId)
    Put(Printf("\n\n%s %s", ResourceText(stringId).c_str(), ResourceText(kStrHeadingTail).c_str()));
  else
    Put(singleDevice ? "\n\n" : "\n");
}

void DeviceListing::EndBlock() {
  if (!singleDevice) Put("\n\n\n");
}

// ---- operating-point tables

void DeviceListing::ListOperatingPointTables(CThread& context) {
  // This table finds its own widths and writes straight to the stream, so it runs once, in pass 1,
  // and has no form for a single device.
  if (singleDevice || pass != 1 || !stream_) return;
  const int lineWidth = NumericOutputWidth(context);
  const bool dynamic = DynamicAC();
  const int nodes = std::max(context.nodeCount, 0);
  // One more than the node count is asked for, so that a node number can be used directly as the
  // index; entry 0 is not listed.
  const std::vector<const char*> names = context.NodeNamesByNumber(nodes + 1, 1, kNodeClassAnalog, true);
  auto nodeName = [&](int n) {
    const char* name = names[static_cast<std::size_t>(n)];
    return name && *name ? std::string(name) : ResourceText(kStrUnnamedNode);
  };
  auto nodeValue = [&](int n) {
    if (dynamic) {
      // Real and imaginary parts lie side by side: node 3 is found at 6 and 7.
      const std::size_t k = 2 * static_cast<std::size_t>(n);
      const double re = k < context.smallSignal.size() ? context.smallSignal[k] : 0;
      const double im = k + 1 < context.smallSignal.size() ? context.smallSignal[k + 1] : 0;
      return FormatDynamicValue(circuitDocument, re, im, precision_, format_);
    }
    return ValueText(NodeVoltage(context.loadContext, n));
  };
  // Nodes and inductors inside a protected subcircuit are its text: left out.
  std::vector<int> shownNodes;
  {
    const std::vector<const NodeNameEntry*> entries =
        context.NodeEntriesByNumber(nodes + 1, 1, kNodeClassAnalog);
    for (int n = 1; n <= nodes; ++n)
      if (!ProtectedInstanceOfNode(context, entries[static_cast<std::size_t>(n)])) shownNodes.push_back(n);
  }
  std::vector<std::pair<CDevice*, int>> inductors = InductorBranches(context.families[kFamInductor]);
  // Taken out before the widths are measured, so a hidden inductor's long name does not widen the
  // column.
  std::erase_if(inductors, [&](const std::pair<CDevice*, int>& l) {
    return ProtectedInstanceOf(context, l.first) != 0;
  });
  auto inductorCurrent = [&](const std::pair<CDevice*, int>& l) {
    const std::size_t b = static_cast<std::size_t>(l.second);
    // The second member is the inductor's index in the solution; 0 or an index beyond the end
    // gives a current of 0.
    return b > 0 && b < context.solution.size() ? context.solution[b] : 0.0;
  };

  // The starting widths are minimums, and the longest shown name or value widens them. Nodes and
  // inductors share both widths, so the two tables line up.
  std::size_t g = 11, m = 8;
  for (int n : shownNodes) {
    g = std::max(g, nodeValue(n).size());
    m = std::max(m, nodeName(n).size());
  }
  for (const std::pair<CDevice*, int>& l : inductors) {
    g = std::max(g, ValueText(inductorCurrent(l)).size());
    m = std::max(m, DeviceScopedName(context, l.first).size());
  }
  const int G = static_cast<int>(g), M = static_cast<int>(m);
  // An entry takes name, separator, value and a blank, plus the separator before the next. With 80
  // characters, names of 8 and values of 11 this gives 80 / 22 = 3 entries a line, and a narrow
  // page still gets one.
  const int N = std::max(lineWidth / (M + G + 3), 1);
  auto put = [&](const std::string& s) { std::fputs(s.c_str(), stream_); };

  const int listed = static_cast<int>(shownNodes.size());
  if (listed > 0) {
    const std::string title =
        dynamic ? Printf(ResourceText(kStrDynamicNodeTableTitle).c_str(), context.ac.frequency,
                         DynamicFormatDescription(circuitDocument).c_str())
                : ResourceText(kStrNodeTableTitle);
    put(SectionTitleText(title));
    const std::string volts = ResourceText(kStrVoltages);
    for (int c = 0; c < std::min(listed, N); ++c) {
      if (c) put(std::string(1, separator));
      put(Printf("%-*.*s%c%*.*s ", M, M, "Node", separator, G, G, volts.c_str()));
    }
    put("\n");
    for (int j = 1; j <= listed; ++j) {
      const int n = shownNodes[static_cast<std::size_t>(j - 1)];
      // The separator goes before an entry unless it opens a line. With 3 to a line, entries 1, 4
      // and 7 have none.
      if ((j - 1) % N) put(std::string(1, separator));
      put(Printf("%-*.*s%c%*s ", M, M, nodeName(n).c_str(), separator, G, nodeValue(n).c_str()));
      if (j % N == 0) put("\n");
    }
    // Ends a last line that is not full; a full one was ended inside the loop.
    if (listed % N) put("\n");
    put("\n");
  }

  if (!dynamic && !inductors.empty()) {
    const int count = static_cast<int>(inductors.size());
    put(SectionTitleText("DC Operating Point Inductor Current"));
    const std::string currents = ResourceText(kStrCurrents);
    for (int c = 0; c < std::min(count, N); ++c) {
      if (c) put(std::string(1, separator));
      put(Printf("%*.*s%c%*.*s ", M, M, "Inductor", separator, G, G, currents.c_str()));
    }
    put("\n");
    for (int i = 1; i <= count; ++i) {
      const std::pair<CDevice*, int>& l = inductors[static_cast<std::size_t>(i - 1)];
      if ((i - 1) % N) put(std::string(1, separator));
      const std::string value = ValueText(inductorCurrent(l));
      put(Printf("%-*.*s%c%*.*s ", M, M, DeviceScopedName(context, l.first).c_str(), separator, G, G,
                 value.c_str()));
      if (i % N == 0) put("\n");
    }
    // A full last line already has its line end, so one more gives the blank line; otherwise two
    // are needed.
    put(count % N == 0 ? "\n" : "\n\n");
  }

  // Digital nodes count from 1, so entry 0 of the states is no node. An empty list gives -1 and
  // the table is passed over.
  const int digital = static_cast<int>(context.digitalNodeStates.size()) - 1;
  if (digital > 0) {
    auto digitalName = [&](int i) {
      const std::size_t k = static_cast<std::size_t>(i);
      return k < context.digitalNames.size() && !context.digitalNames[k].empty()
                 ? context.digitalNames[k]
                 : ResourceText(kStrUnnamedNode);
    };
    // A digital node is named by the first generated entry of its number,
    // as its name was given; one inside a protected subcircuit is left out.
    std::vector<int> shownDigital;
    {
      std::vector<int> scope(static_cast<std::size_t>(digital) + 1, 0);
      const GeneratedNodeTable& table = context.generatedNodes;
      for (int i = 0; i < table.used; ++i) {
        const GeneratedNode& entry = table.entries[static_cast<std::size_t>(i)];
        if (entry.kind == 1 && entry.number > 0 && entry.number <= digital &&
            !scope[static_cast<std::size_t>(entry.number)])
          scope[static_cast<std::size_t>(entry.number)] = entry.scope;
      }
      for (int i = 1; i <= digital; ++i)
        if (!context.OutermostProtectedInstance(scope[static_cast<std::size_t>(i)]))
          shownDigital.push_back(i);
    }
    const int shown = static_cast<int>(shownDigital.size());
    std::size_t d = 8;
    for (int i : shownDigital) d = std::max(d, digitalName(i).size());
    const int D = static_cast<int>(d);
    // An entry needs D + 6 characters and a separator, and D + 8 leaves one to spare: 80
    // characters and names of 8 give 5 nodes a line.
    const int ND = std::max(lineWidth / (D + 8), 1);
    if (shown > 0) {
      put(SectionTitleText("DC Operating Point Digital States"));
      for (int c = 0; c < std::min(shown, ND); ++c) {
        if (c) put(std::string(1, separator));
        put(Printf("%-*.*s%c%*.*s", D, D, "Node", separator, 5, 5, "State"));
      }
      put("\n");
      for (int k = 1; k <= shown; ++k) {
        const int i = shownDigital[static_cast<std::size_t>(k - 1)];
        if ((k - 1) % ND) put(std::string(1, separator));
        const char state[2] = {DigitalStateChar(context.digitalNodeStates[static_cast<std::size_t>(i)]), 0};
        put(Printf("%-*.*s%c%-*.*s", D, D, digitalName(i).c_str(), separator, 5, 5, state));
        if (k % ND == 0) put("\n");
      }
      if (shown % ND) put("\n");
      put("\n");
    }
  }
  // The count that fitted this table is left behind; WriteReport sets columnsPerBlock again before
  // it lists the device families.
  columnsPerBlock = N;
}

// ---- model-parameter tables

void DeviceListing::ListModelTable(CThread& t, const CDeviceHeader& family, int modelTypeOrKit, int kitCode) {
  withModelOnly = 1;
  // A first argument of -1 selects a kit table, and kitCode then becomes the filter that Counts
  // compares.
  const bool kit = modelTypeOrKit == -1;
  const bool savedFilter = kitFilter;
  kitFilter = kit;
  const int filter = kit ? kitCode : modelTypeOrKit;
  CDevice* first = FirstModelDevice(t, family, filter);
  // A kit code does not name a parameter list, so the list comes from the model type of the first
  // listed device.
  const int type = kit ? (first && first->model ? first->model->modelType : -1) : modelTypeOrKit;
  const ModelTypeEntry& row = ModelTypeRow(type);
  // No listed device or no parameters means no table, not even a title. The two flags have to be
  // put back here as well, or the next listing would still filter by model.
  if (!first || type < 0 || !row.Params || row.ParamCount <= 0) {
    withModelOnly = 0;
    kitFilter = savedFilter;
    return;
  }
  const NumericOutputSettings& s = plotDocument->numericOut.settings;
  const bool showAll = s.zeroModels && s.undefinedModels;
  labelWidth = std::max(12, LongestParamName(type));
  if (pass == 1) {
    const std::string title =
        kit ? Printf("Model parameters for devices of type %s %s", ModelTypeDescription(type).c_str(),
                     KitTypeName(kitCode))
            : Printf("Model parameters for devices of type %s", ModelTypeDescription(type).c_str());
    Put(SectionTitleText(title));
  }
  const int polarity = row.Polarity;
  PrepareParameterOrder(type);
  // Set while writing and kept for the rest of the table, so once a value is marked, that block
  // and those after it end with the footnote.
  bool defaultMarked = false;
  for (CDevice* d = first; d; d = SkipDevices(d, filter)) {
    WriteDeviceHeads(t.loadContext, d, filter, true);
    Put("\n");
    const std::vector<CDevice*> block = BlockDevices(d, filter);
    for (int i = 0; i < row.ParamCount; ++i) {
      // Rows follow the prepared order and not the place in the parameter table; an index outside
      // the table is skipped.
      const int p = row.Params[i].SortIndex;
      if (p < 0 || p >= row.ParamCount) continue;
      const ModelParameter& param = row.Params[p];
      // The model's parameters as its statement (and any stepping) gave
      // them: the run's checks rewrite the working values in place (an
      // early voltage as its reciprocal, clamped and scaled coefficients),
      // which would list as values nobody gave and hide their default mark.
      auto slot = [&](CDevice* dev) {
        const ModelRecord& m = *dev->model;
        return static_cast<std::size_t>(p) < m.ModelValues.size() ? ModelReferenceValue(m, p) : kNotGiven;
      };
      auto atDefault = [&](CDevice* dev) {
        // A given value is not treated as a default even if it equals one. Texts and state letters
        // that were not given count as defaults without a comparison.
        if (dev->model->Given(p)) return false;
        return param.ValueType != kValueNumber || slot(dev) == param.Default(polarity);
      };
      // One device that passes both settings keeps the row for the whole block. If zeros are
      // hidden and the block holds 0 and 5, the row appears with both values.
      if (!showAll) {
        bool shown = false;
        for (CDevice* dev : block)
          if ((s.undefinedModels || !atDefault(dev)) &&
              (s.zeroModels || param.ValueType != kValueNumber || slot(dev) != 0))
            shown = true;
        if (!shown) continue;
      }
      if (pass == 1) Put(Printf("%-*.*s", labelWidth, labelWidth, param.Name ? param.Name : ""));
      for (CDevice* dev : block) {
        const double v = slot(dev);
        std::string cell;
        if (param.ValueType == kValueNumber) {
          // The marker for a missing value has to be caught before the level is turned into a
          // whole number.
          if (v == kNotGiven)
            cell = "UNDEFINED";
          else if (param.Flags & kParamLevel)
            cell = Printf("%lld", static_cast<long long>(v));
          else
            cell = ValueText(v);
        } else if (param.ValueType == kValueStateChar) {
          cell = std::string(1, static_cast<char>(StateCharOf(v)));
        } else {
          const char* txt = dev->model->Text(p);
          cell = txt ? txt : "";
        }
        // A value left out and still the default: the same number, the
        // same character, or the same text byte for byte.
        bool same = false;
        if (param.ValueType == kValueNumber)
          same = v == param.Default(polarity);
        else if (param.ValueType == kValueStateChar)
          same = StateCharOf(v) == StateCharOf(param.DefaultN);
        else
          same = cell == (param.DefaultText ? param.DefaultText : "");
        const bool marked = !dev->model->Given(p) && same;
        // The text is cut to 346 characters, so a cell with its mark has at most 349. Unmarked
        // cells get three blanks instead, which keeps the numbers of a row aligned.
        cell = cell.substr(0, 349 - 3) + (marked ? "(*)" : "   ");
        if (marked && pass == 1) defaultMarked = true;
        if (pass == 0)
          columnWidth = std::max(columnWidth, static_cast<std::int32_t>(cell.size()));
        else
          Put(Printf("%c   %*s", separator, columnWidth, cell.c_str()));
      }
      Put("\n");
    }
    if (defaultMarked) Put("(*) Default Parameter\n");
    Put("\n\n\n");
  }
  withModelOnly = 0;
  kitFilter = savedFilter;
}

void DeviceListing::ListModelTables(CThread& t) {
  if (!plotDocument || !plotDocument->numericOut.settings.models) return;
  struct Entry {
    int family;
    int type;
  };
  // The order of this list is the order of the tables. A family stands in it once for each model
  // type, as the bipolar one does for types 2, 15 and 38.
  static const Entry kOrder[] = {
      {kFamResistor, 14},   {kFamCapacitor, 12},     {kFamInductor, 13}, {kFamDiode, 1},
      {kFamSineSource, 6},  {kFamBipolar, 2},        {kFamBipolar, 15},  {kFamBipolar, 38},
      {kFamMosfet, 3},      {kFamMosfet, 16},        {kFamBsim1, 32},    {kFamBsim1, 33},
      {kFamBsim2, 34},      {kFamBsim2, 35},         {kFamBsim3, 36},    {kFamBsim3, 37},
      {kFamBsim4, 39},      {kFamBsim4, 40},         {kFamEkv, 41},      {kFamEkv, 42},
      {kFamIgbt, 43},       {kFamJfet, 4},           {kFamJfet, 17},     {kFamOpamp, 0},
      {kFamPulseSource, 5}, {kFamMutualInductor, 8}, {kFamGaAsFet, 9},   {kFamGaAsFet, 112},
      {kFamSDevice, 10},    {kFamWDevice, 11},       {kFamAdc, 20},      {kFamDac, 21}};
  // Kit families: one table per kit device kind, in the kit's order (codes
  // without a device definition carry no devices).
  auto kitTables = [&](int family) {
    for (int code : KitCodes(family)) ListModelTable(t, t.families[family], -1, code);
  };
  for (const Entry& e : kOrder) {
    ListModelTable(t, t.families[e.family], e.type);
    // Kit tables follow the built-in devices of their kind. The bipolar kits wait for type 38, the
    // family's last entry, so they come once and not after each type.
    if (e.family == kFamDiode) {
      kitTables(kFamJuncap4);
      kitTables(kFamJuncap200);
    } else if (e.family == kFamBipolar && e.type == 38) {
      kitTables(kFamMextram);
      kitTables(kFamModella);
    } else if (e.family == kFamEkv && e.type == 42) {
      for (int f : {kFamMos11, kFamMos20, kFamMos31, kFamMos40, kFamPsp, kFamPspNqs}) kitTables(f);
    }
  }
}

// ---- the report driver

void DeviceListing::WriteReport(CThread& context) {
  // The width starts at 10 and is not reset between sections, so the width found for the model
  // tables is the least width of the device tables.
  columnWidth = 10;
  stream_ = context.outputFile;
  if (!stream_ || !plotDocument) return;
  pass = 1;
  const NumericOutputState& state = plotDocument->numericOut;
  const int width = NumericOutputWidth(context);
  auto blockColumns = [&] {
    columnWidth = std::max(columnWidth, 10);
    // A line of 80 characters and a width of 10 gives (80 - 6) / 14 = 5 devices side by side. Even
    // a very wide column leaves one device to a block.
    const int n = (width - 6) / (columnWidth + 4);
    return n < 1 ? 1 : n;
  };
  // Model parameters are left out while a dynamic mode is on.
  if (state.settings.models && CurrentDynamicMode() == kNoDynamicMode) {
    // One device to a block is enough for measuring. The column count can be worked out only after
    // this pass, since it depends on the width found.
    pass = 0;
    columnsPerBlock = 1;
    ListModelTables(context);
    pass = 1;
    columnsPerBlock = blockColumns();
    ListModelTables(context);
  }
  if (state.settings.operatingPoint) {
    pass = 1;
    ListOperatingPointTables(context);
    pass = 0;
    columnsPerBlock = 1;
    ListFamilies(context);
    pass = 1;
    columnsPerBlock = blockColumns();
    ListFamilies(context);
  }
  if (state.settings.noise && state.runComputesNoise && context.noiseFile) {
    // WriteNoisePoint left the file positioned at its end, so it has to be rewound before it is
    // copied into the report.
    std::rewind(context.noiseFile);
    // A longer line arrives in several pieces and is still copied completely, because fgets adds
    // no line end of its own.
    char line[1000];
    while (std::fgets(line, sizeof line, context.noiseFile)) std::fputs(line, stream_);
    CloseNoiseFile(context);
  }
}

void MarkDevicesForOperatingPointReport(CThread& context) {
  // The marks have to be set before the devices are loaded for the solution to be reported, since
  // that load is what keeps the values.
  context.SetDeviceMarks(kMarkOperatingPointReport);
  // A diode keeps its junction's values; a controlled source whose output is
  // a current has no branch to read it from: its load keeps it, and the
  // power it generates, when asked to.
  for (const int family : {kFamDiode, kFamSpicePoly, kFamFunctionSource, kFamTableSource, kFamTable3Source,
                           kFamLaplaceSource, kFamSampleAndHold})
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) d->KeepReportedValues();
}

void DeviceInfoText(CThread& context, CG2DDoc* plot, std::string& out, CDevice* device) {
  // Cleared first, so an empty text tells the caller that there was no device or no operating
  // point to show.
  out.clear();
  if (!device || context.solution.empty() || !context.operatingPoint) return;
  // Without a plot the circuit's current one gives the number format, else
  // its plot of the running analysis kind, else its first.
  if (CCTDoc* circuit = context.ownerDocument; !plot && circuit) {
    plot = circuit->currentAnalysisDoc;
    // The kind is checked against the eight plots before it is used as an index.
    const int kind = CurrentAnalysis().currentKind;
    if (!plot && kind >= 0 && kind < 8) plot = circuit->analysisDocs[kind];
    for (CG2DDoc* candidate : circuit->analysisDocs)
      if (!plot) plot = candidate;
  }
  DeviceListing listing(plot, ' ');
  listing.columnsPerBlock = 1;
  // Writing starts without a measuring pass because a single device's text is not padded to
  // columns.
  listing.pass = 1;
  listing.singleDevice = device;
  ListOneDevice(listing, context, device);
  out = listing.text;
}

double DeviceListing::ListNoiseTable(CThread& t, const CDeviceHeader& family, int type,
                                     const std::vector<std::string>& sources, const std::string& title,
                                     const NoiseValue& value) {
  CDevice* first = FirstListedDevice(family, type);
  // A type without listed devices leaves no heading and adds nothing to the sum.
  if (!first) return 0;
  if (pass == 1) {
    const std::string heading = title + " SQUARED NOISE VOLTAGES (SQ V/HZ)";
    Put(heading + "\n" + std::string(heading.size(), '=') + "\n");
  }
  double sum = 0;
  // The rows pick their devices by this type, and WriteDeviceHeads, which sets it elsewhere, is
  // not called here.
  modelType = type;
  for (CDevice* d = first; d; d = NextDeviceBlock(d)) {
    std::string heads;
    ListDeviceHeads(t, heads, d, type, false);
    Put(heads);
    // A single source would repeat the TOTAL row, so source rows begin with two.
    if (sources.size() > 1)
      for (std::size_t k = 0; k < sources.size(); ++k)
        ListNoiseRow(t, sources[k], d, value, static_cast<int>(k));
    // A family without source names still counts as one source, so its noise is read as source 0.
    sum += ListNoiseTotalRow(t, d, value, static_cast<int>(std::max<std::size_t>(sources.size(), 1)));
    Put("\n\n\n");
  }
  return sum;
}

void DeviceListing::ListNoiseRow(CThread& /*context*/, const std::string& label, CDevice* first,
                                 const NoiseValue& value, int source) {
  Put(Printf("\n%-*.*s", labelWidth, labelWidth, label.c_str()));
  for (CDevice* dev : BlockDevices(first, modelType)) ListValueCell(value(dev, source));
}

double DeviceListing::ListNoiseTotalRow(CThread& /*context*/, CDevice* first, const NoiseValue& value,
                                        int sourceCount) {
  Put(Printf("\n%-*.*s", labelWidth, labelWidth, "TOTAL"));
  double sum = 0;
  for (CDevice* dev : BlockDevices(first, modelType)) {
    double v = 0;
    // Squared voltages can be added: sources of 1e-16 and 3e-16 give a total of 4e-16 for the
    // device. The returned sum runs over all devices of the block.
    for (int k = 0; k < sourceCount; ++k) v += value(dev, k);
    ListValueCell(v);
    sum += v;
  }
  return sum;
}

double DeviceListing::ListKitNoiseTables(CThread& t, const CDeviceHeader& family,
                                         const std::vector<int>& codes) {
  const bool savedFilter = kitFilter;
  // ListNoiseTable hands the kit code on as a type, and Counts reads it as a kit code while this
  // is set.
  kitFilter = true;
  double sum = 0;
  for (int code : codes) {
    CDevice* first = FirstListedDevice(family, code);
    // Skipped here because the title needs a device whose model type can be described.
    if (!first) continue;
    const KitDefinition* definition = listing::KitDefinitionOfCode(code);
    static const std::vector<std::string> kNoNames;
    // A code without a definition has no source names and so gets the TOTAL row alone, read from
    // source 0.
    const std::vector<std::string>& names = definition ? definition->noiseSources : kNoNames;
    const int modelType = first->model ? first->model->modelType : -1;
    sum += ListNoiseTable(t, family, code, names, ModelTypeDescription(modelType) + " " + KitTypeName(code),
                          [](CDevice* d, int k) { return listing::KitNoiseValue(d, k); });
  }
  kitFilter = savedFilter;
  return sum;
}

// Appends the noise tables of one frequency to a scratch file kept in the context, which
// WriteReport later copies into the output. Nothing is written unless the settings ask for both
// writing and noise and the run computes it.
void WriteNoisePoint(CG2DDoc& plot, CThread& context) {
  const NumericOutputState& state = plot.numericOut;
  if (!state.settings.write || !state.settings.noise || !state.runComputesNoise) return;
  NoisePointTotals totals;
  const NoiseValueSource& values = GetNoiseValueSource();
  if (!values.totals || !values.totals(context, &totals)) return;
  // The file is opened at the first frequency and stays open for those that follow.
  if (!context.noiseFile) {
    // Beside the circuit: "<name>.NOISE_<case><n>" with the first n whose
    // file does not exist, so a file an aborted run left is never reused.
    std::string stem = plot.ownerDoc ? plot.ownerDoc->pathName : std::string("untitled");
    const std::size_t slash = stem.find_last_of("/\\"), dot = stem.find_last_of('.');
    // A dot in a folder name is not an extension: "dir/amp.cir" becomes "dir/amp", while
    // "dir.a/amp" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
    // For case 2 the names tried are "amp.NOISE_20", then "amp.NOISE_21" and so on. If all 10000
    // exist, no noise is written.
    for (int n = 0; n < 10000 && context.noiseFileName.empty(); ++n) {
      const std::string name =
          stem + ".NOISE_" + std::to_string(std::max(context.caseNumber, 0)) + std::to_string(n);
      if (!std::filesystem::exists(name)) context.noiseFileName = name;
    }
    if (context.noiseFileName.empty()) return;
    int code = 0;
    context.noiseFile = OpenFreshScratchFile(context.noiseFileName, &code);
    if (!context.noiseFile) {
      // Cleared so that the next frequency searches for a name again instead of keeping one that
      // could not be opened.
      context.noiseFileName.clear();
      return;
    }
  }
  // A family table (its sources named by its descriptor), or for a kit
  // family its kit tables.
  struct Table {
    int family;
    std::vector<int> types;
    const char* title;  // null: the model type's description
  };
  static const Table kTables[] = {
      {kFamDiode, {1}, nullptr},
      {kFamJuncap4, {}, nullptr},
      {kFamJuncap200, {}, nullptr},
      {kFamBipolar, {2, 15, 38}, nullptr},
      {kFamMextram, {}, nullptr},
      {kFamModella, {}, nullptr},
      {kFamMosfet, {3, 16}, nullptr},
      {kFamBsim1, {32, 33}, nullptr},
      {kFamBsim2, {34, 35}, nullptr},
      {kFamBsim3, {36, 37}, nullptr},
      {kFamBsim4, {39, 40}, nullptr},
      {kFamEkv, {41, 42}, nullptr},
      {kFamMos11, {}, nullptr},
      {kFamMos20, {}, nullptr},
      {kFamMos31, {}, nullptr},
      {kFamMos40, {}, nullptr},
      {kFamPsp, {}, nullptr},
      {kFamPspNqs, {}, nullptr},
      {kFamJfet, {4, 17}, nullptr},
      {kFamGaAsFet, {9, 112}, nullptr},
      {kFamResistor, {14}, nullptr},
      {kFamSwitch, {-1}, "Switch"},
      {kFamSDevice, {10}, nullptr},
      {kFamWDevice, {11}, nullptr},
      {kFamFunctionSource, {-1}, "Function Source"},
  };
  auto sourcesOf = [](int family) {
    std::vector<std::string> names;
    // The descriptor's list of names ends with a null pointer. A family without one gives an empty
    // list and so a TOTAL row alone.
    if (const FamilyDescriptor* d = GetFamilyDescriptor(family); d && d->noiseSourceNames)
      for (const char* const* name = d->noiseSourceNames; *name; ++name) names.emplace_back(*name);
    return names;
  };
  DeviceListing listing(&plot, state.settings.delimiter);
  listing.labelWidth = 12;
  const int width = NumericOutputWidth(context);
  auto value = [&](CDevice* d, int k) {
    return values.sourceValue ? values.sourceValue(context, d, k) : 0.0;
  };
  std::string report;
  for (int pass = 0; pass < 2; ++pass) {
    listing.pass = pass;
    if (pass == 0) {
      listing.columnsPerBlock = 1;
    } else {
      // Runs after the measuring pass, when the width covers the names and values of all tables,
      // so one column count serves the whole point.
      listing.columnWidth = std::max(listing.columnWidth, 10);
      listing.columnsPerBlock = std::max((width - 6) / (listing.columnWidth + 4), 1);
    }
    std::string body;
    // The tables go to a string of this pass, which takes precedence over the stream in Put.
    listing.target = &body;
    listing.Put(Printf("***   NOISE ANALYSIS  FREQUENCY =  %g HZ\n\n", totals.frequency));
    for (const Table& table : kTables) {
      const CDeviceHeader& family = context.families[static_cast<std::size_t>(table.family)];
      // The kit families have no types in the list above, so they are recognised by their codes.
      if (!KitCodes(table.family).empty()) {
        listing.ListKitNoiseTables(context, family, KitCodes(table.family));
        continue;
      }
      const std::vector<std::string> sources = sourcesOf(table.family);
      for (int type : table.types)
        listing.ListNoiseTable(context, family, type, sources,
                               table.title ? table.title : ModelTypeDescription(type), value);
    }
    // The measuring pass leaves its string empty; the second one holds the report.
    if (pass == 1) report = body;
  }
  // The total is kept as volts per root hertz and squared for this line: 2e-8 gives 4e-16.
  report += Printf("TOTAL OUTPUT NOISE VOLTAGE            =  %g SQ V/HZ\n",
                   totals.outputNoise * totals.outputNoise);
  report += Printf("(ONOISE)                              =  %g V/RT HZ\n", totals.outputNoise);
  report += "TRANSFER FUNCTION VALUE:\n";
  report += Printf("V(OUT)/V1                             =  %g\n", totals.transfer);
  report += Printf("EQUIVALENT INPUT NOISE AT V1 (INOISE) =  %g V/RT HZ\n\n\n\n", totals.inputNoise);
  std::fputs(report.c_str(), context.noiseFile);
}

}  // namespace orvx
