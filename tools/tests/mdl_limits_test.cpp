// Parameter limits: the limits file written on first start and read back,
// its field rules, the old settings section, ranges and clamps.
#include "tools/model/mdl_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/files/search_paths.h"
#include "core/profile/profile_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/model/mdl_document.h"
#include "tools/model/parameter_name_table.h"

namespace orvx {
namespace {

// Checks the limit tables by writing and reading MDL.DAT in a scratch folder and comparing single
// entries, then asks for starts, ranges and clamps on hand-built MdlPart objects. The tables,
// template list and optimizer settings are global, so the fixture resets the list and settings
// before a test and frees the tables after it. AllocateLimitTables has to run before LimitEntry is
// used, since the tests read and change entries in place.
constexpr int kDiodeType = 1, kNmos = 3, kPmos = 16, kNjf = 4, kPjf = 17;

class MdlLimitsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override {
    Services::SetMessages(&messages);
    savedDataPath = PathSetting(0);
    SetPathSetting(0, dir.Path(""));
    MdlTemplateList().clear();
    // Undoes what an earlier test read into the global settings, such as the single method and
    // factor 4 of FieldRulesAndSections.
    GlobalMdlSettings() = OptimizerSettings(1);
  }
  void TearDown() override {
    SetPathSetting(0, savedDataPath);
    MdlTemplateList().clear();
    FreeLimitTables();
    Services::SetMessages(nullptr);
  }
  std::string Text(const std::string& name, const std::string& text) {
    const std::string path = dir.Path(name);
    std::ofstream(path) << text;
    return path;
  }
  static int Index(int type, const char* name) { return FindParamByExactName(name, type); }

  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
  std::string savedDataPath;
};

TEST_F(MdlLimitsTest, FirstStartWritesTheFileWithTheDefaultTemplates) {
  for (const char* f : {"FerriteBead.mdl", "FerriteBead.cir", "ntcsub.mdl", "Steinhart4.cir"}) Text(f, "x");
  const std::string path = dir.Path("MDL.DAT");
  ASSERT_EQ(AllocateLimitTables(path), 0);
  ASSERT_EQ(MdlTemplateList().size(), 2u);
  EXPECT_EQ(MdlTemplateList()[0].name, "Ferrite Bead");
  EXPECT_EQ(MdlTemplateList()[1].file, "ntcsub.mdl");

  std::string text = testing::ReadBytes(path);
  std::erase(text, '\r');  // profile lines end in CR LF
  // With position 0, rfind can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("[Main]\nFileType=DAT\nVersion=1.00\n", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("Purpose=This file specifies the min/max limits for parameter optimization.\n"),
            std::string::npos);
  EXPECT_NE(text.find("[Settings]\n"), std::string::npos);
  EXPECT_NE(text.find("\n[DIODE]\n"), std::string::npos);
  EXPECT_NE(text.find("\n[Template]\nName=Ferrite Bead\nFile=FerriteBead.mdl\n"), std::string::npos);
  EXPECT_EQ(text.find("\nLEVEL="), std::string::npos);
  // A fixed range of the tables and a relative one.
  const ParameterLimit* vto = LimitEntry(kNmos, Index(kNmos, "VTO"));
  ASSERT_NE(vto, nullptr);
  EXPECT_EQ(vto->relative, 0);
  const std::size_t nmos = text.find("\n[NMOS]\n");
  ASSERT_NE(nmos, std::string::npos);
  EXPECT_NE(text.find("\nVTO=" + FormatLimitText(vto->minimum, kNmos, 1) + ",", nmos), std::string::npos);
  EXPECT_NE(text.find("=NA,", nmos), std::string::npos);

  // Read back into changed tables: the file's values return.
  const ParameterLimit before = *vto;
  LimitEntry(kNmos, Index(kNmos, "VTO"))->minimum = 99;
  // Emptied so that the two templates counted below must come from the file.
  MdlTemplateList().clear();
  ASSERT_EQ(ReadLimitsFile(path), 0);
  EXPECT_EQ(LimitEntry(kNmos, Index(kNmos, "VTO"))->minimum, before.minimum);
  EXPECT_EQ(MdlTemplateList().size(), 2u);
  EXPECT_EQ(GlobalMdlSettings().methods.Count(), 3);
}

TEST_F(MdlLimitsTest, FieldRulesAndSections) {
  // The lines try one rule or more each: an unknown section, a lower-case name, blanks after
  // commas, an undefined start, an unknown parameter, and n/a as another spelling of NA.
  const std::string path = Text("MDL.DAT",
                                "[Main]\nFileType=DAT\n[Bogus]\nIS=1,2,3\n[DIODE]\nis=NA, 1e-14, NA\n"
                                "CJO=1e-16,undefined,1e-12\nNOSUCH=1,2,3\nRS=n/a,undefined,n/a\n"
                                "[Settings]\nInitialRangeFactor=4\nMethod=Hooke\n[NPN]\nBF=10,100,1000\n");
  ASSERT_EQ(AllocateLimitTables(path), 0);
  const ParameterLimit* is = LimitEntry(kDiodeType, Index(kDiodeType, "IS"));
  EXPECT_EQ(is->relative, 1);
  EXPECT_EQ(is->start, 1e-14);
  const ParameterLimit* cjo = LimitEntry(kDiodeType, Index(kDiodeType, "CJO"));
  // The case presumes a parameter that has a default. Numbers at both ends then make a fixed
  // range, and the undefined start reads back as 0.
  ASSERT_FALSE(IsNotGiven(ModelParamDefault(kDiodeType, Index(kDiodeType, "CJO"))));
  EXPECT_EQ(cjo->relative, 0);
  EXPECT_EQ(cjo->minimum, 1e-16);
  EXPECT_EQ(cjo->start, 0);
  EXPECT_EQ(cjo->maximum, 1e-12);
  EXPECT_EQ(LimitEntry(kDiodeType, Index(kDiodeType, "RS"))->relative, 1);
  // The section after [Settings] is still read; the unknown one is not.
  EXPECT_EQ(LimitEntry(2, Index(2, "BF"))->maximum, 1000);
  ASSERT_EQ(GlobalMdlSettings().methods.Count(), 1);
  EXPECT_EQ(GlobalMdlSettings().initialRangeFactor, 4);

  // In a fit the relative range is start / f to start x f.
  MdlPart diode;
  diode.CreateGraphs();
  diode.AllocateValues();
  diode.graphs[0].localSettings = 0;  // the global factor 4
  double lo = 0, hi = 0;
  GetParameterLimits(diode, 0, 0, &lo, &hi);  // slot 0 is IS
  // Start 1e-14 with factor 4 gives 2.5e-15 to 4e-14.
  EXPECT_DOUBLE_EQ(lo, 1e-14 / 4);
  EXPECT_DOUBLE_EQ(hi, 1e-14 * 4);
  diode.graphs[0].localSettings = 1;  // its own factor "2"
  GetParameterLimits(diode, 0, 0, &lo, &hi);
  EXPECT_DOUBLE_EQ(hi, 2e-14);
}

TEST_F(MdlLimitsTest, RangesAroundANegativeStartAreOrdered) {
  ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
  MdlPart mos;
  mos.type = kMdlMosfet;
  mos.CreateGraphs();
  mos.AllocateValues();
  MdlGraph& g = mos.graphs[0];  // slots W, RS, KP, L, VTO
  ParameterLimit* vto = LimitEntry(kNmos, g.slots[4].index);
  vto->relative = 1;
  // With a factor of 2, -1 / 2 is -0.5 and -1 x 2 is -2. For a negative start the division gives
  // the upper end, so the two results must change places.
  vto->start = -1;
  double lo = 0, hi = 0;
  GetParameterLimits(mos, 0, 4, &lo, &hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, -0.5);
  double values[5] = {};
  // Values at their own maxima need no clamping, so the results below depend on VTO alone.
  for (int s = 0; s < 4; ++s) GetParameterLimits(mos, 0, s, &lo, &values[s]);  // each slot's maximum
  values[4] = -3;
  // True means that a value was moved: -3 is raised to -2, while the later -1 lies inside -2 to
  // -0.5 and stays.
  EXPECT_TRUE(ClampGraphParameters(mos, 0, values));
  EXPECT_EQ(values[4], -2);
  values[4] = -1;
  EXPECT_FALSE(ClampGraphParameters(mos, 0, values));
}

TEST_F(MdlLimitsTest, UserSlotsClampFixedRangesAndNegativeValues) {
  ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
  MdlPart u;
  u.type = kMdlUser;
  u.graphCount = 1;
  u.CreateGraphs();
  MdlGraph& g = u.graphs[0];
  g.paramCount = 3;
  g.slots[0].ref.SetText("R1.VALUE");
  g.slots[0].ref.parameter = "VALUE";
  g.slots[0].ref.deviceLetter = 'R';
  g.slots[1].ref.SetText("*C1.VALUE");  // not fitted: takes no value
  g.slots[2].ref.SetText("D1.IS");
  g.slots[2].ref.modelType = kDiodeType;
  // The limits follow modelParam, so those of CJO apply although the slot's text names IS.
  g.slots[2].ref.modelParam = Index(kDiodeType, "CJO");
  ParameterLimit* cjo = LimitEntry(kDiodeType, Index(kDiodeType, "CJO"));
  cjo->relative = 0;
  cjo->minimum = 1e-15;
  cjo->maximum = 1e-9;
  // The array is packed: the starred slot has no place in it, so values[0] belongs to slot 0 and
  // values[1] to slot 2.
  double values[2] = {-5, 1};
  EXPECT_TRUE(ClampUserGraphParameters(u, 0, values));
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 1e-9);
  g.slots[2].ref.value = 3;
  EXPECT_EQ(GetParameterStart(u, 0, 2), 3);
}

TEST_F(MdlLimitsTest, OldDefaultsSectionCopiesToThePModel) {
  ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
  const int nmosVto = Index(kNmos, "VTO"), jfetVto = Index(kNjf, "VTO");
  // VTO has a different index in the two types. Using one type's index for the other would reach
  // the wrong entry, and the checks below would show it.
  ASSERT_EQ(nmosVto, 1);
  ASSERT_EQ(jfetVto, 0);
  // An unknown type, a key without a blank and an unknown parameter must be passed over without
  // failing the read, and the type name may be in lower case.
  const std::string old =
      Text("settings.ini",
           "[MDL Defaults]\nMOSFET VTO=-5,2,5\njfet VTO=NA,-1.5,NA\nBOGUS X=1,2,3\nNOBLANK=1\n"
           "DIODE NOSUCH=1,2,3\n[Next]\nDIODE IS=1,2,3\n");
  CProfileFile file;
  ASSERT_EQ(file.OpenInputText(old.c_str()), 0);
  // ReadOldDefaultsSection begins behind the heading, so the caller has to consume that line
  // first.
  ASSERT_EQ(file.ReadLogicalLine(), 0);  // the section line
  const double isBefore = LimitEntry(kDiodeType, Index(kDiodeType, "IS"))->maximum;
  EXPECT_EQ(ReadOldDefaultsSection(file, dir.Path("MDL.DAT")), 0);
  file.Close();
  EXPECT_EQ(LimitEntry(kNmos, nmosVto)->start, 2);
  EXPECT_EQ(LimitEntry(kPmos, nmosVto)->start, -2);
  // The minimum must remain the lower end: negating -5 to 5 without exchanging the ends would give
  // 5 here.
  EXPECT_EQ(LimitEntry(kPmos, nmosVto)->minimum, -5);
  EXPECT_EQ(LimitEntry(kNjf, jfetVto)->start, -1.5);
  EXPECT_EQ(LimitEntry(kPjf, jfetVto)->start, 1.5);
  EXPECT_EQ(LimitEntry(kNjf, jfetVto)->minimum, 0);
  EXPECT_EQ(LimitEntry(kDiodeType, Index(kDiodeType, "IS"))->maximum, isBefore);  // the next section's
  EXPECT_NE(testing::ReadBytes(dir.Path("MDL.DAT")).find("[PMOS]"), std::string::npos);
}

TEST_F(MdlLimitsTest, AFailedWriteIsReported) {
  ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
  EXPECT_NE(WriteLimitsFile(dir.Path("no/such/MDL.DAT")), 0);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("MDL.DAT"), std::string::npos);
}

}  // namespace
}  // namespace orvx
