// The attribute texts' colour-and-font sheet offscreen: every attribute of
// a part listed by name with the given one shown, edits kept per entry,
// the page default given to the marked entries, and Cancel putting every
// descriptor back.
#include "desktop/schematic_render/color_font_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "circuit/tests/circuit_fixture.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// A fixture whose one part carries three attributes with the same font and colour, so that a value
// that differs after a test can only come from what the sheet did to that entry.
class ColorFontSheetTest : public QtAppTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use doc and part
    // without checking them again.
    doc.reset(NewCircuitDocument());
    ASSERT_TRUE(doc);
    part = doc->circuit.NewComponent();
    for (const char* name : {"PART", "VALUE", "MODEL"}) {
      AttributeNode* a = AddAttribute(part);
      ASSERT_EQ(SetIndex(a, AttrName(name)), 0);
      a->font.SetDefault();
      a->font.height = -13;
      a->font.colour = 0x0000FF;
    }
  }
  // Walks i links from the head, so i must stay within the three attributes that SetUp makes;
  // nothing here checks for the end of the list. The attributes come in the order they were added:
  // 0 PART, 1 VALUE, 2 MODEL.
  AttributeNode* Attribute(int i) const {
    CNode* n = part->attributes.head;
    while (i-- > 0) n = n->next;
    return static_cast<AttributeNode*>(n);
  }
  // Typing is simulated in two steps: setEditText fills the combo, then the handler is called
  // directly, because no key press ends the edit here.
  static void EnterSize(CColorFontPage& page, const char* points) {
    page.Combo(kFontSizeCombo)->setEditText(points);
    page.OnSizeEntered();
  }
  testing_support::DocPtr doc;
  ComponentItem* part = nullptr;
};

TEST_F(ColorFontSheetTest, ListsTheAttributesAndOkStoresEachEntrysEdits) {
  CColorFontSheet sheet("Attribute Fonts", nullptr, nullptr, part, kAttrIdValue);
  sheet.Initialize();
  EXPECT_EQ(sheet.windowTitle().toStdString(), "Attribute Fonts");
  EXPECT_TRUE(sheet.Button(kSheetApplyId)->isHidden());
  CColorFontPageAtt& page = *sheet.Page();
  ASSERT_EQ(page.Entries().size(), 3u);
  EXPECT_EQ(page.Entries()[2].name, "MODEL");
  EXPECT_EQ(page.CurrentEntry(), 1) << "the given attribute is shown";
  EXPECT_TRUE(page.findChild<QWidget*>("1349") == nullptr || page.findChild<QWidget*>("1349")->isHidden());
  // The size is entered for entry 1 and the colour for entry 2, so moving to another entry must
  // not lose the first edit.
  EnterSize(page, "20");
  page.SelectEntry(2);
  page.SetColour(0x00FF00);
  sheet.accept();
  // 20 * 96 / 72 is 26.67, cut to 26; the height is stored negative.
  EXPECT_EQ(Attribute(1)->font.height, -26);  // 20 points at 96 dpi
  EXPECT_EQ(Attribute(2)->font.colour, 0x00FF00u);
  EXPECT_EQ(Attribute(2)->font.height, -13);
  EXPECT_EQ(Attribute(0)->font.height, -13);
}

// Opened over a circuit view, the page default is the attribute font of
// the page the view shows.
TEST_F(ColorFontSheetTest, PageDefaultOfAViewIsItsShownPagesAttributeFont) {
  CCirThread& circuit = doc->circuit;
  CircuitPage* shown = circuit.GetPage(circuit.GetCurrentSection(), circuit.GetCurrentPageIndex());
  ASSERT_NE(shown, nullptr);
  shown->display.attributeFont.SetDefault();
  shown->display.attributeFont.height = -40;
  CCirView view(&circuit);
  CColorFontSheet sheet("Attribute Fonts", nullptr, &view, part, kAttrIdValue);
  sheet.Initialize();
  // Only entry 1 is marked. Attribute 0 must therefore keep -13 while attribute 1 takes the page's
  // -40.
  sheet.Page()->MarkEntry(1, true);
  sheet.Page()->OnPageDefault();
  // Read before the sheet closes: the page default reaches the descriptors at once, not only on
  // OK.
  EXPECT_EQ(Attribute(1)->font.height, -40);
  EXPECT_EQ(Attribute(0)->font.height, -13);
  sheet.reject();
}

TEST_F(ColorFontSheetTest, PageDefaultGoesToTheMarkedEntriesAndCancelRestoresAll) {
  FontDesc pageFont;
  pageFont.SetDefault();
  pageFont.height = -40;
  CColorFontSheet sheet("Attribute Fonts", nullptr, nullptr, part, kAttrIdValue);
  // Stands in for a view, as none is passed. The lambda refers to pageFont, which is declared
  // before the sheet and so outlives it.
  sheet.Page()->pageAttributeFont = [&] { return std::optional<FontDesc>(pageFont); };
  sheet.Initialize();
  CColorFontPageAtt& page = *sheet.Page();
  page.MarkEntry(0, true);
  page.MarkEntry(1, true);
  page.OnPageDefault();
  EXPECT_EQ(Attribute(0)->font.height, -40);
  EXPECT_EQ(Attribute(1)->font.height, -40);
  EXPECT_EQ(Attribute(2)->font.height, -13);
  EXPECT_EQ(Attribute(0)->font.colour, 0x0000FFu) << "the colour stays";
  // Entry 2 was not marked, so it is changed by another route; Cancel then has both changed
  // heights and a changed colour to put back.
  page.SelectEntry(2);
  page.SetColour(0x00FF00);
  sheet.reject();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Attribute(i)->font.height, -13) << i;
    EXPECT_EQ(Attribute(i)->font.colour, 0x0000FFu) << i;
  }

  // Without a part the single text object is listed.
  FontDesc text;
  text.SetDefault();
  CColorFontSheet single("Text", nullptr, nullptr, nullptr, 0, &text);
  single.Initialize();
  ASSERT_EQ(single.Page()->Entries().size(), 1u);
  EXPECT_EQ(single.Page()->CurrentEntry(), 0);
}

}  // namespace
}  // namespace orvx
