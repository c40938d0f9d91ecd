// The digital network built from read U, N and O lines: pin lists by
// primitive, fan-out and driver rows, programmable logic rows, the models'
// adjustments and the options the set-up reads.
#include "digital/network_build.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "digital/digital_network.h"
#include "digital/digital_run.h"
#include "digital/digital_state.h"
#include "digital/interface_devices.h"
#include "digital/timing_conversion.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/node_ties.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/line_services.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

class NetworkBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    RegisterSpiceReaders();
    ClearTextErrorPlace();
    main.OpenMemoryText("* deck\n");
    ResetIncludeStackTo(context, main);
    main.spiceType = kPSpice;
    InitModelTypeTable();
    PrepareModelTables();
    context.options.RELTOL = 1e-3;
    context.options.DIGDRVF = 2;
    context.options.DIGDRVZ = 20000;
    context.options.DIGMNTYMX = 2;
    context.options.DIGIOLVL = 2;
    context.options.ITL4 = 10;
    Model(".MODEL IO UIO(DRVH=50 DRVL=50)");
    Model(".MODEL DLY UGATE(TPLHTY=10N TPHLTY=10N)");
  }
  void TearDown() override {
    context.digitalNetwork.reset();
    FreeModelRecords(context);
    context.FreeAllObjects();
    CloseAllIncludes(context);
    main.Close();
    ClearSpiceStatementReaders();
  }
  void Model(const char* text, int fileIndex = -1) {
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = 1;
    place.fileIndex = fileIndex;
    int entry = -1;
    ASSERT_EQ(ReadModelStatement(context, 0, text, place, 0, &entry), 0) << text << LastError();
  }
  // Reads the lines, numbers the nodes and builds the network.
  int Build(const std::vector<const char*>& lines) {
    for (const char* line : lines) {
      const int rc = DispatchSpiceLine(context, line);
      EXPECT_EQ(rc, 0) << line << LastError();
      if (rc) return rc;
    }
    EXPECT_EQ(NumberAnalogDigitalNodes(context, false), 0) << LastError();
    return BuildDigitalNetwork(context);
  }
  DigitalNetwork& Net() { return *context.digitalNetwork; }
  // The digital node number of a name.
  int Node(const char* name) const {
    for (int i = 0; i < context.generatedNodes.used; ++i) {
      const GeneratedNode& e = context.generatedNodes.entries[static_cast<std::size_t>(i)];
      if (e.name == name && e.kind == 1) return e.number;
    }
    return -1;
  }
  std::vector<int> Pins(int gate) {
    std::vector<int> out;
    for (int at = Net().PinStart(gate); at < Net().PinEnd(gate); ++at)
      out.push_back(Net().GatePins[static_cast<std::size_t>(at)]);
    return out;
  }
  std::vector<int> Row(const std::vector<std::int16_t>& starts, const std::vector<std::int16_t>& slots,
                       int node) {
    std::vector<int> out;
    for (int s = starts[static_cast<std::size_t>(node)]; s < starts[static_cast<std::size_t>(node) + 1]; ++s)
      out.push_back(slots[static_cast<std::size_t>(s)]);
    return out;
  }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  CTextFile main;
};

TEST_F(NetworkBuild, CircuitWithoutDigitalPartsBuildsAnEmptyNetwork) {
  ASSERT_EQ(Build({"R1 A 0 1K", "V1 A 0 1"}), 0) << LastError();
  EXPECT_EQ(Net().NodeCount, 0);
  EXPECT_EQ(Net().GateCount, 0);
  EXPECT_EQ(context.digitalDevices, 0);
}

TEST_F(NetworkBuild, FanoutAndDriverRows) {
  ASSERT_EQ(Build({"U1 AND(2) P G A A Y DLY IO", "U2 BUF P G B Y DLY IO", "U3 INV P G Y Z DLY IO"}), 0)
      << LastError();
  const int a = Node("A"), y = Node("Y"), z = Node("Z");
  ASSERT_GT(a, 0);
  // Both inputs of U1 on A: one slot for the gate, the other left empty.
  EXPECT_EQ(Row(Net().NodeFanoutStart, Net().FanoutGates, a), (std::vector<int>{1, 0}));
  // Two drivers of Y in gate order; Y feeds U3.
  EXPECT_EQ(Row(Net().NodeDriverStart, Net().DriverGates, y), (std::vector<int>{1, 2}));
  EXPECT_EQ(Row(Net().NodeDriverStart, Net().DriverTypes, y), (std::vector<int>{60, 58}));
  EXPECT_EQ(Row(Net().NodeFanoutStart, Net().FanoutGates, y), (std::vector<int>{3}));
  // A node nobody reads still has its one empty slot.
  EXPECT_EQ(Row(Net().NodeFanoutStart, Net().FanoutGates, z), (std::vector<int>{0}));
  EXPECT_EQ(Pins(1), (std::vector<int>{a, a, y, 1}));
  // 50 ohm against 2 ohm and 20 kohm gives strength 34; nodes start at 'X'.
  EXPECT_EQ(Net().GateLowStrength[1], 34);
  EXPECT_EQ(Net().GateHighStrength[1], 34);
  EXPECT_EQ(LevelOf(Net().NodeState[static_cast<std::size_t>(z)]), kLevelX);
  EXPECT_EQ(context.digitalNodeCount, Net().NodeCount);
}

TEST_F(NetworkBuild, PinListsByPrimitive) {
  Model(".MODEL FF UEFF()");
  ASSERT_EQ(Build({"U1 DFF(1) P G PR CL CK D Q QB FF IO", "U2 AO(2,2) P G A B C D Y DLY IO"}), 0)
      << LastError();
  // The flip-flop's two outputs come swapped; the and-or gate carries its
  // group size and count before its output.
  EXPECT_EQ(Pins(1),
            (std::vector<int>{Node("PR"), Node("CL"), Node("CK"), Node("D"), Node("QB"), Node("Q"), 2}));
  EXPECT_EQ(Pins(2), (std::vector<int>{Node("A"), Node("B"), Node("C"), Node("D"), 2, 2, Node("Y"), 1}));
  EXPECT_NE(dynamic_cast<FlipFlopRecord*>(Net().GateObject[1].get()), nullptr);
  // The group entries are not inputs: node 2 is read by the flip-flop only
  // when it is D's.
  EXPECT_EQ(Row(Net().NodeFanoutStart, Net().FanoutGates, Node("D")), (std::vector<int>{1, 2}));
}

TEST_F(NetworkBuild, ProgrammableRowWithoutFusesStaysHigh) {
  Model(".MODEL PLD UPLD()");
  ASSERT_EQ(Build({"U1 PLAND(2,2) P G A B Y1 Y2 PLD IO DATA=B$1000$"}), 0) << LastError();
  ASSERT_EQ(Net().GateCount, 2);
  // Row 0 connects input A only; row 1 connects nothing.
  EXPECT_EQ(Pins(1), (std::vector<int>{Node("A"), Node("Y1"), 1}));
  EXPECT_EQ(Pins(2), (std::vector<int>{Node("Y2"), 1}));
  EXPECT_EQ(Net().GateObject[1], Net().GateObject[2]);
  EXPECT_EQ(DigitalStateChar(Net().NodeState[static_cast<std::size_t>(Node("Y2"))]), '1');
}

TEST_F(NetworkBuild, FuseBeyondTheMapIsReported) {
  // A JEDEC map of 4 fuses whose model puts the first row at fuse 10.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("fuse_map_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "map.jed").string();
  std::ofstream(file) << "*QF4*F0*L0 1111*";
  Model(".MODEL PLD UPLD(OFFSET=10 COMPOFFSET=11)");
  ASSERT_EQ(DispatchSpiceLine(context, "U1 PLAND(2,1) P G A B Y PLD IO"), 0) << LastError();
  ASSERT_NE(SetAttribute(static_cast<DrawingItem*>(static_cast<ComponentItem*>(context.items.head)),
                         kAttrIdFile, file.c_str()),
            nullptr);
  EXPECT_EQ(Build({}), kErrAlreadyReported);
  EXPECT_NE(LastError().find("beyond the fuse map"), std::string::npos) << LastError();
  std::filesystem::remove_all(folder);
}

// A gate that drives a D to A interface starts switching earlier by its I/O
// model's switching times: all three delays of an edge at IO_LEVEL 1, the
// minimum only at levels 2 to 4.
TEST_F(NetworkBuild, SwitchingTimesShortenTheDelaysOfGatesDrivingAnInterface) {
  Model(".MODEL IOSW UIO(TSWLH1=2N TSWHL1=3N TSWLH2=4N TSWHL2=1N)");
  Model(".MODEL D10 UGATE(TPLHMN=10N TPLHTY=10N TPLHMX=10N TPHLMN=10N TPHLTY=10N TPHLMX=10N)");
  ASSERT_EQ(Build({"U1 BUF P G A Y D10 IOSW IO_LEVEL=1", "U2 BUF P G A Z D10 IOSW IO_LEVEL=2",
                   "U3 BUF P G A W D10 IOSW IO_LEVEL=1"}),
            0)
      << LastError();
  for (int gate : {1, 2})
    ASSERT_NE(SetAttribute(static_cast<DrawingItem*>(
                               const_cast<void*>(Net().GatePart[static_cast<std::size_t>(gate)])),
                           LookupAttributeIndex(" ISDTOA "), "TRUE"),
              nullptr);
  context.digitalTimeStep = 1e-9;
  ConvertDigitalTiming(Net());
  auto first6 = [&](int gate) {
    const std::vector<std::int32_t>& d = Net().GateDelays[static_cast<std::size_t>(gate)];
    return std::vector<int>(d.begin(), d.begin() + 6);
  };
  EXPECT_EQ(first6(1), (std::vector<int>{8, 8, 8, 7, 7, 7}));
  EXPECT_EQ(first6(2), (std::vector<int>{6, 10, 10, 9, 10, 10}));
  EXPECT_EQ(first6(3), (std::vector<int>{10, 10, 10, 10, 10, 10}));  // no interface
}

TEST_F(NetworkBuild, MessagesNameTheFileAModelCameFrom) {
  InstallDigitalEngine();
  Model(".MODEL DOUT DOUTPUT()", GetSourceNameTable().FindOrAdd("interfaces.lib"));
  ASSERT_EQ(Build({"O1 IN 0 DOUT DGTLNET=D1 IO", "R1 IN 0 1K"}), 0) << LastError();
  const auto* model = static_cast<const ModelRecord*>(Net().GateTimingModel[1]);
  ASSERT_TRUE(DigitalHooks().modelSourceName);
  EXPECT_EQ(DigitalHooks().modelSourceName(context, model), "interfaces.lib");
}

TEST_F(NetworkBuild, InterfaceDevicesAndTheirModels) {
  Model(".MODEL DOUT DOUTPUT(RLOAD=0)");
  Model(".MODEL DIN DINPUT()");
  context.options.GMIN = 1e-12;
  context.options.RELTOL = 1e-5;
  ASSERT_EQ(Build({"O1 IN 0 DOUT DGTLNET=D1 IO", "N1 OUT 0 HI DIN DGTLNET=D1 IO", "V1 HI 0 5", "R1 IN 0 1K",
                   "R2 OUT 0 1K"}),
            0)
      << LastError();
  const int d1 = Node("D1");
  EXPECT_EQ(Pins(1), (std::vector<int>{d1, 1}));
  EXPECT_EQ(Pins(2), (std::vector<int>{d1, 0}));
  const auto* dout = static_cast<const ModelRecord*>(Net().GateTimingModel[1]);
  ASSERT_NE(dout, nullptr);
  EXPECT_DOUBLE_EQ(dout->ModelValues[0], 1e12);
  EXPECT_EQ(Net().NodeHasInterface[static_cast<std::size_t>(d1)], 1);
  EXPECT_DOUBLE_EQ(Net().Interfaces.DtoAStepFactor, 1.0 / 32);
  const auto* dtoa = dynamic_cast<DtoAInterfaceDevice*>(context.families[43].First());
  ASSERT_NE(dtoa, nullptr);
  EXPECT_EQ(dtoa->digitalNode, d1);
  EXPECT_NE(dtoa->rlow, nullptr);
  EXPECT_NE(dtoa->rhigh, nullptr);
  const auto* atod = dynamic_cast<AtoDInterfaceDevice*>(context.families[42].First());
  ASSERT_NE(atod, nullptr);
  EXPECT_EQ(atod->gate, 1);
}

TEST_F(NetworkBuild, DelaySelectFallsBackToTheOptionRaisedToOne) {
  context.options.DIGMNTYMX = 0;
  ASSERT_EQ(Build({"U1 BUF P G A Y DLY IO", "U2 BUF P G A Z DLY IO MNTYMXDLY=3"}), 0) << LastError();
  EXPECT_EQ(Net().GateDelaySelect[1], 1);
  EXPECT_EQ(context.options.DIGMNTYMX, 1);
  EXPECT_EQ(Net().GateDelaySelect[2], 3);
}

TEST_F(NetworkBuild, MissingModelEndsTheSetUp) {
  EXPECT_EQ(Build({"U1 BUF P G A Y NOSUCH IO"}), kErrAlreadyReported);
  EXPECT_FALSE(host.errorWindow.empty());
}

}  // namespace
}  // namespace orvx
