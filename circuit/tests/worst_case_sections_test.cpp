// The worst-case blocks and the tolerance table: their defaults, the
// format keys, the container operations, and their circuit-file sections
// across target versions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/worst_case_settings.h"
#include "core/errors/math_error.h"
#include "core/profile/profile_names.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

TEST(WorstCaseSettings, DefaultsAndFormatKeys) {
  WorstCaseSettings block;
  // The entries follow the flag numbers, and a mismatch prints the number of the flag concerned.
  const int on[] = {1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1};
  for (int flag = 0; flag < kWorstCaseFlagCount; ++flag) EXPECT_EQ(block.Flag(flag), on[flag] != 0) << flag;
  EXPECT_EQ(block.sortColumn, 11);
  const char* defaults[] = {"3", "2F", "3", "3E", "3E", "3E", "3", "2F"};
  for (int i = 0; i < kWorstCaseFormatCount; ++i) {
    EXPECT_STREQ(block.formats[i].text, defaults[i]);
    // Button numbers go up by 2 for each format, so format 4 belongs to 11542 + 2 * 4 = 11550.
    EXPECT_EQ(&block.FormatOfButton(11542 + 2 * i), &block.formats[i]);
  }
  // A number that is no format button gives format 0 and does not fail.
  EXPECT_EQ(&block.FormatOfButton(1), &block.formats[0]);

  // Keys match without regard to case. The result is 1 when the key was taken and 0 for an unknown
  // one, so a caller can go on to try other keys.
  EXPECT_EQ(block.ReadFormatKey("fmt_nominal", "5E"), 1);
  EXPECT_EQ(block.ReadFormatKey("FMT_PERCENT", "4"), 1);
  EXPECT_EQ(block.ReadFormatKey("FMT_OTHER", "4"), 0);
  EXPECT_STREQ(block.formats[0].text, "5E");
  EXPECT_STREQ(block.formats[7].text, "4");
  block.SetDefaultFormats();
  EXPECT_STREQ(block.formats[0].text, "3");
  EXPECT_STREQ(block.formats[7].text, "2F");
}

TEST(ToleranceTable, ContainerOperations) {
  ToleranceTable table(16);
  EXPECT_EQ(table.varWidth, 100);
  EXPECT_EQ(table.nominalWidth, 72);
  EXPECT_EQ(table.tolWidth, 152);
  EXPECT_EQ(table.AddInput("R1"), 0);
  EXPECT_EQ(table.AddInput("r1"), 0);  // names compare without case
  table.AddColumn();
  table.columns[0].name = "A";
  EXPECT_EQ(table.AddInput("R2"), 1);
  // The column was made while there was one input. Adding R2 gave it a second cell, which keeps
  // cell i of every column belonging to input i.
  ASSERT_EQ(table.columns[0].cells.size(), 2u);  // every column grows with the inputs

  ToleranceColumn b = table.columns[0];
  b.name = "B";
  // Two copies of B go in at the front, giving B, B, A. The next call adds another A behind them.
  table.InsertColumns(0, b, 2);
  table.InsertColumns(99, table.columns[2]);  // past the end: appended
  ASSERT_EQ(table.columns.size(), 4u);
  EXPECT_EQ(table.columns[0].name, "B");
  EXPECT_EQ(table.columns[2].name, "A");
  EXPECT_EQ(table.columns[3].name, "A");
  // The two middle columns, B and A, go, which leaves B, A.
  table.RemoveColumns(1, 2);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[1].name, "A");
  // The same call now reaches past the two columns left and throws.
  EXPECT_THROW(table.RemoveColumns(1, 2), CMathErrorStr);

  ToleranceTable copy;
  // Pushed straight into the list, because AddInput would return the existing R2 and not add it
  // twice. CopyFrom leaves out the empty and the repeated name, so the copy again has one cell per
  // distinct input.
  table.inputNames.push_back("");
  table.inputNames.push_back("R2");
  copy.CopyFrom(table);
  EXPECT_EQ(copy.inputNames, (std::vector<std::string>{"R1", "R2"}));
  EXPECT_EQ(copy.varWidth, 100);
  ASSERT_EQ(copy.columns.size(), 2u);
  EXPECT_EQ(copy.columns[0].cells.size(), 2u);
}

// The test is on the text and not on a parsed number: only signs, spaces and a plain zero count as
// zero, so "0%" and "x" are both non-zero. Cleaning trims spaces and takes off one leading minus,
// which turns "--1" into "-1".
TEST(ToleranceTable, ValueTextsOfTheCellDialog) {
  struct Case {
    const char* text;
    int nonZero;
  } cases[] = {{nullptr, 0}, {"", 0}, {" -0.0 ", 0}, {"+.0", 0}, {"0%", 1}, {"1", 1}, {"0.01", 1}, {"x", 1}};
  for (const Case& c : cases) EXPECT_EQ(HasNonZeroValue(c.text), c.nonZero) << (c.text ? c.text : "null");
  EXPECT_EQ(CleanToleranceText("-5%"), "5%");
  EXPECT_EQ(CleanToleranceText("  2 "), "2");
  EXPECT_EQ(CleanToleranceText("--1"), "-1");
}

TEST(WorstCaseDialogs, CellTextsAreCleanedAndBiasedOneWay) {
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  host.timeout = 5;
  // Refusing a cell reports through the host. The host is local to this test, so it is taken out
  // again at the end; otherwise the service would keep a dangling pointer.
  Services::SetReportHost(&host);
  ToleranceCell cell;
  // The order is negative, positive, random. A "0" on the positive side does not count as a second
  // direction, so 5% against 0 is accepted.
  std::string texts[3] = {"-5% ", "0", " 1"};
  EXPECT_EQ(AcceptToleranceCellTexts(texts, cell), 0);
  EXPECT_EQ(cell.Neg().text, "5%");
  EXPECT_EQ(cell.Pos().text, "0");
  EXPECT_EQ(cell.Rnd().text, "1");
  std::string both[3] = {"1", "-2", ""};
  EXPECT_EQ(AcceptToleranceCellTexts(both, cell), kMsgToleranceBothWays);
  EXPECT_EQ(both[1], "2");           // cleaned even when refused
  EXPECT_EQ(cell.Neg().text, "5%");  // the cell keeps what it had
  // One dialog in all, so the accepted call reported nothing.
  EXPECT_EQ(host.dialogs.size(), 1u);
  Services::SetReportHost(nullptr);
}

TEST(WorstCaseDialogs, ColumnListEditing) {
  ToleranceTable source;
  source.AddInput("R1");
  for (const char* name : {"A", "B", "C"}) {
    source.AddColumn();
    source.columns.back().name = name;
  }
  // The editor starts with the first column selected and its name in the edit field, and works on
  // its own copy of the table.
  ToleranceColumnEditor editor(source);
  EXPECT_EQ(editor.selected, 0);
  EXPECT_EQ(editor.nameEdit, "A");
  editor.Rename("Aging");
  editor.Drop(0, -1);  // to the end
  auto names = [&] {
    std::string all;
    for (const auto& c : editor.table.columns) all += c.name + ",";
    return all;
  };
  EXPECT_EQ(names(), "B,C,Aging,");
  // Taking B out from index 0 moves the later columns down by one, so target 2 becomes index 1 and
  // B lands between C and Aging.
  editor.Drop(0, 2);  // the source lay before the drop: one less
  EXPECT_EQ(names(), "C,B,Aging,");
  editor.Select(2);
  editor.Remove();  // the last line: the new last is selected
  EXPECT_EQ(editor.selected, 1);
  EXPECT_EQ(editor.nameEdit, "B");
  editor.Add();
  EXPECT_EQ(editor.selected, 2);
  EXPECT_TRUE(editor.nameEdit.empty());
  // The new column has no name yet but already holds a cell for the one input, R1.
  EXPECT_EQ(editor.table.columns[2].cells.size(), 1u);
  EXPECT_EQ(source.columns[0].name, "A");  // the opener's table until OK
  editor.Commit(source);
  EXPECT_EQ(source.columns.size(), 3u);
  editor.Select(-1);
  EXPECT_FALSE(editor.EditEnabled());

  WorstCaseSettings block;
  // Button 11550 is format 4. Formats 3 and 4 both start as "3E", so their labels differ only
  // through this change.
  SetFormatSpec(&block.FormatOfButton(11550), "7G");
  const auto labels = WorstCaseFormatLabels(block);
  ASSERT_EQ(labels.size(), 8u);
  EXPECT_EQ(labels[4], block.formats[4].GetLabel());
  EXPECT_NE(labels[4], labels[3]);
}

class WorstCaseSections : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_.reset(NewCircuitDocument());
    // The transient, AC and DC blocks belong to analysis documents and are read or written only
    // when these exist, so all three are made before each test.
    for (int kind = 0; kind < 3; ++kind) doc_->EnsureAnalysis(kind)->settingsPresent = 1;
  }
  // The version goes in as text, and the body follows directly in the same [Main] section until it
  // opens its own.
  int Load(const std::string& version, const std::string& body) {
    return LoadCircuitDocumentFromText(
        doc_.get(), "w.cir", "[Main]\r\nFileType=CIR\r\nVersion=" + version + "\r\n" + body, kOpenQuiet);
  }
  std::string Text(std::uint32_t version) {
    std::string text;
    EXPECT_EQ(WriteCircuitText(doc_.get(), version, &text), 0);
    return text;
  }
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The reference leads into doc_, so it dangles after doc_.reset; tests copy a block first if
  // they need it afterwards.
  WorstCaseSettings& Block(int target) { return doc_->fileSettings.worstCase[target]; }
  ToleranceTable& Table() { return doc_->fileSettings.tolerances; }
  std::unique_ptr<CCirDoc> doc_;
};

TEST_F(WorstCaseSections, OlderTargetsGetOutputsOnly) {
  // Twelve outputs with an empty one at index 3 leave eleven to write.
  for (int n = 0; n < 12; ++n)
    Block(kWcTargetDcOp).outputs.push_back(n == 3 ? "" : "V(" + std::to_string(n) + ")");
  Block(kWcTargetDcOp).SetFlag(kWcInUse, true);
  Block(kWcTargetAC).SetFlag(kWcInUse, true);
  Table().AddInput("R1");
  Table().AddColumn();

  const std::string v9 = Text(FileVersion(9, 0));
  EXPECT_EQ(Count(v9, "[WorstCase]"), 1u);  // no analysis-document blocks
  // A 9.0 target takes ten outputs, counted without the empty one: V(0) to V(2) and V(4) to V(10).
  // V(11) is dropped here but written for 10.0.
  EXPECT_EQ(Count(v9, "Output="), 10u);
  EXPECT_NE(v9.find("Analysis=DC OP\r\nOutput=V(0)\r\n"), std::string::npos);
  EXPECT_NE(v9.find("Output=V(10)\r\nMultiple=1\r\nParameter Type=Component\r\n"), std::string::npos);
  for (const char* absent : {"Do SENS", "FMT_", "SortColumn", "[WCTolerance]"})
    EXPECT_EQ(v9.find(absent), std::string::npos) << absent;

  const std::string v10 = Text(FileVersion(10, 0));
  EXPECT_EQ(Count(v10, "Output="), 11u);
  // A 5.20 target gets no block at all, although one is in use.
  EXPECT_EQ(Text(FileVersion(5, 20)).find("[WorstCase]"), std::string::npos);
}

TEST_F(WorstCaseSections, CurrentTargetsRoundTrip) {
  WorstCaseSettings& ac = Block(kWcTargetAC);
  ac.SetFlag(kWcInUse, true);
  ac.outputs = {"Gain", "Phase"};
  ac.SetFlag(kWcExcel, true);
  ac.SetFlag(kWcDoSens, false);
  ac.sortColumn = 5;
  SetFormatSpec(&ac.formats[kWcFormatSen], "6G");
  const std::string text = Text(kCircuitVersionCurrent);
  EXPECT_NE(text.find("[WorstCase]\r\nAnalysis=AC\r\nOutput=Gain\r\nOutput=Phase\r\nDo SENS=False\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("PRINT_Percent=True\r\nFMT_Nominal=3\r\n"), std::string::npos);
  // The sort column is written as its heading, not as a number, and reading finds column 5 from
  // that heading again.
  EXPECT_NE(text.find("SortColumn=EVA Min%\r\n"), std::string::npos);
  // The in-use flag has no key of its own. Only blocks in use are written, and reading a block for
  // an analysis sets the flag again.
  EXPECT_EQ(text.find("in use"), std::string::npos);
  EXPECT_EQ(Count(text, "[WorstCase]"), 1u);  // blocks not in use are not written

  // A copy, because ac refers into the document that the next line destroys.
  const WorstCaseSettings written = ac;
  doc_.reset(NewCircuitDocument());
  for (int kind = 0; kind < 3; ++kind) doc_->EnsureAnalysis(kind)->settingsPresent = 1;
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "w.cir", text, kOpenQuiet), 0);
  const WorstCaseSettings& back = Block(kWcTargetAC);
  EXPECT_TRUE(back.Flag(kWcInUse));
  EXPECT_EQ(back.outputs, written.outputs);
  EXPECT_TRUE(back.Flag(kWcExcel));
  EXPECT_FALSE(back.Flag(kWcDoSens));
  EXPECT_EQ(back.sortColumn, 5);
  EXPECT_STREQ(back.formats[kWcFormatSen].text, "6G");
  EXPECT_FALSE(Block(kWcTargetTransient).Flag(kWcInUse));
}

TEST_F(WorstCaseSections, ReadingRules) {
  // The first output comes before any analysis is named and "Noise" is no known target, so neither
  // reaches the DC OP block. The unknown key is passed over as well, and the load still returns 0.
  ASSERT_EQ(
      Load("11.01",
           "[WorstCase]\r\nOutput=lost\r\nAnalysis=Noise\r\nAnalysis=DC OP\r\nDo EVA=True\r\n"
           "Do EVAO=True\r\nSortColumn=Empfindlichkeit\r\nfmt_nominal=4E\r\nUnknown=1\r\nOutput=V(a)\r\n"
           "[WorstCase]\r\nAnalysis=DC\r\nSortColumn=13\r\n"
           "[WorstCase]\r\nAnalysis=Transient\r\nSortColumn=rss max%\r\n"),
      0);
  const WorstCaseSettings& op = Block(kWcTargetDcOp);
  EXPECT_TRUE(op.Flag(kWcInUse));
  EXPECT_EQ(op.outputs, std::vector<std::string>{"V(a)"});
  EXPECT_TRUE(op.Flag(kWcDoEva));
  EXPECT_FALSE(op.Flag(kWcDoEvao));  // EVA and EVAO never together
  EXPECT_EQ(op.sortColumn, 11);      // a heading no language knows keeps 11
  EXPECT_STREQ(op.formats[0].text, "4E");
  EXPECT_EQ(Block(kWcTargetDC).sortColumn, 13);        // a column number
  EXPECT_EQ(Block(kWcTargetTransient).sortColumn, 4);  // a heading without regard to case

  // Flags are keys of 11.0 files only; a document that does not exist
  // takes nothing.
  doc_.reset(NewCircuitDocument());
  doc_->EnsureAnalysis(kAnalysisTransient)->settingsPresent = 1;
  ASSERT_EQ(
      Load("10.00",
           "[WorstCase]\r\nAnalysis=DC OP\r\nDo SENS=False\r\n[WorstCase]\r\nAnalysis=AC\r\nOutput=x\r\n"),
      0);
  // The file says False, but a 10.00 file has no such key, so the default of on remains.
  EXPECT_TRUE(Block(kWcTargetDcOp).Flag(kWcDoSens));
  EXPECT_TRUE(Block(kWcTargetAC).outputs.empty());
  EXPECT_FALSE(Block(kWcTargetAC).Flag(kWcInUse));
}

TEST_F(WorstCaseSections, ToleranceTableRoundTrip) {
  // "Neg=1" comes before any column or input and so has no cell to go to. "r1" in the second
  // column is the R1 of the first. L1 is new there and gives the first column a third cell too.
  ASSERT_EQ(Load("11.01",
                 "[WCTolerance]\r\nVar Width=90\r\nNominal Width=60\r\nTol Width=70\r\nNeg=1\r\n"
                 "Tol Name=Aging\r\nCol Width=55\r\nInput Name=R1\r\nNeg=2%\r\nPos=0\r\nRandom=5\r\n"
                 "Input Name=C1\r\nRandom=0\r\n"
                 "Tol Name=Temp\r\nInput Name=r1\r\nRandom=-0.0\r\nInput Name=L1\r\nPos=3%\r\nRnd=1\r\n"),
            0);
  ToleranceTable& t = Table();
  EXPECT_EQ(t.varWidth, 90);
  EXPECT_EQ(t.inputNames, (std::vector<std::string>{"R1", "C1", "L1"}));
  ASSERT_EQ(t.columns.size(), 2u);
  EXPECT_EQ(t.columns[0].name, "Aging");
  EXPECT_EQ(t.columns[0].width, 55);
  ASSERT_EQ(t.columns[0].cells.size(), 3u);
  const ToleranceCell& r1 = t.columns[0].cells[0];
  EXPECT_EQ(r1.Neg().text, "2%");
  EXPECT_EQ(r1.Pos().text, "");  // Neg 2% with Pos 0: Pos emptied
  // A value under the key "Random" gets a percent sign, so 5 becomes "5%". A zero stays as it was
  // typed, as "0" and "-0.0" show, and under "Rnd" the 1 is kept without a sign.
  EXPECT_EQ(r1.Rnd().text, "5%");
  EXPECT_EQ(t.columns[0].cells[1].Rnd().text, "0");
  EXPECT_EQ(t.columns[1].cells[0].Rnd().text, "-0.0");
  EXPECT_EQ(t.columns[1].cells[2].Pos().text, "3%");
  EXPECT_EQ(t.columns[1].cells[2].Rnd().text, "1");

  const std::string text = Text(kCircuitVersionCurrent);
  // The emptied positive value writes no line, and the random value goes out as "Rnd" with its
  // sign, so reading it again adds nothing.
  EXPECT_NE(
      text.find("[WCTolerance]\r\nVar Width=90\r\nNominal Width=60\r\nTol Width=70\r\nTol Name=Aging\r\n"
                "Col Width=55\r\nInput Name=R1\r\nNeg=2%\r\nRnd=5%\r\nInput Name=C1\r\nRnd=0\r\n"),
      std::string::npos);
  EXPECT_EQ(Text(FileVersion(10, 0)).find("[WCTolerance]"), std::string::npos);
  // Copied because t refers into doc_, which is replaced before the comparison.
  const ToleranceTable before = t;
  // Read into a fresh table, the written one comes back unchanged.
  doc_.reset(NewCircuitDocument());
  // The new document has no analysis documents made for it, as the tolerance table does not depend
  // on them.
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "w.cir", text, kOpenQuiet), 0);
  EXPECT_EQ(Table().columns, before.columns);
  EXPECT_EQ(Table().inputNames, before.inputNames);

  // Written even without columns.
  doc_.reset(NewCircuitDocument());
  EXPECT_NE(Text(kCircuitVersionCurrent).find("[WCTolerance]\r\nVar Width="), std::string::npos);
}

}  // namespace
}  // namespace orvx
