// EKV, BSIM1, BSIM2 and BSIM3 arrays: the rules their records follow and the
// values that the readers, the model check and the device families rely on.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "catalog/model_types.h"
#include "catalog/model_value_check.h"

namespace orvx {
namespace {

// The N rows of the four families. Each P row is the next number, so the literals 42, 33 and 37 in
// the tests are the P rows of EKV, BSIM1 and BSIM3.
constexpr int kEkv = 41, kBsim1 = 32, kBsim2 = 34, kBsim3 = 36;

class MosFamiliesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }

  // Finds a record by name. A wrong name fails the test but still returns a usable record, so the
  // caller can go on to its other cases.
  static const ModelParameter& Rec(int row, const char* name) {
    const ModelParameter* p = ModelParamRecord(row, ModelParamIndex(row, name));
    EXPECT_NE(p, nullptr) << name;
    // Static because a reference to it is returned and has to outlive the call.
    static const ModelParameter kNone{"", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0, "", 0};
    return p != nullptr ? *p : kNone;
  }
  static int Check(int row, const char* name, double value) {
    // Without an owner only the result counts, and -1 exempts no parameter, so the LEVEL rules
    // apply in full.
    return CheckModelParameterValue(nullptr, "", "", "", ModelParamIndex(row, name), row, value, -1);
  }
};

TEST_F(MosFamiliesTest, Ekv) {
  EXPECT_EQ(ListedParamCount(kEkv), 85);
  // Both polarities read one array, so the record checks on row 41 hold for row 42 too.
  EXPECT_EQ(ModelTypeRow(42).Params, ModelTypeRow(kEkv).Params);
  const ModelParameter& level = *ModelParamRecord(kEkv, 0);
  EXPECT_STREQ(level.Name, "LEVEL");
  EXPECT_EQ(level.DefaultN, 44);
  // The whole flag word is compared, so adding or removing a single flag shows up here.
  EXPECT_EQ(level.Flags, 0x161fu);
  EXPECT_EQ(Rec(kEkv, "SATLIM").DefaultN, 54.59815);
  // The start values have one digit less than the default, so they are not copies of it.
  EXPECT_EQ(Rec(kEkv, "SATLIM").StartN, 54.5981);
  EXPECT_EQ(Rec(kEkv, "SATLIM").StartP, 54.5981);
  EXPECT_EQ(Rec(42, "TNOM").Default(1), 27);

  // EO and qo are spelled with the letter O, not a zero, and the lookup ignores case.
  EXPECT_EQ(ModelParamIndex(kEkv, "EO"), 54);
  EXPECT_EQ(ModelParamIndex(42, "qo"), 52);
  EXPECT_EQ(ModelParamIndex(kEkv, "VTH0"), -1);

  EXPECT_EQ(Check(kEkv, "NLEV", 4), kModelValueRejected);
  EXPECT_EQ(Check(kEkv, "IS", -1), kModelValueRejected);
  EXPECT_EQ(Check(kEkv, "GDSNOI", 0), 0);
  EXPECT_EQ(Check(kEkv, "LEVEL", 44), 0);

  // Nothing is offered for stepping by default and nothing is fitted.
  for (int i = 0; i < 85; ++i) {
    EXPECT_EQ(ModelParamRecord(kEkv, i)->Flags & (kParamStepDefault | kParamFitted), 0u) << i;
    // Row 42 reads the P column, so equal columns mean that both polarities start from the same
    // values.
    EXPECT_EQ(ModelParamRecord(kEkv, i)->DefaultP, ModelParamRecord(kEkv, i)->DefaultN) << i;
  }
}

TEST_F(MosFamiliesTest, Bsim1AndBsim2Records) {
  // The counts are exact because values are addressed by record index; an inserted record would
  // shift all slots behind it.
  EXPECT_EQ(ListedParamCount(kBsim1), 98);
  EXPECT_EQ(ListedParamCount(kBsim2), 154);
  // TOX shows why defaults cannot be copied between the families: BSIM2 keeps it in um (0.03),
  // while the BSIM1 default is 1e-7. NLEV can be compared with kNotGiven by plain equality, so
  // that marker has to be an ordinary number and not a NaN.
  struct Case {
    int row;
    const char* name;
    double value;
    char kind;
  } cases[] = {{kBsim1, "LEVEL", 4, 'A'},
               {kBsim2, "LEVEL", 5, 'A'},
               {kBsim1, "L", 5e-6, 'G'},
               {kBsim1, "W", 5e-6, 'G'},
               {kBsim2, "L", 0, 'G'},
               {kBsim2, "W", 0, 'G'},
               {kBsim1, "TOX", 1e-7, '+'},
               {kBsim2, "TOX", 0.03, 'A'},
               {kBsim1, "MUZ", 600, '+'},
               {kBsim1, "MUS", 1082, '+'},
               {kBsim1, "U0", 670, '+'},
               {kBsim1, "VDD", 5, '+'},
               {kBsim1, "K1", 0.5, '+'},
               {kBsim2, "K1", 0.8, 'A'},
               {kBsim2, "VGLOW", -0.15, 'A'},
               {kBsim2, "NB", 0.5, 'A'},
               {kBsim1, "NLEV", kNotGiven, '3'},
               {kBsim2, "GDSNOI", 1, 'G'}};
  for (const Case& c : cases) {
    EXPECT_EQ(Rec(c.row, c.name).DefaultN, c.value) << c.row << " " << c.name;
    EXPECT_EQ(Rec(c.row, c.name).DefaultP, c.value) << c.row << " " << c.name;
    EXPECT_EQ(Rec(c.row, c.name).Kind, c.kind) << c.row << " " << c.name;
  }
  // The model check reads TOX of BSIM2 from value slot 34.
  EXPECT_EQ(ModelParamIndex(kBsim2, "TOX"), 34);

  // The first 47 records carry the same names in both arrays.
  for (int i = 0; i <= 46; ++i)
    EXPECT_STREQ(ModelParamRecord(kBsim1, i)->Name, ModelParamRecord(kBsim2, i)->Name) << i;
}

TEST_F(MosFamiliesTest, Bsim1AndBsim2AlternativeNames) {
  // Here -1 means that the array does not know the name. The length or width letter may stand on
  // either side: LK1 and K1L both find slot 42.
  struct Case {
    const char* name;
    int bsim1;
    int bsim2;
  } cases[] = {{"TEMP", 29, -1}, {"WDF", 2, -1},  {"LK1", 42, 42}, {"WK2", 46, 46}, {"LVFB", 36, 36},
               {"WPHI", 40, 40}, {"K1L", 42, 42}, {"X2E", 50, -1}, {"MU0B", -1, 54}};
  for (const Case& c : cases) {
    EXPECT_EQ(ModelParamIndex(kBsim1, c.name), c.bsim1) << c.name;
    EXPECT_EQ(ModelParamIndex(33, c.name), c.bsim1) << c.name;
    EXPECT_EQ(ModelParamIndex(kBsim2, c.name), c.bsim2) << c.name;
  }
}

TEST_F(MosFamiliesTest, Bsim1AndBsim2DescriptionsByRule) {
  // The text names the base quantity, which is not always the parameter name without its letter:
  // LETA refers to ETA0, but WBI0 to BI.
  struct Case {
    int row;
    const char* name;
    const char* text;
  } cases[] = {{kBsim1, "VFBL", "Length dependence of VFB"},
               {kBsim1, "K2W", "Width dependence of K2"},
               {kBsim1, "WX2E", "Width dependence of X2E"},
               {kBsim1, "LU0", "Length dependence of U0"},
               {kBsim1, "X2E", "VBS dependence of ETA"},
               {kBsim1, "X3MS", "VDS dependence of MUS"},
               {kBsim1, "X2U1", "VBS dependence of U1"},
               {kBsim2, "LETA", "Length dependence of ETA0"},
               {kBsim2, "WBI0", "Width dependence of BI"},
               {kBsim2, "LMU0B", "Length dependence of MU0B"},
               {kBsim2, "MU0B", "VBS dependence of MU0"},
               {kBsim2, "MU2G", "VGS dependence of MU2"},
               {kBsim2, "U1D", "VDS dependence of U1"},
               {kBsim2, "ETAB", "VBS dependence of ETA"},
               {kBsim2, "VOFD", "VDS dependence of VOF"},
               {kBsim2, "TOX", "Gate oxide thickness in um"},
               {kBsim2, "UB0", "Quadratic VGS dependence of mobility"}};
  for (const Case& c : cases) EXPECT_STREQ(Rec(c.row, c.name).Description, c.text) << c.name;
}

TEST_F(MosFamiliesTest, Bsim3Layout) {
  EXPECT_EQ(ListedParamCount(kBsim3), 421);
  EXPECT_EQ(ModelTypeRow(37).Params, ModelTypeRow(kBsim3).Params);
  const ModelParameter& level = *ModelParamRecord(kBsim3, 0);
  EXPECT_EQ(level.DefaultN, 8);
  EXPECT_EQ(level.Flags, 0x961fu);
  EXPECT_EQ(Rec(kBsim3, "VERSION").DefaultN, 3.3);

  // These slots are fixed positions. The VFB group runs L, P, W, unlike the L, W, P order of the
  // core, and it lies behind slot 408, so the loop below does not cover it.
  struct Slot {
    const char* name;
    int index;
  } slots[] = {{"VTH0", 51},  {"U0", 103},   {"TOX", 375},  {"NLEV", 409},    {"VFB", 411},
               {"LVFB", 412}, {"PVFB", 413}, {"WVFB", 414}, {"ACNQSMOD", 420}};
  for (const Slot& s : slots) EXPECT_EQ(ModelParamIndex(kBsim3, s.name), s.index) << s.name;
  EXPECT_EQ(Rec(kBsim3, "TOX").DefaultN, 1.5e-8);

  // Every binnable parameter X of the core is followed by LX, WX, PX.
  int binnable = 0;
  // The core starts with VTH0 at 51 and ends just before NLEV at 409.
  for (int i = 51; i <= 408; ++i) {
    const ModelParameter& p = *ModelParamRecord(kBsim3, i);
    const std::string desc = p.Description;
    // The suffix " (Binnable)" is 11 characters long. The size test comes first because size() -
    // 11 is unsigned and would wrap for a shorter text.
    if (desc.size() < 11 || desc.compare(desc.size() - 11, 11, " (Binnable)") != 0) continue;
    ++binnable;
    const std::string base = p.Name;
    std::string shown = base;  // the four charge-model names read in lower case
    if (base == "NOFF" || base == "MOIN" || base == "VOFFCV" || base == "ACDE")
      for (char& c : shown) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* words[] = {"Length", "Width", "Cross-term"};
    for (int k = 0; k < 3; ++k) {
      // For VTH0 at slot 51 this reads LVTH0 at 52, WVTH0 at 53 and PVTH0 at 54.
      const ModelParameter& v = *ModelParamRecord(kBsim3, i + 1 + k);
      EXPECT_EQ(std::string(v.Name), std::string(1, "LWP"[k]) + base);
      // The VFBCV variants have other flags because they lack kParamPspice and carry kParamSpice3,
      // as Bsim3FlagSets verifies.
      EXPECT_EQ(v.Flags, base == "VFBCV" ? 0x49u : 0x45u) << v.Name;
      EXPECT_EQ(v.DefaultN, 0) << v.Name;
      EXPECT_EQ(std::string(v.Description), std::string(words[k]) + " dependence of " + shown);
    }
  }
  // 82 groups of three make 246 of the 249 hidden variants that Bsim3FlagSets counts; LVFB, PVFB
  // and WVFB are not among those 246, as they lie past the scanned slots.
  EXPECT_EQ(binnable, 82);
  EXPECT_STREQ(Rec(kBsim3, "LNOFF").Description, "Length dependence of noff");
  EXPECT_STREQ(Rec(kBsim3, "PACDE").Description, "Cross-term dependence of acde");
  // This text has two blanks before "(Binnable)"; the suffix test still matches, since it needs
  // only one.
  EXPECT_STREQ(Rec(kBsim3, "VFBCV").Description,
               "Flat-band voltage parameter (for capmod=0 only)  (Binnable)");
}

TEST_F(MosFamiliesTest, Bsim3PolarityDefaults) {
  struct Case {
    const char* name;
    double n;
    double p;
  } cases[] = {{"VTH0", 0.7, -0.7},
               {"U0", 0.067, 0.025},
               {"NOIA", 1e20, 9.9e18},
               {"NOIB", 50000, 2400},
               {"NOIC", -1.4e-12, 1.4e-12}};
  // Collects the names checked above, so that the loop over all 421 records can require equal
  // columns for the rest. A new polarity-dependent default has to be added to the table.
  std::set<std::string> differing;
  for (const Case& c : cases) {
    // The same array gives 0.7 for VTH0 on row 36 and -0.7 on row 37; only the row's polarity
    // differs.
    EXPECT_EQ(NewModelValue(kBsim3, ModelParamIndex(kBsim3, c.name), false), c.n) << c.name;
    EXPECT_EQ(NewModelValue(37, ModelParamIndex(37, c.name), false), c.p) << c.name;
    EXPECT_EQ(Rec(37, c.name).Start(1), c.p) << c.name;
    differing.insert(c.name);
  }
  for (int i = 0; i < 421; ++i) {
    const ModelParameter& p = *ModelParamRecord(kBsim3, i);
    if (differing.count(p.Name) == 0) {
      EXPECT_EQ(p.DefaultP, p.DefaultN) << p.Name;
    }
  }
  const ModelParameter& vth0 = Rec(37, "VTH0");
  // The P range is the N range mirrored, with its ends swapped: 0 to 10 becomes -10 to 0. Negating
  // each column alone would leave Low above High.
  EXPECT_EQ(vth0.Low(1), -10);
  EXPECT_EQ(vth0.Start(1), -0.7);
  EXPECT_EQ(vth0.High(1), 0);
  EXPECT_EQ(vth0.Low(0), 0);
  EXPECT_EQ(vth0.High(0), 10);
  EXPECT_EQ(Rec(kBsim3, "UB").StartN, 5.9e-19);
  // Deliberate "not given" and zero defaults the device family resolves.
  for (const char* name : {"UC", "DSUB", "NGATE", "CF"})
    EXPECT_TRUE(IsNotGiven(Rec(kBsim3, name).DefaultN)) << name;
  EXPECT_EQ(Rec(kBsim3, "K1").DefaultN, 0);
  EXPECT_EQ(Rec(kBsim3, "K2").DefaultN, 0);
}

TEST_F(MosFamiliesTest, Bsim3NamesAndChecks) {
  // VTHO and its variants end in the letter O and lead to the slots of the names spelled with a
  // zero. N is a second name for NJ, so both give 11.
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"VTHO", 51}, {"LVTHO", 52}, {"WVTHO", 53}, {"PVTHO", 54},
               {"JSSW", 10}, {"N", 11},     {"nj", 11}};
  for (const Case& c : cases) {
    EXPECT_EQ(ModelParamIndex(kBsim3, c.name), c.index) << c.name;
    EXPECT_EQ(ModelParamIndex(37, c.name), c.index) << c.name;
  }
  EXPECT_EQ(Check(kBsim3, "LREF", 0), kModelValueRejected);
  EXPECT_EQ(Check(kBsim3, "WREF", -1), kModelValueRejected);
  // LREF has to be greater than 0 once it is given, but leaving it out is allowed.
  EXPECT_EQ(Check(kBsim3, "LREF", kNotGiven), 0);
  EXPECT_EQ(Check(kBsim3, "NLEV", 4), kModelValueRejected);
  EXPECT_EQ(Check(kBsim3, "LEVEL", 8), 0);
  // Selecting a row is looser than checking its LEVEL: ModelTypeForLevel sends 7 to this row too,
  // yet the value 7 is rejected here.
  EXPECT_EQ(Check(kBsim3, "LEVEL", 7), kModelValueRejected);  // "Level must be 8"
}

TEST_F(MosFamiliesTest, Bsim3FlagSets) {
  // Both sets are exact. A flag missing from a listed record fails just as an extra flag on an
  // unlisted one does.
  const std::set<std::string> added = {
      "L",      "W",    "RD",         "RS",      "RG",           "RB",          "RDS",    "CBD",
      "CBS",    "TT",   "T_MEASURED", "T_ABS",   "T_REL_GLOBAL", "T_REL_LOCAL", "NQSMOD", "NLEV",
      "GDSNOI", "LREF", "WREF",       "BINFLAG", "VTH0M",        "LEVEL"};
  // Lists the records that lack kParamPspice, so the comparison below tests for a cleared flag,
  // not a set one.
  const std::set<std::string> notPspice = {"NJ",      "XTI",   "PBSWG",  "CJSWG",  "MJSWG", "PARAMCHK",
                                           "VERSION", "VFBCV", "LVFBCV", "WVFBCV", "PVFBCV"};
  int visible = 0;
  int hiddenVariants = 0;
  for (int i = 0; i < 421; ++i) {
    const ModelParameter& p = *ModelParamRecord(kBsim3, i);
    EXPECT_EQ((p.Flags & kParamAddedMark) != 0, added.count(p.Name) == 1) << p.Name;
    EXPECT_EQ((p.Flags & kParamPspice) == 0, notPspice.count(p.Name) == 1) << p.Name;
    if (notPspice.count(p.Name) != 0) {
      // A record without kParamPspice has to carry kParamSpice3, or it would belong to neither.
      EXPECT_NE(p.Flags & kParamSpice3, 0u) << p.Name;
    }
    const std::string desc = p.Description;
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    const bool variant = desc.rfind("Length dependence of ", 0) == 0 ||
                         desc.rfind("Width dependence of ", 0) == 0 ||
                         desc.rfind("Cross-term dependence of ", 0) == 0;
    if ((p.Flags & kParamBinning) == 0) {
      ++visible;
      // A variant without kParamBinning would stay visible when binning parameters are hidden.
      EXPECT_FALSE(variant) << p.Name;
    } else if (variant) {
      // Binning records that are not variants fall through both branches; they are the 24
      // subtracted below.
      ++hiddenVariants;
    }
  }
  EXPECT_EQ(hiddenVariants, 249);
  // "Show Binning" off: 421 - 249 variants - 24 other binning records.
  EXPECT_EQ(visible, 148);
}

}  // namespace
}  // namespace orvx
