// User waveform files as a plot document writes them: the ".USR" and
// ".CSV" texts of a fixture document against golden files, read back by
// label, a section replaced and removed, the menu lists.
#include "plots/waveforms/user_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/files/file_codes.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "plots/tests/branch_output_fixture.h"
#include "plots/waveforms/wav_writer.h"

namespace orvx {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

// Two curves of a transient run stored at T = 0, 0.5m, 1m: V(OUT) against
// T, and V(A,B) against V(IN).
class UserFileWriter : public testing_support::BranchOutputFixture {
 protected:
  // Shrinks the base fixture's plot to one branch and two curves over four store columns. Every
  // test saves by branch 0 and record 0 or 1, so a change to these values changes the golden files
  // and the expected points in the tests below.
  void SetUp() override {
    BranchOutputFixture::SetUp();
    plot.branches.resize(1);
    ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 2), 0);
    plot.recordCount = 2;
    // Columns are numbered from 0, so the four hold T, V(OUT), V(IN) and V(A,B). The count is set
    // before Setup, and the points are stored only after it.
    plot.pointStore.columnCount = 4;
    ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
    const double t[] = {0, 0.5e-3, 1e-3}, out[] = {0, 2.5, -1}, in[] = {1, 2, 3}, ab[] = {0.25, -0.5, 4};
    for (int i = 0; i < 3; ++i) {
      plot.SetPointValue(context, 0, i, &t[i]);
      plot.SetPointValue(context, 1, i, &out[i]);
      plot.SetPointValue(context, 2, i, &in[i]);
      plot.SetPointValue(context, 3, i, &ab[i]);
    }
    PlotWaveform& a = plot.plotRecords[0];
    a.expressionText[0] = "T";
    a.expressionText[1] = "V(OUT)";
    a.axisMark[0] = 'T';
    a.xColumn = 0;
    a.yColumn = 1;
    // This is the index of the last point, not a count: 2 stands for the three points 0, 1 and 2.
    a.lastPoint = {2};
    PlotWaveform& b = plot.plotRecords[1];
    // This curve's X is V(IN), not the run variable, so its axisMark is not set here. That gives
    // the tests a curve whose own X differs from the T it was stored at.
    b.expressionText[0] = "V(IN)";
    b.expressionText[1] = "V(A,B)";
    b.xColumn = 2;
    b.yColumn = 3;
    b.lastPoint = {2};
  }
  // Compares whole files byte for byte, so line endings and number formatting count as well as
  // values.
  void ExpectGolden(const std::string& path, const char* golden) {
    const std::string text = ReadBytes(path);
    const std::string goldenPath = std::string(ORVX_TEST_DATA "/") + golden;
    // Setting the variable to any value, even an empty one, rewrites the golden file from the
    // current output, and the comparison below then passes by construction. The temporary stream
    // is closed at the end of this statement, so the next line reads the finished file.
    if (std::getenv("ORVX_WRITE_GOLDEN")) std::ofstream(goldenPath, std::ios::binary) << text;
    EXPECT_EQ(text, ReadBytes(goldenPath)) << path;
  }
  // Reads one waveform with T as the main X. A label that is not found still returns 0 from the
  // reader, so callers look at `found`. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  UserWaveformData Read(const std::string& path, const std::string& label) {
    CTextFile file;
    EXPECT_EQ(file.OpenInputText(path.c_str()), 0);
    UserWaveformRequest request;
    request.label = label;
    request.mainX = "T";
    UserWaveformData data;
    EXPECT_EQ(ReadUserWaveform(file, nullptr, request, data), 0);
    return data;
  }
  ScratchFolder folder;
};

TEST_F(UserFileWriter, UsrAndCsvFilesMatchTheirGoldenTexts) {
  const std::string usr = folder.Path("f.usr");
  // Saves to the same path add up in one file. A point count of 0 writes the points as stored; a
  // positive count, such as the 5 below, resamples the curve.
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 0, "V(OUT)", 0, true), 0);
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 1, "Gain", 0, true), 0);
  // Resampled at five points over the run's 0 to 1 ms.
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 0, "Fine", 5, false), 0);
  ExpectGolden(usr, "waveforms.usr.golden");

  const std::string csv = folder.Path("f.csv");
  // The comma in this label makes the writer quote its line in the CSV text, which a plain label
  // would not exercise.
  ASSERT_EQ(SaveUserWaveforms(plot, context, csv, 0, 1, "Gain, dB", 0, true), 0);
  ASSERT_EQ(SaveUserWaveforms(plot, context, csv, 0, 0, "V(OUT)", 0, true), 0);
  ExpectGolden(csv, "waveforms.csv.golden");
}

TEST_F(UserFileWriter, WaveformsReadBackByLabelGiveTheStoredPoints) {
  const std::string usr = folder.Path("f.usr");
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 0, "V(OUT)", 0, true), 0);
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 1, "Gain", 0, true), 0);
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 0, "Fine", 5, false), 0);
  // The expected X is T for each case, even for "Gain", which is plotted against V(IN) = 1, 2, 3,
  // because Read asks for T as the main X. "Fine" has a step of 1 ms / 4 = 0.25 ms with straight
  // lines between stored points: (0 + 2.5) / 2 = 1.25 and (2.5 - 1) / 2 = 0.75. The lower-case
  // "v(out)" shows that labels match without regard to case.
  struct Case {
    const char* label;
    std::vector<double> x, y;
  } cases[] = {
      {"v(out)", {0, 0.5e-3, 1e-3}, {0, 2.5, -1}},
      {"Gain", {0, 0.5e-3, 1e-3}, {0.25, -0.5, 4}},
      {"Fine", {0, 0.25e-3, 0.5e-3, 0.75e-3, 1e-3}, {0, 1.25, 2.5, 0.75, -1}},
  };
  for (const Case& c : cases) {
    const UserWaveformData d = Read(usr, c.label);
    ASSERT_TRUE(d.found) << c.label;
    ASSERT_EQ(d.count, static_cast<int>(c.x.size())) << c.label;
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_NEAR(d.mainX[i], c.x[i], 1e-12) << c.label << i;
      // Y takes two slots per point, real part first, for real curves too; point i is therefore at
      // 2 * i.
      EXPECT_NEAR(d.y[2 * i], c.y[i], 1e-9) << c.label << i;
    }
  }
  // The reader refuses ".CSV" files: they are written for other programs.
  const std::string csv = folder.Path("f.csv");
  ASSERT_EQ(SaveUserWaveforms(plot, context, csv, 0, 0, "V(OUT)", 0, true), 0);
  // Read also expects a result of 0, so a refused file counts as "not found" and not as an error.
  EXPECT_FALSE(Read(csv, "V(OUT)").found);
}

// An AC run's curve is written as complex values: the real and imaginary
// parts of Y that the run kept beside the plotted magnitude, read back as
// the same complex value.
TEST_F(UserFileWriter, AnACCurveIsWrittenAsItsComplexValues) {
  plot.analysisKind = kAnalysisAC;
  context->analysisKind = kAnalysisAC;
  // The store is set up again for columns 0 to 8; this test fills 1 to 8. The record keeps
  // lastPoint = 2 from SetUp, which matches the three frequencies below.
  plot.pointStore.columnCount = 9;
  ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
  PlotWaveform& c = plot.plotRecords[0];
  c.expressionText[0] = "F";
  c.expressionText[1] = "V(OUT)";
  c.axisMark[0] = 'F';
  c.xColumn = 1;
  c.yColumn = 2;
  // The six auxiliary columns are 3 to 8, in the order listed in the next comment, so the real
  // part of Y comes from column 7 and the imaginary part from column 8.
  for (int k = 0; k < 6; ++k) c.auxColumns[k] = 3 + k;
  // X re, X real, Y real, X im, Y re, Y im; the plotted X and Y.
  const double f[] = {10, 100, 1000}, re[] = {0.6, 0.28, -0.5}, im[] = {-0.8, -0.96, 0};
  for (int i = 0; i < 3; ++i) {
    // The magnitudes are 1, 1 and 0.5, while the real parts are 0.6, 0.28 and -0.5. A writer that
    // took the plotted Y would fail at every point.
    const double mag = std::hypot(re[i], im[i]), zero = 0;
    // Only the first element names its type; the other braces convert to that same pair of int and
    // double.
    for (const auto& [column, value] : {std::pair{1, f[i]}, {2, mag}, {3, f[i]}, {4, f[i]}, {5, mag}, {6, zero},
                                        {7, re[i]}, {8, im[i]}})
      plot.SetPointValue(context, column, i, &value);
  }
  const std::string usr = folder.Path("ac.usr");
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 0, "V(OUT)", 0, true), 0);
  EXPECT_NE(ReadBytes(usr).find("Format=Complex"), std::string::npos) << ReadBytes(usr);
  CTextFile file;
  ASSERT_EQ(file.OpenInputText(usr.c_str()), 0);
  // Built by hand because Read asks for T, while this run's main X is F.
  UserWaveformRequest request;
  request.label = "V(OUT)";
  request.mainX = "F";
  UserWaveformData d;
  ASSERT_EQ(ReadUserWaveform(file, nullptr, request, d), 0);
  ASSERT_TRUE(d.found);
  ASSERT_EQ(d.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(d.mainX[static_cast<std::size_t>(i)], f[i], 1e-9) << i;
    EXPECT_NEAR(d.y[static_cast<std::size_t>(2 * i)], re[i], 1e-9) << i;
    EXPECT_NEAR(d.y[static_cast<std::size_t>(2 * i + 1)], im[i], 1e-9) << i;
  }
}

TEST_F(UserFileWriter, SavingAgainReplacesTheSectionAndRemovingLeavesTheHeader) {
  const std::string usr = folder.Path("f.usr");
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 0, "A", 0, true), 0);
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 1, "B", 0, true), 0);
  // "a" replaces "A" because labels compare without regard to case, and the section takes the new
  // spelling. It is saved from the other curve, so its first Y is 0.25 where the old section had
  // 0; the read below tells the two apart.
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 1, "a", 0, true), 0);
  std::string text = ReadBytes(usr);
  EXPECT_EQ(UserFileWaveformNames(text, false), (std::vector<std::string>{"B", "a"}));
  // The new section is at the end and is the one read.
  EXPECT_LT(text.find("Label=B"), text.find("Label=a"));
  EXPECT_EQ(text.find("Label=A"), std::string::npos);
  EXPECT_NEAR(Read(usr, "A").y[0], 0.25, 1e-12);

  ASSERT_EQ(RemoveUserWaveform(plot, context, usr, "B", false), 0);
  ASSERT_EQ(RemoveUserWaveform(plot, context, usr, "A", false), 0);
  // Removing the last waveform keeps the file, with exactly the text of an empty one.
  EXPECT_EQ(ReadBytes(usr), UserFileHeaderText());

  // A quoted CSV label keeps its quotes when another waveform is removed.
  const std::string csv = folder.Path("f.csv");
  ASSERT_EQ(SaveUserWaveforms(plot, context, csv, 0, 1, "Gain, dB", 0, true), 0);
  ASSERT_EQ(SaveUserWaveforms(plot, context, csv, 0, 0, "Out", 0, true), 0);
  ASSERT_EQ(RemoveUserWaveform(plot, context, csv, "Out", false), 0);
  text = ReadBytes(csv);
  // Quotes go round the whole line, key included, and only where the value has a comma: V(A,B) is
  // quoted and V(IN) is not.
  EXPECT_NE(text.find("\n\"Label=Gain, dB\"\nLabelX=V(IN)\n\"LabelY=V(A,B)\"\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Out"), std::string::npos);
  EXPECT_EQ(UserFileWaveformNames(text, true), (std::vector<std::string>{"Gain, dB"}));
}

TEST_F(UserFileWriter, ForeignFilesAreNotRewritten) {
  const std::string bad = folder.Write("v.usr", "[Main]\nFileType=USR\nVersion=2.01\nProgram=Orvane\n[Menu]\n");
  // The file-level call returns the "already reported" code, while the text-level call below hands
  // back the specific reason, kHeaderMismatch.
  EXPECT_EQ(RemoveUserWaveform(plot, context, bad, "A", false), kErrAlreadyReported);
  EXPECT_EQ(ReadBytes(bad), "[Main]\nFileType=USR\nVersion=2.01\nProgram=Orvane\n[Menu]\n");
  std::string out;
  EXPECT_EQ(RemoveUserWaveformText("[Main]\nFileType=USR\nVersion=1.00\n", false, "A", false, out),
            kHeaderMismatch);
  // A branch the run does not have writes nothing.
  EXPECT_EQ(SaveUserWaveforms(plot, context, folder.Path("n.usr"), 3, 0, "A", 0, true), kErrAlreadyReported);
  // The fixture has only branch 0, so index 3 must be refused before the file is created.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("n.usr")));
}

TEST_F(UserFileWriter, PickedWaveformsAreDeletedAndMarkedCurvesSavedAfterTheRun) {
  const std::string usr = folder.Path("f.usr");
  for (const char* name : {"A", "B", "C"}) ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 0, name, 0, true), 0);
  doubles::ScriptedDialogs dialogs;
  std::string caption;
  // Stands in for the user's picks. The selection holds zero-based indexes into the items, so 0
  // and 2 delete A and C and leave B. If the dialog were not opened, the caption would stay empty
  // and its check below would fail.
  dialogs.editList = [&](ListSelectRequest& r) {
    caption = r.caption;
    EXPECT_EQ(r.templateId, 12207);
    EXPECT_EQ(r.helpId, 15730);
    EXPECT_EQ(r.items, (std::vector<std::string>{"A", "B", "C"}));
    r.selection = {0, 2};
  };
  Services::SetDialogs(&dialogs);
  EXPECT_EQ(DeleteUserWaveform(plot, context, usr), 0);
  // The dialogs object is local to this test, so the service must not keep a pointer to it.
  Services::SetDialogs(nullptr);
  EXPECT_EQ(caption, "Delete Waveform");
  EXPECT_EQ(UserFileWaveformNames(ReadBytes(usr), false), (std::vector<std::string>{"B"}));

  // After a run the marked curves go to the document's waveform file; a
  // marked curve without points is only noted.
  plot.plotRecords[0].saveMark = 1;
  // The blanks round the name are trimmed when it becomes the label, as the name list below shows.
  plot.plotRecords[0].saveName = "  Out  ";
  plot.plotRecords[0].savePoints = 3;
  plot.plotRecords[1].saveMark = 1;
  bool zero = false;
  // A marked curve without points sets the flag but does not make the call fail, and the other
  // curve is still written.
  EXPECT_TRUE(SaveMarkedWaveforms(plot, context, folder.Path("m.usr"), &zero));
  EXPECT_TRUE(zero);
  EXPECT_EQ(UserFileWaveformNames(ReadBytes(folder.Path("m.usr")), false), (std::vector<std::string>{"Out"}));
  WriteRunWaveforms(plot, folder.Path("run.wav"), true);
  EXPECT_EQ(ReadBytes(folder.Path("run.wav")).substr(0, 4), "RIFF");
}

TEST_F(UserFileWriter, MenusListTheWaveformsAsCurveReferences) {
  const std::string usr = folder.Path("f.usr");
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 0, "V(OUT)", 0, true), 0);
  WaveformMenuTarget single;
  // With neither menus nor a list to fill, a file's only waveform is returned by name. Once the
  // file holds two, the result is empty.
  EXPECT_EQ(ListUserFileWaveforms(context, usr, single), "V(OUT)");
  ASSERT_EQ(SaveUserWaveforms(plot, context, usr, 0, 1, "Gain", 0, true), 0);
  int id = 100;
  WaveformMenuTarget menus;
  menus.commandId = &id;
  EXPECT_EQ(ListUserFileWaveforms(context, usr, menus), "");
  ASSERT_TRUE(menus.curveX && menus.curveY);
  ASSERT_EQ(menus.curveY->items.size(), 2u);
  // The stem is the path cut at its first point.
  const std::string stem = folder.Path("f");
  EXPECT_EQ(menus.curveX->items[0].text, "CurveX(\"" + stem + "\",\"V(OUT)\")");
  EXPECT_EQ(menus.curveY->items[1].text, "CurveY(\"" + stem + "\",\"Gain\")");
  // Two waveforms in two menus make four items; numbered from 100, they end at 103.
  EXPECT_EQ(menus.curveY->items[1].commandId, 103);
  std::vector<std::string> combo;
  WaveformMenuTarget box;
  box.combo = &combo;
  EXPECT_EQ(ListUserFileWaveforms(context, usr, box), "");
  // A combo box receives the bare labels, not the CurveX and CurveY references of the menus.
  EXPECT_EQ(combo, (std::vector<std::string>{"V(OUT)", "Gain"}));
}

TEST_F(UserFileWriter, TheDataFoldersListTheirWaveformFilesNineToAColumn) {
  const std::string saved = PathSetting(kPathData);
  SetPathSetting(kPathData, folder.Path(""));
  // Ten files is one more than a column holds, the smallest number that shows a column break.
  for (int i = 0; i < 10; ++i) {
    const std::string name = "w" + std::to_string(i) + ".usr";
    ASSERT_EQ(SaveUserWaveforms(plot, context, folder.Path(name), 0, 0, "V(OUT)", 0, true), 0);
  }
  folder.Write("notes.txt", "not a waveform file\n");
  int id = 0;
  const std::unique_ptr<WaveformMenu> menu = ListWaveformFiles(context, 156, nullptr, &id);
  std::vector<std::string> combo;
  ListWaveformFiles(context, 16, &combo, &id);
  std::vector<std::string> wavOnly;
  ListWaveformFiles(context, 154, &wavOnly, &id);
  // The setting is global and is put back before the checks below, since a failing ASSERT leaves
  // the test at once.
  SetPathSetting(kPathData, saved);

  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_EQ(menu->items[0].text, "CurveX");
  EXPECT_EQ(menu->items[1].text, "CurveY");
  const WaveformMenu& files = *menu->items[1].submenu;
  ASSERT_EQ(files.items.size(), 10u);
  EXPECT_EQ(files.items[0].text, "w0.usr");
  EXPECT_FALSE(files.items[8].columnBreak);
  EXPECT_TRUE(files.items[9].columnBreak);  // the tenth file opens a column
  ASSERT_TRUE(files.items[3].submenu);
  // A file found through the data folder is referred to by its stem alone, "w3", whereas a listing
  // by full path keeps the folder in the reference.
  EXPECT_EQ(files.items[3].submenu->items.at(0).text, "CurveY(\"w3\",\"V(OUT)\")");
  EXPECT_EQ(combo.size(), 10u);
  EXPECT_TRUE(wavOnly.empty());
}

}  // namespace
}  // namespace orvx
