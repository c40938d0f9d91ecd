// The quantities of a generated device that a stepped record may name
// ("value", "dc.value", "pulse.v1", "value.l" ...): one fixed table per
// device kind saying which names exist, whether they can be named, whether
// changing them needs a new netlist, and where the double and its given
// flag live in the device record. The lookup binds a record to one of them;
// the same tables give the names the stepping editor offers for a part.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/stepping/stepping_run.h"
#include "engine/devices/record_quantities.h"

namespace orvx {

class CDevice;
class CThread;

// Kind bits of a quantity row (source rows hold the source function kind).
inline constexpr std::int32_t kQuantityNamed = 0x01;
inline constexpr std::int32_t kQuantityRegenerate = 0x04;
// Source rows: any source, and any source in AC analyses only.
inline constexpr std::int32_t kSourceRowAny = 11;
inline constexpr std::int32_t kSourceRowAc = 10;


using QuantityMember = QuantityRef (*)(CDevice* device, int slot);

struct QuantityRow {
  std::int32_t kind;
  const char* name;
  QuantityMember member;  // null: the record has no such member
  int slot;               // argument of member (source rows: the value slot 0 to 9)
};

// Table identities.
enum QuantityTable : int {
  kQtResistor,
  kQtInductor,
  kQtCapacitor,
  kQtDiode,
  kQtBipolar,
  kQtJfet,
  kQtGaAsFet,
  kQtIgbt,
  kQtIdealLine,
  kQtLossyLine,
  kQtMosfet,
  kQtMosfetNqs,
  kQtBsim4,
  kQtMosfetEffective,
  kQtSingleValue,
  kQtSources,
  kQuantityTableCount
};
std::span<const QuantityRow> QuantityTableRows(QuantityTable table);

// Tables of a component type (and, for MOSFETs, of the record's model
// type), in the order they are searched; empty for a type without tables.
// isIdealLine tells the two transmission-line families apart.
std::vector<QuantityTable> TablesForComponent(int componentType, int modelType, bool isIdealLine);
// Every quantity of these kinds forces a new netlist.
bool TableAlwaysRegenerates(QuantityTable table);

// The quantity name a current source matches a source row under: the
// letter after the first "." turned from "v" into "i" (not for dc.value).
std::string CurrentSourceRowName(std::string_view row);

// What the lookup found (no value: not found).
struct DeviceQuantity {
  double* value = nullptr;
  GivenFlagRef given;
  int needsRegenerate = 0;
};

// Looks up `param` of the device generated for a part of component type
// `componentType`. modelType selects the MOSFET table; acAnalysis admits
// the AC rows of sources. Unlisted component types give the part's own
// value whatever param says.
DeviceQuantity FindDeviceQuantity(CDevice* device, int componentType, int modelType, std::string_view param,
                                  bool acAnalysis);

// CStepping::FindDeviceValue: binds the record's binding to the quantity
// `param` of the device; sets the record's bound flag and NeedsRegenerate.
// 0, 13278 (report off) or 15055 after a report naming Param and Name.
int FindDeviceValue(CStepping& record, SteppingBinding& binding, CThread& context, CDevice* device,
                    int componentType, std::string_view param, bool acAnalysis, bool report, int* found);

// The names offered for a part: entries of (part, quantity, flags, extra),
// or only a count. Mode 1 offers only the dc.value row of sources.
class SteppableNameList {
 public:
  struct Entry {
    std::string part, quantity, extra;
    int flags = 0;
  };
  SteppableNameList(std::vector<Entry>* entries, int mode) : entries_(entries), mode_(mode) {}
  // Counting only.
  explicit SteppableNameList(int mode) : mode_(mode) {}
  // Adds the pair unless it is there already (exact compare); the new count.
  int Add(std::string_view quantity, std::string_view part, int flags, std::string_view extra);
  // Every row of the table that can be named (flags 25).
  void AddTable(std::string_view part, QuantityTable table);
  // The source rows that apply to a source part: its function kind, the
  // dc.value row and (AC analysis only) the AC rows; ".v" as ".i" for a
  // current source. dcOnly: a part marked as DC-only.
  void AddSourceNames(std::string_view part, int functionKind, bool currentSource, bool acAnalysis, bool dcOnly);
  int Count() const { return count_; }

 private:
  std::vector<Entry>* entries_ = nullptr;
  int mode_ = 0;
  int count_ = 0;
};

}  // namespace orvx
