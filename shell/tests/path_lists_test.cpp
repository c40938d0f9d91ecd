// The Paths dialog's editing rules: a browsed folder put into a list, the
// .PATH statements of a kind, and the corrections of a group's name.
#include "shell/services/paths/path_lists.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(PathLists, InsertFolderAddsSeparatorsOnlyWhereMissing) {
  struct Case {
    const char* list;
    int start, end;
    const char* expected;
    int position;
  } cases[] = {
      {"C:\\A;C:\\B", 5, 9, "C:\\A;D:\\X", 5},        // the selection replaced
      {"C:\\A;C:\\B", 4, 4, "C:\\A;D:\\X;C:\\B", 5},  // the caret after C:\A
      {"", 0, 0, "D:\\X", 0},
      {"C:\\A ; ", 7, 7, "C:\\A ;D:\\X", 6},  // blanks before the cut dropped
      {"C:\\A", 0, 0, "D:\\X;C:\\A", 0},
      {"short", 40, 90, "short;D:\\X", 6},  // a selection past the end
  };
  for (const Case& c : cases) {
    int position = -1;
    EXPECT_EQ(InsertFolderIntoList(c.list, c.start, c.end, "D:\\X", &position), c.expected) << c.list;
    EXPECT_EQ(position, c.position) << c.list;
  }
}

TEST(PathLists, DotPathStatementsOnePerItem) {
  EXPECT_EQ(BuildDotPathStatements(kPathLibrary, "C:\\L1;C:\\L2"),
            ".PATH LIBRARY \"C:\\L1\"\n.PATH LIBRARY \"C:\\L2\"");
  EXPECT_EQ(BuildDotPathStatements(kPathData, " /d; "), ".PATH DATA \"/d\"");
  EXPECT_EQ(BuildDotPathStatements(kPathDocument, ";/x"), ".PATH DOCUMENT \"\"\n.PATH DOCUMENT \"/x\"");
  EXPECT_EQ(BuildDotPathStatements(kPathPicture, "  "), "");
}

TEST(PathLists, GroupNamesAreQuestionedAndCorrected) {
  const std::vector<NamedPath> groups = {{"Mine", "/m"}, {"Data1", "/d"}};
  EXPECT_EQ(GroupNameProblem("Data", groups, -1), kGroupNameIsKind);
  EXPECT_EQ(GroupNameProblem("mine", groups, -1), kGroupNameTaken);
  EXPECT_EQ(GroupNameProblem("mine", groups, 0), 0);  // its own entry
  EXPECT_EQ(GroupNameProblem("my lib", groups, -1), kGroupNameCharacter);
  EXPECT_EQ(GroupNameProblem("Parts", groups, -1), 0);
  EXPECT_EQ(CorrectedGroupName("Data", groups, -1), "Data2");  // Data1 is taken
  EXPECT_EQ(CorrectedGroupName("my lib", groups, -1), "my_lib");
  EXPECT_EQ(CorrectedGroupName("Mine", groups, -1), "Mine1");
  EXPECT_EQ(CorrectedGroupName("a:b\"c", groups, -1), "a_b_c");
}

}  // namespace
}  // namespace orvx
