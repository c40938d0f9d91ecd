/*
 * Checks the parts of the component search that need no window: the menu of recent components, the
 * choice of the first component to place, the result texts and the preview geometry. Definitions
 * are added to one empty library by a helper that also renews the name index. The recent list
 * belongs to the program's globals, so it is cleared before and after each test and its size is
 * set again.
 */
#include "schematic/library/component_find.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "catalog/program_globals.h"
#include "circuit/component_library.h"
#include "circuit/component_search.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "shell/prefs/shortcuts.h"
#include "shell/main_window/menu_builders.h"

namespace orvx {
namespace {

class ComponentFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    library_ = GetComponentLibrary(AddComponentLibrary(dir_.Path("parts.cmp").c_str()));
    ClearRecentComponents();
    // One test shrinks this list to 3, so the size can't be relied on from the test before.
    GetProgramGlobals().RecentList(kRecentComponents).SetSize(10);
  }
  void TearDown() override {
    ClearRecentComponents();
    RemoveAllLibraries();
  }
  ComponentDef* Def(const char* name, int type, const char* memo = "") {
    ComponentDef* def = library_->AddDef();
    def->name = name;
    def->type = type;
    def->memo = memo;
    // The index is rebuilt after the name is set, so that lookups by name find the new definition.
    library_->RebuildIndex();
    return def;
  }
  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  testing::ScratchFolder dir_;
  ComponentLibrary* library_ = nullptr;
};

// Puts each item's id into the text, with separators as "-" and id, so one comparison covers
// order, labels and commands.
std::vector<std::string> Texts(const MenuModel& menu) {
  std::vector<std::string> texts;
  for (const MenuItem& item : menu.items)
    texts.push_back((item.flags & kMenuSeparator) ? "-" + std::to_string(item.id) : item.text + "=" + std::to_string(item.id));
  return texts;
}

TEST_F(ComponentFindTest, RecentMenuAddsNumberedEntriesAndRebuildsThem) {
  // Added in reverse: the newest entry comes first, so A gets number 1 and id 17700.
  for (const char* name : {"E", "D", "C", "B", "A"}) AddRecentComponent(name);
  MenuModel menu;
  menu.items.push_back(MenuItem{"Find Component", 12411, nullptr, 0});
  RecentMenuState state;
  BuildRecentComponentsMenu(menu, state);
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Find Component=12411", "-17699", "&1 A=17700", "&2 B=17701",
                                                   "&3 C=17702", "&4 D=17703", "&5 E=17704"}));
  GetProgramGlobals().RecentList(kRecentComponents).SetSize(3);
  // The same state object is passed again, so the builder replaces its earlier entries and leaves
  // "Find Component" alone.
  BuildRecentComponentsMenu(menu, state);
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Find Component=12411", "-17699", "&1 A=17700", "&2 B=17701",
                                                   "&3 C=17702"}));
  ClearRecentComponents();
  BuildRecentComponentsMenu(menu, state);
  // With no recent entries the separator goes too.
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Find Component=12411"}));
}

// The newest usable recent component wins, then "Resistor", then the first definition.
TEST_F(ComponentFindTest, InitialComponentFallsBackToResistorThenTheFirst) {
  ComponentDef* first = Def("Cap", 3);
  EXPECT_EQ(SelectInitialComponent(), first);
  ComponentDef* resistor = Def("Resistor", 2);
  EXPECT_EQ(SelectInitialComponent(), resistor);
  ComponentDef* diode = Def("Diode", 5);
  Def("Short1", 14);
  AddRecentComponent("Short1");
  EXPECT_EQ(SelectInitialComponent(), resistor);  // a "Short" is never the part to place
  AddRecentComponent("Diode");
  EXPECT_EQ(SelectInitialComponent(), diode);
  std::string label;
  EXPECT_EQ(GetRecentComponent(kRecentComponentFirst, &label), diode);
  EXPECT_EQ(GetRecentComponent(kRecentComponentFirst + 5, &label), nullptr);
  AddRecentComponent("Gone");
  // "Gone" is the newest name but has no definition, so the lookup gives null and does not move on
  // to Diode.
  EXPECT_EQ(GetRecentComponent(kRecentComponentFirst, &label), nullptr);
}

TEST_F(ComponentFindTest, ResultLinesAndTheWrittenFile) {
  const ComponentDef* plain = Def("R1", 2);
  const ComponentDef* noted = Def("LM741", 49, "Op amp");
  EXPECT_EQ(FindResultLine(*plain), "R1");
  EXPECT_EQ(FindResultLine(*noted), "LM741\t[Op amp]");
  EXPECT_EQ(FindTabStop(60, 6), 44);
  const std::string path = dir_.Path("Find.txt");
  ASSERT_EQ(WriteFindResults(path, {plain, noted}), 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The blank after the name is written even when the memo is empty.
  EXPECT_EQ(text.str(), "R1 \r\nLM741 Op amp\r\n");
  EXPECT_NE(WriteFindResults(dir_.Path("missing/Find.txt"), {plain}), 0);
}

TEST_F(ComponentFindTest, PreviewFitNeverEnlargesAndKeepsAMargin) {
  // Traced for the wide box: 400 / (120 - 20) = 4, the scaled size is 100 by 25, so x = (120 -
  // 100) / 2 = 10 and y = 75 / 2, cut to 37. In the third case the area's left edge of 10 is
  // added: (110 - 10) / 2 + 10 = 60.
  struct Case {
    Rect box, area;
    double divisor;
    int x, y;
  } cases[] = {
      {{0, 0, 40, 20}, {0, 0, 120, 100}, 1, 40, 40},    // small: scale 1, centred
      {{0, 0, 400, 100}, {0, 0, 120, 100}, 4, 10, 37},  // wide: width less 20 fits
      {{0, 0, 100, 800}, {10, 0, 120, 100}, 10, 60, 10},
      {{0, 0, 50, 50}, {0, 0, 20, 20}, 50, 9, 9},  // no room: a difference of 20 counts as 1
  };
  for (const Case& c : cases) {
    const PreviewFit fit = FitPreview(c.box, c.area);
    EXPECT_DOUBLE_EQ(fit.divisor, c.divisor);
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
  }
  const Rect point = PreviewAutoRect({3, 4, 3, 4});
  EXPECT_EQ(point.right - point.left, 6);
  EXPECT_EQ(point.bottom - point.top, 6);
  // Only an empty side is replaced by 6; the width of 10 stays.
  const Rect wide = PreviewAutoRect({0, 0, 10, 0});
  EXPECT_EQ(wide.right, 10);
  EXPECT_EQ(wide.bottom, 6);
}

TEST_F(ComponentFindTest, PreviewShapeGroupIsTheAliasUsingTheShapeElseDefault) {
  ComponentDef* def = Def("Meter", kAnimatedMeterType);
  // The alias has a shape name but no shape pointer, so the match must go by name; case is
  // ignored.
  def->aliases.push_back(ShapeAlias{"European", nullptr, "ResEU"});
  EXPECT_EQ(PreviewShapeGroup(*def, "reseu"), "European");
  EXPECT_EQ(PreviewShapeGroup(*def, "Other"), "Default");
  EXPECT_EQ(PreviewShapeGroup(*def, nullptr), "Default");
  EXPECT_EQ(PreviewFirstColour(*def, 0xd000000), 0xE4E4E4u);
  def->type = 2;
  // Only the animated meter type replaces the colour; other types pass the given one through.
  EXPECT_EQ(PreviewFirstColour(*def, 0xd000000), 0xd000000u);
}

}  // namespace
}  // namespace orvx
