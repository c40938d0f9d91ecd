// The device part of state records: slots per device of each family in
// transient and AC-type runs, with and without the full state, the count
// shortcut, and count, save and restore walking the same slots.
#include <string>
#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/state_exchange.h"
#include "engine/gen/couplings.h"
#include "engine/state/sim_state_file.h"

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
  struct Case {
    int family;
    bool full, ac;
    std::size_t slots;
  };
  template <std::size_t N>
  void CheckSlots(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      const std::size_t counted = Count(c.family, c.full, c.ac);
      EXPECT_EQ(counted, c.slots) << GetFamilyInfo(c.family).displayName << " full " << c.full << " ac " << c.ac;
      // Counting, saving and restoring walk the same slots.
      EXPECT_EQ(Pass(c.family, kExchangeSave, c.full, c.ac), counted);
      EXPECT_EQ(Pass(c.family, kExchangeRestore, c.full, c.ac), counted);
    }
  }
  SimStateBuffer buffer;
};

TEST_F(StateRecords, SlotsPerDevice) {
  R(1, 0, 1e3);
  C(1, 0, 1e-9);
  auto* q = Add(kFamBipolar, new CBipolarRecord);
  Add(kFamMosfet, new CMosfetRecord);
  Add(kFamTransmissionLine, new CIdealLineRecord);
  const Case cases[] = {
      {kFamResistor, false, false, 2},         {kFamCapacitor, false, false, 1},
      {kFamBipolar, false, false, 4},          {kFamMosfet, false, false, 4},
      {kFamResistor, true, false, 4},          {kFamCapacitor, true, false, 4},
      {kFamBipolar, false, true, 12},          {kFamMosfet, false, true, 12},
      {kFamMosfet, true, false, 11},           {kFamResistor, true, true, 10},
      {kFamTransmissionLine, false, false, 1}, {kFamTransmissionLine, true, true, 6},
      {kFamInductor, true, false, 0},
  };
  CheckSlots(cases);
  // The bipolar record's four terminal blocks round trip.
  q->statistics[2].rms = 1.5e-3;
  Pass(kFamBipolar, kExchangeSave, false, false);
  q->statistics[2].rms = 0;
  Pass(kFamBipolar, kExchangeRestore, false, false);
  EXPECT_EQ(q->statistics[2].rms, 1.5e-3);
}

TEST_F(StateRecords, SlotsOfTheOtherFamilies) {
  Add(kFamBipolar, new CBipolarRecord);
  Add(kFamDiode, new CDiodeRecord);
  Add(kFamJfet, new CJfetRecord);
  Add(kFamGaAsFet, new CGaAsFetRecord);
  Add(kFamSDevice, new CSWSwitchRecord);
  Add(kFamPulseSource, new CPulseSourceRecord);
  Add(kFamPulseSource, new CPulseSourceRecord);
  Add(kFamDependentSource, new CDependentSourceRecord);
  Add(kFamLaplaceSource, new CLaplaceSourceRecord);
  Add(kFamTable3Source, new CTable3SourceRecord);
  Add(kFamLossyLine, new CLossyLineRecord);
  Add(kFamEkv, new CEkvRecord);
  Add(kFamIgbt, new CIgbtRecord);
  // One coupling through a core, one without.
  auto* core = Add(kFamCore, new CCoreRecord);
  Add(kFamMutualInductor, new CMutualInductorRecord)->core = core;
  Add(kFamMutualInductor, new CMutualInductorRecord);
  const Case cases[] = {
      {kFamBipolar, true, false, 9},          {kFamBipolar, true, true, 21},
      {kFamDiode, false, false, 2},           {kFamDiode, false, true, 5},
      {kFamDiode, true, false, 5},            {kFamDiode, true, true, 12},
      {kFamJfet, false, false, 3},            {kFamJfet, false, true, 9},
      {kFamJfet, true, false, 7},             {kFamGaAsFet, true, true, 17},
      {kFamSDevice, false, false, 1},         {kFamSDevice, true, true, 7},
      {kFamPulseSource, false, false, 2},     {kFamPulseSource, true, true, 12},
      {kFamDependentSource, false, false, 2}, {kFamDependentSource, true, true, 7},
      {kFamLaplaceSource, false, false, 3},   {kFamTable3Source, false, true, 6},
      {kFamLossyLine, false, false, 1},       {kFamLossyLine, true, true, 6},
      {kFamEkv, false, false, 4},             {kFamEkv, true, false, 11},
      {kFamIgbt, false, true, 9},             {kFamIgbt, true, false, 17},
      {kFamMutualInductor, false, false, 0},  {kFamMutualInductor, true, false, 3},
  };
  CheckSlots(cases);
}

TEST_F(StateRecords, ValuesComeBackWhereTheyWere) {
  auto* j = Add(kFamJfet, new CJfetRecord);
  auto* v = Add(kFamSpiceSource, new CSpiceSourceRecord);
  v->branch = 3;
  t.solution.assign(5, 0.0);
  t.solution[3] = -2e-3;
  j->gateCurrent = 1e-9;
  j->capgd = 2e-12;
  v->power = 0.25;
  Pass(kFamJfet, kExchangeSave, true, false);
  j->gateCurrent = j->capgd = 0;
  Pass(kFamJfet, kExchangeRestore, true, false);
  EXPECT_EQ(j->gateCurrent, 1e-9);
  EXPECT_EQ(j->capgd, 2e-12);
  // A source with a branch saves its branch current.
  Pass(kFamSpiceSource, kExchangeSave, true, false);
  v->power = v->stateValues->current = 0;
  Pass(kFamSpiceSource, kExchangeRestore, true, false);
  EXPECT_EQ(v->stateValues->current, -2e-3);
  EXPECT_EQ(v->power, 0.25);
}

// The IGBT's terminal currents are the ones its load keeps and the
// expressions read, with their AC values in an AC-type run.
TEST_F(StateRecords, IgbtTerminalCurrentsComeBack) {
  auto* z = Add(kFamIgbt, new CIgbtRecord);
  for (bool ac : {false, true}) {
    z->collectorCurrent = 2.5;
    z->gateCurrent = 1e-9;
    z->emitterCurrent = -2.5;
    z->acCurrent[0] = {0.5, -0.25};
    z->acCurrent[2] = {-0.5, 0.25};
    Pass(kFamIgbt, kExchangeSave, true, ac);
    z->collectorCurrent = z->gateCurrent = z->emitterCurrent = 0;
    z->acCurrent[0] = z->acCurrent[2] = {};
    Pass(kFamIgbt, kExchangeRestore, true, ac);
    EXPECT_EQ(z->collectorCurrent, 2.5) << ac;
    EXPECT_EQ(z->gateCurrent, 1e-9) << ac;
    EXPECT_EQ(z->emitterCurrent, -2.5) << ac;
    EXPECT_EQ(z->acCurrent[0].re, ac ? 0.5 : 0.0);
    EXPECT_EQ(z->acCurrent[2].im, ac ? 0.25 : 0.0);
  }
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
