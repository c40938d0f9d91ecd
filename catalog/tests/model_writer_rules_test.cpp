/*
 * Builds models in memory and checks which of their parameters the writer rules select. Each model
 * starts with its row's defaults and nothing given, Set then gives single values, and Written asks
 * the rule about each listed parameter and joins the chosen names in record order. The rule
 * receives the complete arrays, since one parameter's fate can depend on others.
 */
#include "catalog/model_writer_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/model_types.h"

namespace orvx {
namespace {

// A model of a row with every value at its polarity's default and nothing
// given; Set gives one value.
struct Model {
  explicit Model(int r)
      : row(r),
        n(static_cast<std::size_t>(ModelTypeRow(r).ValueCount)),
        values(n, kNotGiven),
        given(new bool[n]()),
        asText(new bool[n]()) {
    // Slots beyond the listed parameters keep kNotGiven.
    for (int i = 0; i < ListedParamCount(row); ++i)
      values[static_cast<std::size_t>(i)] = ModelParamRecord(row, i)->Default(ModelTypeRow(row).Polarity);
  }
  void Set(const char* name, double v) {
    // The name has to exist in the row, since -1 is no usable index.
    const auto i = static_cast<std::size_t>(ModelParamIndex(row, name));
    values[i] = v;
    given[i] = true;
  }
  std::string Written() const {
    std::string out;
    for (int i = 0; i < ListedParamCount(row); ++i)
      if (IsModelParameterWritten(row, i, values, {given.get(), n}, {asText.get(), n}))
        out += std::string(out.empty() ? "" : " ") + ModelParamRecord(row, i)->Name;
    return out;
  }
  int row;
  // Stays declared before the arrays: members are initialized in declaration order, and each array
  // takes its size from n.
  std::size_t n;
  std::vector<double> values;
  // A plain bool array, because the rule takes a pointer with a length and vector<bool> has no
  // bool storage to point to.
  std::unique_ptr<bool[]> given;
  std::unique_ptr<bool[]> asText;
};

class ModelWriterRulesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
};

TEST_F(ModelWriterRulesTest, TransmissionLineWritesOneGroup) {
  Model lossless(7);
  lossless.Set("ZO", 50);
  lossless.Set("TD", 1e-9);
  EXPECT_EQ(lossless.Written(), "ZO TD");

  Model lossy(7);
  lossy.Set("ZO", 50);
  lossy.Set("LEN", 2);
  lossy.Set("R", 0.1);
  // LEN and R make the line lossy, so ZO is dropped although it was given.
  EXPECT_EQ(lossy.Written(), "R LEN");
}

TEST_F(ModelWriterRulesTest, DefaultsAndNotGivenAreLeftOut) {
  Model res(14);
  res.Set("R", 1);
  // R was given, but 1 is its default, so nothing needs writing.
  EXPECT_EQ(res.Written(), "");
  res.Set("R", 2);
  res.Set("TC1", 0.01);
  EXPECT_EQ(res.Written(), "R TC1");

  // A PNP model compares with DefaultP (equal to DefaultN in this array).
  Model pnp(15);
  pnp.Set("BF", 100);
  EXPECT_EQ(pnp.Written(), "");
  pnp.Set("BF", 50);
  EXPECT_EQ(pnp.Written(), "BF");
}

TEST_F(ModelWriterRulesTest, LevelOfGaasfetIsAlwaysWritten) {
  Model gaas(9);
  // LEVEL appears although it was not given and still has its default.
  EXPECT_EQ(gaas.Written(), "LEVEL");
  Model mos(3);  // its LEVEL default is "not given"
  EXPECT_EQ(mos.Written(), "");
  mos.Set("JSW", 1e-12);
  EXPECT_EQ(mos.Written(), "JSW");
}

}  // namespace
}  // namespace orvx
