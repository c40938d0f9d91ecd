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
  EXPECT_LE(sizeof(CResistorRecord), 392u);
  EXPECT_LE(sizeof(CCapacitorRecord), 400u);
  EXPECT_LE(sizeof(CInductorRecord), 592u);
  EXPECT_LE(sizeof(CSpiceSourceRecord), 232u);
  // The part item a record is generated for: one heap block of 256 bytes
  // with the heap's own word.
  EXPECT_LE(sizeof(ComponentItem), 248u);
}

// The AC components of a record are made when first reached: reading them
// for a listing makes nothing, a write makes them zeroed first.
TEST(RecordSizes, AcValuesAreMadeWhenFirstReached) {
  CResistorRecord record;
  EXPECT_EQ(record.ac.Peek().currentAc[0], 0);
  EXPECT_EQ(record.ac.Allocated(), 0);
  record.ac->reactiveAc[1] = 2;
  EXPECT_EQ(record.ac.Allocated(), 1);
  EXPECT_EQ(record.ac.Peek().reactiveAc[1], 2);
  EXPECT_EQ(record.ac.Peek().currentAc[0], 0);
}

}  // namespace
}  // namespace orvx
