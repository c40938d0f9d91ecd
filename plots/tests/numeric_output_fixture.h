// The fixture of the numeric output tests: a headless circuit document
// with its run context in a private folder, and a plot document whose
// limit fields the test sets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/plot2d/dynamic_mode.h"

namespace orvx::numeric_output_test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Plot : public CG2DDoc {
 public:
  explicit Plot(int type) : CG2DDoc(type, 0) { analysisKind = type; }
  std::string fields[14];
  std::string LimitFieldText(int n) override { return n >= 0 && n < 14 ? fields[n] : ""; }
};

class NumericOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    // The families' listings are reached through their descriptors.
    InstallDeviceFamilies();
    folder = orvx::testing::MakePrivateFolder("orvx_numout");
    fs::create_directories(folder);
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    circuit->pathName = (folder / "amp.cir").string();
    context = GetDocThread(circuit);
    context->caseNumber = 0;
  }
  void TearDown() override {
    if (plot) {
      FinishNumericOutput(*plot);
      plot->ownerDoc = nullptr;
    }
    SetNumericOutputOverride("");
    SetCurrentDynamicMode(kNoDynamicMode);
    if (context) context->FreeDevices(0);
    delete circuit;
    fs::remove_all(folder);
  }
  Plot& MakePlot(int type) {
    plot = std::make_unique<Plot>(type);
    plot->ownerDoc = circuit;
    context->runPlotDocument = plot.get();
    plot->numericOut.settings.write = 1;
    return *plot;
  }
  std::string Output() {
    FinishNumericOutput(*plot);
    return ReadFile(folder / "amp.TNO");
  }

  doubles::RecordingReportHost host;
  ScopedServicesReset services;
  fs::path folder;
  CCTDoc* circuit = nullptr;
  CThread* context = nullptr;
  std::unique_ptr<Plot> plot;
};

// A stand-in for the AC noise analysis: totals of the point and a value per
// device and source.
inline bool FakeTotals(CThread& context, NoisePointTotals* out) {
  out->frequency = context.time;
  out->outputNoise = 2e-9;
  out->transfer = 10;
  out->inputNoise = 2e-10;
  return true;
}
inline double FakeSource(CThread&, CDevice* device, int source) {
  return (static_cast<CResistorRecord*>(device)->name == "R1" ? 1e-18 : 3e-18) * (source + 1);
}

}  // namespace orvx::numeric_output_test
