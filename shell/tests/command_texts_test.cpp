// Every command of the eight main groups has a menu text with a mnemonic
// and a prompt of two lines, the status text and the tool tip, which the
// string table gives for the command's id; the component buttons take
// their texts from their components.
#include <gtest/gtest.h>

#include <string>

#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/resources/command_strings.h"
#include "core/resources/string_table.h"

namespace orvx {
namespace {

TEST(CommandTextsTest, EveryMainGroupCommandHasItsMenuTextAndPrompt) {
  InstallCommandTable();
  for (const CommandDef& row : CommandTable()) {
    if (row.group < 0 || row.group > 7 || IsComponentButton(row.id)) continue;
    const std::string menu(CommandMenuString(row.id));
    const std::string prompt(CommandPromptString(row.id));
    EXPECT_FALSE(menu.empty()) << row.keyword;
    const auto amp = menu.find('&');
    EXPECT_TRUE(amp != std::string::npos && amp + 1 < menu.size()) << row.keyword << ": no mnemonic";
    const auto line = prompt.find('\n');
    ASSERT_NE(line, std::string::npos) << row.keyword << ": the prompt needs a status text and a tool tip";
    EXPECT_GT(line, 0u) << row.keyword;
    EXPECT_LT(line + 1, prompt.size()) << row.keyword;
    EXPECT_EQ(prompt.find('\n', line + 1), std::string::npos) << row.keyword;
    // The tool bars ask the string table: no program string may take the id.
    EXPECT_EQ(ProgramString(row.id), prompt) << row.keyword;
  }
  InstallCommandRows({});
}

// The texts live in the built-in rows, so they hold whatever rows a test
// installs; the menu items the program makes itself keep theirs by id.
TEST(CommandTextsTest, TextsComeFromTheBuiltInRows) {
  InstallCommandRows({});
  EXPECT_EQ(CommandMenuString(kCmdFileNew), "&New...");
  EXPECT_EQ(CommandPromptString(kCmdFileNew), "Creates a new document\nNew");
  EXPECT_EQ(CommandMenuString(kCmdFileCleanup), "C&lean Up...");
  EXPECT_EQ(CommandPromptString(kCmdUpperCase), "Makes the selected text upper case\nUpper Case");
  EXPECT_EQ(CommandMenuString(kCmdUpperCase), "");
  EXPECT_EQ(CommandMenuString(17430), "Bold Grid Every %d");  // no row
  EXPECT_EQ(CommandMenuString(1), "");
  EXPECT_EQ(FindProgramCommand(1), nullptr);
}

}  // namespace
}  // namespace orvx
