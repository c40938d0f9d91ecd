// The workbook writer over a recording backend (cell names, the first
// failure winning, error texts, sheet counts), the .xlsx backend read back
// from the written file, and the table writer in text and workbook mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors/math_error.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "plots/workbook/excel_workbook.h"
#include "plots/workbook/table_output.h"

namespace orvx {
namespace {

// Records every call as one line; fails the call whose number is failAt.
class RecordingWorkbook final : public IWorkbookBackend {
 public:
  // The caller passes in the log, so the recorded lines outlive the backend, which the writer owns
  // and destroys. Tests can therefore compare the whole log after a CTableOutput has gone out of
  // scope.
  explicit RecordingWorkbook(std::vector<std::string>* log, int sheetsDefault = 3) : log(*log) {
    sheetsInNew = sheetsDefault;
  }
  std::vector<std::string>& log;
  int sheetsInNew;
  int sheets = 0;
  // Matched against the start of the recorded line, so "Number" fails every numeric cell write
  // while "Number B2" would fail just the writes to that cell.
  std::string failOn;  // a call whose line starts with this throws
  std::string failText = "Disk full";

  // Throws before the push, so a failing call leaves no line in the log. The empty check matters:
  // an empty prefix matches at position 0 of any line, and without the check every call would
  // throw.
  void Note(const std::string& line) {
    if (!failOn.empty() && line.rfind(failOn, 0) == 0) throw WorkbookFailure(failText);
    log.push_back(line);
  }
  bool Start() override { return true; }
  void SetVisible(bool v) override { Note(std::string("Visible ") + (v ? "1" : "0")); }
  int SheetsInNewWorkbook() override { return sheetsInNew; }
  // Changes the default only after Note has returned, so a failure injected here leaves the count
  // as it was.
  void SetSheetsInNewWorkbook(int n) override {
    Note("SheetsInNew " + std::to_string(n));
    sheetsInNew = n;
  }
  bool AddWorkbook() override {
    // Takes the sheet count from the default in force at this moment. An "Add 2" line thus proves
    // that the default was set before the workbook was added, not after.
    sheets = sheetsInNew;
    Note("Add " + std::to_string(sheets));
    return true;
  }
  int SheetCount() override { return sheets; }
  void SelectSheet(int i) override { Note("Sheet " + std::to_string(i)); }
  void SetSheetName(const std::string& n) override { Note("Name " + n); }
  void SetValueText(const std::string& r, const std::string& t) override { Note("Text " + r + " " + t); }
  void SetValueFormula(const std::string& r, const std::string& t) override {
    Note("Formula " + r + " " + t);
  }
  void SetValueNumber(const std::string& r, double v) override {
    // 17 significant digits tell any two doubles apart, so a value that lost precision on its way
    // here would show. Test values such as 0.5 and 0.25 are exact in binary and print short; 0.1
    // would print as 0.10000000000000001.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    Note("Number " + r + " " + text);
  }
  void SetHorizontalAlignment(const std::string& r, std::int32_t a) override {
    Note("Align " + r + " " + std::to_string(a));
  }
  void SetColumnWidth(const std::string& r, double w) override {
    Note("Width " + r + " " + std::to_string(w));
  }
  double GetColumnWidth(const std::string& r) override {
    Note("GetWidth " + r);
    // Not zero, so that a width that really came from the backend differs from the 0 that the
    // writer returns once an error is recorded.
    return 12.5;
  }
  void AutoFitEntireColumn(const std::string& r) override { Note("AutoFit " + r); }
  void SetBorderWeight(const std::string& r, int edge, std::int16_t w) override {
    Note("Border " + r + " " + std::to_string(edge) + " " + std::to_string(w));
  }
  void SetUserControl(bool on) override { Note(std::string("UserControl ") + (on ? "1" : "0")); }
};

// Puts the recorder in place of the real backend and a recording host in place of message boxes. A
// test sets its switches first and then creates the book, because the factory reads them when it
// is called.
class WorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    // Copies failOn and failText into the new backend, so changing them later does not affect a
    // book that already exists. A null result stands for a machine without a spreadsheet program.
    SetWorkbookBackendFactory([this]() -> std::unique_ptr<IWorkbookBackend> {
      if (unavailable) return nullptr;
      auto b = std::make_unique<RecordingWorkbook>(&log);
      b->failOn = failOn;
      b->failText = failText;
      return b;
    });
  }
  void TearDown() override {
    // The factory lambda holds this fixture's pointer and the report host is one of its members,
    // so both must be unhooked before the fixture is destroyed.
    SetWorkbookBackendFactory(nullptr);
    Services::SetReportHost(nullptr);
  }
  doubles::RecordingReportHost host;
  std::vector<std::string> log;
  bool unavailable = false;
  std::string failOn, failText = "Disk full";
};

// Column names count in base 26 without a zero digit, which puts the risk at the carries: 26 is
// still Z and 27 is AA, 52 = 1 * 26 + 26 gives AZ, and 702 = 26 * 26 + 26 gives ZZ, the last name
// of two letters.
TEST(WorkbookNames, ColumnsCellsAndRanges) {
  const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"},
                                               {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
  for (const auto& [column, name] : cases) EXPECT_EQ(CMSExcel::ColumnName(column), name) << column;
  EXPECT_EQ(CMSExcel::CellName(2, 7), "B7");
  // The arguments go column before row for both corners: column 1, row 3 to column 4, row 3.
  EXPECT_EQ(CMSExcel::RangeName(1, 3, 4, 3), "A3:D3");
}

TEST_F(WorkbookTest, NewBookHasTheAskedSheetsAndRestoresTheUsersDefault) {
  CMSExcel excel;
  ASSERT_EQ(excel.NewExcelBook(false, 2), 1);
  // The order is the point here: the default goes to 2, the book is added, and the default returns
  // to the 3 it had before. Without the last step the user's later workbooks would open with two
  // sheets.
  EXPECT_EQ(log,
            (std::vector<std::string>{"Visible 0", "SheetsInNew 2", "Add 2", "SheetsInNew 3", "Sheet 1"}));
  log.clear();
  excel.SetSheet(3);  // above the count: ignored, no error
  excel.SetSheet(2);
  excel.SetSheetName(".Measure");
  excel.SetText(27, 1, kXlLeft, nullptr, std::string("100%s"));  // never a format
  // A double goes out as a number and not as text, and the log expects the raw 0.25 whatever the
  // display format is.
  excel.SetText(52, 2, kXlRight, "#,##0", 0.25);
  // 61398 does not fit a signed 16-bit weight and arrives as 61398 - 65536 = -4138. The one call
  // becomes four, one for each outer edge, in the order 7, 10, 9, 8.
  excel.SetExcelBorderWidth(1, 3, 4, 4, 61398);
  // Takes the first column, the last column and then the row, unlike the border call above, so 1,
  // 4, 3 means A3:D3.
  excel.CenterAcrossSelection(1, 4, 3);
  // A whole column is addressed through its cell in row 1, here ZZ1.
  EXPECT_DOUBLE_EQ(excel.GetColumnWidth(702), 12.5);
  excel.AutoFitExcelColumn(3);
  EXPECT_TRUE(excel.errorText.empty());
  EXPECT_EQ(log,
            (std::vector<std::string>{"Sheet 2", "Name .Measure", "Text AA1 100%s", "Align AA1 -4131",
                                      "Number AZ2 0.25", "Align AZ2 -4152", "Border A3:D4 7 -4138",
                                      "Border A3:D4 10 -4138", "Border A3:D4 9 -4138", "Border A3:D4 8 -4138",
                                      "Align A3:D3 7", "GetWidth ZZ1", "AutoFit C1"}));
}

TEST_F(WorkbookTest, FirstFailureIsStickyUntilMadeVisible) {
  // Must be set before NewExcelBook, which is where the backend gets its copy.
  failOn = "Number";
  CMSExcel excel;
  ASSERT_EQ(excel.NewExcelBook(false, 1), 1);
  excel.SetText(1, 1, kXlLeft, nullptr, 1.5);
  EXPECT_EQ(excel.errorText, "Disk full");
  log.clear();
  // With an error recorded, the calls from here on must not reach the backend at all: the cleared
  // log stays empty, and the width reads as 0 instead of the recorder's 12.5.
  excel.SetText(1, 2, kXlLeft, nullptr, std::string("later"));
  excel.SetColumnWidth(1, 10);
  excel.SetExcelBorderWidth(1, 1, 2, 2, kXlMedium);
  EXPECT_EQ(excel.GetColumnWidth(1), 0);
  EXPECT_TRUE(log.empty());
  ReportExcelError(excel.errorText);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs.back().text.find("While saving to Excel:\nDisk full"), std::string::npos)
      << host.dialogs.back().text;
  // Making the book visible also clears the recorded error.
  excel.MakeVisible();
  EXPECT_TRUE(excel.errorText.empty());
}

// A leading "#E" is a marker and is cut off; what remains is the message, or "Error" if nothing
// remains. "#W" is not treated that way and stays in the text.
TEST_F(WorkbookTest, ErrorTextsOfExceptions) {
  struct Case {
    const char* thrown;
    const char* recorded;
  } cases[] = {
      {"#E", "Error"}, {"#EBad cell", "Bad cell"}, {"#WOnly a warning", "#WOnly a warning"}, {"", "Error"}};
  for (const Case& c : cases) {
    // A new writer for each case, because a recorded error would keep the next one from being
    // stored.
    CMSExcel excel;
    const CMathErrorStr e(c.thrown, 15060, 0);
    excel.SetError(&e);
    EXPECT_EQ(excel.errorText, c.recorded) << c.thrown;
  }
  CMSExcel excel;
  excel.SetError(nullptr);
  EXPECT_EQ(excel.errorText, "Error");
}

// The two layers react differently to a missing program: CMSExcel returns 0 and records no error,
// while CTableOutput sets its result code and puts up the dialog.
TEST_F(WorkbookTest, NoSpreadsheetProgramGivesMessage7500) {
  unavailable = true;
  {
    CMSExcel excel;
    EXPECT_EQ(excel.NewExcelBook(false, 1), 0);
    EXPECT_TRUE(excel.errorText.empty());
  }
  EXPECT_TRUE(log.empty());
  CTableOutput out(kTableOutputWorkbook, "", ',');
  EXPECT_EQ(out.result, 15055);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs[0].text.find("No spreadsheet program could be started"), std::string::npos)
      << host.dialogs[0].text;
}

// Follows the cell position through the calls: NextColumn moves right, NewLine returns to column A
// one row down. A name goes to the left-aligned cell A and its value to B, a number aligned right
// but a value given as text aligned left, even when it reads "0".
TEST_F(WorkbookTest, TableOutputFillsCellsRowByRow) {
  {
    CTableOutput out(kTableOutputWorkbook, nullptr, ',');
    ASSERT_EQ(out.result, 0);
    out.SetSheetName("");  // keeps the default name
    out.SetSheetName("Report");
    out.WriteCell("a", kXlLeft);
    out.NextColumn();
    out.WriteCell("b", kXlCenter);
    out.NewLine();
    out.WriteNameNumber("Is", 0.5);
    out.NewLine();
    out.WriteNameValue("Vt", "0");
    out.AutoFitColumn(2);
    out.ShowResult();
    out.ReportErrors();
  }
  const std::vector<std::string> expected = {
      "Visible 0",      "SheetsInNew 1",  "Add 1",          "SheetsInNew 3",  "Sheet 1",
      "Name Report",    "Text A1 a",      "Align A1 -4131", "Text B1 b",      "Align B1 -4108",
      "Text A2 Is",     "Align A2 -4131", "Number B2 0.5",  "Align B2 -4152", "Text A3 Vt",
      "Align A3 -4131", "Text B3 0",      "Align B3 -4131", "AutoFit B1",     "Visible 1"};
  // Compared after the table is destroyed, so the list also shows that destruction adds no call
  // after "Visible 1".
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(host.dialogs.empty());
}

// Mode 0 is neither text nor workbook: the calls must be harmless, and even the given path must
// not create a file.
TEST_F(WorkbookTest, TableOutputOfOtherModesDoesNothing) {
  CTableOutput out(0, "never.txt", ',');
  out.WriteNameNumber("x", 1);
  out.NewLine();
  out.ShowResult();
  out.ReportErrors();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_FALSE(std::filesystem::exists("never.txt"));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(WorkbookTest, TableOutputTextModeWritesDelimitedLines) {
  const auto dir = testing::MakePrivateFolder("orvx_table_output_test");
  const std::string path = (dir / "report.txt").string();
  {
    CTableOutput out(kTableOutputText, path.c_str(), ',');
    ASSERT_EQ(out.result, 0);
    out.WriteNameNumber("Is", 0.5);
    out.NewLine();
    // A third has no finite decimal form, so the expected text pins the number of digits written:
    // sixteen.
    out.WriteNameNumber("Third", 1.0 / 3);
    out.NewLine();
    out.WriteCell("a", kXlLeft);
    out.NextColumn();
    out.WriteCell("b", kXlLeft);
    out.NewLine();
    EXPECT_FALSE(std::filesystem::exists(path)) << "the file takes its place only when shown";
    out.ShowResult();
    out.ReportErrors();
  }
  std::string text = ReadAll(path);
  std::erase(text, '\r');  // text streams end lines in CR LF
  EXPECT_EQ(text, "Is,0.5\nThird,0.3333333333333333\na,b\n");
  EXPECT_TRUE(host.dialogs.empty());

  {
    // Writes over the same path with another delimiter. There is no NewLine, so the expected text
    // ends without a line break, and the first table's lines must be gone.
    CTableOutput unshown(kTableOutputText, path.c_str(), ';');
    unshown.WriteNameValue("R1", "1k");
  }
  text = ReadAll(path);
  std::erase(text, '\r');
  EXPECT_EQ(text, "R1;1k") << "a table never shown is still closed and kept";

  // The parent folder does not exist, so the file cannot be created. The two tables before this
  // one raised no dialog, hence the count of one.
  CTableOutput bad(kTableOutputText, (dir / "missing" / "x.txt").string().c_str(), ',');
  EXPECT_EQ(bad.result, 15055);
  EXPECT_EQ(host.dialogs.size(), 1u);
  std::filesystem::remove_all(dir);
}

// Reads one member of the written .xlsx (a zip) back.
std::string ZipMember(const std::string& path, const char* member) {
  // Error output is discarded, so a missing interpreter, file or member yields an empty string,
  // and the searches in the caller then fail.
  const std::string command =
      "python3 -c 'import sys, zipfile; "
      "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())' '" +
      path + "' " + member + " 2>/dev/null";
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

TEST_F(WorkbookTest, XlsxBackendWritesAWorkbookFile) {
  // Removes the recorder that SetUp installed, so that the writer uses its own .xlsx backend.
  SetWorkbookBackendFactory(nullptr);
  // A fresh folder: the check below counts every file in it, so a folder
  // shared with another run of this test would count that run's files too.
  const auto dir = testing::MakePrivateFolder("orvx_xlsx_test");
  SetWorkbookFolder(dir.string());
  std::string opened;
  // Keeps the path instead of opening the file in a program.
  SetWorkbookOpener([&](const std::string& path) { opened = path; });
  {
    CMSExcel excel;
    ASSERT_EQ(excel.NewExcelBook(false, 2), 1);
    excel.SetSheetName("Performance");
    excel.SetText(1, 1, kXlLeft, nullptr, std::string("Function"));
    excel.SetText(2, 1, kXlLeft, nullptr, std::string("v(out)"));
    excel.SetText(1, 2, kXlLeft, nullptr, std::string("Average"));
    excel.SetText(2, 2, kXlRight, nullptr, 2.5);
    // The leading "=" marks a formula for the writer but is not stored: the file holds SUM(B2:B2)
    // inside its f element.
    excel.SetFormula(2, 3, kXlRight, nullptr, "=SUM(B2:B2)");
    // A text that only looks like a formula (a part's attribute value) stays text.
    excel.SetText(2, 4, kXlLeft, nullptr, std::string("=HYPERLINK(\"x\")"));
    excel.AutoFitExcelColumn(1);
    excel.SetSheet(2);
    // Square brackets are not allowed in a worksheet name. The sheet keeps its default name,
    // Sheet2, and the file is still written although an error is recorded.
    excel.SetSheetName("bad[name]");
    EXPECT_NE(excel.errorText.find("Invalid worksheet name"), std::string::npos) << excel.errorText;
  }
  // The opener refers to a local variable of this test, so it must not stay installed after the
  // test ends.
  SetWorkbookOpener(nullptr);
  SetWorkbookFolder("");
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened, LastWrittenWorkbook());
  const std::string book = ZipMember(opened, "xl/workbook.xml");
  EXPECT_NE(book.find("name=\"Performance\""), std::string::npos) << book;
  EXPECT_NE(book.find("name=\"Sheet2\""), std::string::npos) << book;
  const std::string sheet = ZipMember(opened, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<c r=\"B2\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<v>2.5</v>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<f>SUM(B2:B2)</f>"), std::string::npos) << sheet;
  // Text cells refer to the shared strings, so the word could stand in this sheet only as a
  // formula. An empty sheet text would pass this check too, but then the three before it fail.
  EXPECT_EQ(sheet.find("HYPERLINK"), std::string::npos) << sheet;
  const std::string strings = ZipMember(opened, "xl/sharedStrings.xml");
  for (const char* text : {"Function", "v(out)", "Average"})
    EXPECT_NE(strings.find(text), std::string::npos) << text;
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvx
