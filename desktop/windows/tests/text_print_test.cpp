// Printing text pages through a recording printer: lines split into text
// and comment colours, the header and footer parts and macros, the sheets a
// page needs, and which pages of a document print.
#include "desktop/windows/documents/text_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/printing.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/windows/tests/recording_printer.h"

namespace orvx {
namespace {

using Calls = std::vector<std::string>;

// Fifty body lines a sheet under the default two-line header and one-line
// footer: 53 lines of 13 + 2 pixels, at 300 dpi.
const std::map<int, int> kSheetCaps = {{kCapLogPixelsX, 300},     {kCapLogPixelsY, 300},
                                       {kCapHorzRes, 2400},       {kCapVertRes, 795},
                                       {kCapPhysicalHeight, 845}, {kCapPhysicalOffsetY, 25},
                                       {kCapPhysicalWidth, 2550}, {kCapPhysicalOffsetX, 75}};

class TextPrintTest : public QtAppTest {
 protected:
  void SetUp() override {
    SetPrintHost(&host);
    Services::SetReportHost(&reports);
    CircuitServices::SetTextEdits(&editors);
    TextPrintHeaderFooter() = TextPrintTexts{};
    SetForceBlackAndWhitePrint(false);
    PrintOptions() = PrintPageOptions{};
    ASSERT_TRUE(doc.OnNewDocument());
  }
  void TearDown() override {
    doc.OnCloseDocument();
    SetPrintHost(nullptr);
    TextPrintHeaderFooter() = TextPrintTexts{};
    PrintOptions() = PrintPageOptions{};
  }
  CircuitPage& Page(int page) { return *doc.TextPage(0, page); }
  void SetText(int page, const std::string& text) {
    dynamic_cast<TextPageEditor*>(Page(page).textWindow)->SetText(text);
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(host.log.begin(), host.log.end(), call));
  }
  bool Logged(const std::string& call) const { return Count(call) > 0; }

  ScopedServicesReset services;
  ScopedCircuitServicesReset circuitServices;
  doubles::RecordingReportHost reports;
  TextPageEditorFactory editors;
  testing::RecordingPrintHost host{kSheetCaps};
  CTxtDoc doc;
};

TEST(TextPrintParts, LinesSplitIntoTextAndComment) {
  struct Case {
    const char* line;
    const char* main;
    const char* comment;
  };
  const Case cases[] = {
      {"R1 1 0 1k ; load", "R1 1 0 1k ", "; load"},
      {" \t* a remark", "   ", "* a remark"},  // the tab is two blanks
      {"R1 1 0 {2*3}", "R1 1 0 {2*3}", ""},    // an asterisk after text starts nothing
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const PrintLineParts parts = SplitPrintLine(c.line);
    EXPECT_EQ(parts.main, c.main) << c.line;
    EXPECT_EQ(parts.comment, c.comment) << c.line;
  }
  EXPECT_EQ(SplitPrintLine(std::string(600, 'x')).main.size(), 499u);
}

TEST(TextPrintParts, HeaderFooterPartsAndMacros) {
  const HeaderFooterParts parts = SplitHeaderFooterLine("left$>right$|mid $x");
  EXPECT_EQ(parts.left, "left");
  EXPECT_EQ(parts.right, "right");
  EXPECT_EQ(parts.centre, "mid $x");  // "$" before another character is kept
  EXPECT_EQ(ExpandTextPrintMacros("$|Page $Page of $MAXPAGE", 3, 5), "$|Page 3 of 5");
  EXPECT_EQ(HeaderFooterLineCount(""), 0);
  EXPECT_EQ(HeaderFooterLineCount("$|Page $Page"), 1);
  EXPECT_EQ(HeaderFooterLineCount("$<$user\\n$company"), 2);
  EXPECT_EQ(TextSheetCount(120, 50), 3);
  EXPECT_EQ(TextSheetCount(100, 50), 2);
  EXPECT_EQ(TextSheetCount(0, 50), 0);
}

// 120 lines at 50 a sheet: three sheets, the footer's page number centred
// on each, the remark of a line in the comment colour right after its text.
TEST_F(TextPrintTest, APagePrintsOnItsSheetsWithHeaderAndFooter) {
  std::string text = "R1 1 0 1k ; load\r\n";
  for (int i = 1; i < 120; ++i) text += "L" + std::to_string(i) + "\r\n";
  SetText(0, text);
  Page(0).display.textFont.colour = 0x000080;
  Page(0).display.commentColor = 0x008000;
  TextPrintHeaderFooter().header = "";
  EXPECT_EQ(PrintTextPage(nullptr, Page(0), false), 1);
  EXPECT_EQ(host.dialogs, 1);
  // Without a header the body gets its lines: 795 / 15 - 1 = 52 a sheet.
  EXPECT_EQ(Count("StartPage"), 3);
  EXPECT_EQ(Count("EndPage"), 3);
  EXPECT_TRUE(Logged("EndDoc"));
  // Pitch: (795 + 1 - 25 - 25) / 53; the text starts 0.7 inch in.
  const double pitch = 746.0 / 53;
  const int left = 210;
  EXPECT_TRUE(Logged("TextOut " + CRecordingDC::Xy(left, 0) + " R1 1 0 1k "));
  EXPECT_TRUE(Logged("TextOut " + CRecordingDC::Xy(left + 6 * 10, 0) + " ; load"));
  const auto textColour =
      std::find(host.log.begin(), host.log.end(), "TextOut " + CRecordingDC::Xy(left, 0) + " R1 1 0 1k ");
  ASSERT_NE(textColour, host.log.end());
  EXPECT_EQ(*(textColour + 1), "SetTextColor " + CRecordingDC::Hex(0x008000));
  // Line 53 is the first of the second sheet, at the top again.
  EXPECT_TRUE(Logged("TextOut " + CRecordingDC::Xy(left, 0) + " L52"));
  const int footerY = static_cast<int>(52 * pitch);
  const std::string footer = "Page 3";
  EXPECT_TRUE(
      Logged("TextOut " + CRecordingDC::Xy((2400 - left - 6 * 6) / 2 + left, footerY) + " " + footer));
}

// The preview lays a sheet out as the printer would: the same sheet count,
// the footer of the sheet shown, held to the last sheet.
TEST_F(TextPrintTest, PreviewShowsOneSheetOfThoseThatPrint) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "L" + std::to_string(i) + "\r\n";
  SetText(0, text);
  CRecordingDC printer(kDeviceRasterPrinter);
  printer.caps = kSheetCaps;
  Calls shown;
  CRecordingDC sample(kDeviceRasterDisplay);
  sample.sink = &shown;
  sample.caps = {{kCapLogPixelsX, 96}, {kCapLogPixelsY, 96}};
  CDrawContext ctx(&sample);
  EXPECT_EQ(PreviewTextPage(ctx, printer, Page(0), 1, {10, 5, 250, 300}, 310), 3);
  const auto drew = [&](const std::string& part) {
    return std::any_of(shown.begin(), shown.end(),
                       [&](const std::string& call) { return call.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(drew(" Page 2"));
  EXPECT_FALSE(drew(" Page 1"));
  EXPECT_FALSE(drew("StartPage"));
  shown.clear();
  EXPECT_EQ(PreviewTextPage(ctx, printer, Page(0), 7, {10, 5, 250, 300}, 310), 3);
  EXPECT_TRUE(drew(" Page 3"));
}

// Black and white reaches the text and comment colours of a printed page,
// not only its background; a job that does not start is no success.
TEST_F(TextPrintTest, ColourOptionsAndAFailedStart) {
  SetText(0, "R1 1 0 1k ; load\r\n");
  Page(0).display.textFont.colour = 0x000080;
  Page(0).display.commentColor = 0x008000;
  SetExclusivePrintOption(kExclusiveOptionFirst, true);
  EXPECT_EQ(PrintTextPage(nullptr, Page(0), true), 1);
  EXPECT_FALSE(Logged("SetTextColor " + CRecordingDC::Hex(0x000080)));
  EXPECT_FALSE(Logged("SetTextColor " + CRecordingDC::Hex(0x008000)));
  EXPECT_TRUE(Logged("SetTextColor " + CRecordingDC::Hex(0x000000)));
  host.log.clear();
  host.startDocResult = 0;
  EXPECT_EQ(PrintTextPage(nullptr, Page(0), true), 0);
  EXPECT_FALSE(Logged("StartPage"));
}

TEST_F(TextPrintTest, CancelledRangeAndEmptyPagesPrintNothing) {
  EXPECT_EQ(PrintTextPage(nullptr, Page(0), false), 0);  // no lines
  EXPECT_EQ(host.dialogs, 0);
  SetText(0, "R1 1 0 1k\r\n");
  host.answer = kIdCancel;
  EXPECT_EQ(PrintTextPage(nullptr, Page(0), false), 1);
  EXPECT_FALSE(Logged("StartDoc"));
}

// The document's pages: only those marked for printing, without the range
// dialog; a page index prints that page whatever its mark.
TEST_F(TextPrintTest, MarkedPagesOfTheDocumentPrint) {
  TextPrintHeaderFooter().header = "";  // the first body line at the top
  SetText(0, "R1 1 0 1k\r\n");
  SetText(1, "info\r\n");
  Page(0).Print = 1;
  Page(1).Print = 0;
  EXPECT_EQ(PrintTextPages(nullptr, doc, -1, -1), 1);
  EXPECT_EQ(host.dialogs, 0);
  EXPECT_EQ(Count("StartPage"), 1);
  EXPECT_FALSE(Logged("TextOut " + CRecordingDC::Xy(210, 0) + " info"));
  EXPECT_EQ(PrintTextPages(nullptr, doc, 0, 1), 1);
  EXPECT_TRUE(Logged("TextOut " + CRecordingDC::Xy(210, 0) + " info"));
}

}  // namespace
}  // namespace orvx
