// Whole AC runs of the device tests through the plot document's entry: a
// circuit document whose test voltage sources are each driven with 1 V in
// the AC system, a plot document keeping the complex value of one node at
// every frequency, and the set-up and clean-up they share.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/common/preparation.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/context/ac_system.h"
#include "engine/context/device_preparation.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {

// Every test voltage source in the AC system with a unit drive.
inline int UnitDriveEverySource(SmallSignalContext& t, int flag) {
  if (flag) return 0;
  for (CDevice* d = t.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* v = static_cast<TestVoltageSource*>(d);
    if (const int code = StampBranch(t, v->branch, v->node1, v->node2)) return code;
    t.rhs[2 * static_cast<std::size_t>(v->branch)] += 1;
  }
  return 0;
}

// A plot document of an AC run: its limit fields, and v(node) at every point.
class AcRunPlot : public CG2DDoc {
 public:
  AcRunPlot() : CG2DDoc(1, 0) {}
  std::string fields[5] = {"", "", "27", "", ""};
  int node = 2;
  std::vector<std::pair<double, std::complex<double>>> points;
  std::string LimitFieldText(int field) override { return field >= 0 && field < 5 ? fields[field] : ""; }
  int PlotACPoint(CThread* t) override {
    const std::size_t k = 2 * static_cast<std::size_t>(node);
    points.emplace_back(t->ac.frequency, std::complex<double>(t->solution[k], t->solution[k + 1]));
    return 0;
  }
};

class AcRunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    InstallDeviceFamilies();
    RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
    RegisterACRoutine(kFamSpiceSource, UnitDriveEverySource);
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    // The circuit is built by hand in context 0: its runs keep to that one
    // context (no other is filled from a document).
    circuit->runThreadCount = 1;
    t = GetDocThread(circuit);
    SolveTest::SolveOptions(t->options);
    t->options.ITL1 = 100;
    t->options.TNOM = 27;
    plot.ownerDoc = circuit;
    SetRunDocument(&plot);
  }
  // The families the test used lose their operations again.
  void TearDownRun(std::initializer_list<int> usedFamilies) {
    for (int f : usedFamilies) RegisterFamilyOperations(f, {});
    RegisterFamilyOperations(kFamSpiceSource, {});
    RegisterACRoutine(kFamSpiceSource, nullptr);
    RegisterDevicePreparation({});
    SetRunDocument(nullptr);
    plot.ownerDoc = nullptr;
    if (t) t->FreeAllObjects();
    delete circuit;
    circuit = nullptr;
  }
  template <class Record>
  Record* Add(int family, Record* r) {
    r->header = &t->families[family];
    t->families[family].AddDevice(r);
    return r;
  }
  TestVoltageSource* V(int a, int b, double value = 0) {
    auto* v = Add(kFamSpiceSource, new TestVoltageSource);
    v->node1 = a;
    v->node2 = b;
    v->value = value;
    return v;
  }
  template <class Record>
  Record* TwoTerminal(int family, int a, int b, double value) {
    auto* r = Add(family, new Record);
    r->node1 = a;
    r->node2 = b;
    r->value = r->nominalValue = value;
    return r;
  }
  void R(int a, int b, double value) { TwoTerminal<CResistorRecord>(kFamResistor, a, b, value); }

  doubles::RecordingReportHost host;
  ScopedServicesReset services;
  CCTDoc* circuit = nullptr;
  CThread* t = nullptr;
  AcRunPlot plot;
};

}  // namespace orvx::testing
