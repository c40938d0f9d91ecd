// The texts that define digital primitives: LOGICEXP assignments, PINDLY
// and CONSTRAINT sections, and the fuse maps of programmable logic (a
// JEDEC file or a DATA text). Each parse fills the gate's record
// (GateObject); the evaluation of the records is the engine's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "digital/digital_network.h"

namespace orvx {

struct DrawingItem;

// The pins of a primitive as its definition gives them: names in pin order
// and how many of the first are inputs. For PINDLY the inputs are the P
// paths, then `enables` enable pins, then `references` reference pins; the
// P outputs follow.
struct PrimitivePins {
  std::vector<std::string> names;
  int inputs = 0;
  int enables = 0;
  int references = 0;
};

// A compiled logic, condition or delay expression over a name table.
class CompiledDigitalExpression final : public LogicExpression {
 public:
  struct Item {
    std::int32_t op = 0;
    std::int32_t arg = 0;  // name index, level, or the value of a constant
    double value = 0;      // a delay constant in seconds
  };
  int Evaluate(const std::uint8_t* data) const override;
  std::vector<Item> items;
  int nameCount = 0;
};

// The fuse map of a programmable-logic part, shared by its gates.
struct FuseMap : GateRecord {
  std::vector<std::uint8_t> fuses;  // 1 connects
  bool fromJedec = false;
  std::string fileName;
};

// 0, 15002, or 15055 after a report. The record becomes the gate's object.
int ParseLogicText(DigitalNetwork& network, DrawingItem* part, std::string_view text, int gate,
                   const PrimitivePins& pins);
int ParsePinDelayText(DigitalNetwork& network, DrawingItem* part, std::string_view text, int gate,
                      const PrimitivePins& pins);
int ParseConstraintText(DigitalNetwork& network, DrawingItem* part, std::string_view text, int gate,
                        const PrimitivePins& pins);

// The fuse count of a programmable-logic part: inputs x outputs, doubled
// for the kinds whose array also holds the complemented inputs.
int FuseCount(int componentType, int inputs, int outputs);
// Reads the part's fuse map from its "FILE" (a JEDEC file) or, when that is
// empty, its "DATA" text; `fuseCount` fuses. 0, 15002 or 15055.
int ReadFuseMap(DigitalNetwork& network, DrawingItem* part, int gate, int fuseCount);
// The two sources on their own (the readers under ReadFuseMap).
int ReadFuseData(CThread& context, DrawingItem* part, std::string_view data, int fuseCount, FuseMap& map);
int ReadJedecText(CThread& context, DrawingItem* part, std::string_view text, const std::string& fileName,
                  FuseMap& map);

}  // namespace orvx
