/*
 * Checks the models behind the function and options menus: which groups and items an analysis type
 * gets, in what order, with which command ids and column breaks. Function ids count up from 3400
 * across all popups, so adding or dropping one item moves every id after it. The options popup
 * instead continues from a counter that the caller owns.
 */
#include "catalog/analysis_kinds.h"
#include "expr/symbol_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/services.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

std::vector<std::string> Labels(const SymbolMenuModel& m) {
  std::vector<std::string> out;
  for (const auto& p : m.popups) out.push_back(p.label);
  return out;
}

std::vector<std::string> Names(const MenuPopupModel& p) {
  std::vector<std::string> out;
  for (const auto& i : p.items) out.push_back(i.text);
  return out;
}

TEST(FunctionMenu, TransientShowsEveryGroupWithRunningIdsAndColumnBreaks) {
  const auto menu = BuildFunctionMenu(0);
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(Labels(*menu), (std::vector<std::string>{
                               "&Complex", "&Fourier", "Ca&lculus", "&Bessel", "&Series", "&Miscellaneous",
                               "B&oolean", "&Trigonometric", "&Hyperbolic", "&Logarithmic / Exponential",
                               "&Polynomial", "Lambert", "Digital", "Statistical", "Fourier Window"}));
  EXPECT_EQ(Names(menu->popups[0]),
            (std::vector<std::string>{"RE", "IM", "MAG", "HYPOT", "P", "GD", "DB", "DBM"}));
  // ADD belongs to AC.
  EXPECT_EQ(Names(menu->popups[5]), (std::vector<std::string>{"U", "URAMP", "ABS", "SGN", "STP", "DELAY",
                                                              "INT", "NINT", "CEIL", "FLOOR"}));
  EXPECT_EQ(Names(menu->popups[12]), (std::vector<std::string>{"BIN", "OCT", "DEC", "HEX"}));

  // The count carries on from one popup to the next: the 8 complex functions take 3400 to 3407,
  // and Fourier starts at 3408.
  int expectedId = 3400;
  std::vector<std::string> breaks;
  for (const auto& popup : menu->popups)
    for (const auto& item : popup.items) {
      EXPECT_EQ(item.id, expectedId++) << item.text;
      if (item.columnBreak) breaks.push_back(item.text);
    }
  EXPECT_EQ(breaks, (std::vector<std::string>{"HE", "ASIN", "ASINH"}));
  // 8 complex, 19 Fourier, 9 calculus, 6 Bessel, 3 series, 10 miscellaneous,
  // 7 Boolean, 13 trigonometric, 12 hyperbolic, 9 logarithmic, 1, 1, 4, 4, 14.
  EXPECT_EQ(expectedId, 3400 + 120);
}

// Groups left without items disappear, so AC has 13 popups instead of 15. Index 5 is still
// Miscellaneous because the two dropped groups come later in the order.
TEST(FunctionMenu, GroupsFollowTheAnalysis) {
  // AC has neither Fourier windows nor radix functions but has ADD.
  const auto ac = BuildFunctionMenu(1);
  ASSERT_TRUE(ac.has_value());
  EXPECT_EQ(ac->popups.size(), 13u);
  // ADD follows DELAY, in the place where the transient menu has INT.
  EXPECT_EQ(ac->popups[5].items[6].text, "ADD");
  // THDN only in the distortion analyses.
  EXPECT_EQ(ac->popups[1].items.size(), 19u);
  EXPECT_EQ(BuildFunctionMenu(3)->popups[1].items.size(), 20u);
  // Dynamic AC offers only the phase functions.
  const auto dynamicAc = BuildFunctionMenu(6);
  ASSERT_TRUE(dynamicAc.has_value());
  ASSERT_EQ(dynamicAc->popups.size(), 1u);
  EXPECT_EQ(Names(dynamicAc->popups[0]), (std::vector<std::string>{"P", "GD"}));
  // Ids start from 3400 again in each menu built, so P has a different id here than in the
  // transient menu.
  EXPECT_EQ(dynamicAc->popups[0].items[0].id, 3400);
  // No function belongs to analysis type 9: no menu at all.
  EXPECT_FALSE(BuildFunctionMenu(9).has_value());

  // Without an argument the menu follows the current analysis type, and with none set it matches
  // an explicit -1.
  SetCurrentAnalysisType(kAnalysisDynamicAC);
  EXPECT_EQ(BuildFunctionMenu()->popups.size(), 1u);
  SetCurrentAnalysisType(kAnalysisKindNone);
  EXPECT_EQ(BuildFunctionMenu()->popups.size(), BuildFunctionMenu(-1)->popups.size());
}

// Answers a single id, so the label can only come out right if that id was asked for.
class FixedStrings : public IStringTable {
 public:
  std::string GetString(int id) override { return id == 20804 ? "Options" : ""; }
};

TEST(OptionsMenu, ThirtyOneOptionsInColumnsOfSixteen) {
  ScopedServicesReset reset;
  FixedStrings strings;
  Services::SetStrings(&strings);

  SymbolMenuModel menu;
  // A popup already in the model must stay first, with the options added after it.
  menu.popups.push_back({"Existing", 0, {}});
  int counter = 500;
  AppendOptionsMenu(menu, counter);
  ASSERT_EQ(menu.popups.size(), 2u);
  const MenuPopupModel& options = menu.popups[1];
  EXPECT_EQ(options.labelStringId, 20804);
  EXPECT_EQ(options.label, "Options");
  ASSERT_EQ(options.items.size(), 31u);
  // The counter is left at the next free id: 31 items from 500 use 500 to 530.
  EXPECT_EQ(counter, 531);
  EXPECT_EQ(options.items.front().text, "GMIN");
  EXPECT_EQ(options.items[26].text, "TRTOL");  // ITER is no option
  EXPECT_EQ(options.items.back().text, "R_NODE_GND");
  // The one break, at index 16, splits the list into columns of 16 and 15.
  for (size_t i = 0; i < options.items.size(); ++i) {
    EXPECT_EQ(options.items[i].id, 500 + static_cast<int>(i));
    EXPECT_EQ(options.items[i].columnBreak, i == 16) << i;
  }
}

}  // namespace
}  // namespace orvx
