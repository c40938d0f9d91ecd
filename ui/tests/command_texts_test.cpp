// Every command of the eight main groups has a menu text with a mnemonic
// and a prompt of two lines, the status text and the tool tip, which the
// string table gives for the command's id; the component buttons take
// their texts from their components.
#include <gtest/gtest.h>

#include <string>

#include "core/resources/command_strings.h"
#include "core/resources/string_table.h"
#include "core/commands/command_table.h"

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

}  // namespace
}  // namespace orvx
