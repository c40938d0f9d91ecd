// The scale rules of schematic printing (sheets a page needs, the fit scale,
// one scale for all pages, the sheet mapped onto the device) and the header
// and footer texts of the text print sheet in their stored and edited forms.
#include "desktop/windows/documents/schematic_print.h"

#include <gtest/gtest.h>

#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "desktop/windows/documents/text_print_sheet.h"

namespace orvx {
namespace {

TEST(SchematicPrintRules, SheetsOfAPageRoundUpEachWay) {
  struct Case {
    int right, bottom, columns, rows;
  };
  // Sheets of 200 x 100 drawing units.
  const Case cases[] = {
      {300, 250, 2, 3},  // 1.5 x 2.5 sheets: 6, row by row
      {440, 110, 3, 2},  // 2.2 x 1.1 sheets: "1 of 6"
      {400, 100, 2, 1},  // exactly two sheets across
      {0, 0, 1, 1},      // an empty page still shows one sheet
  };
  for (const Case& c : cases) {
    const SheetGrid grid = SheetsOfExtent(c.right, c.bottom, 200, 100);
    EXPECT_EQ(grid.columns, c.columns) << c.right;
    EXPECT_EQ(grid.rows, c.rows) << c.bottom;
  }
  EXPECT_EQ(SheetsOfExtent(300, 250, 0, 100).columns, 0);  // no printer sheet: none
}

TEST(SchematicPrintRules, TheLargerSideOfTheSheetFillsTheDevice) {
  int window = 0, viewport = 0;
  MapSheetOntoDevice(400, 100, 800, 800, &window, &viewport);  // wider than the device's shape
  EXPECT_EQ(window, 400);
  EXPECT_EQ(viewport, 800);
  MapSheetOntoDevice(100, 400, 800, 800, &window, &viewport);
  EXPECT_EQ(window, 400);
  EXPECT_EQ(viewport, 800);
}

// A 300 dpi printer with 2400 x 3000 printable pixels on a 96 dpi screen:
// one sheet holds 768 x 960 drawing units at 100 %.
PrintSheetMetrics Printer() {
  PrintSheetMetrics m;
  m.printerDpiX = m.printerDpiY = 300;
  m.printableWidth = 2400;
  m.printableHeight = 3000;
  m.screenDpiX = m.screenDpiY = 96;
  return m;
}

TEST(SchematicPrintRules, FitAndSameScale) {
  std::unique_ptr<CCirDoc> doc(NewCircuitDocument());
  ASSERT_TRUE(doc);
  CCirThread& c = doc->circuit;
  ASSERT_GE(c.AddPage(0, kPageSchematic, "Second", false), 0);
  CircuitPage* first = &c.sections[0].pages[0];
  const int second = c.sections[0].pageCount - 1;
  CircuitPage* other = &c.sections[0].pages[second];
  ASSERT_EQ(first->Type, kPageSchematic);
  // Fitted: the page's width of 1535 + 1 units needs twice the sheet's 768.
  first->extentRect = {0, 0, 1535, 100};
  first->PrinterScale = -1;
  EXPECT_DOUBLE_EQ(PageFitScale(*first, Printer()), 2.0);
  EXPECT_DOUBLE_EQ(GetPrintScale(*doc, Printer(), 0, 0), 2.0);
  // Its own scale otherwise; 0 means 100 %.
  other->PrinterScale = 0.5;
  EXPECT_DOUBLE_EQ(GetPrintScale(*doc, Printer(), 0, second), 0.5);
  other->PrinterScale = 0;
  EXPECT_DOUBLE_EQ(GetPrintScale(*doc, Printer(), 0, second), 1.0);
  // One scale for all: the largest any page needs, for every page.
  other->PrinterScale = 0.5;
  doc->printSameScale = 1;
  EXPECT_DOUBLE_EQ(GetPrintScale(*doc, Printer(), 0, second), 2.0);
  SetPrintScaleOfAllPages(*doc, 0.25);
  EXPECT_DOUBLE_EQ(first->PrinterScale, 0.25);
  EXPECT_DOUBLE_EQ(other->PrinterScale, 0.25);
  for (int p = 0; p < c.sections[0].pageCount; ++p)
    if (IsTextPageType(c.sections[0].pages[p].Type)) {
      EXPECT_NE(c.sections[0].pages[p].PrinterScale, 0.25);
    }
}

TEST(TextPrintSheetTexts, StoredLineBreaksShowAsBreaksAndBack) {
  EXPECT_EQ(DecodeLineBreaks("$<$user\\n$company"), "$<$user\r\n$company");
  EXPECT_EQ(EncodeLineBreaks("$<$user\r\n$company"), "$<$user\\n$company");
  EXPECT_EQ(EncodeLineBreaks("a\nb"), "a\\nb");  // the edit box's own breaks
  EXPECT_EQ(EncodeLineBreaks(DecodeLineBreaks("$|Page $Page")), "$|Page $Page");
  EXPECT_EQ(DecodeLineBreaks(""), "");
}

}  // namespace
}  // namespace orvx
