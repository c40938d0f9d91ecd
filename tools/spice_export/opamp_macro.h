// The op-amp subcircuits of an exported netlist: other SPICE programs have
// no op-amp device, so every op-amp model a part uses becomes a five-pin
// subcircuit (1 NC+, 2 NC-, 3 VEE, 4 VO, 5 VCC) built from ordinary
// elements: an ideal gain stage (level 1), three stages with two poles and
// slew limiting (level 2), or the Boyle macro model (level 3).
#pragma once

#include <string>

namespace orvx {

class CThread;
struct ComponentItem;
struct ExportLineList;
struct ModelRecord;

// " T_MEASURED=%.16g", " T_ABS=...", " T_REL_GLOBAL=...", " T_REL_LOCAL=..."
// for each of the op-amp model's temperature parameters that is given.
std::string FormatTemperatureKeys(const ModelRecord& model);

// The subcircuit of the part's model into the group, unless the model was
// written already in this export. 0, or 15055 when the model cannot be
// attached or its values cannot make a working subcircuit (reported with
// the part; the subcircuit is then left after its header).
int ExportOpAmpModel(CThread& context, ExportLineList& list, ComponentItem& part, int group, int dialect);

// The op-amp parts the netlist takes (those of protected macros left out),
// each with the next group after `groups`, through ExportOpAmpModel. 0 or
// the first failing result.
int ExportOpAmpModels(CThread& context, ExportLineList& list, int& groups, int dialect);

}  // namespace orvx
