#include <gtest/gtest.h>

#include "circuit/drawing_item.h"
#include "engine/devices/expansion_records.h"

namespace orvx {
namespace {

// A large circuit keeps a record per part: a million resistors take a
// million resistor records. The bounds are what the records take now; a
// field class that brings a table pointer of its own, a text kept as a
// std::string or a narrow field between two words shows here first.
TEST(RecordSizes, PartRecordsStayWithinTheirBounds) {
  EXPECT_LE(sizeof(CResistorRecord), 464u);
  EXPECT_LE(sizeof(CCapacitorRecord), 464u);
  EXPECT_LE(sizeof(CInductorRecord), 656u);
  EXPECT_LE(sizeof(CSpiceSourceRecord), 232u);
  // The part item a record is generated for: one heap block of 256 bytes
  // with the heap's own word.
  EXPECT_LE(sizeof(ComponentItem), 248u);
}

}  // namespace
}  // namespace orvx
