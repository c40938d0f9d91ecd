/*
 * Checks the min/max limits of model parameters from their text form to the warnings they cause.
 * The fixture builds the model tables first, then the limits, and routes the three outputs to
 * places a test can read: dialogs to a recording host, generation warnings to a list, and library
 * reports to a string. Tests usually set a limit in place through Limit(), run a save, load or
 * check, and compare the result. The limits live outside the fixture, so TearDown frees them and
 * removes the hooks and report that point into the test.
 */
#include "shell/main_window/sanity_limits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalog/model_types.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/library_documents.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// Used as the index of the diode row in the model type tables; the tests rely on its parameters
// IS, N, RS and BV.
constexpr int kDiode = 1;

class SanityLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitModelTypeTable();
    PrepareModelTables();
    host.mainWindow = true;
    // Installed before the limits are initialised, because that call already reports the absent
    // factory file and the dialog has to land in this host.
    Services::SetReportHost(&host);
    std::string line = "orvx /ROOT:" + dir.Path("root");
    std::filesystem::create_directories(dir.Path("root"));
    // The folders are taken from a command line. Its /ROOT: switch points the root folder at the
    // scratch folder, so the user's limits file is written there.
    SetProgramFolders(&line);
    ASSERT_EQ(InitSanityLimits(), 0);  // no default.san beside the test program: reported
    host.dialogs.clear();
    table.context = &context;
    context.definitions = &table;
    ModelBindingHooks hooks;
    // The hook captures the fixture and hands out the same list for whichever context asks;
    // TearDown has to unset it before the fixture ends.
    hooks.warnings = [this](CThread&) { return &warnings; };
    SetModelBindingHooks(hooks);
  }
  void TearDown() override {
    SetModelBindingHooks({});
    SetSanityReport(nullptr);
    FreeModelRecords(context);
    context.FreeAllObjects();
    FreeSanityLimits();
    FreeProgramFolders();
  }
  static int Param(const char* name) { return ModelParamIndex(kDiode, name); }
  // Returns a reference, so a test can assign a whole limit. The order is noLower, noUpper,
  // lowerLimit, upperLimit: {0, 1, 0.1, 0} means a minimum of 0.1 and no maximum.
  static SanityLimit& Limit(const char* name) { return SanityLimitsOf(kDiode)[static_cast<std::size_t>(Param(name))]; }
  static std::string Section(int type) {
    char buffer[120];
    return SanityLimitsSectionName(buffer, type, sizeof buffer);
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  testing::ScratchFolder dir;
  CThread context;
  CDefineTable table;
  ModelWarningList warnings;
};

TEST_F(SanityLimitsTest, SectionNamesAndWhichParametersHaveLimits) {
  const std::pair<int, const char*> fixed[] = {{4, "NJF"},           {7, "TRN"},           {17, "PJF"},
                                               {32, "NMOS LEVEL 4"}, {33, "PMOS LEVEL 4"}, {34, "NMOS LEVEL 5"},
                                               {35, "PMOS LEVEL 5"}, {36, "NMOS LEVEL 8"}, {37, "PMOS LEVEL 8"}};
  // For these types the level is part of the section name, so 32 and 34 get separate sections. The
  // diode simply uses its type name.
  for (const auto& [type, name] : fixed) EXPECT_EQ(Section(type), name);
  EXPECT_EQ(Section(kDiode), GetModelTypeName(kDiode));
  EXPECT_FALSE(SanityLimitsOf(kDiode).empty());
  for (int t = 0; t < kModelTypeCount; ++t)
    if (ModelTypeRow(t).DigitalKind != 0) {
      EXPECT_TRUE(SanityLimitsOf(t).empty()) << t;
    }
  EXPECT_TRUE(ParameterCanHaveLimits(kDiode, Param("IS")));
  const int level = ModelParamIndex(3, "LEVEL");
  // Without this check a LEVEL that is not found would reach the next call as a bad index, and a
  // false result would prove nothing.
  ASSERT_GE(level, 0);
  EXPECT_FALSE(ParameterCanHaveLimits(3, level));
}

TEST_F(SanityLimitsTest, FileTextRoundTripsAndReadsItsForms) {
  Limit("IS") = {0, 0, 1e-20, 1e-6};
  Limit("N") = {0, 1, 0.1, 0};
  const std::string text = FormatSanityLimitsText();
  // rfind with position 0 can match only at the very start, so this compares the head of the file
  // without searching the rest.
  EXPECT_EQ(text.rfind("[Main]\nFileType=SAN\nVersion=2.00\nProgram=Orvane\n"
                       "Purpose=This file specifies the min/max limits for model parameters.\n\n[",
                       0),
            0u);
  const std::string section = "\n[" + Section(kDiode) + "]\n";
  EXPECT_NE(text.find(section), std::string::npos);
  EXPECT_NE(text.find("\nIS=1e-20,1e-06\n"), std::string::npos);
  EXPECT_NE(text.find("\nN=0.1,None\n"), std::string::npos);
  // A parameter without limits is still listed, but behind a semicolon. The reader passes over it,
  // and a user can see the name to fill in.
  EXPECT_NE(text.find("\n;RS=None,None\n"), std::string::npos);
  EXPECT_EQ(text.find("\nLEVEL="), std::string::npos);
  EXPECT_EQ(text.find(";LEVEL="), std::string::npos);

  Limit("RS") = {0, 0, 1, 2};  // not in the text: cleared by reading it
  ReadSanityLimitsText(text);
  EXPECT_EQ(FormatSanityLimitsText(), text);
  EXPECT_EQ(Limit("RS").noLower, 1);

  // Reading starts from cleared limits again, so IS loses the 1e-20 of the previous text. The
  // lines try spaces, lower case, a surplus third value, an unknown parameter and an unknown
  // section; "rs = none,2" has to give no minimum and a maximum of 2.
  ReadSanityLimitsText("[" + Section(kDiode) + "]\n  rs = none,2\nBV=-1,None,7\nNOSUCH=1,2\n" +
                       "[No Such Type]\nIS=1,2\n[" + Section(4) + "]\nVTO=-1,none\n");
  EXPECT_EQ(Limit("RS").noLower, 1);
  EXPECT_EQ(Limit("RS").noUpper, 0);
  EXPECT_EQ(Limit("RS").upperLimit, 2);
  EXPECT_EQ(Limit("BV").lowerLimit, -1);
  EXPECT_EQ(Limit("BV").noUpper, 1);
  EXPECT_EQ(Limit("IS").noLower, 1);  // the unknown section's line is skipped
  const SanityLimit& vto = SanityLimitsOf(4)[static_cast<std::size_t>(ModelParamIndex(4, "VTO"))];
  EXPECT_EQ(vto.noLower, 0);
  EXPECT_EQ(vto.lowerLimit, -1);
  EXPECT_EQ(vto.noUpper, 1);
  char buffer[32];
  // The last argument picks the side: 1 formats the maximum, 0 the minimum.
  EXPECT_STREQ(FormatSanityLimit(buffer, sizeof buffer, kDiode, Param("RS"), 1), "2");
  EXPECT_STREQ(FormatSanityLimit(buffer, sizeof buffer, kDiode, Param("RS"), 0), "None");
}

TEST_F(SanityLimitsTest, FilesOfTheProgramAndRootFolders) {
  // SetUp has already initialised once and thrown its dialog away, so the start is repeated here
  // to look at that dialog.
  FreeSanityLimits();
  ASSERT_EQ(InitSanityLimits(), 0);
  ASSERT_EQ(host.dialogs.size(), 1u);  // the missing factory file, with its path
  EXPECT_NE(host.dialogs[0].text.find(ProgramFolderPath(kDefaultLimitsFile)), std::string::npos);

  host.dialogs.clear();
  Limit("IS") = {0, 0, 1e-20, 1e-6};
  LoadSanityLimits(1);  // no user.san: silent, the limits stay
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(Limit("IS").noLower, 0);

  ASSERT_EQ(SaveSanityLimits(), 0);
  // Cleared in memory, so the 1e-6 checked below has to come from the saved file.
  Limit("IS") = {};
  LoadSanityLimits(1);
  EXPECT_EQ(Limit("IS").upperLimit, 1e-6);

  // A user.san that cannot be written is reported, not taken for saved.
  std::filesystem::remove(RootFolderPath(kUserLimitsFile));
  // A folder under the file's own name makes the write fail. The file saved above has to be
  // removed first, or the folder could not be created.
  std::filesystem::create_directory(RootFolderPath(kUserLimitsFile));
  EXPECT_NE(SaveSanityLimits(), 0);
  EXPECT_EQ(host.dialogs.size(), 1u);
}

TEST_F(SanityLimitsTest, GenerationCheckWarnsOnlyStrictlyOutsideGivenValues) {
  Limit("IS") = {0, 0, 1e-20, 1e-6};
  Limit("N") = {0, 0, 0.1, 10};
  Limit("RS") = {1, 0, 0, 1e3};
  ModelRecord model;
  model.modelType = kDiode;
  // Starting from kNotGiven matters: parameters the model does not state must cause no warning,
  // whatever their limits are.
  model.ModelValues.assign(static_cast<std::size_t>(ListedParamCount(kDiode)), kNotGiven);
  model.ModelValues[static_cast<std::size_t>(Param("IS"))] = 1e-6;  // at the limit
  model.ModelValues[static_cast<std::size_t>(Param("N"))] = 0.05;
  model.ModelValues[static_cast<std::size_t>(Param("RS"))] = 2e3;
  ASSERT_EQ(context.contextIndex, 0);
  CheckModelAgainstLimits(context, model);
  const std::vector<ModelWarning> w = warnings.Snapshot();
  // IS equals its maximum and passes. N at 0.05 is below 0.1, and RS at 2000 is above 1000 with no
  // minimum to test; the warnings come in that order.
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].kind, kWarningTooSmall);
  EXPECT_EQ(w[0].parameterIndex, Param("N"));
  EXPECT_EQ(w[0].value, 0.05);
  EXPECT_EQ(w[0].modelType, kDiode);
  EXPECT_EQ(w[1].kind, kWarningTooBig);
  EXPECT_EQ(w[1].parameterIndex, Param("RS"));

  context.contextIndex = 1;  // run contexts do not check again
  CheckModelAgainstLimits(context, model);
  EXPECT_EQ(warnings.Snapshot().size(), 2u);
  context.contextIndex = 0;
}

TEST_F(SanityLimitsTest, LibraryFilesWriteThePinnedReportLines) {
  Limit("IS") = {0, 0, 1e-20, 1e-6};
  Limit("N") = {0, 0, 0.1, 10};
  // DSUB breaks the IS limit too but sits inside a subcircuit, and the expected report has no line
  // for it. The last model is in lower case and continues on a + line: it is reported as DB for
  // N=0.01, while its IS=1e-6 is exactly at the limit.
  const std::string first = dir.Write("first.lib",
                                      "* diodes\n.MODEL DA D(IS=1e-3 N=1)\n.SUBCKT X 1 2\n.MODEL DSUB D(IS=1)\n"
                                      ".ENDS\n.model db D(N=0.01\n+ IS=1e-6)\n");
  const std::string missing = dir.Path("missing.lib");
  std::string out;
  CTextFile report;
  ASSERT_EQ(report.OpenStringSink(&out), 0);
  SetSanityReport(&report);
  SanityCheckLibraryFile(context, first);
  SanityCheckLibraryFile(context, missing);
  // A message of several lines is split, and each part gets its own tab and line end.
  WriteSanityMessage("two\nlines");
  // The checker keeps only a pointer to the report, so it is taken back before the report is
  // closed and goes out of scope.
  SetSanityReport(nullptr);
  report.Close();
  EXPECT_EQ(out, "File:" + first +
                     "\r\n"
                     "\tParameter IS=0.001 is too big(max=1e-06) in model DA.\r\n"
                     "\tParameter N=0.01 is too small(min=0.1) in model DB.\r\n"
                     "File:" + missing + "\r\n\tError opening file " + missing + "\r\n\ttwo\r\n\tlines\r\n");
  EXPECT_EQ(CurrentModelList(context).Count(), 0);  // read for the check only
}

// Claims every path as a binary library and answers with the models set by the test, so no such
// file has to exist on disk.
struct BinaryLibraries : ILibraryDocuments {
  bool IsBinaryModelLibrary(const std::string&) override { return true; }
  int ReadBinaryLibrary(CThread*, const std::string&, std::vector<BinaryLibraryModel>& out) override {
    out = models;
    return 0;
  }
  std::vector<BinaryLibraryModel> models;
};

TEST_F(SanityLimitsTest, BinaryLibrariesNameUnnamedModelsAndStillListTheirValues) {
  Limit("N") = {0, 0, 0.1, 10};
  BinaryLibraries libraries;
  std::vector<double> values(static_cast<std::size_t>(ListedParamCount(kDiode)), kNotGiven);
  values[static_cast<std::size_t>(Param("N"))] = 20;
  // The first model has no name but N=20, above the maximum of 10: it gets the missing-name line
  // and then its value line, with nothing between "model" and the full stop. DGOOD gives no values
  // and adds no line.
  libraries.models = {{"", kDiode, values, ""}, {"DGOOD", kDiode, std::vector<double>(values.size(), kNotGiven), ""}};
  SetLibraryDocuments(&libraries);
  const std::string second = dir.Write("second.lib", ".MODEL DC D(N=10)\n.MODEL DD D(N=10.5)\n");
  std::string out;
  CTextFile report;
  ASSERT_EQ(report.OpenStringSink(&out), 0);
  SetSanityReport(&report);
  SanityCheckLibraryFile(context, "/libs/models.LBR");
  // Must come before the second check: while the object is installed, second.lib would count as
  // binary too and its text would not be read.
  SetLibraryDocuments(nullptr);
  SanityCheckLibraryFile(context, second);
  SetSanityReport(nullptr);
  report.Close();
  EXPECT_EQ(out, "File:/libs/models.LBR\r\n\tMissing model name for " + GetModelTypeName(kDiode) +
                     "\r\n\tParameter N=20 is too big(max=10) in model .\r\n"
                     "File:" + second + "\r\n\tParameter N=10.5 is too big(max=10) in model DD.\r\n");
}

}  // namespace
}  // namespace orvx
