// The Help menu's demonstrations as a user sees them: a short script,
// assembled by hand, makes a new schematic through File > New, places a
// resistor with its component button, types its value into the attribute
// dialog and ends; Esc stops a demonstration that waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "ui/windows/demo_player.h"

namespace orvx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Word(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Int(Bytes& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
void Text(Bytes& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

class DemoPlayerPath : public UserPathFixture {
 protected:
  // demo.ov11 in the scratch folder with the code as the general topic.
  void WriteScript(const Bytes& code) {
    Bytes file(24, 0);
    std::memcpy(file.data(), "DMO", 3);
    file[4] = 1;
    std::memcpy(file.data() + 8, "Orvane", 6);
    Int(file, static_cast<std::int32_t>(code.size()));
    file.insert(file.end(), code.begin(), code.end());
    Int(file, 1);
    Int(file, 17820);
    Int(file, 0);
    dir_.Write("demo.ov11", std::string(file.begin(), file.end()));
    SetDemoScriptFolder(dir_.Path(""));
  }
  void TearDown() override { SetDemoScriptFolder(""); }
};

TEST_F(DemoPlayerPath, AScriptMakesASchematicPlacesAPartAndTypesItsValue) {
  Bytes code;
  code.push_back(22), Word(code, 20);        // speed 20: short paths
  code.push_back(56), Word(code, 11400);     // File > New
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 1);         // its OK: a schematic
  code.push_back(15), Word(code, 3);
  code.push_back(46), Text(code, "Resistor");  // the resistor's component button
  code.push_back(37), Word(code, 20), Word(code, 12), Word(code, 0);  // placed
  code.push_back(27), Word(code, 17561);     // Select mode
  code.push_back(13), Word(code, 22), Word(code, 12), Word(code, 0);
  code.push_back(29), Word(code, 0), code.push_back(30), Word(code, 0);  // a double click
  code.push_back(29), Word(code, 0), code.push_back(30), Word(code, 0);
  code.push_back(15), Word(code, 5);
  code.push_back(34), Text(code, "10k");     // the value field has the focus
  code.push_back(28), Word(code, 1);         // OK
  code.push_back(15), Word(code, 3);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string saved = dir_.Path("placed.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.FindMenuItem("Help", "General Demo").enabled);
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    EXPECT_TRUE(DemoRunning());
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 60000));
    for (const std::string& message : user.MessagesSeen()) EXPECT_EQ(message.find("Demo"), std::string::npos) << message;
    // The new schematic holds the resistor with the value typed.
    ASSERT_NE(user.FindWindow("circuit1"), nullptr);
    user.AnswerDialogWithText("", saved, "Save");
    ASSERT_TRUE(user.ChooseMenu("File", "Save As"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string text = ReadWholeFile(saved);
    EXPECT_NE(text.find("\nV=R1\r\n"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("\nV=10k\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(DemoPlayerPath, EscStopsADemonstrationThatWaits) {
  Bytes code;
  code.push_back(15), Word(code, 300);  // thirty seconds
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(DemoRunning());
    user.Pump(300);
    user.Key(Qt::Key_Escape);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);
    user.Pump(200);
    EXPECT_TRUE(user.FindMenuItem("Help", "General Demo").enabled);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
