/*
 * Writes the state of a small circuit to a file, wipes it and reads it back, then feeds the reader
 * files that are altered, cut short or missing. The fixture fills the solution, the state
 * histories, a network of two gates and four converter devices with mostly distinct values, so a
 * value restored to the wrong place shows. The reader measures a file against the circuit in
 * memory, so the circuit must have the same shape for both calls. A refused file returns one
 * common code, and the message number tells the reason.
 */
#include "digital/state_variables_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/file_codes.h"
#include "core/report/report_message.h"
#include "digital/converters.h"
#include "digital/interface_devices.h"
#include "digital/tests/network_fixture.h"
#include "digital/tests/reported_messages.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"

namespace orvx::testing {
namespace {

class StateVariablesFileTest : public DigitalNetworkTest {
 protected:
  void SetUp() override {
    DigitalNetworkTest::SetUp();
    Services::SetReportHost(&host);
    Services::SetStrings(&strings);
    host.mainWindow = true;
    // End time 1 ms: the time unit is 1 ps and the end is 1e9 units.
    t.stopTime = 1e-3;
    path = ::testing::TempDir() + "states_" + std::to_string(getpid()) + "_" +
           std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".TOP";  // tests run side by side
    Build(3, {{.type = kTypeInv, .inputs = {1}, .outputs = {2}, .delays = {5, 5, 5, 5, 5, 5}},
              {.type = kTypeBuf, .inputs = {2}, .outputs = {3}, .delays = {5, 5, 5, 5, 5, 5}}});
    t.solution = {0, 1.5, -2.25, 3e-3, 0};
    t.acceptedSolution[0] = {0, 1.4, -2.2, 2e-3, 0};
    t.acceptedSolution[1] = {0, 1.3, -2.1, 1e-3, 0};
    // Two states with eight entries means four values for each state.
    t.stateCount = 2;
    t.state = {1, 2, 3, 4, 5, 6, 7, 8};
    t.stateDerivative = {-1, -2, -3, -4, -5, -6, -7, -8};
    t.dt = 1e-9;
    // Seven different steps, 1 ns to 7 ns, so the last one also shows that the whole row was
    // stored in order.
    for (int i = 0; i < 7; ++i) t.stepSizes[i] = 1e-9 * (i + 1);
    // The fixture keeps plain pointers to look at the devices later and deletes none of them
    // itself; TearDown has the circuit free its objects.
    dtoa = Add(kFamDtoA, new DtoAInterfaceDevice);
    dtoa->switchTime = 1e-9;
    dtoa->rlowNew = 47;
    dtoa->presentState = 3;
    dtoa->appliedState = 2;
    atod = Add(kFamAtoD, new AtoDInterfaceDevice);
    atod->presentState = 4;
    atod->newState = 5;
    atod->lastState = 6;
    dac = Add(kFamDac, new CDacRecord);
    dac->newCode = 9;
    dac->lastChange = 2e-4;
    adc = Add(kFamAdc, new AdcDevice);
    adc->code = 12;
    adc->previousCode = 11;
    SetNode(1, W(1));
    SetNode(2, W(0));
    SetNode(3, W(0, 20));
    // These words differ from the states of nodes 2 and 3, which the two gates drive, so outputs
    // filled from the node states would be noticed.
    t.digitalNetwork->OutputDriven[1] = static_cast<std::int16_t>(W(0));
    t.digitalNetwork->OutputProjected[2] = static_cast<std::int16_t>(W(1));
  }
  void TearDown() override {
    std::remove(path.c_str());
    t.FreeAllObjects();
    DigitalNetworkTest::TearDown();
  }
  template <class Record>
  Record* Add(int family, Record* r) {
    // The link back to the family is set before the device is added to it.
    r->header = &t.families[family];
    t.families[family].AddDevice(r);
    return r;
  }
  // Everything the file restores, set to zero as a fresh start leaves it.
  void Zero() {
    // The vectors are filled and not cleared: their lengths describe the circuit, and the file has
    // to match them.
    for (auto* v :
         {&t.solution, &t.acceptedSolution[0], &t.acceptedSolution[1], &t.state, &t.stateDerivative})
      std::fill(v->begin(), v->end(), 0.0);
    DigitalNetwork& n = *t.digitalNetwork;
    for (auto* v : {&n.NodeState, &n.NodeProjected, &n.NodePrevious, &n.OutputDriven, &n.OutputProjected})
      std::fill(v->begin(), v->end(), std::int16_t{0});
    dtoa->switchTime = dtoa->rlowNew = 0;
    dtoa->presentState = dtoa->appliedState = 0;
    atod->presentState = atod->newState = atod->lastState = 0;
    dac->newCode = dac->lastChange = 0;
    adc->code = adc->previousCode = 0;
    t.dt = 0;
    for (double& s : t.stepSizes) s = 0;
    // With the queue empty, an event found after a read can only have come from the file.
    t.breakpoints.Clear();
  }

  int LastMessage() const { return LastMessageNumber(host); }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  NumberedStrings strings;
  std::string path;
  DtoAInterfaceDevice* dtoa = nullptr;
  AtoDInterfaceDevice* atod = nullptr;
  CDacRecord* dac = nullptr;
  AdcDevice* adc = nullptr;
};

TEST_F(StateVariablesFileTest, RoundTripRestoresEveryStateAndRebasesEvents) {
  // A pending event 5 units after the end of the run.
  ASSERT_EQ(t.AddBreakpoint(kUnitsAtEnd + 5, 40, 40, kBreakDigitalEvent, 3, 2, W(1)), 0);
  const auto solution = t.solution, older = t.acceptedSolution[1], state = t.state, rates = t.stateDerivative;
  const auto nodes = t.digitalNetwork->NodeState;
  ASSERT_EQ(StateVariablesFile(t, kStateFileWrite, path), 0);
  // Without this step the comparisons below would pass even if the read did nothing.
  Zero();
  ASSERT_EQ(StateVariablesFile(t, kStateFileRead, path), 0);

  EXPECT_EQ(t.solution, solution);
  EXPECT_EQ(t.acceptedSolution[1], older);
  EXPECT_EQ(t.state, state);
  EXPECT_EQ(t.stateDerivative, rates);
  EXPECT_EQ(t.digitalNetwork->NodeState, nodes);
  EXPECT_EQ(t.digitalNetwork->NodePrevious[3], W(0, 20));
  EXPECT_EQ(t.digitalNetwork->OutputDriven[1], W(0));
  EXPECT_EQ(t.digitalNetwork->OutputProjected[2], W(1));
  EXPECT_DOUBLE_EQ(dtoa->switchTime, 1e-9);
  EXPECT_DOUBLE_EQ(dtoa->rlowNew, 47);
  EXPECT_EQ(dtoa->presentState, 3);
  // Zero cleared this field and the file holds 2, so the 0 shows that the read leaves it alone.
  EXPECT_EQ(dtoa->appliedState, 0);  // stored, not restored
  EXPECT_EQ(atod->presentState, 4);
  EXPECT_EQ(atod->newState, 5);
  EXPECT_EQ(atod->lastState, 0);  // stored, not restored
  EXPECT_DOUBLE_EQ(dac->newCode, 9);
  EXPECT_DOUBLE_EQ(dac->lastChange, 2e-4);
  EXPECT_EQ(adc->code, 12);
  EXPECT_EQ(adc->previousCode, 11);
  EXPECT_DOUBLE_EQ(t.dt, 1e-9);
  EXPECT_DOUBLE_EQ(t.stepSizes[6], 7e-9);
  // Due 5 units after the start of the new run.
  EXPECT_EQ(Events(), (std::vector<PendingEvent>{{5, 3, 2, W(1)}}));
}

TEST_F(StateVariablesFileTest, AnAcRunRestoresStatesButNoEvents) {
  ASSERT_EQ(t.AddBreakpoint(kUnitsAtEnd + 5, 40, 40, kBreakDigitalEvent, 3, 2, W(1)), 0);
  ASSERT_EQ(StateVariablesFile(t, kStateFileWrite, path), 0);
  Zero();
  t.analysisKind = kAnalysisAC;
  ASSERT_EQ(StateVariablesFile(t, kStateFileRead, path), 0);
  EXPECT_DOUBLE_EQ(t.solution[1], 1.5);
  // The file does contain an event; an AC run passes over it without an error.
  EXPECT_TRUE(Events().empty());
}

TEST_F(StateVariablesFileTest, ZeroStepHistoryBecomesTheLargestStep) {
  t.dt = 0;
  for (double& s : t.stepSizes) s = 0;
  // The largest step comes from here, and it replaces each zero in the history.
  t.TMAX = 2e-6;
  // Either direction fills the zeros; the file keeps them as they were.
  ASSERT_EQ(StateVariablesFile(t, kStateFileWrite, path), 0);
  EXPECT_DOUBLE_EQ(t.dt, 2e-6);
  // The write has just filled these in memory, so they are cleared again; otherwise the values
  // checked after the read could be left over.
  t.dt = 0;
  for (double& s : t.stepSizes) s = 0;
  ASSERT_EQ(StateVariablesFile(t, kStateFileRead, path), 0);
  EXPECT_DOUBLE_EQ(t.dt, 2e-6);
  for (double s : t.stepSizes) EXPECT_DOUBLE_EQ(s, 2e-6);
}

std::string ReadAll(const std::string& name) {
  // Binary mode keeps the bytes as they are, which the fixed offsets used below depend on.
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const std::string& name, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next read.
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(StateVariablesFileTest, FilesThatDoNotFitAreRefusedWithTheirCodes) {
  ASSERT_EQ(StateVariablesFile(t, kStateFileWrite, path), 0);
  const std::string good = ReadAll(path);
  // The changes below reach up to byte 32 (offset 28 plus four), so a shorter file could not take
  // them.
  ASSERT_GT(good.size(), 32u);
  EXPECT_EQ(good.substr(0, 3), "TOP");

  // Another node count: the size no longer fits.
  Build(4, {});
  EXPECT_EQ(StateVariablesFile(t, kStateFileRead, path), kErrAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgStateVariablesMismatch);
  Build(3, {{.type = kTypeInv, .inputs = {1}, .outputs = {2}, .delays = {5, 5, 5, 5, 5, 5}},
            {.type = kTypeBuf, .inputs = {2}, .outputs = {3}, .delays = {5, 5, 5, 5, 5, 5}}});

  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    int code;
  };
  // The numbers are stored with the low byte first, so the last two are -1 and 2147483647. The
  // length is given to the strings because one built from the literal alone would end at its first
  // zero byte.
  const Case cases[] = {
      {"wrong tag", 0, "XYZ", kHeaderMismatch},
      {"version 5", 4, std::string("\5\0\0\0", 4), kMsgStateVariablesMismatch},
      {"negative event count", 28, std::string("\xff\xff\xff\xff", 4), kMsgStateVariablesMismatch},
      {"huge byte count", 24, std::string("\xff\xff\xff\x7f", 4), kMsgStateVariablesMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    // As many bytes go in as come out, so the file keeps its size and only the one field is wrong.
    bad.replace(c.offset, c.bytes.size(), c.bytes);
    WriteAll(path, bad);
    host.errorWindow.clear();
    EXPECT_EQ(StateVariablesFile(t, kStateFileRead, path), kErrAlreadyReported);
    EXPECT_EQ(LastMessage(), c.code);
  }
  // A truncated file and a missing one.
  WriteAll(path, good.substr(0, good.size() - 3));
  // Three missing bytes are enough to refuse the file, although its start is intact.
  EXPECT_EQ(StateVariablesFile(t, kStateFileRead, path), kErrAlreadyReported);
  std::remove(path.c_str());
  EXPECT_EQ(StateVariablesFile(t, kStateFileRead, path), kErrAlreadyReported);
}

TEST_F(StateVariablesFileTest, AVersionThreeFileHoldsEachStateHistoryHalvesSwapped) {
  ASSERT_EQ(StateVariablesFile(t, kStateFileWrite, path), 0);
  std::string bytes = ReadAll(path);
  // Only the version's low byte changes; the data stays in the order just written. The reader then
  // swaps the halves, turning 1 to 8 into 5 to 8 followed by 1 to 4.
  bytes[4] = 3;
  WriteAll(path, bytes);
  Zero();
  ASSERT_EQ(StateVariablesFile(t, kStateFileRead, path), 0);
  EXPECT_EQ(t.state, (std::vector<double>{5, 6, 7, 8, 1, 2, 3, 4}));
  EXPECT_EQ(t.stateDerivative, (std::vector<double>{-5, -6, -7, -8, -1, -2, -3, -4}));
  // The swap concerns the state histories alone; the solution is read as it stands.
  EXPECT_DOUBLE_EQ(t.solution[1], 1.5);
}

TEST_F(StateVariablesFileTest, AnEventNamingAnAbsentNodeIsRefused) {
  ASSERT_EQ(t.AddBreakpoint(kUnitsAtEnd + 5, 40, 40, kBreakDigitalEvent, 3, 2, W(1)), 0);
  ASSERT_EQ(StateVariablesFile(t, kStateFileWrite, path), 0);
  std::string bytes = ReadAll(path);
  // The event's node follows its time; the pin-delay trailer (16 bytes)
  // and the event's word, gate and strengths (14 bytes) come after it.
  const std::size_t node = bytes.size() - 16 - 14;
  // Makes sure that the offset really hits the node number before it is changed.
  ASSERT_EQ(bytes[node], 3);
  // The network has three nodes, so 99 would index past its arrays.
  bytes[node] = 99;
  WriteAll(path, bytes);
  // The event added at the start is still pending and has to go, or the last check could not show
  // that the read queued nothing.
  t.breakpoints.Clear();
  EXPECT_EQ(StateVariablesFile(t, kStateFileRead, path), kErrAlreadyReported);
  EXPECT_TRUE(Events().empty());
}

TEST(StateVariablesName, TakesTheCircuitsNameWithTheExtensionTop) {
  // Only a dot after the last slash starts an extension: the one in the folder b.c is kept, also
  // when the file itself has none. An empty name stays empty and does not become a bare extension.
  EXPECT_EQ(DefaultStateVariablesName("/a/b.c/amp.cir"), "/a/b.c/amp.TOP");
  EXPECT_EQ(DefaultStateVariablesName("/a/b.c/amp"), "/a/b.c/amp.TOP");
  EXPECT_EQ(DefaultStateVariablesName(""), "");
}

}  // namespace
}  // namespace orvx::testing
