#include <gtest/gtest.h>

#include "engine/devices/expansion_records.h"

namespace orvx {
namespace {

// A large circuit keeps a record per part: a million resistors take a
// million resistor records. The bounds are what the records take now; a
// field class that brings a table pointer of its own, a text kept as a
// std::string or a narrow field between two words shows here first.
TEST(RecordSizes, PassiveRecordsStayWithinTheirBounds) {
  EXPECT_LE(sizeof(CResistorRecord), 544u);
  EXPECT_LE(sizeof(CCapacitorRecord), 528u);
  EXPECT_LE(sizeof(CInductorRecord), 744u);
  EXPECT_LE(sizeof(CSpiceSourceRecord), 248u);
}

}  // namespace
}  // namespace orvx
