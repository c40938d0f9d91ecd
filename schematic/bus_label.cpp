#include "schematic/bus_label.h"

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/files/string_lists.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/names/bracket_lists.h"

namespace orvx {

int ParseBusLabel(BusItem* bus, bool report) {
  static const AttributeId kLabel = LookupAttributeIndex("LABEL");
  const char* text = GetAttributeText(bus, kLabel);
  const std::string label = text ? text : "";
  CachedStringList names;
  int code = ExpandBracketText(nullptr, label, names, false);
  if (!code && names.items.empty()) code = kErrBusLabelNoNames;
  if (!code) code = SetBusLineCount(bus, static_cast<int>(names.items.size()));
  if (!code)
    for (std::size_t i = 0; i < names.items.size() && !code; ++i)
      if (!(bus->lineNames[i] = str_dup(names.items[i].c_str()))) code = kErrOutOfMemory;
  if (!code) return 0;
  if (report) ReportMessage(nullptr, 0, "HE", kMessageBusLabel, code, label.c_str());
  SetBusLineCount(bus, 0);
  return kErrAlreadyReported;
}

}  // namespace orvx
