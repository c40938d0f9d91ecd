// What the path-delay dialog does to the schematic and the printer: the
// route between the parts of a path over the page's wires, and the printed
// pages' layout.
// The circuit's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
#include "circuit/cir_thread.h"
#include "circuit/tests/schematic_builder.h"
// clang-format off
#include "desktop/windows/analysis/path_delay_open.h"
#include "desktop/schematic_render/cir_draw_view.h"
// clang-format on

#include <gtest/gtest.h>

namespace orvx {
namespace {

bool OnPath(const DrawingItem* item) { return (item->style.flags & kItemDigitalPath) != 0; }

TEST(PathDelayHighlight, MarksThePartsAndTheWiresBetweenThem) {
  CCirThread circuit;
  ASSERT_EQ(circuit.SetSectionCount(1), 0);
  ASSERT_GE(circuit.AddPage(0, kPageSchematic, "Page 1", false), 0);
  testing_support::SchematicBuilder b(circuit);
  DrawingItem* r1 = b.Resistor(0, 0);
  DrawingItem* r2 = b.Resistor(10, 0);
  DrawingItem* r3 = b.Resistor(30, 0);
  DrawingItem* a = b.Wire(4, 0, 7, 0);
  DrawingItem* c = b.Wire(7, 0, 10, 0);
  DrawingItem* branch = b.Wire(7, 0, 7, 5);  // a side branch of the same node
  DrawingItem* other = b.Wire(14, 0, 30, 0);
  ASSERT_EQ(b.Number(), 0);

  HighlightPath(circuit, 0, 0, {r1, r2});
  for (const DrawingItem* item : {r1, r2, a, c}) EXPECT_TRUE(OnPath(item));
  for (const DrawingItem* item : {r3, branch, other}) EXPECT_FALSE(OnPath(item));

  // A new path clears the old marks; a wire on another page is no route.
  other->place.page = 1;
  HighlightPath(circuit, 0, 0, {r2, r3});
  for (const DrawingItem* item : {r2, r3}) EXPECT_TRUE(OnPath(item));
  for (const DrawingItem* item : {r1, a, c, other}) EXPECT_FALSE(OnPath(item));
  EXPECT_TRUE(TraceRoute(circuit, 0, 0, {32, 0}, {200, 200}).empty());
}

TEST(PathDelayPrint, PagesStartWithTheirNumberAndBreakLongPathsAtABlank) {
  std::vector<PathRowTexts> rows;
  rows.push_back({"0000", "U1 U2 U3 ", "1n", "2n"});
  rows.push_back({"0001", "U1 LONGNAME ", "3n", "4n"});
  rows.push_back({"0002", "U9 ", "5n", "6n"});
  // One unit per character; the page leaves the path 9 characters.
  auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
  const std::vector<PrintedPage> pages = LayOutPathDelayPages(rows, "amp.cir", 32, 5, width);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0][0][0].text, "Page 1   amp.cir");
  EXPECT_EQ(pages[1][0][0].text, "Page 2   amp.cir");
  ASSERT_EQ(pages[0][1].size(), 4u);
  EXPECT_EQ(pages[0][1][1].text, "Path");
  EXPECT_EQ(pages[0][1][1].x, 9);   // after "XX-Delay "
  EXPECT_EQ(pages[0][1][2].x, 18);  // the path column is 9 wide
  EXPECT_EQ(pages[0][1][3].x, 27);
  // Row 0 fits; row 1 breaks after "U1 ", "LONGNAME " fits alone.
  EXPECT_EQ(pages[0][2][1].text, "U1 U2 U3 ");
  EXPECT_EQ(pages[0][3][1].text, "U1 ");
  EXPECT_EQ(pages[0][3][2].text, "3n");
  ASSERT_EQ(pages[0][4].size(), 1u);
  EXPECT_EQ(pages[0][4][0].text, "LONGNAME ");
  EXPECT_EQ(pages[1][2][0].text, "0002");
  EXPECT_TRUE(LayOutPathDelayPages({}, "amp.cir", 32, 5, width).empty());
}

}  // namespace
}  // namespace orvx
