// The compact-model kit's parameter arrays and model types: their shape,
// the defaults and texts users see, name lookup and order, and the value and
// LEVEL checks over them.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "catalog/tests/recording_check_owner.h"

namespace orvx {
namespace {

// Checks the kit's rows 44 to 97, 104 and 105 against expected shapes, defaults, texts and
// orderings, then runs values and LEVELs through the checker. The tables are prepared once for the
// suite and shared by its tests, while the recording owner is a member and so starts empty in each
// test. Check clears the owner, runs one value through CheckModelParameterValue and reduces the
// outcome to a single number; LastText then reads the message of that same call, so it has to
// follow Check. Sort indexes are read only after PrepareParameterOrder has run for the row.
class KitTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }

  static const ModelParameter& Rec(int row, const char* name) {
    // An unknown name is reported as a failure and answered with a static placeholder, so the test
    // can go on through the rest of its cases without dereferencing null. The placeholder's -99
    // defaults match no expected default in these tests, and being static it outlives the returned
    // reference.
    const ModelParameter* p = ModelParamRecord(row, ModelParamIndex(row, name));
    static const ModelParameter kNone{"", -99, -99, 0, 0, 0, 0, 0, 0, 0, '?', 0, "", 0};
    EXPECT_NE(p, nullptr) << row << " " << name;
    return p != nullptr ? *p : kNone;
  }
  static std::vector<std::string> Names(int row) {
    std::vector<std::string> names;
    for (int i = 0; i < ListedParamCount(row); ++i) names.emplace_back(ModelParamRecord(row, i)->Name);
    return names;
  }
  // 0 accepted; the message id of a refusal, -1 for the id-less texts.
  int Check(int row, const char* name, double value, bool full = true) {
    // Clearing first makes the count below cover this call alone; reports left from an earlier
    // value would otherwise turn a proper refusal into -2.
    owner.reports.clear();
    const int rc =
        CheckModelParameterValue(&owner, "", "", "", ModelParamIndex(row, name), row, value, -1, full);
    if (rc == 0) return 0;
    EXPECT_EQ(rc, kModelValueRejected);
    // A refusal must leave exactly one report. With none or several the result is -2, which no
    // test expects, so the caller's comparison fails.
    if (owner.reports.size() != 1) return -2;
    return owner.reports[0].messageId == 0 ? -1 : owner.reports[0].messageId;
  }
  std::string LastText() const { return owner.reports.empty() ? std::string() : owner.reports[0].text; }

  RecordingOwner owner;
};

// Gives 56 rows: the 54 from 44 to 97, then 104 and 105. Rows 98 to 103 are left out on purpose of
// the list, so the checks that loop over it do not touch them.
std::vector<int> KitRows() {
  std::vector<int> rows;
  for (int row = 44; row <= 97; ++row) rows.push_back(row);
  rows.push_back(104);
  rows.push_back(105);
  return rows;
}

TEST_F(KitTablesTest, ModelTypesOfTheKit) {
  // Every kit row: both counts equal to its array, no temperature block or
  // alternate name, the kit flag, device code and polarity of its keyword.
  const std::map<std::string, std::pair<int, int>> codeAndPolarity = {
      {"D", {5, 0}}, {"NPN", {6, 0}}, {"PNP", {7, 1}}, {"LPNP", {7, 1}}, {"NMOS", {9, 0}}, {"PMOS", {8, 1}}};
  for (int row : KitRows()) {
    SCOPED_TRACE(row);
    const ModelTypeEntry& e = ModelTypeRow(row);
    // ASSERT ends the test on a null array, because the lookups that follow depend on the records
    // being there.
    ASSERT_NE(e.Params, nullptr);
    EXPECT_EQ(e.ValueCount, e.ParamCount);
    EXPECT_EQ(ListedParamCount(row), e.ParamCount);
    EXPECT_EQ(e.TempParamIndex, 0);
    EXPECT_EQ(e.AltName, nullptr);
    EXPECT_EQ(e.DigitalKind, 0);
    // These are the only two combinations allowed. In the sample rows below they appear as 4 for a
    // plain kit row and 6 for one with self-heating.
    EXPECT_TRUE(e.TypeFlags == kTypeKit || e.TypeFlags == (kTypeKit | kTypeThermal)) << e.TypeFlags;
    // The self-heating rows are the ones with the thermal network.
    EXPECT_EQ((e.TypeFlags & kTypeThermal) != 0, ModelParamIndex(row, "RTH") >= 0);
    // at() throws for a keyword that is not in the map, so a row with an unexpected keyword fails
    // the test instead of being compared with zeros.
    const auto cp = codeAndPolarity.at(e.Keyword);
    EXPECT_EQ(e.DefinitionIndex, cp.first);
    EXPECT_EQ(e.Polarity, cp.second);
    EXPECT_STREQ(ModelParamRecord(row, e.ParamCount - 1)->Name, "MULT");
  }
  struct Row {
    int row;
    const char* keyword;
    int polarity;
    std::uint32_t flags;
    int count;
    const char* description;
  } rows[] = {
      {44, "NPN", 0, 4, 81, "Mextram 504 NPN"},
      {47, "PNP", 1, 6, 84, "Mextram 504 PNP Thermal"},
      {48, "LPNP", 1, 4, 62, "Modella LPNP"},
      {49, "LPNP", 1, 6, 65, "Modella LPNP Thermal"},
      {51, "PMOS", 1, 4, 42, "MOS 11.00 Electrical PMOS"},
      {60, "NMOS", 0, 6, 60, "MOS 11.01 Electrical Thermal NMOS"},
      {65, "PMOS", 1, 6, 196, "MOS 11.01 Binning Thermal PMOS"},
      {77, "PMOS", 1, 6, 212, "MOS 11.02 Binning Thermal PMOS"},
      {82, "NMOS", 0, 6, 49, "MOS 20.01 Electrical NMOS Thermal"},
      {89, "PMOS", 1, 4, 65, "MOS 20.02 Geometrical PMOS"},
      {94, "NMOS", 0, 4, 20, "MOS 40 Electrical NMOS"},
      {97, "PMOS", 1, 6, 23, "MOS 40 Electrical Thermal PMOS"},
      {104, "D", 0, 4, 29, "Diode Juncap"},
      {105, "D", 0, 4, 53, "Diode Juncap 2"},
  };
  for (const Row& r : rows) {
    // Fixed samples catch what the loop above cannot: a flag and an array that are consistent with
    // each other but wrong for the row. A thermal row counts three parameters more than its plain
    // form, as with 62 in row 48 and 65 in row 49.
    const ModelTypeEntry& e = ModelTypeRow(r.row);
    EXPECT_STREQ(e.Keyword, r.keyword) << r.row;
    EXPECT_EQ(e.Polarity, r.polarity) << r.row;
    EXPECT_EQ(e.TypeFlags, r.flags) << r.row;
    EXPECT_EQ(e.ParamCount, r.count) << r.row;
    EXPECT_EQ(GetModelTypeName(r.row), r.description) << r.row;
  }
}

TEST_F(KitTablesTest, ArraysLevelsAndRecordPatterns) {
  // Each array: its level, record count and the rows that share it.
  struct Table {
    int level, count;
    std::vector<int> rows;
  } tables[] = {
      {2, 81, {44, 45}},      {21, 84, {46, 47}},     {500, 62, {48}},        {501, 65, {49}},
      {11001, 42, {50, 51}},  {11002, 89, {52, 53}},  {11011, 57, {54, 55}},  {11012, 95, {56, 57}},
      {11013, 193, {58, 59}}, {11014, 60, {60, 61}},  {11015, 98, {62, 63}},  {11016, 196, {64, 65}},
      {11021, 60, {66, 67}},  {11022, 108, {68, 69}}, {11023, 209, {70, 71}}, {11024, 63, {72, 73}},
      {11025, 111, {74, 75}}, {11026, 212, {76, 77}}, {20011, 46, {78, 79}},  {20012, 56, {80, 81}},
      {20014, 49, {82, 83}},  {20015, 59, {84, 85}},  {20021, 53, {86, 87}},  {20022, 65, {88, 89}},
      {31001, 22, {90, 91}},  {31004, 25, {92, 93}},  {40001, 20, {94, 95}},  {40004, 23, {96, 97}},
      {4, 29, {104}},         {200, 53, {105}},
  };
  const char* bipolarLevel =
      "Model level(1=Gummel-Poon,2=Mextram 504,21=Mextram T,500=Modella,501=Modella T)";
  const char* diodeLevel = "Model level(1=SPICE2G,2=PSPICE 4=JUNCAP,200=JUNCAP2)";
  const char* mosLevel =
      "To view all the available mosfet models click the '...' button to the right of the level parameter";

  // Holds the array addresses met so far. Inserting an address twice returns false, so two levels
  // that point at the same array fail, while rows listed under one level must share theirs.
  std::set<const ModelParameter*> arrays;
  // Counts records by kind and flags over the whole kit, so that a single record with a changed
  // flag shows up in the totals at the end.
  std::map<std::tuple<char, std::uint32_t>, int> patterns;
  int records = 0;
  for (const Table& t : tables) {
    SCOPED_TRACE(t.level);
    const ModelParameter* params = ModelTypeRow(t.rows[0]).Params;
    for (int row : t.rows) EXPECT_EQ(ModelTypeRow(row).Params, params);
    EXPECT_TRUE(arrays.insert(params).second);
    // The record loop below runs to t.count on a raw pointer, so a count that differs from the
    // table must stop the test before the loop reads past the array.
    ASSERT_EQ(ModelTypeRow(t.rows[0]).ParamCount, t.count);
    records += t.count;

    // LEVEL has to be record 0; the variant and ordering tests rely on that position. Both
    // polarities carry the same level as default, since an NMOS and a PMOS row read the same
    // record.
    const ModelParameter& level = params[0];
    EXPECT_STREQ(level.Name, "LEVEL");
    EXPECT_EQ(level.DefaultN, t.level);
    EXPECT_EQ(level.DefaultP, t.level);
    const char* keyword = ModelTypeRow(t.rows[0]).Keyword;
    // The expected text follows the keyword of the first row. Anything that is neither a diode nor
    // a MOSFET falls through to the bipolar text, which covers NPN and LPNP here.
    const char* want = std::strcmp(keyword, "D") == 0 ? diodeLevel
                       : (std::strcmp(keyword, "NMOS") == 0 || std::strcmp(keyword, "PMOS") == 0)
                           ? mosLevel
                           : bipolarLevel;
    EXPECT_STREQ(level.Description, want);

    std::set<std::string> names;
    bool inInstanceBlock = false;
    for (int i = 0; i < t.count; ++i) {
      const ModelParameter& p = params[i];
      SCOPED_TRACE(p.Name);
      EXPECT_TRUE(names.insert(p.Name).second);
      EXPECT_GE(std::strlen(p.Name), 1u);
      EXPECT_LE(std::strlen(p.Name), 10u);
      EXPECT_EQ(p.ValueType, kValueNumber);
      EXPECT_FALSE(IsNotGiven(p.DefaultN));
      // Kit records carry no limits: low, start and high are 0 for both polarities.
      for (double range : {p.LowN, p.StartN, p.HighN, p.LowP, p.StartP, p.HighP}) EXPECT_EQ(range, 0);
      EXPECT_NE(p.Description, nullptr);
      ++patterns[{p.Kind, p.Flags}];
      // The device-line records form one block at the end.
      const bool instance = (p.Flags & kParamKitInstance) != 0;
      // Once one device-line record has been seen, the following ones must be device-line records
      // too. L, W, MULT at the end passes; an ordinary record between W and MULT fails.
      EXPECT_TRUE(instance || !inInstanceBlock);
      inInstanceBlock = inInstanceBlock || instance;
      if (p.Kind == 'G') {
        EXPECT_STREQ(p.Name, "IS");
      }
    }
  }
  // The sum of the count column, and also the sum of the four pattern counts below: 2279 + 4 + 72
  // + 30.
  EXPECT_EQ(records, 2385);
  // The four 'G' records are all named IS, and names are unique within an array, so they belong to
  // four different arrays. The 30 records with flags 0x161f equal the number of arrays in the
  // table.
  const std::map<std::tuple<char, std::uint32_t>, int> expected = {
      {{'A', 0x10f}, 2279}, {{'G', 0x10f}, 4}, {{'A', 0x90f}, 72}, {{'A', 0x161f}, 30}};
  EXPECT_EQ(patterns, expected);
}

TEST_F(KitTablesTest, DefaultsByPolarity) {
  struct Case {
    int row;
    const char* name;
    double n, p;  // the defaults a new NMOS / PMOS (or only) model starts from
  } cases[] = {
      {54, "BET", 0.0019215, 0.0003814},
      {54, "THETH", 1e-5, 0},
      {54, "NFC", 0, 3.627e-10},
      {54, "VFB", -1.05, -1.05},
      {54, "MULT", 1, 1},
      {54, "MEXP", 5, 5},
      {58, "POMEXP", 0.2, 0.2},
      {58, "POBET", 0.001922, 0.0003814},
      {58, "POA1", 6.022, 6.858},
      {58, "POA2", 38.02, 57.32},
      {58, "POA3", 0.6407, 0.4254},
      {58, "POTVFB", 0.0005, 0.0005},
      {58, "POTETABET", 1.3, 0.5},
      {58, "PLWTHESR", 0, 0},
      {58, "LMIN", 0, 0},
      {58, "LMAX", 1, 1},
      {58, "WMIN", 0, 0},
      {58, "WMAX", 1, 1},
      {56, "LMIN", 1.5e-7, 1.5e-7},
      {50, "PHIT", 0.02663, 0.02663},
      {50, "NT", 1.656e-20, 1.656e-20},
      {54, "NT", 1.624e-20, 1.624e-20},
      {52, "ETAPH", 1.75, 1.75},
      {56, "ETAPH", 1.35, 3.75},
      {52, "SDIBLO", 0.002, 0.001},
      {56, "SDIBLO", 0.0001, 0.0001},
      {52, "SLSSF", 1e-6, 1e-6},
      {56, "SLSSF", 1, 1},
      {52, "COL", 3.2e-10, 3.2e-10},
      {56, "COL", 3.2e-16, 3.2e-16},
      {68, "XGW", 1e-7, 1e-7},
      {68, "CSEXP", 1, 1},
      {66, "BET", 0.0019215, 0.0003814},
      {70, "POCS", 0, 0},
      {104, "TYPE", 1, -1},
      {104, "TR", 25, 25},
      {105, "TRJ", 21, 21},
      {105, "STFBBTGAT", -0.001, -0.001},
      {90, "RON", 10, 10},
      {94, "RON", 1, 1},
      {90, "RSAT", 100, 100},
      {94, "RSAT", 1, 1},
      {90, "VSAT", 1, 1},
      {94, "VSAT", 10, 10},
      {90, "VP", 10, 10},
      {94, "VP", -1, -1},
      {90, "TOX", 1e-7, 1e-7},
      {94, "TOX", -1, -1},
      {90, "DCH", 1e22, 1e22},
      {94, "DCH", 1e21, 1e21},
      {90, "CGATE", 1e-12, 1e-12},
      {94, "CGATE", 0, 0},
      {94, "TBOX", -1, -1},
      {78, "BET", 1.4e-3, 1.4e-3},
      {78, "RD", 200, 200},
      {44, "IS", 2.2e-17, 2.2e-17},
      {48, "RSB", 1e15, 1e15},
  };
  for (const Case& c : cases) {
    // Defaults are compared exactly, not within a tolerance, so an expected value must be the same
    // double as the one in the table.
    const ModelParameter& p = Rec(c.row, c.name);
    EXPECT_EQ(p.DefaultN, c.n) << c.row << " " << c.name;
    EXPECT_EQ(p.DefaultP, c.p) << c.row << " " << c.name;
    // A new model of the row, and of its PMOS (PNP) partner that shares the
    // array, starts from the default of its polarity.
    EXPECT_EQ(NewModelValue(c.row, ModelParamIndex(c.row, c.name), false), c.n) << c.row << " " << c.name;
    // Where two rows share an array, the NMOS or NPN row comes directly before its partner. For
    // BET, row 54 starts at 0.0019215 and row 55 at 0.0003814. Rows 48 and 104 are followed by a
    // row with a different array, so the comparison of addresses skips the partner check there.
    const int partner = c.row + 1;
    if (ModelTypeRow(partner).Params == ModelTypeRow(c.row).Params) {
      EXPECT_EQ(NewModelValue(partner, ModelParamIndex(partner, c.name), false), c.p)
          << c.row << " " << c.name;
    }
  }
  // The Mextram, Modella and MOS Model 20/31/40 arrays have one default per
  // record: a new PNP or PMOS model starts where the NPN or NMOS one does.
  for (int row : {44, 46, 48, 49, 78, 80, 82, 84, 86, 88, 90, 92, 94, 96, 105})
    for (int i = 0; i < ListedParamCount(row); ++i)
      EXPECT_EQ(ModelParamRecord(row, i)->DefaultN, ModelParamRecord(row, i)->DefaultP) << row << " " << i;

  // The MOS Model 20 geometrical rows for a region 1 um wide reproduce the
  // electrical defaults at the default widths of 20 um.
  for (auto [w, e, factor] : {std::tuple{"BETW", "BET", 20.0},
                              {"BETACCW", "BETACC", 20.0},
                              {"RDW", "RD", 0.05},
                              {"COXW", "COX", 20.0},
                              {"COXDW", "COXD", 20.0},
                              {"NFAW", "NFA", 0.05},
                              {"NFBW", "NFB", 0.05}})
    EXPECT_DOUBLE_EQ(Rec(80, w).DefaultN * factor, Rec(78, e).DefaultN) << w;
  // The factors above rest on these widths: 2e-5 m is 20 times 1 um. Quantities that grow with
  // width are multiplied by 20, the others by 1/20 = 0.05, so the RD default of 200 goes with an
  // RDW of 4000.
  EXPECT_EQ(Rec(80, "W").DefaultN, 2e-5);
  EXPECT_EQ(Rec(80, "WD").DefaultN, 2e-5);
}

TEST_F(KitTablesTest, TableVariantsShareTheirRecords) {
  // A self-heating array is its base with RTH, CTH, ATH inserted after the
  // named record; a level 1102 array holds its level 1101 counterpart's
  // records unchanged. Only LEVEL differs.
  struct Variant {
    // Both are row numbers, standing for the arrays of those rows.
    int base, derived;
    const char* after;  // null: no thermal records
  } variants[] = {
      {44, 46, "AS"},    {48, 49, "EXPHI"}, {54, 60, "DTA"},   {56, 62, "DTA"},   {58, 64, "DTA"},
      {66, 72, "RG"},    {68, 74, "DLSIL"}, {70, 76, "DLSIL"}, {78, 82, "DTA"},   {80, 84, "DTA"},
      {90, 92, "DTA"},   {94, 96, "DTA"},   {54, 66, nullptr}, {56, 68, nullptr}, {58, 70, nullptr},
      {60, 72, nullptr}, {62, 74, nullptr}, {64, 76, nullptr},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(std::to_string(v.base) + " " + std::to_string(v.derived));
    // Starts at 1 because record 0 is LEVEL, the one record that differs between the two arrays.
    for (int i = 1; i < ListedParamCount(v.base); ++i) {
      const ModelParameter& b = *ModelParamRecord(v.base, i);
      // Looked up by name, not by index, because inserted records shift the later ones: whatever
      // follows AS in row 44 sits three places further on in row 46.
      const ModelParameter& d = Rec(v.derived, b.Name);
      EXPECT_EQ(d.DefaultN, b.DefaultN) << b.Name;
      EXPECT_EQ(d.DefaultP, b.DefaultP) << b.Name;
      EXPECT_EQ(d.Flags, b.Flags) << b.Name;
      EXPECT_EQ(d.Kind, b.Kind) << b.Name;
      EXPECT_STREQ(d.Description, b.Description) << b.Name;
    }
    // Pairs without thermal records stop here, before the count check, because the derived array
    // may hold additional records: row 54 has 57 and row 66 has 60.
    if (v.after == nullptr) continue;
    const int at = ModelParamIndex(v.derived, v.after);
    // Rejects -1 for a missing name as well as position 0, so the iterator arithmetic below starts
    // from a real record after LEVEL.
    ASSERT_GT(at, 0);
    const std::vector<std::string> names = Names(v.derived);
    EXPECT_EQ(std::vector<std::string>(names.begin() + at + 1, names.begin() + at + 4),
              (std::vector<std::string>{"RTH", "CTH", "ATH"}));
    EXPECT_EQ(Rec(v.derived, "RTH").DefaultN, 300);
    EXPECT_EQ(Rec(v.derived, "CTH").DefaultN, 3e-9);
    EXPECT_EQ(Rec(v.derived, "ATH").DefaultN, 0);
    EXPECT_STREQ(Rec(v.derived, "ATH").Description, "Temperature coefficient of the thermal resistance");
    // The three thermal records are the whole difference in size, for example 81 + 3 = 84 for rows
    // 44 and 46. Together with the loop above, this rules out further additions.
    EXPECT_EQ(ListedParamCount(v.derived), ListedParamCount(v.base) + 3);
  }
  // Device-line records per form.
  const auto instances = [](int row) {
    // Collects the names in array order, so the comparisons below fix the order of the device-line
    // records as well as their set.
    std::vector<std::string> names;
    for (int i = 0; i < ListedParamCount(row); ++i)
      if ((ModelParamRecord(row, i)->Flags & kParamKitInstance) != 0)
        names.emplace_back(ModelParamRecord(row, i)->Name);
    return names;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(instances(54), (V{"MULT"}));
  EXPECT_EQ(instances(64), (V{"L", "W", "MULT"}));
  EXPECT_EQ(instances(77), (V{"L", "W", "NF", "NGCON", "XGW", "MULT"}));
  EXPECT_EQ(instances(84), (V{"W", "WD", "MULT"}));
  EXPECT_EQ(instances(105), (V{"AB", "LS", "LG", "MULT"}));
  EXPECT_EQ(instances(48), (V{"MULT"}));
  // The two forms use different names for this parameter: row 86 has A1CH and no A1, and row 78
  // has no A1CH.
  EXPECT_EQ(ModelParamIndex(86, "A1"), -1);
  EXPECT_GE(ModelParamIndex(86, "A1CH"), 0);
  EXPECT_EQ(ModelParamIndex(78, "A1CH"), -1);
  EXPECT_EQ(ModelParamIndex(78, "W"), -1);
  EXPECT_EQ(ModelParamIndex(44, "RTH"), -1);
}

TEST_F(KitTablesTest, DescriptionsAreKeptAsWritten) {
  struct Case {
    int row;
    const char* name;
    const char* text;
  } cases[] = {
      {48, "SPB", "SC"},
      {48, "BF", "Ideal forward common-emitter current gain "},
      {48, "RBEV", "Variable part of the base resistance `rbe'"},
      {48, "EXPHI", "Not used in model bjt500"},
      {48, "MULT", "Area factor"},
      {48, "TREF", "Reference temperature."},
      {44, "EXPHI", "Flag for the distributed high-frequency effeCts in transient"},
      {44, "XIBI", "Part of ideal base current that belongS to the sidewall"},
      {44, "DTA", "Difference between the local ambient and global ambient temparature"},
      {46, "RCBLX", "Resistance of Collector Burried Layer under the eXtrinsic transistor"},
      {44, "MULT", "Number of devices in parallel"},
      {56, "SLETABET", "Coefficient of lenght dependence of ETABETR"},
      {58, "PLWCGDO", "Coefficient of the length time width dependence of CGDO"},
      {58, "POPHIB", "Geometric independent part of PHIB"},
      {58, "PLWTETAMOB", "Coefficient of the length times width dependence of STETAMOB"},
      {70, "PLWTETACS", "Coefficient of the length times width dependence of ETACS"},
      {54, "MO", "Parameter for (short-channel) subtreshold slope"},
      {52, "SWALP", "Coefficient of the width dependence of `alp'"},
      {50, "VFB", "Flat-band voltage for the actual transistor"},
      {78, "PHIB",
       "Surface potantial at the onset of strong inversion in the channel region, at reference temperature"},
      {105, "TRJ", "reference temperature"},
      {105, "CJORSTI", "Zero-bias capacitance per unit-of-length of STI-edge component"},
      {105, "MEFFTATGAT",
       "Effective mass (in units of m0) for trap-assisted tunneling of gate-edge component"},
  };
  // The comparison is byte for byte, so spelling, capitals, quote marks and the trailing space
  // after "gain" are part of the expected text.
  for (const Case& c : cases) EXPECT_STREQ(Rec(c.row, c.name).Description, c.text) << c.row << " " << c.name;
  // Some descriptions occur twice within an array, so a description cannot serve as a key; only
  // the name identifies a record.
  EXPECT_STREQ(Rec(104, "JSGGR").Description, Rec(104, "JSDGR").Description);
  EXPECT_STREQ(Rec(46, "AVGEB").Description, Rec(46, "TVGEB").Description);
}

TEST_F(KitTablesTest, NamesAreFoundAndOrdered) {
  struct Case {
    int row;
    const char* typed;
    const char* found;  // null: not found
  } cases[] = {
      {44, "CBE0", "CBEO"}, {90, "T0X", "TOX"},   {54, "K0", "KO"},
      {54, "M0", "MO"},     {54, "bet", "BET"},   {104, "Ab", "AB"},
      {44, "RTH", nullptr}, {54, "XYZ", nullptr}, {105, "MEFFTATBOT", "MEFFTATBOT"},
  };
  for (const Case& c : cases) {
    // Lookup ignores case and accepts the digit 0 for the letter O: "bet" finds BET and "T0X"
    // finds TOX. The stored spelling is what the record returns.
    const int index = ModelParamIndex(c.row, c.typed);
    if (c.found == nullptr) {
      EXPECT_EQ(index, -1) << c.typed;
    } else {
      ASSERT_GE(index, 0) << c.typed;
      EXPECT_STREQ(ModelParamRecord(c.row, index)->Name, c.found);
    }
  }
  // Far longer than the 10 characters a kit name may have; it must come back as not found.
  EXPECT_EQ(ModelParamIndex(44, std::string(30, 'A')), -1);

  // LEVEL first, then by name without regard to case; the NMOS and PMOS
  // rows share one ordering.
  PrepareParameterOrder(104);
  const ModelParameter* juncap = ModelTypeRow(104).Params;
  std::vector<std::string> first;
  // SortIndex belongs to the position, not to the record it is stored in: juncap[k].SortIndex is
  // the index of the record that comes k-th in the ordering. That is why the array is indexed
  // twice.
  for (int k = 0; k < 5; ++k) first.emplace_back(juncap[juncap[k].SortIndex].Name);
  EXPECT_EQ(first, (std::vector<std::string>{"LEVEL", "AB", "CJBR", "CJGR", "CJSR"}));
  for (int row : KitRows()) {
    // The two rows of a pair order the same array, so the second call works on one that is already
    // ordered and must again leave a valid ordering.
    PrepareParameterOrder(row);
    const ModelParameter* params = ModelTypeRow(row).Params;
    std::set<int> seen;
    for (int k = 0; k < ListedParamCount(row); ++k) {
      // No index may occur twice, otherwise one record would be listed two times and another one
      // not at all.
      EXPECT_TRUE(seen.insert(params[k].SortIndex).second) << row;
      // Comparison starts with positions 1 and 2. LEVEL is held at position 0 regardless of its
      // name, so comparing it with position 1 would fail: AB follows it in row 104 but sorts
      // before it.
      if (k > 1) {
        EXPECT_LT(CompareParameterNames(params, params[k - 1].SortIndex, params[k].SortIndex), 0);
      }
    }
    EXPECT_EQ(params[0].SortIndex, 0) << row;
  }
}

TEST_F(KitTablesTest, ValueChecks) {
  // IS of the bipolar models may not be negative; every other kit value may.
  for (int row : {44, 45, 46, 47, 48, 49}) {
    // Even a tiny negative value is refused with message 14071, while exactly 0 is accepted.
    EXPECT_EQ(Check(row, "IS", -1e-17), 14071) << row;
    EXPECT_EQ(Check(row, "IS", 0), 0) << row;
  }
  // These values have no sign check, so a negative gain, area, thickness or thermal resistance
  // goes through.
  EXPECT_EQ(Check(44, "BF", -5), 0);
  EXPECT_EQ(Check(104, "AB", -1), 0);
  EXPECT_EQ(Check(54, "TOX", -3e-9), 0);
  EXPECT_EQ(Check(96, "RTH", -300), 0);
}

TEST_F(KitTablesTest, LevelChecks) {
  struct Case {
    int row;
    // A double, because typed levels may have a fraction. With full set, the value is rounded and
    // must equal the row's own level: 2.4 passes as 2, 2.7 is refused, and 20011.5 is already
    // refused for 20011.
    double level;
    // Without full, another level of the same device family passes too: row 44 takes 21 and row
    // 105 takes 4, while 3 is refused with the family's own message, 14080 for the NPN and 14084
    // for the diode.
    bool full;
    int message;  // -1: "Level must be %d"
    const char* text;
  } cases[] = {
      {44, 21, true, -1, "Level must be 2"},
      {44, 2, true, 0, ""},
      {44, 2.4, true, 0, ""},
      {44, 2.7, true, -1, "Level must be 2"},
      {44, 2.7, false, 0, ""},
      {44, 21, false, 0, ""},
      {44, 3, false, 14080, ""},
      {56, 11011, true, -1, "Level must be 11012"},
      {68, 11021, true, -1, "Level must be 11022"},
      {68, 11022, true, 0, ""},
      {78, 20012, true, -1, "Level must be 20011"},
      {78, 20011.4, true, 0, ""},
      {78, 20011.5, true, -1, "Level must be 20011"},
      {48, 501, true, -1, "Level must be 500"},
      {104, 200, true, -1, "Level must be 4"},
      {105, 4, false, 0, ""},
      {104, 3, false, 14084, ""},
      {90, 20024, false, 14076, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.level));
    EXPECT_EQ(Check(c.row, "LEVEL", c.level, c.full), c.message);
    // An empty or null text means that only the message number is compared.
    if (c.text != nullptr && *c.text != '\0') {
      EXPECT_EQ(LastText(), c.text);
    }
  }
  // No MOSFET row has 20024 or 20013: the classic NMOS keeps the statement
  // and its LEVEL is refused with the list of MOSFET levels.
  for (int level : {20024, 20013}) {
    // -1 means that no row carries the level, so there is no other model type to switch to.
    EXPECT_EQ(ModelTypeForLevel(3, level, true), -1);
    EXPECT_EQ(Check(3, "LEVEL", level, false), 14076);
    // Reads the report left by the Check call just above, so no other check may come between the
    // two.
    EXPECT_EQ(LastText(), MosfetLevelListText());
  }
}

TEST_F(KitTablesTest, MosfetLevelList) {
  const std::string text = MosfetLevelListText();
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(text.rfind("LEVEL must be 1,2,3,4,5,8,14,44,11001,11002,11011,", 0), 0u) << text;
  // The expected ending, with its full stop, is 15 characters long.
  EXPECT_EQ(text.substr(text.size() - 15), "10208 or 10219.");
  EXPECT_NE(text.find("40004,102,1020,1021,1027,"), std::string::npos) << text;
  // Each level once; lines are broken after a comma once they pass 100
  // characters.
  EXPECT_EQ(text.find("11001,11001"), std::string::npos);
  std::size_t start = 0;
  // Visits the lines that end in a line break. The remainder after the last break is not measured.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_EQ(text[end - 1], ',');
    // A five-digit level and its comma add 6 characters, so a line that stands at 100 ends by 106,
    // within the limit of 110.
    EXPECT_LE(end - start, 110u);
  }
  // Without a break the loop above would check nothing and still pass, so at least one is
  // required.
  EXPECT_NE(text.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace orvx
