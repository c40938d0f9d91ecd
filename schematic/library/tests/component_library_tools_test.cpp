/*
 * Covers the list export, the bulk setting of cost and power, and copies saved in an older binary
 * version. Every test starts from a library in the global list, with three definitions and two
 * nested groups, one of them empty. Definitions name their group by id, with -1 for the root,
 * while groups hang together by owning child lists and plain parent pointers. Lists are compared
 * as whole strings, and saved copies are read back.
 */
#include "schematic/library/component_library_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/component_library.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_library_binary.h"
#include "schematic/library/component_library_file.h"

namespace orvx {
namespace {

// Binary mode keeps each CRLF as it stands, so comparisons see the exact bytes on every platform.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ComponentLibraryToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    InstallComponentLibraryFiles();
    // The global list owns the library, so this pointer is good only until TearDown removes all
    // libraries.
    library_ = GetComponentLibrary(AddComponentLibrary(dir_.Path("parts.cmp").c_str()));
    library_->header.writable = 1;
    library_->root.text = "parts";
    library_->root.id = -1;
    auto group = std::make_unique<ComponentGroup>();
    group->text = "Passive";
    group->id = 1;
    group->parent = &library_->root;
    auto sub = std::make_unique<ComponentGroup>();
    sub->text = "Empty";
    sub->id = 2;
    // The parent pointer stays valid after the moves below, because moving a unique_ptr does not
    // move the group it owns.
    sub->parent = group.get();
    group->children.push_back(std::move(sub));
    library_->root.children.push_back(std::move(group));
    // Rb comes before Ra and Cap so that sorted output differs from the order of adding.
    Def("Rb", 2, 1, 1.5, 0, "second\r\nline");
    Def("Ra", 2, -1, 0, 0.25, "");
    Def("Cap", 3, 1, 0, 0, "");
  }
  void TearDown() override {
    RemoveAllLibraries();
    SetComponentLibraryFiles(nullptr);
  }
  ComponentDef* Def(const char* name, int type, int group, double cost, double power, const char* memo) {
    ComponentDef* def = library_->AddDef();
    def->name = name;
    def->type = type;
    def->group = group;
    def->cost = cost;
    def->power = power;
    def->memo = memo;
    return def;
  }
  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  testing::ScratchFolder dir_;
  ComponentLibrary* library_ = nullptr;
};

TEST_F(ComponentLibraryToolsTest, ListTextFollowsTheChoices) {
  const ComponentListHeaders headers = {"Name", "Shape", "Definition", "Cost", "Power", "Memo"};
  // The five flags after separator, quote and order turn on shape, definition, cost, power and
  // memo. Order 1171 goes by group: root definitions first without a path line, then each group
  // under its path, even an empty one. Inside a group the order of adding stays, so Rb precedes
  // Cap.
  struct Case {
    ComponentListFormat format;
    std::string text;
  } cases[] = {
      {{}, "\"Name\"\r\n\"Cap\"\r\n\"Ra\"\r\n\"Rb\"\r\n"},
      {{kListComma, kListNoQuote, kListAlphabetical, false, false, true, true, false},
       "Name,Cost,Power\r\nCap,0,0\r\nRa,0,0.25\r\nRb,1.5,0\r\n"},
      {{kListTab, kListSingleQuote, 1171, true, false, false, false, true},
       "'Name'\t'Shape'\t'Memo'\r\n'Ra'\t'Shape not Found'\t''\r\n"
       "\r\n'Passive'\r\n'Rb'\t'Shape not Found'\t'second\r\nline'\r\n'Cap'\t'Shape not Found'\t''\r\n"
       "\r\n'Passive\\Empty'\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ComponentListText(*library_, nullptr, c.format, headers), c.text);
  EXPECT_FALSE(library_->HasIndex());
  // From a group: its path first.
  ComponentListFormat byGroup;
  // Ra belongs to the root, outside the chosen group, and so drops out of this list.
  byGroup.order = 1172;
  EXPECT_EQ(ComponentListText(*library_, library_->root.children[0].get(), byGroup, headers),
            "\"Name\"\r\n\r\n\"Passive\"\r\n\"Rb\"\r\n\"Cap\"\r\n\r\n\"Passive\\Empty\"\r\n");

  const std::string path = dir_.Path("parts.TXT");
  EXPECT_EQ(ComponentListFileName(*library_), path);
  ASSERT_EQ(WriteComponentList(path, "a\r\nb"), 0);
  EXPECT_EQ(Read(path), "a\r\nb");
  EXPECT_NE(WriteComponentList(dir_.Path("no/such/list.TXT"), "x"), 0);
}

TEST_F(ComponentLibraryToolsTest, CostAndPowerOfAKindInEveryLibrary) {
  ComponentLibrary* other = GetComponentLibrary(AddComponentLibrary(dir_.Path("other.cmp").c_str()));
  ComponentDef* far = other->AddDef();
  far->type = 2;
  // The 9 is ignored because the flag before it is false. The last argument limits the change to
  // values that are still 0, so Ra goes from 0 to 0.1.
  EXPECT_TRUE(SetCostAndPower(2, true, 0.1, false, 9, true));
  EXPECT_DOUBLE_EQ(library_->definitions[0]->cost, 1.5);  // already set: kept
  EXPECT_DOUBLE_EQ(library_->definitions[1]->cost, 0.1);
  EXPECT_DOUBLE_EQ(library_->definitions[1]->power, 0.25);
  EXPECT_DOUBLE_EQ(far->cost, 0.1);
  EXPECT_DOUBLE_EQ(library_->definitions[2]->cost, 0);  // another kind
  // With the last argument false, values already set are overwritten too: Ra's power goes from
  // 0.25 to 2.
  EXPECT_TRUE(SetCostAndPower(2, false, 0, true, 2, false));
  EXPECT_DOUBLE_EQ(library_->definitions[1]->power, 2);
  EXPECT_FALSE(SetCostAndPower(2, false, 0, true, 2, false));  // nothing left to change
}

TEST_F(ComponentLibraryToolsTest, OlderVersionCopyLeavesTheLibraryAsItWas) {
  Def("Meter", 142, -1, 0, 0, "");
  const std::string path = dir_.Path("old.cmp");
  // A copy, not a reference, so that a change made to the header during the save would show.
  const LibraryFileHeader before = library_->header;
  ASSERT_EQ(SaveComponentLibraryCopy(*library_, path, 15), 0);
  EXPECT_EQ(library_->header.fileName, before.fileName);
  EXPECT_EQ(library_->header.version, before.version);
  // No temporary file may stay beside the finished copy.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
  ComponentLibrary copy;
  ASSERT_EQ(ReadBinaryComponentLibrary(copy, path, false, nullptr, false), 0);
  EXPECT_EQ(copy.header.version, 15u);
  ASSERT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.definitions[3]->type, 0);  // a kind the old release lacks
  // A read-only library still writes its copy to a place that can be written.
  library_->header.writable = 0;
  EXPECT_EQ(SaveComponentLibraryCopy(*library_, dir_.Path("again.cmp"), 15), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("again.cmp")));
  EXPECT_NE(SaveComponentLibraryCopy(*library_, dir_.Path("no/such/x.cmp"), 15), 0);
}

}  // namespace
}  // namespace orvx
