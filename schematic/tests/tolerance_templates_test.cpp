/*
 * Runs the tolerance template list through loading, saving and merging on real files, then checks
 * its naming rule and the splitting and building of tolerance texts without files. The fixture
 * gives a test its own folder and a path at which no file exists until the test or the code under
 * test writes one. A recording report host catches the dialogs, so a test can tell a silent
 * success from a reported failure. The number format is shared by the whole process, which is why
 * the fixture puts it back afterwards.
 */
#include "schematic/tolerances/tolerance_templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/demo/demo_state.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "schematic/tolerances/tolerance_text.h"

namespace orvx {
namespace {

class TemplatesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    InitModelTypeTable();
    PrepareModelTables();
    host.mainWindow = true;
    Services::SetReportHost(&host);
    // The process id and the test name together keep test runs that go on side by side out of each
    // other's folder.
    folder = std::filesystem::temp_directory_path() /
             ("orvx_tol_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    path = (folder / "Tolerance.dat").string();
  }
  void TearDown() override {
    // The host is a member of the fixture, so its pointer is withdrawn before the fixture is
    // destroyed.
    Services::SetReportHost(nullptr);
    std::filesystem::remove_all(folder);
    // A loaded file can change the shared format, as Format=5 does below. Without this reset the
    // golden text, which expects Format=3, would depend on the order of the tests.
    SetFormatSpec(&ToleranceFormat(), "3");
  }
  static void Write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  // Drops carriage returns, so the comparisons hold for either line ending and say nothing about
  // which one was written.
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    std::erase(text, '\r');
    return text;
  }
  // Gives "?" when the type lacks the parameter or the list of values is too short, which keeps
  // that apart from a known parameter whose value is empty.
  static std::string Value(const ToleranceTemplate& t, const char* parameter) {
    const int k = ModelParamIndex(t.DeviceType, parameter);
    return k >= 0 && k < static_cast<int>(t.Values.size()) ? t.Values[static_cast<std::size_t>(k)] : "?";
  }

  doubles::RecordingReportHost host;
  std::filesystem::path folder;
  std::string path;
};

TEST_F(TemplatesFile, WithoutFileTheBuiltInsAreUsedAndWrittenAsTheGoldenText) {
  ToleranceTemplateList list;
  // A missing file counts as success: the result is 0, the list holds the built-ins and no dialog
  // appears.
  EXPECT_EQ(LoadToleranceTemplates(list, path), 0);
  ASSERT_EQ(list.size(), 4);
  const char* names[] = {"E12", "E24", "E48", "E96"};
  const char* lots[] = {"LOT=10%", "LOT=5%", "LOT=2%", "LOT=1%"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].Name, names[i]);
    EXPECT_EQ(list[i].DeviceType, 14);
    EXPECT_EQ(Value(list[i], "R"), lots[i]);
  }
  EXPECT_TRUE(host.dialogs.empty());
  ASSERT_EQ(SaveToleranceTemplates(list, path), 0);
  const std::string device = GetModelTypeName(14);
  std::string golden =
      "[Main]\nFileType=Tolerance.dat\nVersion=1.00\nProgram=Orvane\n\n[Format]\nFormat=3\n";
  for (int i = 0; i < 4; ++i)
    golden += std::string("\n[Template]\nDevice=") + device + "\nName=" + names[i] + "\nR=" + lots[i] + "\n";
  // Comparing the whole text also proves that parameters without a value are not written: each
  // template has its R line and no other parameter.
  EXPECT_EQ(Read(path), golden);

  // Read back as it was written.
  ToleranceTemplateList again;
  EXPECT_EQ(LoadToleranceTemplates(again, path), 0);
  ASSERT_EQ(again.size(), 4);
  EXPECT_EQ(again[3].Name, "E96");
  EXPECT_EQ(Value(again[3], "R"), "LOT=1%");
}

TEST_F(TemplatesFile, SectionsAreReadAsTheirLinesAllow) {
  const std::string device = GetModelTypeName(14);
  // Values contain an equals sign themselves, so a line is divided at its first one: R=LOT=4%
  // gives parameter R the value LOT=4%.
  Write(path,
        "[Main]\nFileType=Tolerance.dat\nVersion=1.00\nProgram=Orvane\n"
        "[Format]\nFormat=5\n"
        // Name before Device: the line before both are known is dropped.
        "[Template]\nName=Late\nR=LOT=7%\nDevice=" + device + "\nTC1=DEV=1%\nNOSUCH=LOT=3%\n"
        // Only the first Device and Name count.
        "[Template]\nDevice=" + device + "\nDevice=No Such Type\nName=First\nName=Second\nR=LOT=4%\n"
        // A device that names no type: the section is ignored.
        "[Template]\nDevice=No Such Type\nName=Lost\nR=LOT=9%\n");
  ToleranceTemplateList list;
  ASSERT_EQ(LoadToleranceTemplates(list, path), 0);
  EXPECT_STREQ(ToleranceFormat().text, "5");
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].Name, "Late");
  // An empty string rather than "?" shows that R is known to the type and merely got no value, as
  // its line came before the Device line.
  EXPECT_EQ(Value(list[0], "R"), "");
  EXPECT_EQ(Value(list[0], "TC1"), "DEV=1%");
  EXPECT_EQ(list[1].Name, "First");
  EXPECT_EQ(Value(list[1], "R"), "LOT=4%");
}

TEST_F(TemplatesFile, AForeignFileIsReportedAndNeverOverwritten) {
  const std::string foreign = "[Main]\nFileType=Other.dat\n[Template]\nName=Mine\n";
  Write(path, foreign);
  ToleranceTemplateList list;
  EXPECT_EQ(LoadToleranceTemplates(list, path), kMsgNotToleranceFile);
  ASSERT_FALSE(host.dialogs.empty());
  const auto& m = host.dialogs.back();
  // The path may be carried by any of the three message fields, so they are searched as one text.
  EXPECT_NE((m.text + m.formattedText + m.fileName).find(path), std::string::npos);
  EXPECT_EQ((m.text + m.formattedText).find("%d"), std::string::npos);
  EXPECT_TRUE(list.readFailed);
  // The save returns 0 although it writes nothing; only the comparison of the file's text shows
  // that it was skipped.
  EXPECT_EQ(SaveToleranceTemplates(list, path), 0);
  EXPECT_EQ(Read(path), foreign);
}

TEST_F(TemplatesFile, NotWrittenWhileADemonstrationPlays) {
  ToleranceTemplateList list;
  LoadToleranceTemplates(list, path);
  // The player's state is global, so it is set back straight after the save.
  DemoPlayer().running = 1;
  SaveToleranceTemplates(list, path);
  DemoPlayer().running = 0;
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TemplatesFile, MergingUpdatesAddsAndRenames) {
  const std::string resistor = GetModelTypeName(14);
  const std::string diode = GetModelTypeName(ModelTypeIndex("D"));
  const std::string other = (folder / "other.dat").string();
  // The capitals in the file type show that it is compared without regard to case.
  Write(other, "[Main]\nFileType=TOLERANCE.DAT\n"
               "[Template]\nDevice=" + resistor + "\nName=e12\nR=LOT=20%\n"
               "[Template]\nDevice=" + diode + "\nName=E12\nIS=LOT=3%\n"
               "[Template]\nDevice=" + resistor + "\nName=Fresh\nR=DEV=1%\n");
  std::vector<std::string> messages;
  ASSERT_EQ(MergeToleranceTemplates(other, &messages, path), 0);
  // A template is updated when both device and name match, so e12 replaces the value of the
  // resistor's E12. The diode's E12 matches by name only and is added under a free name.
  EXPECT_EQ(messages, (std::vector<std::string>{"Updated e12", "Added E12 as E12_1", "Added Fresh"}));
  ToleranceTemplateList list;
  ASSERT_EQ(LoadToleranceTemplates(list, path), 0);
  // No file existed at the target path, so the merge started from the four built-ins: 4 + 2 added
  // = 6. The updated entry keeps its place and its own spelling, E12.
  ASSERT_EQ(list.size(), 6);
  EXPECT_EQ(list[0].Name, "E12");
  EXPECT_EQ(Value(list[0], "R"), "LOT=20%");
  EXPECT_EQ(list[4].Name, "E12_1");
  EXPECT_EQ(Value(list[4], "IS"), "LOT=3%");
  EXPECT_EQ(list[5].Name, "Fresh");

  Write(other, "garbage\n[Main]\nProgram=x\n");
  EXPECT_EQ(MergeToleranceTemplates(other, &messages, path), kMsgNotToleranceFile);
}

TEST(ToleranceTemplateNames, UniqueNamesIgnoreCase) {
  InitModelTypeTable();
  ToleranceTemplateList list;
  list.Add(14, "E12");
  list.Add(14, "e12_1");
  // E12 is taken and E12_1 is taken by e12_1, so the count goes on to 2.
  EXPECT_EQ(list.MakeUniqueName("E12"), "E12_2");
  // The suffix is added even though X itself is free; callers must check for a clash first if they
  // want to keep the name.
  EXPECT_EQ(list.MakeUniqueName("X"), "X_1");
  list.RemoveAt(0);
  EXPECT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].Name, "e12_1");
}

TEST(ToleranceTexts, SplitAndBuild) {
  struct Case {
    const char* text;
    const char* value;
    const char* lot;
    const char* dev;
  };
  // The cases cover either order of the two parts, lower-case keywords kept as typed, blanks
  // around the equals sign removed, and LOTS, which stays a value because the keyword must stand
  // alone.
  const Case cases[] = {
      {"1K", "1K", "", ""},
      {"1K LOT=10%", "1K", "LOT=10%", ""},
      {"1K LOT/1/GAUSS=5% DEV=1%", "1K", "LOT/1/GAUSS=5%", "DEV=1%"},
      {"2.2 dev/uniform=0.5% lot=3", "2.2", "lot=3", "dev/uniform=0.5%"},
      {"1K LOT = 5%", "1K", "LOT=5%", ""},
      {"undefined DEV=2%", "undefined", "", "DEV=2%"},
      {"LOTS", "LOTS", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const ToleranceTextParts parts = SplitToleranceText(c.text);
    EXPECT_EQ(parts.value, c.value) << c.text;
    EXPECT_EQ(parts.lot, c.lot) << c.text;
    EXPECT_EQ(parts.dev, c.dev) << c.text;
  }
  // "None" and "Default" stand for a part to leave out. An empty amount gives an empty text
  // whatever the other parts are.
  EXPECT_EQ(BuildToleranceText("LOT", "None", "Default", "5%"), "LOT=5%");
  EXPECT_EQ(BuildToleranceText("LOT", "1", "GAUSS", "5%"), "LOT/1/GAUSS=5%");
  EXPECT_EQ(BuildToleranceText("DEV", "None", "WCASE", "1%"), "DEV/WCASE=1%");
  EXPECT_EQ(BuildToleranceText("LOT", "3", "GAUSS", ""), "");
}

}  // namespace
}  // namespace orvx
