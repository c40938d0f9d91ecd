#include <gtest/gtest.h>

#include <cmath>

#include "circuit/drawing_item.h"
#include "engine/devices/expansion_records.h"

namespace orvx {
namespace {

// A large circuit keeps a record per part: a million resistors take a
// million resistor records. The bounds are what the records take now; a
// field class that brings a table pointer of its own, a text kept as a
// std::string or a narrow field between two words shows here first.
TEST(RecordSizes, PartRecordsStayWithinTheirBounds) {
  EXPECT_LE(sizeof(CResistorRecord), 368u);
  EXPECT_LE(sizeof(CCapacitorRecord), 376u);
  EXPECT_LE(sizeof(CInductorRecord), 568u);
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

// A part's TC1, TC2, temperature and IC take room only once one of them is
// set to something but +0; each reads back exactly as it was set, -0 and
// NaN too.
TEST(RecordSizes, PassiveInstanceValuesReadBackAsSet) {
  PassiveInstance instance;
  instance.Set(PassiveInstance::kTc1, 0);
  EXPECT_EQ(instance.Get(PassiveInstance::kTc1), 0);
  EXPECT_EQ(&instance.Read(), &PassiveInstance().Read());  // still the shared zeros
  instance.Set(PassiveInstance::kInitial, -0.0);
  EXPECT_TRUE(std::signbit(instance.Get(PassiveInstance::kInitial)));
  instance.Set(PassiveInstance::kTc2, 2e-6);
  instance.Set(PassiveInstance::kTemperature, std::nan(""));
  EXPECT_EQ(instance.Get(PassiveInstance::kTc2), 2e-6);
  EXPECT_TRUE(std::isnan(instance.Get(PassiveInstance::kTemperature)));
  instance.Set(PassiveInstance::kTc2, 0);
  EXPECT_FALSE(std::signbit(instance.Get(PassiveInstance::kTc2)));
  EXPECT_EQ(instance.Get(PassiveInstance::kTc2), 0);
  *instance.Address(PassiveInstance::kTc1) = 3;
  EXPECT_EQ(instance.Get(PassiveInstance::kTc1), 3);
}

}  // namespace
}  // namespace orvx
