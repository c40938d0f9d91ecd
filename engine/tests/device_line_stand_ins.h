// Stand-ins for the device-line readers, shared by the tests and the fuzz
// harness of SPICE text processing: R lines make two-pin parts, X lines make
// calls whose last word before "PARAMS:" names the subcircuit.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/node_numbering.h"
#include "engine/context/thread.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/node_table.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/line_services.h"

namespace orvx::stand_ins {

inline std::vector<std::string> Words(std::string_view line, std::size_t limit = 1000) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string w; out.size() < limit && in >> w;) out.push_back(w);
  return out;
}

// Definitions of the parts the stand-ins make: resistors and subcircuit calls.
inline const ComponentDef* DefinitionOfType(int type) {
  static const ComponentDef resistor = [] {
    ComponentDef d;
    d.name = "Resistor";
    d.type = kRowResistor;
    return d;
  }();
  static const ComponentDef call = [] {
    ComponentDef d;
    d.name = "Subckt";
    d.type = kRowSubckt;
    return d;
  }();
  return type == kRowSubckt ? &call : &resistor;
}

struct DeviceLines {
  std::vector<ComponentItem*> parts, calls;

  int Read(CThread& thread, std::string_view line, bool call) {
    const std::vector<std::string> words = Words(line, 40);
    if (words.size() < 2) return 0;
    ComponentItem* part = thread.NewComponent();
    part->place.macroInstance = thread.macroInstanceIndex;
    part->place.placeKind = kPlaceTextLine;
    part->definition = DefinitionOfType(call ? kRowSubckt : kRowResistor);
    SetAttribute(part, kAttrIdPart, words[0].c_str());
    std::size_t pinsEnd = std::min<std::size_t>(3, words.size());
    if (call) {
      std::size_t params = words.size();
      for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i] == "PARAMS:") params = i;
      std::string rest;
      for (std::size_t i = params + 1; i < words.size(); ++i) rest += words[i] + " ";
      if (params < words.size()) SetAttribute(part, kAttrIdParams, rest.c_str());
      SetAttribute(part, kAttrIdName, words[params - 1].c_str());
      pinsEnd = params - 1;
      calls.push_back(part);
    }
    const int pins = static_cast<int>(pinsEnd) - 1;
    SizeNodeArray(part, pins);
    parts.push_back(part);
    return AddPinNodes(thread, *part, words, part->nodeCount);
  }

  void Register() {
    RegisterElementLineReader(ElementReader::kPassive, [this](SpiceStatementContext& c, std::string_view line,
                                                              const ElementReaderArgs&) {
      return Read(static_cast<SpiceReadContext&>(c).Thread(), line, false);
    });
    RegisterElementLineReader(ElementReader::kXLine, [this](SpiceStatementContext& c, std::string_view line,
                                                            const ElementReaderArgs&) {
      return Read(static_cast<SpiceReadContext&>(c).Thread(), line, true);
    });
  }

  // The expansion loop: every call, also those made inside instances; with a
  // limit at most that many of them (the fuzz harness bounds its work).
  int ExpandCalls(CThread& context, std::size_t limit = 0) {
    if (limit == 0) return ExpandMacros(context, kExpandCalls, nullptr);
    for (std::size_t i = 0; i < calls.size() && i < limit; ++i)
      if (const int r = ProcessSubckt(context, 0, *calls[i])) return r;
    return 0;
  }
};

}  // namespace orvx::stand_ins
