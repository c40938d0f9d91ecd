// The menus, tool bars and shortcuts a user meets, read through the
// accessibility tree with a circuit open and again after its transient run,
// are the ones recorded in data/menus_and_bars.txt: every item's text,
// shortcut, greyed and ticked state, every button's tool tip and state.
// A change of routing that loses a handler, greys an item or drops a key
// shows here as a changed line. ORVX_UPDATE_GOLDEN=1 writes the file anew
// (look at its diff before committing it).
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
// clang-format on

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/user_path/accessible_read.h"
#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/run_flags.h"

namespace orvx::testing {
namespace {

class MenusAndBarsPath : public UserPathFixture {};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(MenusAndBarsPath, MenusBarsAndKeysReadAsRecorded) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string root = dir_.Path("");
  if (!root.empty() && root.back() == '/') root.pop_back();
  std::vector<std::string> read;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    user.Pump(300);
    read.push_back("== a circuit open");
    for (std::string& line : ReadMenusAndBars(user, root)) read.push_back(std::move(line));

    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          PlotWindow plot = FindPlotWindow(user);
          return plot.doc && RunFlags().runActive.load() == 0;
        },
        30000));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Run").found; }));
    user.Pump(300);
    read.push_back("== after a transient run");
    for (std::string& line : ReadMenusAndBars(user, root)) read.push_back(std::move(line));
  });
  EXPECT_EQ(status, 0);
  ASSERT_GT(read.size(), 100u);

  std::string text;
  for (const std::string& line : read) text += line + "\n";
  const std::string golden = std::string(ORVX_USER_PATH_DATA) + "/menus_and_bars.txt";
  if (const char* update = std::getenv("ORVX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  const std::vector<std::string> expected = Lines(ReadWholeFile(golden));
  ASSERT_FALSE(expected.empty()) << "no recorded read in " << golden;
  // The first lines that differ, with their neighbours, rather than the
  // whole read twice.
  std::string differences;
  int shown = 0;
  const std::size_t n = std::max(read.size(), expected.size());
  for (std::size_t i = 0; i < n && shown < 40; ++i) {
    const std::string got = i < read.size() ? read[i] : "<none>";
    const std::string want = i < expected.size() ? expected[i] : "<none>";
    if (got == want) continue;
    differences += "line " + std::to_string(i + 1) + ": recorded \"" + want + "\", read \"" + got + "\"\n";
    ++shown;
  }
  EXPECT_TRUE(differences.empty()) << differences;
}

}  // namespace
}  // namespace orvx::testing
