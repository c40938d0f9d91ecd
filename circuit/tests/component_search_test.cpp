// The search the side panel runs over the loaded libraries, and the
// definitions in order of use its favourites list shows.
#include "circuit/component_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/tests/circuit_fixture.h"

namespace orvx {
namespace {

constexpr int kShort = 14;

class ComponentSearchTest : public testing_support::CircuitTest {
 protected:
  void SetUp() override {
    ComponentLibrary* a = GetComponentLibrary(AddComponentLibrary("a.cmp"));
    Add(a, "Resistor", 2, "", 3);
    Add(a, "R2", 2, "", 0);
    Add(a, "CAP", 4, "radial resistor network", 1);
    Add(a, "Short", kShort, "resistor", 0);  // never found
    ComponentLibrary* b = GetComponentLibrary(AddComponentLibrary("b.cmp"));
    Add(b, "X22", 6, "", 7);
    Add(b, "diode", 5, "", 0);
    Add(b, "", 2, "resistor", 0);  // no name: never found
  }
  void TearDown() override {
    RemoveAllLibraries();
    CircuitTest::TearDown();
  }
  static void Add(ComponentLibrary* library, const char* name, int type, const char* memo, int used) {
    ComponentDef* def = library->AddDef();
    def->name = name;
    def->type = type;
    def->memo = memo;
    def->used = used;
  }
  static std::vector<std::string> Found(const char* text, int field, bool beginning) {
    std::vector<std::string> names;
    SearchComponents(text, field, beginning, [&](ComponentDef* def) { names.push_back(def->name); });
    return names;
  }
};

TEST_F(ComponentSearchTest, AnywhereOrAtTheBeginningWithWildcards) {
  // "r" anywhere in the name, any case; at the beginning only R...
  EXPECT_EQ(Found("r", kSearchFieldName, false), (std::vector<std::string>{"Resistor", "R2"}));
  EXPECT_EQ(Found("r", kSearchFieldName, true), (std::vector<std::string>{"Resistor", "R2"}));
  EXPECT_EQ(Found("o", kSearchFieldName, false), (std::vector<std::string>{"Resistor", "diode"}));
  EXPECT_TRUE(Found("o", kSearchFieldName, true).empty());
  // "?2*": any first character, then a 2.
  EXPECT_EQ(Found("?2*", kSearchFieldName, true), (std::vector<std::string>{"R2", "X22"}));
  // A field shorter than the text matches when only wildcards are left.
  EXPECT_EQ(Found("R2??*", kSearchFieldName, true), (std::vector<std::string>{"R2"}));
  EXPECT_TRUE(Found("R2?x", kSearchFieldName, true).empty());
  // Without the beginning rule "?" is no wildcard.
  EXPECT_TRUE(Found("?2", kSearchFieldName, false).empty());
}

TEST_F(ComponentSearchTest, EachDefinitionOnceAtItsFirstMatchingField) {
  // Resistor by its name (and its kind), R2 by its kind, CAP by its memo;
  // Short and the nameless one never.
  EXPECT_EQ(Found("resistor", kSearchFieldAll, false), (std::vector<std::string>{"Resistor", "R2", "CAP"}));
  EXPECT_EQ(Found("capac", kSearchFieldDefinition, false), (std::vector<std::string>{"CAP"}));
  EXPECT_EQ(Found("resistor", kSearchFieldMemo, false), (std::vector<std::string>{"CAP"}));
}

TEST_F(ComponentSearchTest, FavouritesMostUsedFirstAndClearedToNone) {
  std::vector<std::string> names;
  for (ComponentDef* def : FavouriteComponents()) names.push_back(def->name);
  EXPECT_EQ(names, (std::vector<std::string>{"X22", "Resistor", "CAP"}));
  ClearComponentUseCounts();
  EXPECT_TRUE(FavouriteComponents().empty());
}

}  // namespace
}  // namespace orvx
