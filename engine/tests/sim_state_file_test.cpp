#include "engine/state/sim_state_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/tests/state_families.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

using testing::FamilyStates;
using testing::g_diodeState;
using testing::g_mutualState;

// A circuit document in a folder of its own, its plot document and a
// context of three unknowns, two states and three digital nodes.
class engine_state_file_io : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = orvx::testing::MakePrivateFolder("orvx_state");
    fs::create_directories(folder);
    circuitPath = (folder / "amp.cir").string();
    std::ofstream(circuitPath) << "circuit";
    doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    doc->pathName = circuitPath;
    doc->kind = 1;
    t = GetDocThread(doc);
    plot.ownerDoc = doc;
    plot.runContext = t;
    t->equationCount = 3;
    t->solution = {0, 0, 0, 0, 0};
    t->state.assign(8, 0);
    t->stateDerivative.assign(8, 0);
    t->digitalNodeCount = 3;
    Strings.texts = {{5360, "MISMATCH"}, {13519, "AT END"}, {13520, "SIZE"}};
    Services::SetStrings(&Strings);
    Services::SetMessages(&Messages);
  }
  void TearDown() override {
    plot.CloseSimFile();
    delete doc;
    fs::remove_all(folder);
  }
  // Fills every saved quantity from a point number.
  void Fill(double p) {
    t->mixedModeState = 0;
    for (int i = 1; i <= 3; ++i) t->solution[i] = p + i / 10.0;
    t->digitalNodeStates = {0, static_cast<std::uint16_t>(p), 2, 0x8001};
    t->stateDerivative[0] = p + 0.01;
    t->state[0] = p + 0.02;
    t->stateDerivative[4] = p + 0.03;
    t->state[4] = p + 0.04;
    for (int k = 0; k < 6; ++k) t->powerTotals[k] = p + 0.5 + k / 10.0;
    g_diodeState = p + 0.8;
    g_mutualState = p + 0.9;
  }
  std::string Bytes() const {
    std::ifstream in(plot.SimFileName(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteBytes(const std::string& bytes) const {
    std::ofstream(plot.SimFileName(), std::ios::binary | std::ios::trunc) << bytes;
  }
  // Saves the points 1 to 25 with N = 10 for case 7.
  void SaveRun() {
    plot.stateMode = 1;
    plot.stateSaveInterval = 10;
    int retry = 1;
    ASSERT_EQ(plot.OpenSimFile(&retry, 7), kOk);
    EXPECT_EQ(retry, 0);
    for (int p = 1; p <= 25; ++p) {
      t->pointsAccepted = p;
      Fill(p);
      ASSERT_EQ(plot.SaveSim(t, p * 1e-3, t->solution.data(), 0), kOk);
    }
    plot.FlushPendingSim(t);
    plot.CloseSimFile();
  }

  fs::path folder;
  std::string circuitPath;
  CCTDoc* doc = nullptr;
  CThread* t = nullptr;
  CG2DDoc plot{0};  // a transient plot
  FamilyStates families;
  ScopedServicesReset reset;
  doubles::MapStrings Strings;
  doubles::RecordingMessages Messages;
};

std::int32_t IntAt(const std::string& bytes, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
double DoubleAt(const std::string& bytes, std::size_t at) {
  double v;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}

TEST(engine_state_file, NamesFollowTheCircuitAndTheAnalysis) {
  struct Case {
    const char* path;
    int documentKind;
    int analysis;
    const char* expected;
  };
  for (const Case& c :
       {Case{"/d/amp.cir", 1, 0, "/d/amp.TSA"}, Case{"/d/amp.cir", 1, 1, "/d/amp.ASA"},
        Case{"/d/amp.cir", 1, 2, "/d/amp.DSA"}, Case{"/d/amp.cir", 1, 3, "/d/amp.HSA"},
        Case{"/d/amp.cir", 1, 4, "/d/amp.ISA"}, Case{"/d/amp.cir", 1, 5, "/d/amp.SSA"},
        Case{"/d/amp.cir", 2, 0, "/d/amp_cir.TSA"}, Case{"/d/amp.cir", 1, 6, ""}, Case{"", 1, 0, ""}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(StateFileName(c.path, c.documentKind, c.analysis), c.expected);
  }
}

TEST(engine_state_file, BatchFlagsChooseTheMode) {
  struct Case {
    unsigned flags;
    int mode;
    int kind;
  };
  for (const Case& c :
       {Case{0x8 | 0x2 | 0x1, 0, 2}, Case{0x2 | 0x10 | 0x1, 1, 2}, Case{0x10 | 0x1, 1, 1}, Case{0x1, 2, 2}}) {
    CG2DDoc plot;
    plot.stateMode = 9;
    plot.ApplyBatchStateMode(c.flags);
    EXPECT_EQ(plot.stateMode, c.mode) << c.flags;
    if (c.mode == 1) {
      EXPECT_EQ(plot.stateRecordKind, c.kind) << c.flags;
    }
  }
  CG2DDoc probe;
  probe.probeMode = 1;
  probe.ApplyBatchStateMode(0x2);
  EXPECT_EQ(probe.stateMode, 0);
}

TEST_F(engine_state_file_io, RecordLengthByKindAndAnalysis) {
  // time, mixed mode, 3 unknowns (+1 in AC), 3 digital nodes in one double,
  // 2 states (current, + charge in full records), 3 power totals (each with
  // its second half in AC) in full records, the diode, the mutual inductors
  // in full records.
  struct Case {
    int kind;
    int analysis;
    std::size_t doubles;
  };
  for (const Case& c : {Case{2, 0, 2 + 3 + 1 + 4 + 3 + 1 + 1}, Case{1, 0, 2 + 3 + 1 + 2 + 1},
                        Case{2, 1, 2 + 4 + 1 + 4 + 6 + 1 + 1}, Case{1, 5, 2 + 4 + 1 + 2 + 1}}) {
    plot.analysisKind = c.analysis;
    plot.stateFile.recordKind = c.kind;
    plot.stateFile.direction = kExchangeCount;
    ExchangeSimRecord(&plot, t, nullptr, nullptr);
    EXPECT_EQ(plot.stateFile.cursor, c.doubles) << c.kind << " " << c.analysis;
  }
}

TEST_F(engine_state_file_io, SavedEveryNthPointAndTheLast) {
  SaveRun();
  const std::string bytes = Bytes();
  ASSERT_GE(bytes.size(), 40u);
  // Header: tag, version, program name, reserved, kind, equations, case.
  EXPECT_EQ(bytes.substr(0, 4), std::string("TSA\0", 4));
  EXPECT_EQ(IntAt(bytes, 4), 0xa0000);
  EXPECT_EQ(bytes.substr(8, 12), std::string("Orvane\0\0\0\0\0\0", 12));
  EXPECT_EQ(IntAt(bytes, 20), 0);
  EXPECT_EQ(IntAt(bytes, 24), 2);
  EXPECT_EQ(IntAt(bytes, 28), 3);
  EXPECT_EQ(IntAt(bytes, 32), 7);
  constexpr std::size_t kRecord = 15 * 8;
  ASSERT_EQ(bytes.size(), 36 + 3 * (4 + kRecord));
  const double points[] = {10, 20, 25};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const std::size_t at = 36 + r * (4 + kRecord);
    EXPECT_EQ(IntAt(bytes, at), static_cast<std::int32_t>(kRecord));
    const double p = points[r];
    const std::size_t d = at + 4;
    const double expected[] = {p * 1e-3, 0, p + 0.1, p + 0.2, p + 0.3};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(DoubleAt(bytes, d + 8 * i), expected[i]) << i;
    // Digital states 16 bits each from node 1, zero padded to 8 bytes.
    const unsigned char* dig = reinterpret_cast<const unsigned char*>(bytes.data() + d + 40);
    const unsigned char digital[8] = {static_cast<unsigned char>(p), 0, 2, 0, 0x01, 0x80, 0, 0};
    EXPECT_EQ(std::memcmp(dig, digital, 8), 0);
    const double tail[] = {p + 0.01, p + 0.02, p + 0.03, p + 0.04, p + 0.5,
                           p + 0.6,  p + 0.7,  p + 0.8,  p + 0.9};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(DoubleAt(bytes, d + 48 + 8 * i), tail[i]) << i;
  }
  EXPECT_EQ(doc->stateFilesStale[0], 0);
}

TEST_F(engine_state_file_io, AcRecordsKeepTheSecondHalves) {
  plot.analysisKind = kAnalysisAC;
  plot.stateMode = 1;
  t->solution.assign(6, 0);
  ASSERT_EQ(plot.OpenSimFile(nullptr, 0), kOk);
  Fill(1);
  t->solution[4] = 1.4;  // the extra unknown of AC-type analyses
  ASSERT_EQ(plot.SaveSim(t, 1.0, t->solution.data(), 1), kOk);
  plot.CloseSimFile();
  const std::string bytes = Bytes();
  EXPECT_EQ(bytes.substr(0, 4), std::string("ASA\0", 4));
  ASSERT_EQ(IntAt(bytes, 36), 19 * 8);
  const std::size_t d = 40;
  EXPECT_DOUBLE_EQ(DoubleAt(bytes, d + 5 * 8), 1.4);
  // After the digital states and the two states: each total, then its half.
  const double totals[] = {1.5, 1.8, 1.6, 1.9, 1.7, 2.0, 1.8, 1.9};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(DoubleAt(bytes, d + (7 + 4 + i) * 8), totals[i]) << i;
}

TEST_F(engine_state_file_io, RetrievedInOrderWithTheirSteps) {
  SaveRun();
  Fill(0);
  plot.stateMode = 2;
  ASSERT_EQ(plot.OpenSimFile(nullptr, 7), kOk);
  double time = 0, step = -1;
  int counter = 0;
  const double points[] = {10, 20, 25};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const double previous = time;
    ASSERT_EQ(plot.GetSim(t, r == 2, &counter, &time, &step, t->solution.data()), kOk);
    const double p = points[r];
    EXPECT_DOUBLE_EQ(time, p * 1e-3);
    EXPECT_DOUBLE_EQ(step, r == 2 ? time / previous : time - previous);
    EXPECT_DOUBLE_EQ(t->solution[2], p + 0.2);
    EXPECT_EQ(t->digitalNodeStates[1], p);
    EXPECT_EQ(t->digitalNodeStates[3], 0x8001);
    EXPECT_DOUBLE_EQ(t->state[4], p + 0.04);
    EXPECT_DOUBLE_EQ(t->powerTotals[2], p + 0.7);
    EXPECT_DOUBLE_EQ(t->powerTotals[5], 0.5 + 0.5);  // AC halves: not in a transient record
    EXPECT_DOUBLE_EQ(g_diodeState, p + 0.8);
    EXPECT_DOUBLE_EQ(g_mutualState, p + 0.9);
    EXPECT_EQ(t->finishFlag.load(), r == 2 ? 1 : 0);
  }
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(t->stopFlag.load(), 0);
  EXPECT_TRUE(Messages.messages.empty());
}

TEST_F(engine_state_file_io, ShortRecordsLeaveOutChargesTotalsAndMutualInductors) {
  plot.stateRecordKind = 1;
  SaveRun();
  const std::string bytes = Bytes();
  EXPECT_EQ(IntAt(bytes, 24), 1);
  constexpr std::size_t kRecord = 9 * 8;
  ASSERT_EQ(bytes.size(), 36 + 3 * (4 + kRecord));
  const std::size_t d = 36 + 4;
  // After the digital states: the two currents, then the diode.
  const double tail[] = {10.01, 10.03, 10.8};
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(DoubleAt(bytes, d + 48 + 8 * i), tail[i]) << i;

  // A retrieving run takes the kind from the file.
  Fill(0);
  plot.stateRecordKind = 2;
  plot.stateMode = 2;
  ASSERT_EQ(plot.OpenSimFile(nullptr, 7), kOk);
  double time = 0, step = 0;
  ASSERT_EQ(plot.GetSim(t, 0, nullptr, &time, &step, t->solution.data()), kOk);
  EXPECT_DOUBLE_EQ(t->stateDerivative[4], 10.03);
  EXPECT_DOUBLE_EQ(t->state[4], 0.04);  // not in the record: untouched
  EXPECT_DOUBLE_EQ(g_mutualState, 0.9);
}

TEST_F(engine_state_file_io, ForeignFilesAreRefused) {
  SaveRun();
  const std::string good = Bytes();
  struct Case {
    const char* what;
    std::size_t at;
    std::int32_t value;
  };
  for (const Case& c :
       {Case{"version", 4, 0x90000}, Case{"kind", 24, 3}, Case{"equations", 28, 4}, Case{"case", 32, 8}}) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    std::memcpy(bytes.data() + c.at, &c.value, 4);
    WriteBytes(bytes);
    Messages.messages.clear();
    t->stopFlag = 0;
    plot.stateMode = 2;
    EXPECT_EQ(plot.OpenSimFile(nullptr, 7), kErrAlreadyReported);
    EXPECT_EQ(t->stopFlag.load(), 1);
    ASSERT_EQ(Messages.messages.size(), 1u);
    EXPECT_NE(Messages.messages[0].text.find("MISMATCH"), std::string::npos) << Messages.messages[0].text;
    EXPECT_NE(Messages.messages[0].text.find("amp.TSA"), std::string::npos) << Messages.messages[0].text;
    plot.CloseSimFile();
  }
  // Another analysis letter or a missing file: the file error, no 5360.
  std::string bytes = good;
  bytes[0] = 'A';
  WriteBytes(bytes);
  Messages.messages.clear();
  EXPECT_EQ(plot.OpenSimFile(nullptr, 7), kErrAlreadyReported);
  ASSERT_EQ(Messages.messages.size(), 1u);
  EXPECT_EQ(Messages.messages[0].text.find("MISMATCH"), std::string::npos);
  plot.CloseSimFile();
  fs::remove(plot.SimFileName());
  EXPECT_EQ(plot.OpenSimFile(nullptr, 7), kErrAlreadyReported);
}

TEST_F(engine_state_file_io, DamagedRecordsStopTheRun) {
  SaveRun();
  const std::string good = Bytes();
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  std::string wrongSize = good;
  const std::int32_t size = 8;
  std::memcpy(wrongSize.data() + 36, &size, 4);
  // The first record's mixed-mode state (its second double) out of any
  // state's range: never cast, refused as damaged.
  auto mixedState = [&good](double value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + 36 + 4 + 8, &value, 8);
    return bytes;
  };
  for (const Case& c : {Case{"size", wrongSize, "SIZE"}, Case{"cut", good.substr(0, 36 + 4 + 50), "AT END"},
                        Case{"no records", good.substr(0, 36), "AT END"},
                        Case{"huge mixed-mode state", mixedState(1e10), "SIZE"},
                        Case{"NaN mixed-mode state", mixedState(std::nan("")), "SIZE"},
                        Case{"fractional mixed-mode state", mixedState(1.5), "SIZE"}}) {
    SCOPED_TRACE(c.what);
    WriteBytes(c.bytes);
    plot.stateMode = 2;
    t->stopFlag = 0;
    t->mixedModeState = 0;
    t->solution[1] = -7;
    ASSERT_EQ(plot.OpenSimFile(nullptr, 7), kOk);
    Messages.messages.clear();
    double time = 0, step = 0;
    EXPECT_EQ(plot.GetSim(t, 0, nullptr, &time, &step, t->solution.data()), kErrAlreadyReported);
    EXPECT_EQ(t->stopFlag.load(), 1);
    ASSERT_EQ(Messages.messages.size(), 1u);
    EXPECT_NE(Messages.messages[0].text.find(c.message), std::string::npos) << Messages.messages[0].text;
    EXPECT_EQ(t->mixedModeState, 0);  // nothing of a refused record reaches the context
    EXPECT_EQ(t->solution[1], -7);
    plot.CloseSimFile();
  }
}

TEST_F(engine_state_file_io, ProbeSimulatesUnlessTheFileIsCurrent) {
  SaveRun();
  plot.probeMode = 1;
  plot.stateMode = 2;
  ASSERT_EQ(plot.OpenSimFile(nullptr, 7), kOk);
  plot.CloseSimFile();

  doc->stateFilesStale[0] = 1;
  EXPECT_EQ(plot.OpenSimFile(nullptr, 7), kErrAlreadyReported);
  plot.CloseSimFile();
  doc->stateFilesStale[0] = 0;

  // A circuit changed after the state file was written.
  fs::last_write_time(circuitPath, fs::last_write_time(plot.SimFileName()) + std::chrono::seconds(5));
  EXPECT_EQ(plot.OpenSimFile(nullptr, 7), kErrAlreadyReported);
  plot.CloseSimFile();
  fs::last_write_time(circuitPath, fs::last_write_time(plot.SimFileName()) - std::chrono::seconds(5));

  // A foreign file makes the probe simulate without a message.
  std::string bytes = Bytes();
  const std::int32_t otherCase = 8;
  std::memcpy(bytes.data() + 32, &otherCase, 4);
  WriteBytes(bytes);
  fs::last_write_time(circuitPath, fs::last_write_time(plot.SimFileName()) - std::chrono::seconds(5));
  Messages.messages.clear();
  t->stopFlag = 0;
  EXPECT_EQ(plot.OpenSimFile(nullptr, 7), kErrAlreadyReported);
  EXPECT_TRUE(Messages.messages.empty());
  EXPECT_EQ(t->stopFlag.load(), 0);
}

}  // namespace
}  // namespace orvx
