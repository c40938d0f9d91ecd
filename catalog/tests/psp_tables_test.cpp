// The PSP 102 parameter arrays and their non-quasi-static forms as the
// model-type table shows them: entries, row positions the device set-up
// relies on, flags, defaults and the level selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "catalog/param_arrays.h"
#include "catalog/tests/recording_check_owner.h"

namespace orvx {
namespace {

class PspTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  static const ModelParameter& Row(int type, int index) { return ModelTypeRow(type).Params[index]; }
};

struct Form {
  int nType;
  const char* description;  // without " NMOS"/" PMOS"
  int rows;                 // with LEVEL and TYPE
  int level;
  std::vector<int> resistanceRows;  // gate, bulk, well, source and drain junction
  int nqsRow;                       // SWNQS, -1 without
};

const Form kForms[] = {
    {98, "MOS PSP 102 Electrical", 191, 102, {81, 82, 83, 84, 85}, -1},
    {100, "MOS PSP 102 Geometrical", 316, 1020, {170, 171, 172, 173, 174}, -1},
    {102, "MOS PSP 102 Binning", 368, 1021, {222, 223, 224, 225, 226}, -1},
    {106, "MOS PSP NQS 102 Electrical", 193, 1027, {83, 84, 85, 86, 87}, 81},
    {108, "MOS PSP NQS 102 Geometrical", 318, 10208, {172, 173, 174, 175, 176}, 170},
    {110, "MOS PSP NQS 102 Binning", 370, 10219, {224, 225, 226, 227, 228}, 222},
};

TEST_F(PspTablesTest, EntriesOfBothPolarities) {
  EXPECT_TRUE(RowsAwaitingParameterArrays().empty());
  for (const Form& f : kForms)
    for (int p = 0; p < 2; ++p) {
      const int type = f.nType + p;
      SCOPED_TRACE(type);
      const ModelTypeEntry& e = ModelTypeRow(type);
      EXPECT_STREQ(e.Keyword, p ? "PMOS" : "NMOS");
      EXPECT_EQ(e.DefinitionIndex, p ? 8 : 9);
      EXPECT_EQ(e.Polarity, p);
      EXPECT_EQ(e.TypeFlags, 4);
      EXPECT_EQ(ListedParamCount(type), f.rows - 1);
      EXPECT_EQ(e.ValueCount, f.rows);
      EXPECT_EQ(std::string(e.Description), std::string(f.description) + (p ? " PMOS" : " NMOS"));
      EXPECT_EQ(e.Params, ModelTypeRow(f.nType).Params);  // one array for both
      EXPECT_EQ(Row(type, 0).Default(p), f.level);
      // TYPE is the last slot and not listed: 1 for N, -1 for P.
      const ModelParameter& typeRow = Row(type, f.rows - 1);
      EXPECT_STREQ(typeRow.Name, "TYPE");
      EXPECT_EQ(typeRow.Flags, 0x205u);
      EXPECT_EQ(typeRow.Default(p), p ? -1 : 1);
      EXPECT_EQ(ModelParamIndex(type, "TYPE"), -1);
    }
}

TEST_F(PspTablesTest, RowsTheDeviceSetUpAddressesByNumber) {
  const char* kResistance[2][5] = {{"RG", "RBULK", "RWELL", "RJUNS", "RJUND"},
                                   {"RGO", "RBULKO", "RWELLO", "RJUNSO", "RJUNDO"}};
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.nType);
    const bool electrical = f.nType == 98 || f.nType == 106;
    for (int k = 0; k < 5; ++k)
      EXPECT_STREQ(Row(f.nType, f.resistanceRows[static_cast<std::size_t>(k)]).Name, kResistance[electrical ? 0 : 1][k]);
    if (f.nqsRow >= 0) {
      EXPECT_STREQ(Row(f.nType, f.nqsRow).Name, "SWNQS");
      EXPECT_STREQ(Row(f.nType, f.nqsRow + 1).Name, electrical ? "MUNQS" : "MUNQSO");
      EXPECT_EQ(Row(f.nType, f.nqsRow + 1).DefaultN, 1);
    }
  }
  EXPECT_EQ(ModelParamIndex(100, "RGO"), 170);
  EXPECT_EQ(ModelParamIndex(98, "TYPE"), -1);
  for (int type = 98; type <= 111; ++type) {
    if (type == 104 || type == 105) continue;
    EXPECT_EQ(ModelParamIndex(type, "MUNQS") >= 0, type == 106 || type == 107) << type;
    EXPECT_EQ(ModelParamIndex(type, "MUNQSO") >= 0, type >= 108) << type;
  }
  // Block boundaries: head after LEVEL, the electrical core ends on RJUND
  // before the junction block, DTA and the instance block.
  EXPECT_STREQ(Row(98, 1).Name, "TR");
  EXPECT_STREQ(Row(98, 8).Name, "VFB");
  EXPECT_STREQ(Row(98, 86).Name, "IMAX");
  EXPECT_STREQ(Row(98, 175).Name, "DTA");
  EXPECT_STREQ(Row(98, 176).Name, "DELVTO");
  EXPECT_STREQ(Row(100, 8).Name, "LVARO");
  EXPECT_STREQ(Row(100, 290).Name, "L");
  EXPECT_STREQ(Row(102, 218).Name, "LMIN");
  EXPECT_STREQ(Row(102, 366).Name, "XGW");
}

TEST_F(PspTablesTest, FlagsDefaultsAndTexts) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.nType);
    const ModelParameter& level = Row(f.nType, 0);
    EXPECT_EQ(level.Flags, 0x161fu);
    EXPECT_STREQ(level.Description,
                 "To view all the available mosfet models click the '...' button to the right of the level "
                 "parameter");
    for (int i = 1; i < f.rows - 1; ++i) {
      const ModelParameter& r = Row(f.nType, i);
      EXPECT_EQ(r.DefaultN, r.DefaultP) << r.Name;
      EXPECT_EQ(r.Kind, 'A');
      EXPECT_EQ(r.ValueType, kValueNumber);
      EXPECT_EQ(r.LowN + r.StartN + r.HighN + r.LowP + r.StartP + r.HighP, 0) << r.Name;
      EXPECT_TRUE(r.Flags == 0x10fu || r.Flags == 0x90fu) << r.Name;
      EXPECT_TRUE(r.Description && *r.Description) << r.Name;
    }
    // The instance rows close the listed rows.
    const int instances = f.nType == 98 || f.nType == 106 ? 14 : 25;
    for (int i = 0; i < f.rows - 1; ++i)
      EXPECT_EQ(Row(f.nType, i).Flags == 0x90fu, i >= f.rows - 1 - instances) << Row(f.nType, i).Name;
  }
  struct Default {
    int type;
    const char* name;
    double value;
  } kDefaults[] = {{98, "TR", 21},        {98, "QMC", 1},          {98, "VFB", -1},       {98, "TOX", 2e-9},
                   {98, "NEFF", 5e23},    {98, "IMAX", 1000},      {98, "STFBBTBOT", -0.001},
                   {100, "L", 1e-5},      {100, "W", 1e-5},        {98, "JW", 1e-6},      {102, "LMAX", 1},
                   {102, "WMAX", 1},      {102, "LMIN", 0},        {106, "SWNQS", 0},     {106, "MUNQS", 1},
                   {100, "RSW1", 2500},   {102, "POBGIDLD", 41},   {108, "SCREF", 1e-5},  {110, "FJUNQD", 0.03}};
  for (const Default& d : kDefaults) {
    const int i = ModelParamIndex(d.type, d.name);
    ASSERT_GE(i, 0) << d.name;
    EXPECT_EQ(Row(d.type, i).DefaultN, d.value) << d.type << " " << d.name;
  }
  struct Text {
    int type;
    const char* name;
    const char* text;
  } kTexts[] = {
      {102, "PLWNOVD", "Coefficient for the length times width dependence of NOV for drain side"},
      {102, "POEPSROX", "Geometry independent part of EPSOX"},
      {102, "PWKUOWE", "Coefficient for the width dependence part of KUOWE"},
      {100, "DTA", "Temperature offset w.r.t. ambient circuit temperature"},
      {98, "DTA", "Temperature offset w.r.t. ambient temperature"},
      {98, "SWJUNASYM", "Flag for asymmetric junctions; 0=symmetric, 1=asymmetric"},
  };
  for (const Text& t : kTexts) EXPECT_STREQ(Row(t.type, ModelParamIndex(t.type, t.name)).Description, t.text);
}

TEST_F(PspTablesTest, LevelSelection) {
  for (const Form& f : kForms) {
    EXPECT_EQ(ModelTypeForLevel(3, f.level, false), f.nType) << f.level;
    EXPECT_EQ(ModelTypeForLevel(16, f.level, false), f.nType + 1) << f.level;
  }
  for (int level : {1022, 1028})
    EXPECT_EQ(ModelTypeForLevel(3, level, false), -1) << level;
  // A card of a PSP type whose LEVEL is another kit level is refused with
  // the table's own level, and only when there is someone to tell.
  RecordingOwner owner;
  EXPECT_EQ(CheckModelParameterValue(&owner, "M1", "a.cir", "line 2", 0, 100, 1021, -1), kModelValueRejected);
  ASSERT_EQ(owner.reports.size(), 1u);
  EXPECT_EQ(owner.reports[0].text, "Level must be 1020");
  EXPECT_EQ(CheckModelParameterValue(&owner, "M1", "a.cir", "line 2", 0, 100, 1020, -1), 0);
  EXPECT_EQ(owner.reports.size(), 1u);
}

}  // namespace
}  // namespace orvx
