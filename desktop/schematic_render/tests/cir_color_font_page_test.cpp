// The circuit's colour and font pages offscreen: each page type lists its
// own elements, each bound to its own display slot; the page chooser keeps
// the chosen element across page types; Apply to All Pages reaches every
// page of the kind; Cancel puts every page back.
#include "desktop/schematic_render/cir_color_font_page.h"
#include "desktop/schematic_render/cir_prop_sheet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <set>

#include "circuit/cir_thread.h"
#include "circuit/tests/circuit_fixture.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class CirColorFontPageTest : public QtAppTest {};

TEST_F(CirColorFontPageTest, EachPageTypeListsItsElementsOnDistinctSlots) {
  struct Case {
    std::int32_t type;
    bool grid;
    std::size_t count;
    bool textDocument = false;
  };
  for (const Case c : {Case{kPageSchematic, false, 31}, Case{kPageText, false, 7}, Case{kPageInfo, false, 7},
                       Case{kPageSchematic, true, 1}, Case{kPageText, true, 0}, Case{kPageText, false, 8, true},
                       Case{kPageText, true, 0, true}}) {
    const std::vector<CirElementRow> rows = PageElementRows(c.type, c.grid, c.textDocument);
    EXPECT_EQ(rows.size(), c.count) << c.type << " " << c.grid;
    CircuitDisplaySettings display{};
    std::set<const void*> seen;
    for (const CirElementRow& r : rows) {
      const CirElementSlot s = DisplaySlot(display, r.slot);
      const void* p = s.font ? static_cast<const void*>(s.font) : static_cast<const void*>(s.colour);
      EXPECT_NE(p, nullptr) << r.name;
      EXPECT_EQ(s.font != nullptr, (r.flags & 2) != 0) << r.name;
      EXPECT_TRUE(seen.insert(p).second) << r.name << " shares a slot";
    }
  }
  // Only the schematic background may be a picture.
  for (const CirElementRow& r : PageElementRows(kPageSchematic, false))
    EXPECT_EQ((r.flags & 0x80) != 0, r.id == 19156) << r.name;
  for (const CirElementRow& r : PageElementRows(kPageText, false)) EXPECT_EQ(r.flags & 0x80, 0) << r.name;
}

TEST_F(CirColorFontPageTest, PageChooserApplyToAllAndCancel) {
  testing_support::DocPtr doc(NewCircuitDocument());
  ASSERT_TRUE(doc);
  CCirThread& c = doc->circuit;
  // The pages cut off go with their texts and editors.
  for (int p = 3; p < c.GetPageCount(0); ++p) c.GetPage(0, p)->Free();
  ASSERT_EQ(c.SetPageCount(0, 3), 0);
  ASSERT_EQ(c.GetPage(0, 0)->SetType(1, kPageSchematic, "Main"), 0);
  ASSERT_EQ(c.GetPage(0, 1)->SetType(1, kPageSchematic, "Second"), 0);
  ASSERT_EQ(c.GetPage(0, 2)->SetType(1, kPageText, "Text"), 0);
  for (int p = 0; p < 3; ++p) {
    c.GetPage(0, p)->display.wireColor = 0x111111;
    c.GetPage(0, p)->display.searchColor = 0x222222;
  }
  {
    CCirPropSheet sheet(doc.get(), nullptr);
    sheet.Initialize();
    CCirColorFontPage& page = *sheet.ColourPage();
    auto* chooser = page.findChild<QComboBox*>("2349");
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->count(), 3);
    EXPECT_EQ(chooser->itemText(1), "Second") << "one section: page names alone";
    auto* list = page.findChild<QListWidget*>("1010");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 31);
    page.SelectElementById(19111);
    page.SetColour(0x00FF00);
    page.OnApplyAllPages();
    page.SelectElementById(19131);
    chooser->setCurrentIndex(2);
    EXPECT_EQ(list->count(), 7);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "Search") << "kept across page types";
    page.SetColour(0x333333);
    sheet.accept();
  }
  EXPECT_EQ(c.GetPage(0, 1)->display.wireColor, 0x00FF00u);
  EXPECT_EQ(c.GetPage(0, 2)->display.searchColor, 0x333333u);
  EXPECT_EQ(c.GetPage(0, 0)->display.searchColor, 0x222222u);
  {
    CCirPropSheet sheet(doc.get(), nullptr);
    sheet.Initialize();
    sheet.ColourPage()->SelectElementById(19111);
    sheet.ColourPage()->SetColour(0xABCDEF);
    sheet.ColourPage()->OnApplyAllPages();
    sheet.reject();
  }
  for (int p = 0; p < 2; ++p) EXPECT_EQ(c.GetPage(0, p)->display.wireColor, 0x00FF00u) << p;

  // Save as Default gives the schematic defaults the page's wire colour;
  // Defaults brings them back after a change.
  CircuitEnvironment& env = CircuitServices::Environment();
  const CircuitDisplaySettings kept = env.schematicPageDefaults;
  {
    CCirPropSheet sheet(doc.get(), nullptr);
    sheet.Initialize();
    sheet.ColourPage()->OnSaveAsDefault();
    EXPECT_EQ(env.schematicPageDefaults.wireColor, 0x00FF00u);
    sheet.ColourPage()->SelectElementById(19111);
    sheet.ColourPage()->SetColour(0x123456);
    sheet.ColourPage()->OnDefaults();
    sheet.accept();
  }
  EXPECT_EQ(c.GetPage(0, 0)->display.wireColor, 0x00FF00u);
  env.schematicPageDefaults = kept;
}

}  // namespace
}  // namespace orvx
