/*
 * Checks how path settings travel between the settings file, the lists in memory and the starting
 * folders of the file dialogs, and how defaults fill the gaps. A test writes a file through its
 * SettingsRoot and loads it, or sets values in memory, saves them and reads the text back. Path
 * sets, user groups and search conditions are program-wide, so a test assigns or loads what it
 * depends on before checking it.
 */
#include "shell/services/paths/path_settings.h"

#include <gtest/gtest.h>

#include "catalog/model_types.h"
#include "core/files/path_groups.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

using testing::SectionBody;
using testing::SettingsRoot;

// Makes the head of a settings file. The version is a parameter because it decides how the path
// groups are read, and DocumentPath is the value that older files hand on to their sets.
std::string MainWith(const char* version) {
  return std::string("[Main]\r\nFileType=ORVX.DAT\r\nVersion=") + version + "\r\nDocumentPath=/docs\r\n";
}

TEST(PathSettings, PathGroupsAreReadByTheirRules) {
  SettingsRoot root;
  // A path line belongs to the nearest Title above it, so the Data line before the first title
  // joins no set. A User line is split at its comma, with the blanks after the name dropped;
  // without a comma the whole text is the name and the path is empty. Quotes around a value are
  // optional, and the unknown key is passed over.
  root.Write(MainWith("11.00") +
             "[Path Groups]\r\nData=\"/before/any/title\"\r\nInitialPath=last\r\nTitle=\"One\"\r\n"
             "Data=\"/d1\"\r\nLibrary=\"/l1;/l2\"\r\nTitle=\"Two\"\r\nData=\"/d2\"\r\n"
             "Last Library=\"/last/lib\"\r\nUser=Models  ,\"/m1;/m2\"\r\nUser=NoComma\r\n"
             "User=Models,/m3\r\nWhatever=1\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  ASSERT_EQ(PathSets().size(), 2u);
  // The fields are title, data, library, picture and document. A kind without a line stays empty:
  // in a version 11 file the /docs of [Main] is not copied into the set.
  EXPECT_EQ(PathSets()[0], (PathSet{"One", "/d1", "/l1;/l2", "", ""}));
  EXPECT_EQ(PathSets()[1], (PathSet{"Two", "/d2", "", "", ""}));
  EXPECT_EQ(FirstFolderMode(), kInitialPathLast);
  EXPECT_EQ(LastFolderOfKind(kPathLibrary), "/last/lib");
  // What was read is what the file dialogs start from.
  EXPECT_EQ(InitialPathOption(), kInitialPathLast);
  EXPECT_EQ(*GetRememberedFolder(kFileTypeLibrary), "/last/lib");
  const std::vector<NamedPath> groups = UserPathGroups();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].name, "Models");
  EXPECT_EQ(groups[0].path, "/m1;/m2");
  EXPECT_EQ(groups[1].name, "NoComma");
  EXPECT_EQ(groups[1].path, "");
  // Equal names are not merged; a lookup finds the first.
  EXPECT_EQ(groups[2].path, "/m3");
  // The lookup ignores case, so "models" finds the first "Models" and not the later one with /m3.
  EXPECT_EQ(FindNamedPath(groups, "models")->path, "/m1;/m2");
}

TEST(PathSettings, FilesBefore9GiveEverySetTheDocumentSetting) {
  SettingsRoot root;
  root.Write(MainWith("8.10") + "[Path Groups]\r\nTitle=\"Old\"\r\nData=\"/d\"\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  ASSERT_EQ(PathSets().size(), 1u);
  // The set has no Document line of its own; the value comes from DocumentPath in [Main].
  EXPECT_EQ(PathSets()[0].document, "/docs");
}

TEST(PathSettings, PathGroupsAreWrittenInKeyOrder) {
  SettingsRoot root;
  ASSERT_EQ(LoadSettings(nullptr), 0);
  PathSets() = {PathSet{"A", "/a", "/al", "/ap", "/ad"}};
  SetFirstFolderMode(kInitialPathCurrent);
  SetLastFolderOfKind(kPathDocument, "/lastdoc");
  SetUserPathGroups({{"G", "/g1;/g2"}});
  ASSERT_EQ(SaveSettings(), 0);
  // A kind without a last folder is written as its bare key, with no equals sign, so the four
  // "Last" lines are present whatever is set.
  EXPECT_EQ(SectionBody(root.Read(), "Path Groups"),
            (std::vector<std::string>{"InitialPath=Current", "Title=\"A\"", "Data=\"/a\"", "Library=\"/al\"",
                                      "Picture=\"/ap\"", "Document=\"/ad\"", "Last Data", "Last Library",
                                      "Last Picture", "Last Document=\"/lastdoc\"", "User=G,\"/g1;/g2\""}));
  // A mode other than the three is not written.
  SetFirstFolderMode(0);
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(SectionBody(root.Read(), "Path Groups").front(), "Title=\"A\"");
}

TEST(PathSettings, DefaultPathsFillOnlyWhatIsMissingUnlessForced) {
  SettingsRoot root;
  const std::string data = ProgramFolderPath("data/");
  // Forced, the call sets all four paths whatever they held before; the picture path shares the
  // data folder.
  SetDefaultPaths(true);
  EXPECT_EQ(PathSetting(kPathData), data);
  EXPECT_EQ(PathSetting(kPathPicture), data);
  EXPECT_EQ(PathSetting(kPathLibrary), ProgramFolderPath("library/"));
  EXPECT_EQ(PathSetting(kPathDocument), ProgramFolderPath("documents/"));
  ASSERT_EQ(PathSets().size(), 1u);
  EXPECT_EQ(PathSets()[0].title, "OV11");

  // An empty list of sets: a set of the current settings, subfolders on.
  PathSets().clear();
  SetPathSetting(kPathLibrary, "/own/lib");
  SetPathSetting(kPathPicture, "");
  SetLookInSubfolders(0);
  // Unforced, the call keeps the library path that was set, fills the empty picture path, and
  // turns the subfolder flag back on because there are no sets.
  SetDefaultPaths(false);
  EXPECT_EQ(PathSetting(kPathPicture), data);
  EXPECT_EQ(LookInSubfolders(), 1);
  ASSERT_EQ(PathSets().size(), 1u);
  EXPECT_EQ(PathSets()[0], (PathSet{"OV11", data, "/own/lib", data, ProgramFolderPath("documents/")}));

  // With sets present, the sets and the flag stay.
  PathSets().push_back(PathSet{"Mine", "/x", "", "", ""});
  SetLookInSubfolders(0);
  SetUserPathGroups({{"G", "/g"}});
  SetDefaultPaths(false);
  EXPECT_EQ(LookInSubfolders(), 0);
  EXPECT_EQ(PathSets().size(), 2u);
  EXPECT_EQ(UserPathGroups().size(), 1u);
  // Only the forced call empties the user groups; the unforced one above left the group in place.
  SetDefaultPaths(true);
  EXPECT_TRUE(UserPathGroups().empty());
}

TEST(PathSettings, AddPathSetUniqueNumbersTitlesAndMatchesTitlePrefixes) {
  SettingsRoot root;
  PathSets() = {PathSet{"A", "/1", "", "", ""}, PathSet{"a1", "/2", "", "", ""}};
  // Titles are compared without case, so "a1" blocks A1 and the first free title is A2.
  EXPECT_TRUE(AddPathSetUnique("A", "/3", "", "", ""));
  EXPECT_EQ(PathSets().back().title, "A2");
  // Same lists under a title that begins with the base: nothing added.
  PathSets() = {PathSet{"Alpha", "/d", "/l", "/p", "/doc"}};
  EXPECT_FALSE(AddPathSetUnique("Al", "/d", "/l", "/p", "/doc"));
  // Lists compare with case.
  EXPECT_TRUE(AddPathSetUnique("Al", "/D", "/l", "/p", "/doc"));
  // Only an equal title counts as taken: Al needs no number beside Alpha.
  EXPECT_EQ(PathSets().back().title, "Al");
}

TEST(PathSettings, ModelSearchHoldsOneConditionPerModelFamily) {
  SettingsRoot root;
  // A family's own type and a type of that family reached through LEVEL.
  int base = -1, member = -1;
  // Finds the first row whose base type is another row. The comma expression sets both variables
  // in one statement, and the loop ends as soon as member is no longer negative.
  for (int row = 0; row < kModelTypeCount && member < 0; ++row)
    if (BaseModelType(row) != row) member = row, base = BaseModelType(row);
  ASSERT_GE(member, 0);
  ModelSearchCondition(base) = "VTO>3";
  ModelSearchCondition(member) = "never written";
  ASSERT_EQ(LoadSettings(nullptr), 0);
  // Set again after the load, so that the save sees these two values whatever the load did to
  // them.
  ModelSearchCondition(base) = "VTO>3";
  ModelSearchCondition(member) = "never written";
  ASSERT_EQ(SaveSettings(), 0);
  const std::string name = GetModelTypeName(base);
  EXPECT_EQ(SectionBody(root.Read(), "ModelSearch"), (std::vector<std::string>{name + "=VTO>3"}));

  // Cleared first, so the condition found after the load can only come from the file.
  ModelSearchCondition(base).clear();
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The key is matched without case and with blanks around the equals sign. The unknown type is
  // skipped, and the empty line of the member type does not disturb the condition of its base.
  root.Write(MainWith("11.00") + "[ModelSearch]\r\n" + lower + " = GBW>1e6\r\nNo Such Type=1\r\n" +
             GetModelTypeName(member) + "=\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(ModelSearchCondition(base), "GBW>1e6");
  ModelSearchCondition(base).clear();
  ModelSearchCondition(member).clear();
}

}  // namespace
}  // namespace orvx
