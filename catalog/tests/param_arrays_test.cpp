// Invariants of every parameter array reachable from the model-type table,
// and spot values of the records that other subsystems rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "catalog/param_arrays.h"

namespace orvx {
namespace {

class ParamArraysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
};

std::string Upper(const char* s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

TEST_F(ParamArraysTest, EveryArrayKeepsItsInvariants) {
  const char* kTempBlock[] = {"T_MEASURED", "T_ABS", "T_REL_GLOBAL", "T_REL_LOCAL"};
  for (int row = 0; row < kModelTypeCount; ++row) {
    const int n = ListedParamCount(row);
    if (n == 0) continue;
    SCOPED_TRACE("row " + std::to_string(row));
    const ModelTypeEntry& e = ModelTypeRow(row);
    ASSERT_LE(n, kMaxParamsPerArray);

    std::set<std::string> names;
    for (int i = 0; i < n; ++i) {
      const ModelParameter& p = e.Params[i];
      EXPECT_EQ(Upper(p.Name), p.Name);
      EXPECT_TRUE(names.insert(p.Name).second) << "duplicate " << p.Name;
      EXPECT_TRUE(p.ValueType >= 1 && p.ValueType <= 3) << p.Name;
      EXPECT_NE(std::strchr("A+G13LD4", p.Kind), nullptr) << p.Name;
      const std::uint32_t fitted = p.Flags & kParamFitted;
      EXPECT_TRUE(fitted == 0 || fitted == kParamFitted) << p.Name;
      EXPECT_TRUE((p.Flags & kParamLevel) == 0 || i == 0) << "LEVEL selector at " << i;
      EXPECT_NE(p.Description, nullptr) << p.Name;
    }

    // The temperature block sits where the row says, all four not given;
    // arrays without a block have none of its records.
    if (e.TempParamIndex > 0) {
      ASSERT_LE(e.TempParamIndex + 4, n);
      for (int k = 0; k < 4; ++k) {
        EXPECT_STREQ(e.Params[e.TempParamIndex + k].Name, kTempBlock[k]);
        EXPECT_TRUE(IsNotGiven(e.Params[e.TempParamIndex + k].DefaultN));
      }
    } else {
      EXPECT_EQ(names.count("T_MEASURED"), 0u);
    }

    // SortIndex is a permutation: LEVEL first, then names in order.
    PrepareParameterOrder(row);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = e.Params[i].SortIndex;
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);
    const bool hasLevel = (e.Params[0].Flags & kParamLevel) != 0;
    if (hasLevel) {
      EXPECT_EQ(order[0], 0);
    }
    for (int i = hasLevel ? 2 : 1; i < n; ++i)
      EXPECT_LT(strcasecmp(e.Params[order[i - 1]].Name, e.Params[order[i]].Name), 0) << i;
  }
}

TEST_F(ParamArraysTest, ParamCountsMatchTheRowTable) {
  struct Case {
    int row;
    int params;
    int slots;
    int temp;
  } cases[] = {{0, 24, 24, 20},  {1, 31, 37, 27},   {2, 62, 74, 52},    {3, 58, 63, 54},    {4, 25, 31, 16},
               {5, 7, 7, 0},     {6, 7, 7, 0},      {7, 20, 52, 0},     {8, 7, 7, 0},       {9, 36, 42, 32},
               {10, 6, 6, 0},    {11, 6, 6, 0},     {12, 12, 12, 5},    {13, 11, 11, 5},    {14, 11, 11, 5},
               {43, 21, 21, 17}, {112, 50, 57, 22}, {18, 64, 67, 0},    {19, 82, 82, 0},    {20, 9, 10, 0},
               {21, 3, 3, 0},    {22, 6, 6, 0},     {23, 18, 18, 0},    {24, 30, 30, 0},    {25, 33, 33, 0},
               {26, 3, 3, 0},    {27, 10, 10, 0},   {28, 18, 18, 0},    {29, 36, 36, 0},    {30, 0, 0, 0},
               {31, 21, 21, 0},  {32, 98, 100, 28}, {35, 154, 160, 28}, {37, 421, 426, 36}, {41, 85, 87, 55}};
  for (const Case& c : cases) {
    EXPECT_EQ(ListedParamCount(c.row), c.params) << c.row;
    EXPECT_EQ(ModelTypeRow(c.row).ValueCount, c.slots) << c.row;
    EXPECT_EQ(ModelTypeRow(c.row).TempParamIndex, c.temp) << c.row;
  }
}

TEST_F(ParamArraysTest, FittingStartsAndLimits) {
  struct Case {
    int row;
    const char* name;
    double low, start, high;
  } cases[] = {{2, "BF", 1, 200, 2000},        {15, "BF", 1, 200, 2000},   {1, "RL", 1000, 1e9, 1e20},
               {3, "VTO", -20, 3, 20},         {16, "VTO", -20, -3, 20},   {4, "VTO", -100, -2, 100},
               {17, "VTO", -100, 2, 100},      {8, "MS", 1, 400000, 1e10}, {0, "LEVEL", 0, 3, 0},
               {43, "WB", 1e-5, 9e-5, 0.0003}, {112, "XI", 0, 0, 0}};
  for (const Case& c : cases) {
    const ModelParameter* p = ModelParamRecord(c.row, ModelParamIndex(c.row, c.name));
    ASSERT_NE(p, nullptr) << c.name;
    const int pol = ModelTypeRow(c.row).Polarity;
    EXPECT_EQ(p->Low(pol), c.low) << c.row << " " << c.name;
    EXPECT_EQ(p->Start(pol), c.start) << c.row << " " << c.name;
    EXPECT_EQ(p->High(pol), c.high) << c.row << " " << c.name;
  }
  // Without a fitting column the triple is (0, default, 0).
  const ModelParameter* fc = ModelParamRecord(1, ModelParamIndex(1, "FC"));
  EXPECT_EQ(fc->LowN, 0);
  EXPECT_EQ(fc->StartN, 0.5);
  EXPECT_EQ(fc->HighN, 0);
}

TEST_F(ParamArraysTest, SpotRecords) {
  struct Case {
    int row;
    int index;
    const char* name;
    double defaultN;
    char kind;
    std::uint32_t flags;
  } cases[] = {{1, 0, "LEVEL", 1, 'A', 0x1201},
               {1, 26, "RL", 0, 'A', 0xf0001},
               {2, 0, "LEVEL", 1, 'A', 0x160f},
               {2, 28, "XCJC", 1, '1', 0x20f},
               {2, 61, "VG", 1.206, 'G', 0x5},
               {3, 48, "JSW", 0, 'G', 0x5},
               {3, 52, "NLEV", kNotGiven, '3', 0x205},
               {9, 0, "LEVEL", 1, '4', 0x1215},
               {112, 0, "LEVEL", 4, '4', 0x1215},
               {112, 41, "P", 2, 'A', 0x205},
               {0, 1, "TYPE", 1, 'L', 0x2201},
               {7, 0, "ZO", kNotGiven, 'A', 0x205},
               {14, 0, "R", 1, 'A', 0x10f},
               {43, 9, "MUN", 1500, '+', 0xf}};
  for (const Case& c : cases) {
    const ModelParameter* p = ModelParamRecord(c.row, c.index);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Name, c.name);
    EXPECT_EQ(p->DefaultN, c.defaultN) << c.name;
    EXPECT_EQ(p->DefaultP, c.defaultN) << c.name;
    EXPECT_EQ(p->Kind, c.kind) << c.name;
    EXPECT_EQ(p->Flags, c.flags) << c.name;
  }
  // Texts keep their embedded quotes and the Windows-1252 degree sign.
  EXPECT_STREQ(ModelParamRecord(1, 5)->Description, "High-injection \"knee\" current");
  EXPECT_STREQ(ModelParamRecord(2, 61)->Description,
               "Quasi-saturation extrapolated bandgap voltage at 0\xB0K");
  EXPECT_STREQ(ModelParamRecord(10, 0)->Description, "\"On\" resistance");

  // TYPE of the op-amp is the only record the tolerance dialogs never offer.
  for (int row = 0; row < kModelTypeCount; ++row)
    for (int i = 0; i < ListedParamCount(row); ++i)
      EXPECT_EQ((ModelParamRecord(row, i)->Flags & kParamNoTolerance) != 0, row == 0 && i == 1)
          << row << " " << i;
}

TEST_F(ParamArraysTest, ParameterNameLookup) {
  struct Case {
    int row;
    const char* name;
    int index;
  } cases[] = {{3, "JSSW", 48}, {16, "jssw", 48}, {3, "JSW", 48}, {7, "Z0", 0},     {7, "zo", 0},
               {1, "is", 1},    {2, "VA", 4},     {15, "va", 4},  {38, "PT", 41},   {2, "CCS", 29},
               {3, "U0", 31},   {3, "UO", 31},    {2, "MS", 31},  {14, "R", 0},     {2, "XYZ", -1},
               {1, "JSSW", -1}, {7, "ZO ", -1},   {1, "", -1},    {39, "VTHO", 91}, {113, "X", -1},
               {30, "X", -1}};
  for (const Case& c : cases) EXPECT_EQ(ModelParamIndex(c.row, c.name), c.index) << c.row << " " << c.name;
  // The name into a buffer, cut to fit.
  char name[4] = "zz";
  GetModelParamName(name, sizeof name, 2, ModelParamIndex(2, "VAF"));
  EXPECT_STREQ(name, "VAF");
  GetModelParamName(name, 3, 2, ModelParamIndex(2, "VAF"));
  EXPECT_STREQ(name, "VA");
  GetModelParamName(name, sizeof name, 2, 9999);
  EXPECT_STREQ(name, "");
  // Names of 30 characters or more are never found.
  EXPECT_EQ(ModelParamIndex(2, std::string(29, 'X')), -1);
  EXPECT_EQ(ModelParamIndex(2, "IS" + std::string(28, ' ')), -1);
}

// A later subsystem attaches its array; start-up completion then prepares it
// like the others (state-character defaults) and leaves it alone on a second
// run; its alphabetical index and name length are made when first asked for,
// even when the row's earlier array had been indexed.
TEST_F(ParamArraysTest, AttachedArrayIsPreparedOnce) {
  constexpr int kRow = 111;     // any row; its own array is put back at the end
  constexpr int kCount = 369;  // its ParamCount
  ASSERT_EQ(ModelTypeRow(kRow).ParamCount, kCount);
  // A fresh array per run: arrays are remembered by address once prepared.
  static std::vector<std::string> names;
  static std::vector<std::unique_ptr<ModelParameter[]>> arrays;
  arrays.push_back(std::make_unique<ModelParameter[]>(kCount));
  ModelParameter* attached = arrays.back().get();
  names.clear();
  for (int i = 0; i < kCount; ++i) names.push_back("P" + std::to_string(kCount - i));
  for (int i = 0; i < kCount; ++i)
    attached[i] = {
        names[static_cast<std::size_t>(i)].c_str(), 1, 1, 0, 1, 0, 0, 1, 0, kValueNumber, 'A', 0x1, "", 0};
  attached[7] = {"STATE", 48, 48, 0, 0, 0, 0, 0, 0, kValueStateChar, 'D', 0x1, "", 0};

  PrepareParameterOrder(kRow);
  ASSERT_TRUE(SetModelTypeParams(kRow, attached));
  EXPECT_FALSE(SetModelTypeParams(kPwlModelType, attached));
  EXPECT_FALSE(SetModelTypeParams(-1, attached));
  PrepareModelTables();
  EXPECT_EQ(StateCharOf(attached[7].DefaultN), '0');
  EXPECT_EQ(LongestParamName(kRow), 5);
  PrepareParameterOrder(kRow);
  EXPECT_STREQ(attached[attached[0].SortIndex].Name, "P1");
  EXPECT_STREQ(attached[attached[kCount - 1].SortIndex].Name, "STATE");
  PrepareModelTables();
  EXPECT_EQ(StateCharOf(attached[7].DefaultN), '0');

  ASSERT_TRUE(SetModelTypeParams(kRow, nullptr));
  EXPECT_EQ(ListedParamCount(kRow), 0);
  ASSERT_TRUE(SetModelTypeParams(kRow, g_pspNqsBinningParams));
}

TEST_F(ParamArraysTest, LevelSortsFirstThenNamesIgnoringCase) {
  const ModelParameter* diode = ModelTypeRow(1).Params;
  const int level = 0, is = 1, af = ModelParamIndex(1, "AF"), tAbs = ModelParamIndex(1, "T_ABS");
  const int tt = ModelParamIndex(1, "TT");
  EXPECT_LT(CompareParameterNames(diode, level, af), 0);
  EXPECT_GT(CompareParameterNames(diode, af, level), 0);
  EXPECT_LT(CompareParameterNames(diode, af, is), 0);
  EXPECT_LT(CompareParameterNames(diode, tAbs, tt), 0);  // '_' sorts before letters
  EXPECT_EQ(CompareParameterNames(diode, is, is), 0);
  static const ModelParameter mixed[2] = {{"Is", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0, "", 0},
                                          {"IS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0, "", 0}};
  EXPECT_EQ(CompareParameterNames(mixed, 0, 1), 0);
}

TEST_F(ParamArraysTest, StateCharacterSlotKeepsItsBits) {
  for (unsigned char c : {'0', '1', 'Z', '\0', '\xFF'}) EXPECT_EQ(StateCharOf(StateCharSlot(c)), c);
  EXPECT_NE(StateCharSlot('0'), 48.0);  // a bit pattern, not the number
}

}  // namespace
}  // namespace orvx
