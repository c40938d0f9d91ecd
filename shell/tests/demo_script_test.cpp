// The demonstration script: its file refused when a size or offset does not
// fit, its labels, the condition byte, and the interpreter's control flow
// over hand-assembled code (calls, "$1", notes, guards, bad code).
#include "shell/demo/demo_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/demo/demo_state.h"
#include "core/files/file_codes.h"
#include "shell/demo/demo_interpreter.h"

namespace orvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Int(Bytes& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
void Word(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Text(Bytes& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

Bytes File(const Bytes& code, const std::vector<std::pair<int, int>>& labels, const char* tag = "DMO") {
  Bytes out(24, 0);
  std::memcpy(out.data(), tag, std::strlen(tag));
  out[4] = 1;
  std::memcpy(out.data() + 8, "Orvane", 6);
  Int(out, static_cast<std::int32_t>(code.size()));
  out.insert(out.end(), code.begin(), code.end());
  Int(out, static_cast<std::int32_t>(labels.size()));
  for (const auto& label : labels) Int(out, label.first);
  for (const auto& label : labels) Int(out, label.second);
  return out;
}

TEST(DemoScriptFile, ReadsCodeAndLabelsAndRefusesWhatDoesNotFit) {
  const Bytes code = {100, 1, 0, 0, 100};
  DemoScript script;
  const Bytes good = File(code, {{17820, 0}, {900, 1}, {900, 4}});
  ASSERT_EQ(ParseDemoScript(good.data(), good.size(), &script), 0);
  EXPECT_EQ(script.code, code);
  EXPECT_EQ(FindDemoLabel(script, 17820), 0);
  EXPECT_EQ(FindDemoLabel(script, 900), 1);  // the first entry of the id
  EXPECT_EQ(FindDemoLabel(script, 17821), -1);

  // The same through the file.
  const std::string path = ::testing::TempDir() + "demo_script_test.ov11";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), good.size());
  ASSERT_EQ(ReadDemoScript(path, &script), 0);
  EXPECT_EQ(script.labelIds.size(), 3u);
  EXPECT_NE(ReadDemoScript(path + ".missing", &script), 0);

  struct Case {
    const char* what;
    Bytes bytes;
    int code;
  };
  Bytes negativeSize = good;
  negativeSize[24] = 0xFF, negativeSize[25] = 0xFF, negativeSize[26] = 0xFF, negativeSize[27] = 0xFF;
  Bytes longCode = good;
  longCode[24] = 200;
  Bytes manyLabels = good;
  manyLabels.at(24 + 4 + code.size()) = 50;
  Bytes negativeLabels = good;
  for (int i = 0; i < 4; ++i) negativeLabels[24 + 4 + code.size() + i] = 0xFF;
  const Case cases[] = {
      {"another tag", File(code, {{17820, 0}}, "CRP"), kHeaderMismatch},
      {"no header", Bytes(10, 0), kEndOfData},
      {"negative code size", negativeSize, kBadStringLength},
      {"code beyond the file", longCode, kEndOfData},
      {"labels beyond the file", manyLabels, kEndOfData},
      {"negative label count", negativeLabels, kBadStringLength},
      {"label after the code", File(code, {{17820, 5}}), kBadStringLength},
      {"label before the code", File(code, {{17820, -1}}), kBadStringLength},
      {"table cut short", Bytes(good.begin(), good.end() - 2), kEndOfData},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDemoScript(c.bytes.data(), c.bytes.size(), &script), c.code) << c.what;
    EXPECT_TRUE(script.code.empty()) << c.what;
  }
}

TEST(DemoScriptFile, ConditionByte) {
  struct Case {
    int condition, weekday;
    bool holds;
  } cases[] = {{1, 0, true},     {78, 2, true},        {79, 3, true},  {80, 5, true},
               {80, 6, true},    {80, 4, false},       {0, 0, false},  {2, 5, false},
               {0x81, 0, false}, {0x80 | 80, 4, true}, {0x80, 0, true}};
  for (const Case& c : cases)
    EXPECT_EQ(EvalDemoCondition(static_cast<std::uint8_t>(c.condition), c.weekday), c.holds)
        << c.condition << " on day " << c.weekday;
}

// A desk that records what the interpreter hands it.
class RecordingDesk : public IDemoDesk {
 public:
  std::vector<DemoInstruction> acts;
  std::vector<int> posted;
  std::string guardText;
  int guardClicks = 0;
  void PostMainCommand(int command) override { posted.push_back(command); }
  bool GuardText(DemoState&, int, int, std::string* text) override {
    *text = guardText;
    return true;
  }
  DemoOutcome ClickGuarded(DemoState&, int) override {
    ++guardClicks;
    return DemoOutcome::kDone;
  }
  DemoOutcome Act(DemoState&, const DemoInstruction& ins) override {
    acts.push_back(ins);
    return DemoOutcome::kDone;
  }
};

class DemoInterpreterTest : public ::testing::Test {
 protected:
  DemoState state;
  RecordingDesk desk;
  void SetUp() override { DemoPlayer().busyCounter = 0; }
  // Loads code with the topic at 0 and further labels.
  void Load(const Bytes& code, std::vector<std::pair<int, int>> labels = {}) {
    labels.insert(labels.begin(), {17820, 0});
    const Bytes file = File(code, labels);
    ASSERT_EQ(ParseDemoScript(file.data(), file.size(), &state.script), 0);
    ASSERT_TRUE(state.Start(17820));
  }
  // Steps until the script stops (at most n steps); the last return value.
  int Run(int n = 200) {
    int goOn = 1;
    for (int i = 0; i < n && goOn && !state.stopRequested && !state.finished; ++i)
      goOn = InterpretDemoStep(state, desk);
    return goOn;
  }
};

TEST_F(DemoInterpreterTest, CallsPassTheirArgumentAsDollarOneAndReturn) {
  Bytes code;
  code.push_back(44), Word(code, 900), code.push_back(1), Text(code, "10k");
  code.push_back(100);
  const int routine = static_cast<int>(code.size());
  code.push_back(34), Text(code, "$1");   // exactly "$1": the argument
  code.push_back(34), Text(code, "$1x");  // only starts with it: kept
  code.push_back(45);
  Load(code, {{900, routine}});
  EXPECT_EQ(Run(), 0);  // ended with instruction 100
  EXPECT_TRUE(state.ended);
  ASSERT_EQ(desk.acts.size(), 2u);
  EXPECT_EQ(desk.acts[0].text, "10k");
  EXPECT_EQ(desk.acts[1].text, "$1x");
}

TEST_F(DemoInterpreterTest, ACallAtDepthThirtyIsConsumedAndExecutionGoesOn) {
  // Label 900 calls itself: thirty levels, then the call is skipped.
  Bytes code;
  code.push_back(44), Word(code, 900), code.push_back(0);
  code.push_back(100);
  const int routine = static_cast<int>(code.size());
  code.push_back(44), Word(code, 900), code.push_back(0);
  code.push_back(15), Word(code, 1);  // reached once the call is consumed
  code.push_back(45);
  Load(code, {{900, routine}});
  for (int i = 0; i < 31; ++i) InterpretDemoStep(state, desk);
  EXPECT_EQ(state.calls.size(), static_cast<std::size_t>(kDemoMaxCallDepth));
  EXPECT_EQ(state.pc, routine + 4);  // after the consumed call
  EXPECT_FALSE(state.stopRequested);
  EXPECT_EQ(Run(), 0);  // thirty returns, then instruction 100
  EXPECT_TRUE(state.calls.empty());
}

TEST_F(DemoInterpreterTest, ANoteWithAFalseConditionSkipsTheFourBytesAfterIt) {
  Bytes code;
  code.push_back(12), code.push_back(0), Text(code, "Title"), Text(code, "Text"), Word(code, 10),
      Word(code, 20);
  code.push_back(15), Word(code, 3), code.push_back(1);  // four bytes: skipped
  code.push_back(12), code.push_back(1), Text(code, ""), Text(code, "Shown"), Word(code, 0), Word(code, 0);
  code.push_back(22), Word(code, 7);  // with the next byte the four bytes that run
  code.push_back(74), code.push_back(0);
  code.push_back(100);
  Load(code);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(desk.posted, std::vector<int>{kDemoNoteCommand});
  EXPECT_EQ(state.noteText, "Shown");
  EXPECT_EQ(state.speed, 7);
  // Only the shown note's pause of a second is queued.
  ASSERT_EQ(state.queue.Pending(), 1);
  EXPECT_EQ(state.queue.Front().kind, kDemoWait);
  EXPECT_EQ(state.queue.Front().delay, 1000);
}

TEST_F(DemoInterpreterTest, AGuardWithTheTextThereRunsNothingOfItsInstruction) {
  Bytes code;
  code.push_back(8), Word(code, 1001), code.push_back(34), Text(code, "10k");
  code.push_back(100);
  Load(code);
  desk.guardText = "10k";
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(desk.acts.empty());
  EXPECT_EQ(desk.guardClicks, 0);
  // Another text: the control is clicked and the embedded typing runs.
  Load(code);
  desk.guardText = "1k";
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(desk.guardClicks, 1);
  ASSERT_EQ(desk.acts.size(), 1u);
  EXPECT_EQ(desk.acts[0].op, 34);
  EXPECT_EQ(desk.acts[0].text, "10k");
}

TEST_F(DemoInterpreterTest, BadCodeStopsWithTheErrorOrQuietly) {
  struct Case {
    const char* what;
    Bytes code;
    bool error;
  };
  Bytes unterminated = {34, 'a', 'b'};
  Bytes tooLong = {34};
  tooLong.insert(tooLong.end(), 600, 'x'), tooLong.push_back(0), tooLong.push_back(100);
  Bytes missingLabel = {41, 1};
  Word(missingLabel, 4242), missingLabel.push_back(100);
  Bytes cutArgument = {9, 1, 0, 2};
  Bytes skipPastEnd = {12, 0};  // a note with a false condition two bytes before the end
  Text(skipPastEnd, ""), Text(skipPastEnd, ""), Word(skipPastEnd, 0), Word(skipPastEnd, 0);
  skipPastEnd.push_back(100), skipPastEnd.push_back(100);
  const Case cases[] = {
      {"a string that runs off the code", unterminated, true},
      {"a string past its limit", tooLong, true},
      {"a jump to a label the table lacks", missingLabel, true},
      {"an argument cut by the end of the code", cutArgument, true},
      {"a note's skip past the end of the code", skipPastEnd, true},
      {"the code's end without instruction 100", Bytes{1, 0, 0}, true},
      {"opcode 0", Bytes{0, 100}, false},
      {"an opcode outside the table", Bytes{99, 100}, false},
      {"a return at depth 0", Bytes{45, 100}, false},
  };
  for (const Case& c : cases) {
    Load(c.code);
    desk.acts.clear();
    Run();
    EXPECT_TRUE(state.stopRequested) << c.what;
    EXPECT_EQ(state.error, c.error) << c.what;
    EXPECT_TRUE(desk.acts.empty()) << c.what;
    EXPECT_LE(state.pc, static_cast<int>(state.script.code.size())) << c.what;
  }
  // A busy counter below zero is an error too.
  Load(Bytes{100});
  DemoPlayer().busyCounter = -1;
  Run();
  EXPECT_TRUE(state.error);
  DemoPlayer().busyCounter = 0;
}

TEST_F(DemoInterpreterTest, TheGeneralTopicsCommandRestartsOrEndsInDemoMode) {
  Bytes code;
  code.push_back(56), Word(code, 17820);
  code.push_back(100);
  Load(code);
  Run();
  EXPECT_TRUE(state.restart);
  ASSERT_EQ(desk.acts.size(), 1u);
  state.demoMode = true;
  Load(code);
  desk.acts.clear();
  EXPECT_EQ(Run(), 0);  // acts as instruction 100
  EXPECT_TRUE(desk.acts.empty());
}

TEST_F(DemoInterpreterTest, ModifierInstructionsSetThePlayedModifiers) {
  Load(Bytes{48, 50, 71, 100});
  Run();
  EXPECT_EQ(DemoPlayer().keyFlags.load(), 12u);
  EXPECT_EQ(DemoPlayer().altDown.load(), 1);
  Load(Bytes{100});  // a new start clears them
  EXPECT_EQ(DemoPlayer().keyFlags.load(), 0u);
  EXPECT_EQ(DemoPlayer().altDown.load(), 0);
}

}  // namespace
}  // namespace orvx
