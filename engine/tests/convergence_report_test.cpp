// The report of devices and nodes that failed to converge.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/part_source.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

// Checks the exact text of the non-convergence report. ReportOf plants one failure record in the
// circuit's context, runs the report and returns what it left in textOutput. The solve hooks and
// the part namer are shared beyond the fixture, so SetUp keeps the old ones and TearDown puts them
// back. The stubs give fixed names and values, which lets whole lines be compared as strings.
class ConvergenceReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = SolveHooks();
    savedNamer = SetDevicePartNamer([](const CDevice*) { return std::string("X1"); });
    SolveHooks().nodeName = [](CThread&, int node) { return "N" + std::to_string(node); };
    // Four different values show which slot a line prints: the pn checks list all four in order,
    // while a line such as "id=1.500000e+00" takes v[0].
    SolveHooks().failureValues = [](const CDevice*, int, double v[4]) {
      v[0] = 1.5;
      v[1] = 2.5;
      v[2] = 3.5;
      v[3] = 4.5;
    };
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    plot.ownerDoc = circuit;
    context = GetDocThread(circuit);
    context->reportFlag = 1;
    context->failureTime = 1e-6;
  }
  void TearDown() override {
    SolveHooks() = saved;
    SetDevicePartNamer(savedNamer);
    delete circuit;
  }
  // Clearing the text first keeps the previous kind's line out of the result. With a count of 1
  // only failures[0] is reported: node 7 prints as N7, the device as X1 and 0.25 as 2.500000e-01.
  std::string ReportOf(int kind) {
    context->textOutput.clear();
    context->failureCount = 1;
    context->failures[0] = FailureRecord{kind, 7, &device, 0.25};
    plot.ReportNonConvergence();
    return context->textOutput;
  }

  AnalogSolveHooks saved;
  DevicePartNamer savedNamer = nullptr;
  CCTDoc* circuit = nullptr;
  CG2DDoc plot;
  CThread* context = nullptr;
  CDevice device;
};

TEST_F(ConvergenceReportTest, EveryKindWritesItsLine) {
  const std::string header = "At Time= 1e-06 the following devices failed to converge.\n";
  const char* pn = "failed pn check...vbs=1.5 vbd=2.5 vcrit_s=3.5 vcrit_d=4.5 \n";
  // Kind 99 lies outside the run of 1 to 37 and gets the same node line as kind 25.
  const std::pair<int, std::string> lines[] = {
      {1, std::string("Mosfet X1 ") + pn},
      {2, "Mosfet X1 failed idhat=2.500000e-01 id=1.500000e+00\n"},
      {3, "Mosfet X1 failed ibhat=2.500000e-01 ibs+ibd=1.500000e+00 \n"},
      {4, "Mosfet X1 failed drain current test cdhat=2.500000e-01 Idtot=1.500000e+00\n"},
      {5, "Mosfet X1 failed vds reversal check...vds=1.5\n"},
      {6, "Diode X1 failed pn junction test.\n"},
      {7, "Diode X1 failed cdhat=2.500000e-01 id=1.500000e+00\n"},
      {8, "JFET X1 failed pn junction test.\n"},
      {9, "JFET X1 failed gate current test ighat=2.500000e-01 ig=1.500000e+00\n"},
      {10, "JFET X1 failed drain current test idhat=2.500000e-01 id=1.500000e+00\n"},
      {11, "GaAsFET X1 failed pn junction test.\n"},
      {12, "GaAsFET X1 failed gate current test ighat=2.500000e-01 ig=1.500000e+00\n"},
      {13, "GaAsFET X1 failed drain current test idhat=2.500000e-01 id=1.500000e+00\n"},
      {14, "BJT X1 failed pn junction test.\n"},
      {15, "BJT X1 failed collector current test cchat=2.500000e-01 ic=1.500000e+00\n"},
      {16, "BJT X1 failed base current test ibhat=2.500000e-01 ib=1.500000e+00\n"},
      {17, "BJT X1 failed CS junction current test cshat=2.500000e-01 ibs=1.500000e+00\n"},
      {18, "SWITCH X1\n"},
      {19, "Inductor X1\n"},
      {20, "Inductor X1 M=2.500000e-01\n"},
      {21, "Inductor X1 V=2.500000e-01\n"},
      {22, "Inductor X1 Value=2.500000e-01\n"},
      {23, "Poly source X1 failed iterative check, value=2.500000e-01\n"},
      {24, "Poly source X1 failed input check.\n"},
      {25, "Failed On node N7 V=2.500000e-01\n"},
      {26, "Resistor X1 Value=2.500000e-01\n"},
      {27, "Capacitor X1 Value=2.500000e-01\n"},
      {28, "Laplace Source X1\n"},
      {29, "Table X1\n"},
      {30, "Table3 X1\n"},
      {31, "Function Source X1\n"},
      {32, "Sample And Hold X1\n"},
      {33, std::string("EKV Mosfet X1 ") + pn},
      {34, "Capacitor X1 Charge=2.500000e-01\n"},
      {35, "Inductor X1 Flux=2.500000e-01\n"},
      {36, "NPort X1\n"},
      {37, "Current failed to converge I=2.500000e-01.\n"},
      {99, "Failed On node N7 V=2.500000e-01\n"},
  };
  // A mismatch doesn't end the loop, so one run shows every kind whose text differs.
  for (const auto& [kind, line] : lines) EXPECT_EQ(ReportOf(kind), header + line) << "kind " << kind;
}

TEST_F(ConvergenceReportTest, TheOutputFileGetsNoHeaderAndUnflaggedContextsNothing) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  context->outputFile = file;
  EXPECT_EQ(ReportOf(18), "");
  // The same stream was just written, and C requires repositioning before it is read.
  std::rewind(file);
  char buffer[64] = {};
  // Reads the first line only, so a header written ahead of the record would show up here.
  ASSERT_NE(std::fgets(buffer, sizeof buffer, file), nullptr);
  EXPECT_STREQ(buffer, "SWITCH X1\n");
  // Reset before the file closes, so the context keeps no closed stream and the empty results
  // below can't come from output going to the file.
  context->outputFile = nullptr;
  std::fclose(file);

  context->reportFlag = 0;
  EXPECT_EQ(ReportOf(18), "");
  context->reportFlag = 1;
  context->failureCount = 0;
  context->textOutput.clear();
  // Called directly because ReportOf would set the count back to 1. With the flag on again, the
  // zero count alone must suppress even the header.
  plot.ReportNonConvergence();
  EXPECT_EQ(context->textOutput, "");
}

}  // namespace
}  // namespace orvx
