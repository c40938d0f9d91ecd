#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "circuit/drawing_item.h"
#include "engine/context/generation_state.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

// A large circuit keeps a record per part: a million resistors take a
// million resistor records. The bounds are what the records take now; a
// field class that brings a table pointer of its own, a text kept as a
// std::string or a narrow field between two words shows here first.
TEST(RecordSizes, PartRecordsStayWithinTheirBounds) {
  EXPECT_LE(sizeof(CResistorRecord), 328u);
  EXPECT_LE(sizeof(CCapacitorRecord), 352u);
  EXPECT_LE(sizeof(CInductorRecord), 544u);
  EXPECT_LE(sizeof(CSpiceSourceRecord), 232u);
  // The part item a record is generated for: one heap block of 240 bytes
  // with the heap's own word.
  EXPECT_LE(sizeof(ComponentItem), 232u);
  // The binding of each part, found by the part: its scoped name is made
  // again when asked for, not kept beside the name tries' copy.
  EXPECT_LE(sizeof(PartBindingTable::Entry), 40u);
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

// Each record class that holds an expression answers for it through the
// record itself, so the random values and state passes find it (its field
// class keeps no table pointer to answer with).
template <class Record>
void ExpectHeldExpressionFound() {
  Record record;
  CRPNHeader* const marker = reinterpret_cast<CRPNHeader*>(&record);
  record.expression.compiled = marker;
  EXPECT_EQ(HeldExpressionOf(&record, 0), marker) << typeid(Record).name();
  EXPECT_EQ(HeldExpressionOf(&record, 1), nullptr) << typeid(Record).name();
  record.expression.compiled = nullptr;
}

TEST(RecordSizes, RecordsWithAValueExpressionAnswerForIt) {
  ExpectHeldExpressionFound<CResistorRecord>();
  ExpectHeldExpressionFound<CCapacitorRecord>();
  ExpectHeldExpressionFound<CInductorRecord>();
  ExpectHeldExpressionFound<CFunctionSourceRecord>();
  ExpectHeldExpressionFound<CLaplaceSourceRecord>();
  ExpectHeldExpressionFound<CTimerRecord>();
  CSampleHoldRecord hold;
  CRPNHeader* const marker = reinterpret_cast<CRPNHeader*>(&hold);
  hold.expressions[1].compiled = marker;
  EXPECT_EQ(HeldExpressionOf(&hold, 1), marker);
  EXPECT_EQ(HeldExpressionOf(&hold, 0), nullptr);
  hold.expressions[1].compiled = nullptr;
  EXPECT_EQ(HeldExpressionOf(nullptr, 0), nullptr);
}

}  // namespace
}  // namespace orvx
