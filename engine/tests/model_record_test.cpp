// The defaults of a circuit model record: owned texts of text parameters,
// the -1 presets of digital types, value texts of a record that keeps them,
// and what Free releases.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kUio = 31, kUgate = 22, kRes = 14;

class ModelRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
};

TEST_F(ModelRecordTest, TextSlotsOwnTheirDefaultsAndFreeReleasesThem) {
  ModelRecord m;
  m.Init(kUio);
  m.Allocate(0, kUio);
  m.SetDefaults(kUio, true);
  // Slots 4 to 11 and 20 of the I/O model are texts: each slot points at the
  // record's own copy.
  for (int i : {4, 5, 6, 7, 8, 9, 10, 11, 20}) {
    ASSERT_EQ(ModelParamRecord(kUio, i)->ValueType, kValueText) << i;
    EXPECT_EQ(std::bit_cast<std::uintptr_t>(m.ModelValues[static_cast<std::size_t>(i)]),
              reinterpret_cast<std::uintptr_t>(m.Text(i)))
        << i;
  }
  EXPECT_EQ(m.ModelValues[2], 50);  // DRVH
  m.Free();
  EXPECT_TRUE(m.ModelValues.empty());
  EXPECT_TRUE(m.textValues.empty());
  EXPECT_STREQ(m.Text(4), "");
  EXPECT_EQ(m.kind, 100 + kUio);
}

TEST_F(ModelRecordTest, PresetsAndValueTexts) {
  ModelRecord gate;
  gate.Init(kUgate);
  gate.Allocate(0, kUgate);
  gate.SetDefaults(kUgate, false);
  const ModelParameter* p = ModelParamRecord(kUgate, 0);
  ASSERT_EQ(p->ValueType, kValueNumber);
  EXPECT_EQ(gate.ModelValues[0], -1);
  gate.SetDefaults(kUgate, true);
  EXPECT_EQ(gate.ModelValues[0], p->DefaultN);

  ModelRecord r;
  r.Init(kRes);
  r.Allocate(0, kRes);
  r.parameterTexts.assign(static_cast<std::size_t>(ListedParamCount(kRes)), "x");
  r.SetDefaults(kRes, true);
  EXPECT_EQ(r.parameterTexts[0], FormatModelParamValue(r.ModelValues[0], 0, kRes));
  EXPECT_EQ(r.parameterTexts[0], "1");
}

}  // namespace
}  // namespace orvx
