// The device part of state records: slots per device of each family in
// transient and AC-type runs, with and without the full state, the count
// shortcut, and count, save and restore walking the same slots.
#include <string>
#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/state/sim_state_file.h"
#include "engine/state/state_exchange.h"

namespace orvx::testing {
namespace {

class StateRecords : public DeviceTest {
 protected:
  // Slots the family takes in one pass of the direction.
  std::size_t Pass(int family, int direction, bool full, bool ac) {
    buffer.direction = direction;
    buffer.acType = ac ? 1 : 0;
    buffer.cursor = 0;
    if (buffer.values.size() < 64) buffer.values.assign(64, 0.0);
    StateExchangeScope scope(&buffer);
    t.families[family].ExchangeStates(full ? 1 : 0);
    return buffer.cursor;
  }
  std::size_t Count(int family, bool full, bool ac = false) { return Pass(family, kExchangeCount, full, ac); }
  SimStateBuffer buffer;
};

TEST_F(StateRecords, SlotsPerDevice) {
  R(1, 0, 1e3);
  C(1, 0, 1e-9);
  auto* q = Add(kFamBipolar, new CBipolarRecord);
  Add(kFamMosfet, new CMosfetRecord);
  Add(kFamTransmissionLine, new CIdealLineRecord);
  struct Case {
    int family;
    bool full, ac;
    std::size_t slots;
  } cases[] = {
      {kFamResistor, false, false, 2},         {kFamCapacitor, false, false, 1},
      {kFamBipolar, false, false, 4},          {kFamMosfet, false, false, 4},
      {kFamResistor, true, false, 4},          {kFamCapacitor, true, false, 4},
      {kFamBipolar, false, true, 12},          {kFamMosfet, false, true, 12},
      {kFamMosfet, true, false, 11},           {kFamResistor, true, true, 10},
      {kFamTransmissionLine, false, false, 1}, {kFamTransmissionLine, true, true, 6},
      {kFamInductor, true, false, 0},
  };
  for (const Case& c : cases) {
    const std::size_t counted = Count(c.family, c.full, c.ac);
    EXPECT_EQ(counted, c.slots) << GetFamilyInfo(c.family).displayName << " full " << c.full << " ac " << c.ac;
    // Counting, saving and restoring walk the same slots.
    EXPECT_EQ(Pass(c.family, kExchangeSave, c.full, c.ac), counted);
    EXPECT_EQ(Pass(c.family, kExchangeRestore, c.full, c.ac), counted);
  }
  // The bipolar record's four terminal blocks round trip.
  q->statistics[2].rms = 1.5e-3;
  Pass(kFamBipolar, kExchangeSave, false, false);
  q->statistics[2].rms = 0;
  Pass(kFamBipolar, kExchangeRestore, false, false);
  EXPECT_EQ(q->statistics[2].rms, 1.5e-3);
}

TEST_F(StateRecords, CountShortcutAndPowerSlotsWithoutRequests) {
  CResistorRecord* first = R(1, 0, 1);
  CResistorRecord* second = R(2, 0, 2);
  R(3, 0, 3);
  EXPECT_EQ(Count(kFamResistor, true), 12u);
  EXPECT_EQ(Pass(kFamResistor, kExchangeSave, true, false), 12u);

  // A resistor without request flags keeps its power slots but restoring
  // leaves its power alone; with a request the power comes back.
  first->powerDissipated = 5;
  second->powerDissipated = 7;
  second->variableMark = 1;
  Pass(kFamResistor, kExchangeSave, true, false);
  first->powerDissipated = 1;
  second->powerDissipated = 1;
  first->current = 9;
  Pass(kFamResistor, kExchangeRestore, true, false);
  EXPECT_EQ(first->powerDissipated, 1);
  EXPECT_EQ(second->powerDissipated, 7);
  EXPECT_EQ(first->current, 0);
}

TEST(StateRecordOrder, FamiliesInRecordOrder) {
  std::vector<std::string> names;
  for (int family : StateExchangeFamilyOrder()) names.push_back(GetFamilyInfo(family).displayName);
  const std::vector<std::string> expected = {"Mosfet",
                                             "BSIM 1",
                                             "BSIM 2",
                                             "BSIM 3",
                                             "BSIM 4",
                                             "EKV",
                                             "IGBT",
                                             "GaAsFET",
                                             "Jfet",
                                             "Bipolar",
                                             "Diode",
                                             "Capacitor",
                                             "Inductor",
                                             "Resistor",
                                             "Mutual Inductor",
                                             "S Device",
                                             "W Device",
                                             "Sine source",
                                             "Spice Source",
                                             "Spice Poly",
                                             "PulseSource",
                                             "Transmission Line",
                                             "User Source",
                                             "WAV File Source",
                                             "Sample and Hold",
                                             "Lossy Transmission Line",
                                             "Dependent Source",
                                             "Function Source",
                                             "Table Source",
                                             "Laplace Source",
                                             "Table3 Source",
                                             "Mextram",
                                             "Modella",
                                             "MOS 11",
                                             "MOS 20",
                                             "MOS 31",
                                             "MOS 40",
                                             "Mosfet PSP",
                                             "Mosfet PSP NQS",
                                             "Juncap 4",
                                             "Juncap 200"};
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace orvx::testing
