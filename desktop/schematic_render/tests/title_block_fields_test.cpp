// The shown values of a title block's fields: macros expanded for the page,
// sheets not applying to a block with one title, and the shadows put into
// the shape's texts.
#include "desktop/schematic_render/title_block_fields.h"

#include <gtest/gtest.h>

#include "circuit/attributes.h"

namespace orvx {
namespace {

struct Block {
  Block() {
    InitStandAloneItem(&item, kItemGraphicObject);
    item.objectType = kObjectTitleBlock;
  }
  ~Block() { DestroyStandAloneItem(&item); }
  GraphicObjectItem item{};
};

TEST(TitleBlockFields, ShadowsHoldTheExpandedValuesTheShapeShows) {
  Block b;
  GraphicObjectItem* block = &b.item;
  SetAttribute(block, LookupAttributeIndex("NAME"), "Blk");
  SetAttribute(block, LookupAttributeIndex("#TITLE"), "Amp $page/$maxpage sheet $sheet");
  SetAttribute(block, LookupAttributeIndex("#DESIGNED"), "");
  SetAttribute(block, AttrName("#Field1"), "plain");
  SetAttribute(block, AttrName("#Field10"), "ten");
  PageMacroPlace place;
  place.page = 1, place.pageCount = 2, place.sheet = 3, place.sheetCount = 4;
  ExpandTitleBlockFields(nullptr, block, place, false);
  EXPECT_EQ(ShadowName("#TITLE"), "# TITLE");
  EXPECT_STREQ(GetAttributeText(block, AttrName("# TITLE")), "Amp 2/2 sheet 3");
  EXPECT_EQ(SubstituteTitleBlockFields(*block, "#TITLE by [#DESIGNED] #field1"),
            "Amp 2/2 sheet 3 by [] plain");
  // #Field1 comes first and is a prefix of #Field10: the order decides.
  EXPECT_EQ(SubstituteTitleBlockFields(*block, "#Field10"), "plain0");

  // One title for the whole printout: sheets do not apply; only the sheet
  // fields are refreshed sheet by sheet.
  block->oneTitle = 1;
  place.page = 0;
  ExpandTitleBlockFields(nullptr, block, place, true);
  EXPECT_STREQ(GetAttributeText(block, AttrName("# TITLE")), "Amp 1/2 sheet NA");

  // A field removed takes its shadow along.
  block->attributes.RemoveAndFree(FindAttribute(block, AttrName("#Field1")));
  ExpandTitleBlockFields(nullptr, block, place, false);
  EXPECT_EQ(FindAttribute(block, AttrName("# Field1")), nullptr);
}

}  // namespace
}  // namespace orvx
