/*
 * Writes a schematic's parts and connections as a netlist for a PCB program, with an error report
 * beside it. RunPcbNetlistCommand asks for the choices, makes the writer for the chosen format and
 * passes it to WritePcbNetlist, which checks gates, generates the circuit, calls the writer's
 * Write and commits both files. The base class gathers the parts, translates component pins to
 * footprint pins and walks the nets, while the format classes supply the layout through BeginNet,
 * FormatNode and EndNet. Nets of optional subcircuit nodes must go out before the numbered ones,
 * because they mark the node numbers they have already covered. Surroundings such as the clock,
 * the user name and the text windows are reached through a replaceable table of functions.
 */
#include "schematic/library/pcb_netlist.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/node_names.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "shell/settings/settings_file.h"

namespace orvx {

namespace {

AttributeId AttrId(const char* name) { return LookupAttributeIndex(name); }

std::string Attr(const ComponentItem* part, const char* name) { return GetAttributeText(part, AttrId(name)); }

// Types with the connector pin scheme only join wires, so they are kept out of the parts list and
// draw no warning about a missing package.
bool IsConnectionOnly(int type) { return ComponentTypeRow(type).pinScheme == kPinsConnector; }

// A component of the top-level circuit with a definition of a real type.
bool IsTopLevelPart(const DrawingItem* item) {
  if (item->kind != kItemComponent || item->place.macroInstance != 1) return false;
  const auto* part = static_cast<const ComponentItem*>(item);
  return part->definition && part->definition->type != 0 && !IsConnectionOnly(part->definition->type);
}

// Gives -1 when the part has no node array or the pin is outside it. Nets are numbered from 0 up,
// so -1 matches none of them and such a pin is left out.
int PinNode(const ComponentItem* part, int pin) {
  return part->nodes && pin >= 0 && pin < part->nodeCount ? part->nodes[pin] : -1;
}

// The analog name of the node wins over the digital one, and a node without either is called by
// its number, so node 12 becomes "12". The result is therefore never empty.
std::string DefaultNodeName(CCirThread& context, int number) {
  const char* name = context.GetNodeNameByNumber(number, 1, kNodeClassAnalog, true);
  if (!name || !*name) name = context.GetNodeNameByNumber(number, 1, kNodeClassDigital, true);
  if (name && *name) return name;
  return std::to_string(number);
}

// The window and rename entries do nothing here, so an export also runs without a user interface.
// renameComponents answers false, which means that nothing was renamed and undoRename is not
// called.
PcbExportServices DefaultServices() {
  PcbExportServices s;
  s.generate = [](CCirThread& circuit, int section) {
    // A full engine context generates the section. Any other circuit only has its nodes numbered,
    // which is enough to tell which pins share a net.
    if (auto* context = dynamic_cast<CThread*>(&circuit)) return GenerateSection(*context, section, nullptr, 4);
    circuit.numbering.batchMode |= 1;
    circuit.renumberFlag = 1;
    return circuit.UpDateTheNodes(true, false, 1, -1);
  };
  s.nodeName = DefaultNodeName;
  s.now = [] {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
  };
  s.userName = [] { return Settings().userName; };
  s.companyName = [] { return Settings().companyName; };
  s.versionText = [] { return std::string(kProgramVersionText) + " (64 bit)"; };
  s.shortDate = [](const std::tm& t) {
    char text[32];
    // tm counts months from 0 and years from 1900: tm_mon 2, tm_mday 7 and tm_year 124 give
    // "3/7/2024".
    std::snprintf(text, sizeof text, "%d/%d/%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return std::string(text);
  };
  s.closeDocument = [](const std::string&) {};
  s.openTextWindow = [](const std::string&) {};
  s.renameComponents = [](CCirThread&) { return false; };
  s.releaseRunData = [](CCirThread& circuit) {
    // Only an engine context holds run data from the generation, so a plain circuit is left alone.
    if (auto* context = dynamic_cast<CThread*>(&circuit)) {
      context->FreeRunData(0);
      ClearAnalysisTarget();
    }
  };
  s.undoRename = [](CCirThread&) {};
  return s;
}

// ---- the four formats -----------------------------------------------------------

class ProtelNetlistWriter : public PcbNetlistWriter {
 public:
  ProtelNetlistWriter(CCirThread& context, int version) : PcbNetlistWriter(context, kPackageProtel) {
    protelVersion = version;
  }
  // Version 2 labels each field of a part, while version 1 relies on the order of the lines alone.
  // The blank lines for unused fields must therefore stay in both.
  int Write() override {
    const bool v2 = protelVersion == 2;
    if (v2) netlist.Printf("PROTEL NETLIST 2.0\n");
    for (ComponentItem* part : Parts()) {
      // Skipped before the footprint is looked up, so a group of gates without a package is warned
      // about once and not for each gate.
      if (IsLaterGateOfGroup(part)) continue;
      const char* footprint = FootprintName(part);
      if (!footprint || !*footprint) {
        WarnNoPackage(part);
        continue;
      }
      netlist.Printf("[\n");
      if (v2) netlist.Printf("DESIGNATOR\n");
      netlist.Printf("%s\n", PartReference(part).c_str());
      if (v2) netlist.Printf("FOOTPRINT\n");
      netlist.Printf("%s\n", footprint);
      if (v2) netlist.Printf("PARTTYPE\n");
      netlist.Printf("%s\n", PartTypeText(part).c_str());
      // Version 2 puts the component's memo here. Version 1 has an empty line in its place to keep
      // the line count of the record.
      if (v2)
        netlist.Printf("DESCRIPTION\n%s\n", part->definition->memo.c_str());
      else
        netlist.Printf("\n");
      if (v2) netlist.Printf("PART FIELD 1\n");
      netlist.Printf("\n");
      if (v2) netlist.Printf("LIBRARYFIELD1 1\n");
      netlist.Printf("\n");
      netlist.Printf("]\n");
    }
    // Comes back to this class through BeginNet, FormatNode and EndNet for each net.
    WriteNets();
    // One closing block of fixed routing settings for the whole file; nothing in it comes from the
    // circuit.
    if (v2) {
      for (const char* line : {"{", "TRACK", "10", "VIA", "50", "NET TOPOLOGY", "SHORTEST", "ROUTING PRIORITY",
                               "MEDIUM", "LAYER", "UNDEFINED", "}"})
        netlist.Printf("%s\n", line);
    }
    return netlist.status;
  }
  // Pin 3 of U1 gives "U1-3" in version 1. Version 2 adds the part type, a dash, the component's
  // pin name and a space, followed by PASSIVE for types 2 and 5 and by nothing for the others.
  bool FormatNode(const ComponentItem* part, const char* footprintPin, const std::string& componentPin,
                  std::string* text) override {
    *text = PartReference(part) + "-" + footprintPin;
    if (protelVersion == 2) {
      const int type = part->definition->type;
      *text += " " + PartTypeText(part) + "-" + componentPin + " " + (type == 2 || type == 5 ? "PASSIVE" : "");
    }
    *text += "\n";
    return true;
  }
  std::string BeginNet(const std::string& name) override {
    const std::string used = PcbNetlistWriter::BeginNet(name);
    // A net known only by its number gets a prefix, so "12" is written as "node_12". Ground has
    // already become "GND" in the base method and keeps that name.
    const bool digits = !used.empty() && std::all_of(used.begin(), used.end(), [](char c) {
      return c >= '0' && c <= '9';
    });
    netlist.Printf(digits ? "(\nnode_%s\n" : "(\n%s\n", used.c_str());
    return used;
  }
  void EndNet() override { netlist.Printf(")\n"); }
};

// A text inside the double quotes of an Accel file: a double quote in it
// would end the field early, so it becomes a single quote.
std::string Q(const std::string& text) {
  std::string out = text;
  std::replace(out.begin(), out.end(), '"', '\'');
  return out;
}

// Text fields taken from the circuit or the settings pass through Q before they are put between
// quotes.
class AccelNetlistWriter : public PcbNetlistWriter {
 public:
  explicit AccelNetlistWriter(CCirThread& context) : PcbNetlistWriter(context, kPackageAccel) {}
  int Write() override {
    PcbExportServices& s = PcbServices();
    netlist.Printf("ACCEL_ASCII \"%s\"\n\n", Q(documentPath).c_str());
    const std::tm t = s.now();
    netlist.Printf("(asciiHeader\n");
    netlist.Printf("  (asciiVersion 2 2)\n");
    netlist.Printf("  (timeStamp %d %d %d %d %d %d)\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                   t.tm_min, t.tm_sec);
    netlist.Printf("  (fileAuthor \"%s\")\n", Q(s.userName()).c_str());
    netlist.Printf("  (copyright \"%s\")\n", Q(PcbCopyrightText()).c_str());
    netlist.Printf("  (program \"Orvane\" \"%s\")\n", Q(s.versionText()).c_str());
    netlist.Printf("  (headerString \"Created by Orvane\")\n");
    netlist.Printf("  (fileUnits Mil)\n");
    netlist.Printf(")\n");
    netlist.Printf("\n");
    std::string title = GetFileName(documentPath);
    // Cuts at the first dot, so "amp.v2.cir" gives "amp". Without a dot, find returns npos and
    // substr keeps the whole name.
    title = title.substr(0, title.find('.'));
    netlist.Printf("(netlist \"%s\"\n", Q(title).c_str());
    for (ComponentItem* part : Parts()) {
      const char* footprint = FootprintName(part);
      // The footprint is looked up before the gate test, so each gate of a group without a package
      // gets its own warning.
      if (!footprint) {
        WarnNoPackage(part);
        continue;
      }
      if (IsLaterGateOfGroup(part)) continue;
      netlist.Printf("  (compInst \"%s\"", Q(PartReference(part)).c_str());
      netlist.Printf("\n    (compRef \"%s\")", Q(part->definition->name).c_str());
      netlist.Printf("\n    (originalName \"%s\")\n", Q(footprint).c_str());
      // Parts that share a package through COMPNAME get no value line, since the record stands for
      // the whole group. For other parts the line is written even when there is no value
      // attribute, with empty quotes.
      if (Attr(part, "COMPNAME").empty()) {
        const int value = GetValueAttributeIndex(part);
        netlist.Printf("    (compValue \"%s\")\n", Q(value > 0 ? GetAttributeText(part, value) : "").c_str());
      }
      netlist.Printf("  )\n");
    }
    WriteNets();
    netlist.Printf(")\n");
    return netlist.status;
  }
  bool FormatNode(const ComponentItem* part, const char* footprintPin, const std::string&,
                  std::string* text) override {
    *text = "    (node \"" + Q(PartReference(part)) + "\" \"" + Q(footprintPin) + "\")\n";
    return true;
  }
  std::string BeginNet(const std::string& name) override {
    const std::string used = PcbNetlistWriter::BeginNet(name);
    netlist.Printf("  (net \"%s\"\n", Q(used).c_str());
    return used;
  }
  void EndNet() override { netlist.Printf("  )\n"); }
};

// This format lists the net of each pin under its part instead of listing the pins of each net. It
// does not call WriteNets, so it has no need of FormatNode, BeginNet or EndNet.
class OrcadNetlistWriter : public PcbNetlistWriter {
 public:
  explicit OrcadNetlistWriter(CCirThread& context) : PcbNetlistWriter(context, kPackageOrcad) {}
  int Write() override {
    PcbExportServices& s = PcbServices();
    netlist.Printf("( { OrCAD/PCB II Netlist Format\n");
    // The width and precision of 46 pad a short path and cut a long one, so "Revised:" starts in
    // the same column as "Revision:" on the next line.
    netlist.Printf("%-46.46sRevised: %s\n", documentPath.c_str(), s.shortDate(s.now()).c_str());
    netlist.Printf("%-46.46sRevision: %s\n", "", "A");
    netlist.Printf("%s\n", s.companyName().c_str());
    netlist.Printf("%s\n%s\n%s\n%s\n\n", "", "", "", "");
    netlist.Printf("Time Stamp - }\n");
    for (ComponentItem* part : Parts()) {
      const char* footprint = FootprintName(part);
      if (!footprint) {
        WarnNoPackage(part);
        continue;
      }
      if (IsLaterGateOfGroup(part)) continue;
      // Not null here: FootprintName made the same lookup and would have returned null without a
      // package.
      const PackageDef* package = FindPackageForItem(part);
      netlist.Printf(" (%s %s %s %s\n", "Z", footprint, PartReference(part).c_str(),
                     part->definition->name.c_str());
      const int pins = part->definition->PinCount();
      // The record is written at the first gate and collects the pins of the whole group. Each
      // gate is translated with its own gate letter and read with its own nodes.
      for (const ComponentItem* gate = part; gate; gate = NextGateOfGroup(gate)) {
        for (int j = 0; j < pins; ++j) {
          const char* pin = TranslatePin(*package, gate, j);
          // A null pin is either marked as not connected or already reported by TranslatePin, so
          // the line is just left out.
          if (pin) netlist.Printf("  (%s %s)\n", pin, NodeName(PinNode(gate, j)).c_str());
        }
      }
      const int componentPins = package->Component ? package->Component->PinCount() : pins;
      for (const PackagePin& pin : package->Pins) {
        // Indexes below the component's pin count were handled in the loop above, and the -1 of an
        // unconnected pin falls out here too. With 14 component pins, index 15 gives k = 1, the
        // second optional node.
        if (pin.ComponentPinIndex < componentPins) continue;
        const int k = pin.ComponentPinIndex - componentPins;
        // The index comes from the package library and can exceed its list of optional nodes. It
        // is reported and skipped so that the vector is not read past its end.
        if (k >= package->OptionalNodeCount()) {
          ReportPcbError("DumpOneOptionalNode Error %d\n", k);
          continue;
        }
        netlist.Printf("  (%s %s)\n", pin.PinName.c_str(),
                       OptionalNetName(part, package->OptionalNodes[static_cast<std::size_t>(k)]).c_str());
      }
      netlist.Printf(" )\n");
    }
    netlist.Printf(")\n");
    return netlist.status;
  }
};

class PadsNetlistWriter : public PcbNetlistWriter {
 public:
  explicit PadsNetlistWriter(CCirThread& context) : PcbNetlistWriter(context, kPackagePads) {}
  int Write() override {
    netlist.Printf("!PADS-POWERPCB-V3.0-MILS!\n");
    netlist.Printf("%-15s ITEMS\n", "*PART*");
    for (ComponentItem* part : Parts()) {
      if (IsLaterGateOfGroup(part)) continue;
      const char* footprint = FootprintName(part);
      if (!footprint || !*footprint) {
        WarnNoPackage(part);
        continue;
      }
      netlist.Printf("%-15s %s\n", PartReference(part).c_str(), footprint);
    }
    netlist.Printf("*NET*\n");
    WriteNets();
    netlist.Printf("*END*\n");
    return netlist.status;
  }
  // Ends in a space and not a line break, because several nodes share a line; WriteNode and EndNet
  // break the lines.
  bool FormatNode(const ComponentItem* part, const char* footprintPin, const std::string&,
                  std::string* text) override {
    *text = PartReference(part) + "." + footprintPin + " ";
    return true;
  }
  std::string BeginNet(const std::string& name) override {
    const std::string used = PcbNetlistWriter::BeginNet(name);
    netlist.Printf("*SIGNAL* %s\n", used.c_str());
    return used;
  }
  void EndNet() override {
    // WriteNode ends the line itself after five nodes and sets the count back to 0. Testing the
    // count avoids an empty line after a net that filled its last line exactly.
    if (nodesOnLine > 0) netlist.Printf("\n");
  }
};

}  // namespace

// Built on the first call and returned by reference, so a caller can replace single functions and
// every later export uses them. ResetPcbServices puts the defaults back.
PcbExportServices& PcbServices() {
  static PcbExportServices services = DefaultServices();
  return services;
}

void ResetPcbServices() { PcbServices() = DefaultServices(); }

std::string& PcbCopyrightText() {
  static std::string text = "Copyright (C) Orvane";
  return text;
}

// ---- the writer base ---------------------------------------------------------------

PcbNetlistWriter::PcbNetlistWriter(CCirThread& context, int formatIndex)
    : context(context), engine(dynamic_cast<CThread*>(&context)), formatIndex(formatIndex) {
  netlist.Init();
  report.Init();
  // engine is null when the context is not a CThread. The path then stays as it was until the
  // caller sets it.
  if (engine && engine->ownerDocument) documentPath = engine->ownerDocument->pathName;
  CollectParts();
}

PcbNetlistWriter::~PcbNetlistWriter() {
  netlist.Close();
  report.Close();
}

// Takes the enabled top-level parts in the order of the circuit's item list. That order decides
// which gate stands for its group. The list holds bare pointers into the circuit, so it has to be
// gathered again after a step that may change the items.
void PcbNetlistWriter::CollectParts() {
  parts_.clear();
  activeSection_ = context.GetActiveSectionIndex();
  for (CNode* node = context.items.head; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (!IsTopLevelPart(item) || !context.IsComponentEnabled(item, activeSection_)) continue;
    parts_.push_back(static_cast<ComponentItem*>(item));
  }
}

// The base answer false makes WriteNode write nothing, for formats that do not list nodes by net.
bool PcbNetlistWriter::FormatNode(const ComponentItem*, const char*, const std::string&, std::string*) {
  return false;
}

// An override has to call this first: it restarts the count of nodes on the line and turns the
// ground net "0" into "GND". The returned name is the one to print.
std::string PcbNetlistWriter::BeginNet(const std::string& name) {
  nodesOnLine = 0;
  return name == "0" ? std::string("GND") : name;
}

// Gates in one package carry the same COMPNAME and so come out under one reference. A part without
// it goes by its PART name.
std::string PcbNetlistWriter::PartReference(const ComponentItem* part) const {
  std::string name = Attr(part, "COMPNAME");
  return name.empty() ? Attr(part, "PART") : name;
}

bool PcbNetlistWriter::IsLaterGateOfGroup(const ComponentItem* part) const {
  const std::string name = Attr(part, "COMPNAME");
  if (name.empty()) return false;
  for (const ComponentItem* other : parts_) {
    // Reaching the part itself first means that no earlier one shares its COMPNAME. With three
    // gates named U1, the first gives false and the other two give true, so U1 is written once.
    if (other == part) return false;
    if (str_equal_nocase(Attr(other, "COMPNAME"), name)) return true;
  }
  return false;
}

// Searches only the items after the given one, so calling it again with each result visits the
// rest of the group once and ends with null.
ComponentItem* PcbNetlistWriter::NextGateOfGroup(const ComponentItem* part) const {
  const std::string name = Attr(part, "COMPNAME");
  if (name.empty()) return nullptr;
  for (CNode* node = part->next; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (!IsTopLevelPart(item)) continue;
    auto* other = static_cast<ComponentItem*>(item);
    if (str_equal_nocase(Attr(other, "COMPNAME"), name)) return other;
  }
  return nullptr;
}

void PcbNetlistWriter::ReportPcbError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report.VPrintf(format, args);
  va_end(args);
  // Set for warnings too. It only decides whether the report is opened at the end and does not
  // make the export fail.
  errorsReported = true;
}

void PcbNetlistWriter::WarnNoPackage(const ComponentItem* part) {
  ReportPcbError("Warning '%s' has no Package\n", Attr(part, "PART").c_str());
}

// Goes on after a problem so that one run reports them all; any of them gives a nonzero result,
// which stops the export before the netlist file is opened.
int PcbNetlistWriter::CheckGateAssignments() {
  int result = 0;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const ComponentItem* p = parts_[i];
    const PackageDef* package = FindPackageForItem(p);
    const std::string part = Attr(p, "PART"), gate = Attr(p, "GATE"), compName = Attr(p, "COMPNAME");
    if (package && package->UsesGates) {
      // The letter must be a single capital: "a", "AB" and an empty value are all refused.
      if (gate.size() != 1 || gate[0] < 'A' || gate[0] > 'Z') {
        ReportPcbError("Bad Gate value '%s' for '%s'.\n", gate.c_str(), part.c_str());
        result = kErrAlreadyReported;
      }
      if (compName.empty()) {
        ReportPcbError("missing COMPNAME value '%s'\n", part.c_str());
        result = kErrAlreadyReported;
      }
    }
    if (compName.empty()) continue;
    // Compares only with earlier parts, so each pair is looked at once and a clash is reported a
    // single time.
    for (std::size_t k = 0; k < i; ++k) {
      const ComponentItem* q = parts_[k];
      if (!str_equal_nocase(Attr(q, "COMPNAME"), compName)) continue;
      const PackageDef* other = FindPackageForItem(q);
      const std::string qPart = Attr(q, "PART");
      // Compares the package records by address, so equal packages from two libraries count as
      // different.
      if (other != package) {
        ReportPcbError("'%s' and '%s' must have the same Package\n", part.c_str(), qPart.c_str());
        result = kErrAlreadyReported;
      }
      // Two empty GATE values are equal as well. Parts with a package without gates therefore
      // cannot share a COMPNAME.
      if (other && package && str_equal_nocase(Attr(q, "GATE"), gate)) {
        ReportPcbError("'%s' and '%s' can't have the same GATE '%s' for COMPNAME '%s'\n", part.c_str(),
                       qPart.c_str(), gate.c_str(), compName.c_str());
        result = kErrAlreadyReported;
      }
    }
  }
  return result;
}

// Null means that no package was found, while an empty text means that the package has no name.
// The pointer leads into the package record and is good only while that record stays loaded and
// unchanged.
const char* PcbNetlistWriter::FootprintName(const ComponentItem* part) {
  const PackageDef* package = FindPackageForItem(part);
  if (!package) return nullptr;
  const std::string& own = package->FormatNames[formatIndex];
  return own.empty() ? package->Name.c_str() : own.c_str();
}

const char* PcbNetlistWriter::TranslatePin(const PackageDef& package, const ComponentItem* part, int pin) {
  // The gate is 0 when the package has no gates, and also when GATE is empty, since c_str() then
  // starts with the terminator.
  const char gate = package.UsesGates ? Attr(part, "GATE").c_str()[0] : 0;
  bool hasNc = false;
  if (const char* name = package.PackagePinForGate(gate, pin, &hasNc)) return name;
  // No match, but the package has an unconnected footprint pin: the component pin is taken as left
  // open on purpose and nothing is reported.
  if (hasNc) return nullptr;
  // Limits the pin name in the message to 40 characters.
  const std::string pinName = part->definition->GetPinName(pin).substr(0, 40);
  if (package.UsesGates)
    ReportPcbError("Translate Error Component:Component %s Gate=%c Pin %s not found in package library\n",
                   part->definition->name.c_str(), gate ? gate : ' ', pinName.c_str());
  else
    ReportPcbError("Translate Error:Component %s Pin %s not found in package library\n",
                   part->definition->name.c_str(), pinName.c_str());
  return nullptr;
}

std::string PcbNetlistWriter::NodeName(int node) const {
  std::string name = PcbServices().nodeName(context, node);
  return name == "0" ? std::string("GND") : name;
}

// The net of an optional node is kept in an attribute of the part, so node VCC is looked up as
// "$.O VCC". With a define table the value is worked out through it; otherwise the attribute's
// text is taken as it stands.
std::string PcbNetlistWriter::OptionalNetName(const ComponentItem* part, const std::string& node) const {
  const std::string attribute = "$.O " + node;
  const AttributeId id = AttrId(attribute.c_str());
  if (!engine || !engine->definitions) return GetAttributeText(part, id);
  int result = 0;
  return GetPartValue(*engine->definitions, part, id, &result, true);
}

void PcbNetlistWriter::WriteNode(const ComponentItem* part, const char* footprintPin,
                                 const std::string& componentPin) {
  std::string text;
  if (!FormatNode(part, footprintPin, componentPin, &text)) return;
  // The line break in front makes the search match from the start of an entry: "U1-1" is not taken
  // for the end of an earlier "XU1-1". A node reached by two routes is thus written once in a net.
  const std::string marked = "\n" + text;
  if (netTexts.find(marked) == std::string::npos) {
    netlist.WriteRaw(text.c_str());
    netTexts += marked;
  }
  // PADS lines are broken after five nodes. Setting the count to 0 tells EndNet that the line is
  // already closed.
  if (formatIndex == kPackagePads && ++nodesOnLine >= 5) {
    netlist.Printf("\n");
    nodesOnLine = 0;
  }
}

// Duplicates are tracked within one net only, so the list is emptied first. The net is opened and
// closed even when no pin is on it.
void PcbNetlistWriter::WriteNet(int node, const std::string& name) {
  netTexts.clear();
  BeginNet(name);
  for (const ComponentItem* part : parts_) {
    const PackageDef* package = FindPackageForItem(part);
    if (!package) continue;
    for (int j = 0; j < part->nodeCount; ++j) {
      if (PinNode(part, j) != node) continue;
      if (const char* pin = TranslatePin(*package, part, j)) WriteNode(part, pin, part->definition->GetPinName(j));
    }
  }
  EndNet();
}

// The name goes into the list of optional nets and the number, if there is one, into the list of
// nodes. For VCC on node 7 the entries are a tab and "VCC", and "7" between tabs, so WriteNets
// later passes over node 7.
void PcbNetlistWriter::MarkNetWritten(const std::string& net, int node) {
  writtenOptionalNets += "\t" + net;
  if (node != -1) writtenNodes += "\t" + std::to_string(node) + "\t";
}

bool PcbNetlistWriter::IsNodeUnwritten(int node) const {
  // The tabs on both sides keep node 1 from being found inside 12.
  return writtenNodes.find("\t" + std::to_string(node) + "\t") == std::string::npos;
}

void PcbNetlistWriter::WriteOptionalPinNode(const ComponentItem* part, const PackageDef& package, int j,
                                            const std::string& net) {
  const PackagePin& pin = package.Pins[static_cast<std::size_t>(j)];
  const int pins = part->definition->PinCount();
  // Indexes below the component's pin count are ordinary pins, or -1 for none, and have no
  // optional node. The ordinary ones are written by way of their node number.
  if (pin.ComponentPinIndex < pins) return;
  const int m = pin.ComponentPinIndex - pins;
  if (m >= package.OptionalNodeCount()) {
    ReportPcbError("DumpOneOptionalNode Error %d\n", m);
    return;
  }
  const std::string& node = package.OptionalNodes[static_cast<std::size_t>(m)];
  // Net names are compared without regard to case, so "vcc" on one part joins "VCC" on another.
  if (str_equal_nocase(OptionalNetName(part, node), net)) WriteNode(part, pin.PinName.c_str(), node);
}

// Writes one net that an optional node names, with the optional pins of all subcircuit parts that
// name it and the ordinary pins on the schematic node of the same name. Without this joining, the
// same net would appear twice.
void PcbNetlistWriter::WriteOptionalNet(const PackageDef& package, const ComponentItem* part, int k) {
  netTexts.clear();
  if (k >= package.OptionalNodeCount()) {
    ReportPcbError("DumpOptionalNode Error %d\n", k);
    return;
  }
  const std::string net = OptionalNetName(part, package.OptionalNodes[static_cast<std::size_t>(k)]);
  // Each name is kept between tabs, so a name is found only whole.
  if ((writtenOptionalNets + "\t").find("\t" + net + "\t") != std::string::npos) return;
  // The result is -1 when the schematic has no node of that name; the net then consists of
  // optional pins only.
  const int a = context.FindNodeNumber(net.c_str(), 1, kNodeClassAny);
  MarkNetWritten(net, a);
  BeginNet(net);
  for (CNode* node = context.items.head; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (item->kind != kItemComponent || item->place.macroInstance != 1 ||
        !context.IsComponentEnabled(item, activeSection_))
      continue;
    const auto* q = static_cast<const ComponentItem*>(item);
    if (!q->definition) continue;
    const PackageDef* own = FindPackageForItem(q);
    if (!own) continue;
    if (q->definition->type == kRowSubckt)
      for (int j = 0; j < own->PinCount(); ++j) WriteOptionalPinNode(q, *own, j, net);
    // Without a node number there are no ordinary pins to look for. The test also matters because
    // PinNode returns -1 for a missing pin, which would otherwise match.
    if (a == -1) continue;
    for (int j = 0; j < q->nodeCount; ++j) {
      if (PinNode(q, j) != a) continue;
      if (const char* pin = TranslatePin(*own, q, j)) WriteNode(q, pin, q->definition->GetPinName(j));
    }
  }
  EndNet();
}

// Goes by the package's pins and not by its list of optional nodes, so a node without a footprint
// pin starts no net. Parts that share a net ask for it again, and WriteOptionalNet drops the
// repeats.
void PcbNetlistWriter::WriteOptionalNets() {
  for (const ComponentItem* part : parts_) {
    if (part->definition->type != kRowSubckt) continue;
    const PackageDef* package = FindPackageForItem(part);
    if (!package) continue;
    const int pins = part->definition->PinCount();
    for (const PackagePin& pin : package->Pins)
      if (pin.ComponentPinIndex >= pins) WriteOptionalNet(*package, part, pin.ComponentPinIndex - pins);
  }
}

void PcbNetlistWriter::WriteNets() {
  // Has to come first: it records the node numbers it covers, and the last loop leaves those out.
  WriteOptionalNets();
  // Finds the highest node number in use at the top level from wires, item pins and named nodes.
  // Each source is needed, as a number may occur in only one of them.
  int highest = 0;
  for (CNode* node = context.items.head; node; node = node->next) {
    const auto* item = static_cast<const DrawingItem*>(node);
    if (item->place.macroInstance != 1) continue;
    if (item->kind == kItemWire) {
      highest = std::max(highest, static_cast<const WireItem*>(item)->node);
      continue;
    }
    for (int j = 0; item->nodes && j < item->nodeCount; ++j) highest = std::max(highest, item->nodes[j]);
  }
  for (const NodeNameEntry& entry : context.nodeNames.entries)
    if (entry.instance == 1) highest = std::max(highest, entry.number);
  // Starts at 0 so that ground is included. A number in the range that no pin uses still gives a
  // net, with nothing in it.
  for (int i = 0; i <= highest; ++i)
    if (IsNodeUnwritten(i)) WriteNet(i, PcbServices().nodeName(context, i));
}

std::string PcbNetlistWriter::PartTypeText(const ComponentItem* part) const {
  const int type = part->definition->type;
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  // Resistors, inductors and capacitors skip the model lookup, so their value is shown even if the
  // type has a model attribute.
  if (type != kRowResistor && type != kRowInductor && type != kRowCapacitor) {
    const AttributeId model = AttrId("MODEL"), timing = AttrId("TIMING MODEL");
    for (std::int64_t a : row.defaultAttributes)
      if (a != 0 && (static_cast<AttributeId>(a) == model || static_cast<AttributeId>(a) == timing))
        return GetAttributeText(part, static_cast<AttributeId>(a));
  }
  // A subcircuit without a model attribute among its type's defaults is described by its NAME.
  if (type == kRowSubckt) return Attr(part, "NAME");
  const int value = GetValueAttributeIndex(part);
  // The value attribute is used only if the type lists it among its default attributes. Otherwise
  // the name of the type is used, or an empty text if it has none.
  if (value > 0)
    for (std::int64_t a : row.defaultAttributes)
      if (a == value) return GetAttributeText(part, static_cast<AttributeId>(value));
  return row.name ? row.name : "";
}

// Returns null for a choice without a writer, EDIF included, so the caller must test the result.
std::unique_ptr<PcbNetlistWriter> MakePcbNetlistWriter(CCirThread& context, int choice) {
  switch (choice) {
    case kPcbProtel1: return std::make_unique<ProtelNetlistWriter>(context, 1);
    case kPcbProtel2: return std::make_unique<ProtelNetlistWriter>(context, 2);
    case kPcbAccel: return std::make_unique<AccelNetlistWriter>(context);
    case kPcbOrcad: return std::make_unique<OrcadNetlistWriter>(context);
    case kPcbPads: return std::make_unique<PadsNetlistWriter>(context);
    default: return nullptr;
  }
}

// ---- the export ---------------------------------------------------------------------

int WritePcbNetlist(PcbNetlistWriter& w, const std::string& path) {
  PcbExportServices& s = PcbServices();
  // The report takes the netlist's path with the extension ERR, so a netlist with that extension
  // would share its file with the report.
  if (str_equal_nocase(GetExtension(path), ".ERR")) {
    ReportText(nullptr, 0, "File Name can't have an Extension of 'ERR'.");
    return kErrAlreadyReported;
  }
  if (path.empty()) return kErrAlreadyReported;
  std::string reportPath = path;
  SetFileExtension(reportPath, "ERR");
  s.closeDocument(reportPath);
  // Both files go to temporary files that replace the old ones only when
  // they are whole, so a failed export leaves the last netlist as it was.
  PendingFile reportPending, netlistPending;
  if (const int rc = OpenPendingTextFile(reportPath, w.report, reportPending)) {
    ReportMessage(nullptr, 0, "E", rc, reportPath.c_str());
    return kErrAlreadyReported;
  }
  // Each export starts afresh.
  w.errorsReported = false;
  w.writtenOptionalNets.clear();
  w.writtenNodes.clear();
  w.netTexts.clear();
  int result = 0;
  // Every way out after the report has been opened must pass through here, or the report is not
  // committed. It captures result by reference and may turn a success into an error, so it has to
  // run before result is returned.
  auto finishReport = [&] {
    if (const int rc = CommitPendingTextFile(w.report, reportPending)) {
      ReportMessage(nullptr, 0, "E", rc, reportPath.c_str());
      result = kErrAlreadyReported;
    } else if (w.errorsReported) {
      s.openTextWindow(reportPath);
    }
  };
  w.CollectParts();
  // Stops while the netlist file is still unopened and the define table unchanged, so there is
  // only the report to finish.
  if (w.CheckGateAssignments() != 0) {
    finishReport();
    return kErrAlreadyReported;
  }
  CDefineTable* table = w.engine ? w.engine->definitions : nullptr;
  int oldExport = 0, oldDialect = 0;
  if (table) {
    // The old settings are saved and put back below. Between the two points nothing returns early,
    // since that would leave the circuit in export mode with the PSpice dialect.
    oldExport = table->exportMode;
    oldDialect = table->dialect;
    table->exportMode = 1;
    table->dialect = kPSpice;
  }
  // The renaming is asked for only when the option is set, and undone only when it reports a
  // change.
  const bool renamed = w.renameOption && s.renameComponents(w.context);
  if (renamed) w.CollectParts();
  // A failure is kept and not returned at once, because the table and the renaming still have to
  // be put back.
  const int opened = OpenPendingTextFile(path, w.netlist, netlistPending);
  bool generated = false;
  if (opened == 0) {
    w.report.Printf("PCB File:%s\n", path.c_str());
    const int section = w.context.GetActiveSectionIndex();
    if (s.generate(w.context, section) == 0) {
      generated = true;
      // Gathered again so that Write works from the circuit as generation left it, with its final
      // node numbers.
      w.CollectParts();
      w.Write();
    }
    // The window numbers its nodes again at its next update; the next
    // analysis generates again.
    w.context.renumberFlag = 1;
    s.releaseRunData(w.context);
  }
  if (table) {
    table->exportMode = oldExport;
    table->dialect = oldDialect;
  }
  // Undone after writing, so the netlist carries the new names while the schematic gets its old
  // ones back.
  if (renamed) s.undoRename(w.context);
  if (opened != 0) {
    ReportMessage(nullptr, 0, "E", opened, path.c_str());
    result = kErrAlreadyReported;
  } else if (!generated) {
    // Generation reported its errors; an empty netlist is not presented
    // as the result.
    w.netlist.Close();
    DiscardPendingFile(netlistPending);
    result = kErrAlreadyReported;
  } else if (const int rc = CommitPendingTextFile(w.netlist, netlistPending)) {
    // A netlist cut short by a write error is not presented either.
    ReportMessage(nullptr, 0, "E", rc, path.c_str());
    result = kErrAlreadyReported;
  } else {
    s.openTextWindow(path);
  }
  // Comes last so that the report also holds the messages from generation and writing, and so that
  // a failure to save it still reaches the returned result.
  finishReport();
  return result;
}

// ---- the dialog's logic and the command --------------------------------------------

std::string ProposePcbNetlistName(const std::string& documentPath, int choice) {
  // Starts from the document's own path, exchanges the extension for that of the chosen format and
  // then lets the folder rule for kind 0 adjust the path.
  std::string name = documentPath;
  SetFileExtension(name, PcbNetlistDialogState::Extension(choice));
  PathInKindFolder(name, 0);
  return name;
}

int RunPcbNetlistCommand(CCirThread& context, const std::string& documentPath,
                         const std::function<bool(PcbNetlistDialogState&)>& ask) {
  // Works on a copy, so cancelling the dialog leaves the remembered choices as they were and
  // returns 0, which is not an error.
  PcbNetlistDialogState state = RememberedPcbDialog();
  state.fileName = ProposePcbNetlistName(documentPath, state.choice);
  if (!ask(state)) return 0;
  // The format and the rename option are remembered even if the export fails later. The file name
  // is not, as it is proposed anew from the document each time.
  PcbNetlistDialogState& kept = RememberedPcbDialog();
  kept.choice = state.choice;
  kept.renameComponents = state.renameComponents;
  if (state.choice == kPcbEdif) {
    // No EDIF writer exists: say so rather than pretending to write.
    ReportText(nullptr, 0, "EDIF netlists are not available; nothing was written.");
    return kErrAlreadyReported;
  }
  std::unique_ptr<PcbNetlistWriter> writer = MakePcbNetlistWriter(context, state.choice);
  if (!writer) return kErrAlreadyReported;
  // Replaces the path the constructor took from the owner document, so the file header names the
  // document given by the caller.
  writer->documentPath = documentPath;
  writer->renameOption = state.renameComponents;
  return WritePcbNetlist(*writer, state.fileName);
}

}  // namespace orvx
