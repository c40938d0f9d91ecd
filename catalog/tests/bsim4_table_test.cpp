// The BSIM4 parameter array: row order and columns that the BSIM4 code and
// the reader rely on, name lookup, alphabetical order and value checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalog/bsim4_rows.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "catalog/tests/recording_check_owner.h"

namespace orvx {
namespace {

// Row numbers of the two channel types in the model-type table. Both types read the same parameter
// records, with Default(0) and Start(0) for the first and Default(1) and Start(1) for the second.
constexpr int kN = 39, kP = 40;

class Bsim4TableTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the first test of the suite, so the tests share one set of
  // tables, including the sort order that one of them prepares.
  static void SetUpTestSuite() { PrepareModelTables(); }
  static const ModelParameter& Row(const char* name) {
    const int i = ModelParamIndex(kN, name);
    // ASSERT_ macros need a function returning void, so an unknown name is recorded as a failure
    // here and row 0 stands in to keep the reference valid.
    EXPECT_GE(i, 0) << name;
    return *ModelParamRecord(kN, i < 0 ? 0 : i);
  }
};

TEST_F(Bsim4TableTest, BothTypesShareOneArrayOfUniqueNamesInFixedOrder) {
  for (int row : {kN, kP}) {
    const ModelTypeEntry& e = ModelTypeRow(row);
    EXPECT_EQ(e.ParamCount, 885);
    EXPECT_EQ(e.ValueCount, 918);
    EXPECT_EQ(e.TempParamIndex, 1);
    EXPECT_STREQ(e.Params[1].Name, "T_MEASURED");
  }
  // An address comparison: both types must point at the same array, not at equal copies.
  EXPECT_EQ(ModelTypeRow(kN).Params, ModelTypeRow(kP).Params);
  std::set<std::string> names;
  for (int i = 0; i < 885; ++i) names.insert(ModelParamRecord(kN, i)->Name);
  EXPECT_EQ(names.size(), 885u);
  // These spots pin the block layout. The length, width and product terms of VTH0 sit at 269, 402
  // and 535, 133 rows apart, so a row inserted in one block shifts the later spots.
  const struct {
    const char* name;
    int index;
  } spots[] = {{"LEVEL", 0},   {"VERSION", 27}, {"A0", 48},       {"VTH0", 91},   {"XW", 203},
               {"NGCON", 225}, {"LCDSC", 226},  {"LVTH0", 269},   {"WVTH0", 402}, {"PVTH0", 535},
               {"PMOIN", 624}, {"TNOM", 625},   {"XPART", 629},   {"LMIN", 670},  {"LMAX", 671},
               {"WMIN", 681},  {"WMAX", 682},   {"LINTNOI", 693}, {"RNOIC", 884}};
  for (const auto& s : spots) EXPECT_STREQ(ModelParamRecord(kN, s.index)->Name, s.name) << s.index;
}

TEST_F(Bsim4TableTest, NameLookupSwapsZeroAndOhThenAliases) {
  const struct {
    int row;
    std::string name;
    int index;
  } cases[] = {
      {kN, "vth0", 91},
      {kN, "VTHO", 91},
      {kP, "vtho", 91},
      {kN, "LVTHO", 269},
      {kN, "WVTHO", 402},
      {kN, "PVTHO", 535},
      {kN, "nosuch", -1},
      // 30 characters never match, even when 29 of them name a row.
      {kN, "T_REL_GLOBAL" + std::string(17, 'X'), -1},
      {kN, std::string(30, 'A'), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ModelParamIndex(c.row, c.name), c.index) << c.name;
  // Level 54 leads to the same type as level 14 here, although the value check below refuses 54
  // for the LEVEL parameter.
  EXPECT_EQ(ModelTypeForLevel(3, 14, false), kN);
  EXPECT_EQ(ModelTypeForLevel(16, 54, false), kP);
  EXPECT_EQ(ModelTypeForLevel(16, 14, false), kP);
}

TEST_F(Bsim4TableTest, ChannelDefaultsRangesAndColumns) {
  const struct {
    const char* name;
    double n, p;
  } defaults[] = {{"VDDEOT", 1.5, -1.5},
                  {"VTH0", 0.7, -0.7},
                  {"EU", 1.67, 1.0},
                  {"UCS", 1.67, 1.0},
                  {"U0", 0.067, 0.025},
                  {"AIGC", 0.0136, 0.0098},
                  {"AIGSD", 0.0136, 0.0098},
                  {"AIGD", 0.0136, 0.0098},
                  {"BIGC", 0.00171, 0.000759},
                  {"BIGD", 0.00171, 0.000759},
                  {"CIGSD", 0.075, 0.03},
                  {"NOIA", 6.25e41, 6.188e40},
                  {"NOIB", 3.125e26, 1.5e25},
                  {"LEVEL", 14, 14},
                  {"EM", 4.1e7, 4.1e7},
                  {"AIGBACC", 0.0136, 0.0136},
                  {"RNOIC", 0.395, 0.395},
                  {"CDSCB", 0, 0},
                  {"TOXP", kNotGiven, kNotGiven},
                  {"PFGISL", kNotGiven, kNotGiven},
                  {"LREF", kNotGiven, kNotGiven}};
  for (const auto& d : defaults) {
    const ModelParameter& p = Row(d.name);
    // The comparison is exact, so the literals must be the same doubles as the table's. kNotGiven
    // must therefore equal itself, which a NaN would not.
    EXPECT_EQ(p.Default(0), d.n) << d.name;
    EXPECT_EQ(p.Default(1), d.p) << d.name;
    EXPECT_EQ(p.Start(0), d.n) << d.name;
    EXPECT_EQ(p.Start(1), d.p) << d.name;
  }
  int ranged = 0, text = 0;
  for (int i = 0; i < 885; ++i) {
    const ModelParameter& p = *ModelParamRecord(kN, i);
    // A row counts as ranged when at least one of its four limits is nonzero. The single such row
    // is VTH0 and the single non-number is VERSION, both checked next.
    if (p.LowN != 0 || p.HighN != 0 || p.LowP != 0 || p.HighP != 0) ++ranged;
    if (p.ValueType != kValueNumber) ++text;
  }
  EXPECT_EQ(ranged, 1);
  EXPECT_EQ(text, 1);
  const ModelParameter& vth0 = Row("VTH0");
  EXPECT_EQ(vth0.LowN, 0);
  EXPECT_EQ(vth0.HighN, 10);
  EXPECT_EQ(vth0.LowP, -10);
  EXPECT_EQ(vth0.HighP, 0);
  EXPECT_EQ(Row("VERSION").ValueType, kValueText);
  EXPECT_STREQ(Row("VERSION").DefaultText, "4.6.5");

  // The kind letter goes with the value check: in the last test '3' refuses 4, 'G' refuses -0.1
  // and '+' refuses 0.
  const struct {
    const char* name;
    std::uint32_t flags;
    char kind;
  } columns[] = {
      {"LEVEL", 0x961f, 'A'},  {"T_MEASURED", 0x8205, 'A'}, {"NLEV", 0x8205, '3'}, {"GDSNOI", 0x8205, 'G'},
      {"T_ABS", 0x8005, 'A'},  {"LREF", 0x8045, '+'},       {"WREF", 0x8045, '+'}, {"BINFLAG", 0x8045, 'A'},
      {"VTH0", 0xf0005, 'A'},  {"LCDSC", 0x45, 'A'},        {"PMOIN", 0x45, 'A'},  {"LINT", 0x45, 'A'},
      {"WMAX", 0x45, 'A'},     {"WLP", 0x45, 'A'},          {"WEB", 0x5, 'A'},     {"PKU0WE", 0x45, 'A'},
      {"PTVOFFCV", 0x45, 'A'}, {"TNOIC", 0x5, 'A'},         {"TNOM", 0x5, 'A'}};
  for (const auto& c : columns) {
    EXPECT_EQ(Row(c.name).Flags, c.flags) << c.name;
    EXPECT_EQ(Row(c.name).Kind, c.kind) << c.name;
  }
  const struct {
    const char* name;
    const char* text;
  } descriptions[] = {{"BINUNIT", "Bin  unit  selector"},
                      {"VTH0", "Threshold voltage (Binnable)"},
                      {"VERSION", "parameter for model version"},
                      {"T_REL_LOCAL", "Relative to AKO model temperature"},
                      {"BINFLAG", "Determines binning method: 1=HSpice binning, 0=Berkeley SPICE binning."}};
  for (const auto& d : descriptions) EXPECT_STREQ(Row(d.name).Description, d.text);
  // Every parameter with length, width and product terms says so.
  for (int i = 0; i < 885; ++i) {
    const char* name = ModelParamRecord(kN, i)->Name;
    const int l = ModelParamIndex(kN, std::string("L") + name);
    // Skips names without a length term, since -1 is below 226, the first length row. It also
    // skips names where the added L leads into the LINT to WMAX block, which holds parameters of
    // their own. VTH0 leads to 269, so its description must carry the mark.
    if (l < 226 || (l >= ModelParamIndex(kN, "LINT") && l <= ModelParamIndex(kN, "WMAX"))) continue;
    const char* d = ModelParamRecord(kN, i)->Description;
    EXPECT_NE(std::strstr(d, "(Binnable)"), nullptr) << name;
  }
}

TEST_F(Bsim4TableTest, SortedOnceLevelFirstThenNamesIgnoringCase) {
  PrepareParameterOrder(kN);
  std::vector<std::string> order;
  // SortIndex belongs to the position, not to the record that stores it: record i holds the number
  // of the row that sorts i-th. Record 1 holds 48, the row of A0, which comes right after LEVEL.
  for (int i = 0; i < 885; ++i)
    order.push_back(ModelParamRecord(kN, ModelParamRecord(kN, i)->SortIndex)->Name);
  const std::vector<std::string> head = {"LEVEL", "A0", "A1", "A2", "ACDE", "ACNQSMOD", "ADOS", "AF"};
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 8), head);
  EXPECT_EQ(order.back(), "XW");
  EXPECT_EQ(ModelParamRecord(kN, 1)->SortIndex, 48);
  auto at = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  // An underscore (95) sorts before a lower-case b (98) but after an upper-case B (66), so this
  // order shows that names are compared in lower case.
  EXPECT_LT(at("T_ABS"), at("TBGASUB"));
  std::set<int> positions;
  for (int i = 0; i < 885; ++i) positions.insert(ModelParamRecord(kN, i)->SortIndex);
  // 885 distinct values mean that no row is listed twice.
  EXPECT_EQ(positions.size(), 885u);
  // The other polarity shares the array and its order; preparing again
  // leaves it as it is.
  PrepareModelTables();
  PrepareParameterOrder(kP);
  EXPECT_EQ(ModelParamRecord(kP, 1)->SortIndex, 48);
}

TEST_F(Bsim4TableTest, RowConstantsAndBinningTermsNameTheirRows) {
  EXPECT_EQ(b4row::Count, 885);
  EXPECT_EQ(b4row::VTH0, 91);
  EXPECT_EQ(b4row::LINTNOI, 693);
  EXPECT_EQ(b4row::RNOIC, 884);
  // The constants and the term table are plain numbers, so a moved row would make them name its
  // neighbour. A base of VTH0, for one, needs LVTH0, WVTH0 and PVTH0 at its three term rows.
  for (const Bsim4BinTerms& t : kBsim4BinTerms) {
    const std::string base = ModelParamRecord(kN, t.base)->Name;
    EXPECT_EQ(ModelParamRecord(kN, t.length)->Name, "L" + base);
    EXPECT_EQ(ModelParamRecord(kN, t.width)->Name, "W" + base);
    EXPECT_EQ(ModelParamRecord(kN, t.product)->Name, "P" + base);
    EXPECT_EQ(ModelParamRecord(kN, t.length)->Flags, 0x45u) << base;
  }
}

TEST_F(Bsim4TableTest, ValueChecksApplyTheCheckLettersAndLevel) {
  const struct {
    const char* name;
    double value;
    int message;  // 0 accepted, -1 "Level must be 14"
  } cases[] = {{"NLEV", 4, 14073}, {"NLEV", 3, 0},         {"GDSNOI", -0.1, 14071}, {"GDSNOI", 0, 0},
               {"LREF", 0, 14070}, {"WREF", 1e-6, 0},      {"LEVEL", 49, -1},       {"LEVEL", 54, -1},
               {"LEVEL", 14, 0},   {"LREF", kNotGiven, 0}, {"VTH0", -20, 0}};
  // VTH0 at -20 passes although its range is 0 to 10, so this check does not enforce the range
  // columns. LREF passes with kNotGiven but not with 0: a value that was not given escapes the '+'
  // check.
  for (const auto& c : cases) {
    RecordingOwner owner;
    const int result =
        CheckModelParameterValue(&owner, "M1", "a.cir", "", ModelParamIndex(kN, c.name), kN, c.value, -1);
    EXPECT_EQ(result, c.message == 0 ? 0 : kModelValueRejected) << c.name << " " << c.value;
    if (c.message == 0 || owner.reports.size() != 1) continue;
    if (c.message > 0) {
      EXPECT_EQ(owner.reports[0].messageId, c.message) << c.name;
    } else {
      EXPECT_NE(owner.reports[0].text.find("Level must be 14"), std::string::npos) << owner.reports[0].text;
    }
  }
}

}  // namespace
}  // namespace orvx
