// A context with this layer's families installed, records made by hand, an
// element-handle stand-in (every handle points at its own cell, so a test
// reads exactly what a load added to each element in order) and the
// messages the checks report.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/common/preparation.h"
#include "devices/common/temperature_functions.h"
#include "engine/context/device_preparation.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/opamp_record.h"
#include "engine/spice/model_binding.h"

namespace orvx::testing {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    InstallDeviceFamilies();
    ClearWarnedModelNames();
    t.options.RMIN = 1e-5;
    t.options.TNOM = 27;
    t.options.GMIN = 1e-12;
    t.options.RELTOL = 1e-3;
    t.options.ABSTOL = 1e-12;
    t.options.VNTOL = 1e-6;
    t.DeriveTolerances();
  }
  // The options a transient run starts from when no deck sets them.
  void UseTransientOptionDefaults() {
    t.options.CHGTOL = 1e-14;
    t.options.TRTOL = 7;
    t.options.PIVREL = 1e-3;
    t.options.PIVTOL = 1e-13;
    t.options.ITL1 = 100;
    t.options.ITL4 = 10;
    t.options.DIGERRDEFAULT = 20;
  }
  void TearDown() override {
    for (auto [type, m] : listed) t.modelLists[type].Unlink(m);
    for (int f : {kFamResistor, kFamCapacitor, kFamOpamp, kFamDependentSource, kFamSwitch, kFamSDevice,
                  kFamWDevice, kFamDiode, kFamSpicePoly, kFamInductor})
      RegisterFamilyOperations(f, {});
    RegisterDevicePreparation({});
    t.FreeAllObjects();
  }

  template <class Record>
  Record* Add(int family, Record* r) {
    r->header = &t.families[family];
    t.families[family].AddDevice(r);
    return r;
  }
  CResistorRecord* R(int a, int b, double value) {
    auto* r = Add(kFamResistor, new CResistorRecord);
    r->node1 = a;
    r->node2 = b;
    r->value = r->nominalValue = value;
    return r;
  }
  CCapacitorRecord* C(int a, int b, double value) {
    auto* c = Add(kFamCapacitor, new CCapacitorRecord);
    c->node1 = a;
    c->node2 = b;
    c->value = c->nominalValue = value;
    return c;
  }
  // A model of the type with its defaults, owned by the fixture.
  ModelRecord* Model(int type) {
    models.push_back(std::make_unique<ModelRecord>());
    ModelRecord* m = models.back().get();
    m->Init(type);
    m->Allocate(0, type);
    m->SetDefaults();
    return m;
  }
  // The same, in the context's list of its type, where the model check and
  // the temperature update find it.
  ModelRecord* ListedModel(int type) {
    ModelRecord* m = Model(type);
    t.modelLists[type].AddTail(m);
    listed.emplace_back(type, m);
    return m;
  }
  static void Give(ModelRecord* m, int slot, double value) {
    m->ModelValues[static_cast<std::size_t>(slot)] = value;
    m->ModelGiven[static_cast<std::size_t>(slot)] = 1;
  }
  ComponentItem* Part(const char* name) {
    ComponentItem* part = t.NewComponent();
    SetAttribute(part, kAttrIdPart, name);
    return part;
  }

  // The stand-in: `cells` handles, solution and right-hand side of `nodes`
  // unknowns (plus ground), states for the capacitors.
  void StandIn(std::size_t cellCount, std::size_t nodes) {
    cells.assign(cellCount, 0.0);
    handles.clear();
    for (double& c : cells) handles.push_back(&c);
    t.handleList = &handles;
    t.elementCursor = 0;
    t.solution.assign(nodes + 2, 0.0);
    t.rhs.assign(nodes + 2, 0.0);
  }
  // One load pass of a family on cleared cells and right-hand side.
  int Load(int family) {
    t.elementCursor = 0;
    std::fill(cells.begin(), cells.end(), 0.0);
    std::fill(t.rhs.begin(), t.rhs.end(), 0.0);
    return t.families[family].LoadDevices();
  }
  bool Reported(int id) const {
    std::string text(ProgramString(id));
    if (text.rfind("%E", 0) == 0 || text.rfind("%W", 0) == 0) text.erase(0, 2);
    text = text.substr(0, text.find('%'));
    for (const auto& e : host.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }

  doubles::RecordingReportHost host;
  ScopedServicesReset services;
  CThread t;
  std::vector<std::unique_ptr<ModelRecord>> models;
  std::vector<std::pair<int, ModelRecord*>> listed;
  std::vector<double> cells;
  std::vector<double*> handles;
};

}  // namespace orvx::testing
