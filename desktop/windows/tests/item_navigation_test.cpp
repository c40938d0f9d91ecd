// Info on a part: a digital definition looked for in the circuit's own Text
// and Info pages before the libraries, and where a model found is shown.
#include "desktop/windows/documents/item_navigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/source_names/source_names.h"
#include "engine/context/documents.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

TEST(CircuitTextDefinitionTest, FirstTextPageWithTheNameGivesPageAndLine) {
  std::unique_ptr<CCTDoc> doc(NewCTDocument(kKindSpiceText));
  ASSERT_NE(doc, nullptr);
  CThread* c = GetDocThread(doc.get());
  ASSERT_EQ(c->SetSectionCount(2), 0);
  const char* texts[2][2] = {
      {"* drawing page", "* stimulus\r\n.MODEL CLK_MOD UGATE\r\n"},
      {"R1 1 0 1k\n.subckt counter4 a b\n.ends\n.model clk_mod ugate (tplh=1n)\n",
       "* second copy\n.SUBCKT COUNTER4 A B\n"},
  };
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(c->SetPageCount(s, 2), 0);
    for (int p = 0; p < 2; ++p) {
      const bool text = !(s == 0 && p == 0);  // the first page is a schematic page
      CircuitPage& page = c->sections[s].pages[p];
      ASSERT_EQ(page.SetType(kKindSpiceText, text ? kPageText : kPageSchematic, "Page"), 0);
      if (!page.textWindow) page.textWindow = CircuitServices::TextEdits().NewTextEdit();
      page.textWindow->SetText(texts[s][p]);
    }
  }
  struct Case {
    const char* name;
    bool found;
    int section, page, line;
  } cases[] = {
      {"CLK_MOD", true, 0, 1, 2},   // a schematic page's text is not searched
      {"Counter4", true, 1, 0, 2},  // the first page in order, without regard to case
      {"COUNTER", false, -1, -1, 0},
      {"", false, -1, -1, 0},
  };
  for (const Case& k : cases) {
    CircuitTextDefinition place;
    EXPECT_EQ(FindCircuitTextDefinition(*c, k.name, place), k.found) << k.name;
    EXPECT_EQ(place.section, k.section) << k.name;
    EXPECT_EQ(place.page, k.page) << k.name;
    EXPECT_EQ(place.line, k.line) << k.name;
  }
}

// Where a generated model statement is shown follows its source place: a
// text line (with its file and 1-based line), a binary library, a grid text;
// a part's own attribute has no place to show.
TEST(ModelPlaceTest, SourcePlaceKindsGiveWhatIsShown) {
  const int library = AddSourceName("/libs/models.lbr");
  GridTextItem* text = reinterpret_cast<GridTextItem*>(0x1000);
  struct Case {
    PlaceRecord place;
    ModelPlaceShown::Kind kind;
    const char* file;
    int line;
  } cases[] = {
      {{kPlaceTextLine, 1, PlaceItemWord(7), 0, 1, 0, library},
       ModelPlaceShown::kTextLine,
       "/libs/models.lbr",
       7},
      {{kPlaceTextLine, 1, PlaceItemWord(3), 0, 1, 0, -1}, ModelPlaceShown::kTextLine, "", 3},
      {{kModelPlaceLibrary, 1, nullptr, 0, 0, 0, library}, ModelPlaceShown::kLibrary, "/libs/models.lbr", 0},
      {{kPlaceGridText, 1, text, 0, 2, 0, -1}, ModelPlaceShown::kGridText, "", 0},
      {{kPlaceDrawingItem, 1, nullptr, 0, 0, 0, -1}, ModelPlaceShown::kNone, "", 0},
  };
  for (const Case& k : cases) {
    const ModelPlaceShown shown = ModelPlaceOf(k.place);
    EXPECT_EQ(shown.kind, k.kind) << k.place.placeKind;
    EXPECT_EQ(shown.file, k.file) << k.place.placeKind;
    EXPECT_EQ(shown.line, k.line) << k.place.placeKind;
    EXPECT_EQ(shown.page, k.place.page) << k.place.placeKind;
  }
  EXPECT_EQ(ModelPlaceOf(cases[3].place).item, text);
}

}  // namespace
}  // namespace orvx
