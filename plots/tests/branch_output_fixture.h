// The numeric output of one branch of a transient run written by hand: a
// circuit document whose context 0 runs a transient plot document from 0 to
// 1 ms, branch 0, writing into a temporary file the test reads back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx::testing_support {

class BranchOutputPlot : public CG2DDoc {
 public:
  BranchOutputPlot() : CG2DDoc(0, 0) { analysisKind = kAnalysisTransient; }
};

class BranchOutputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    context = GetDocThread(circuit);
    plot.ownerDoc = circuit;
    context->runPlotDocument = &plot;
    context->currentBranch = 0;
    context->startTime = 0;
    context->stopTime = 1e-3;
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    context->outputFile = file;
  }
  void TearDown() override {
    context->outputFile = nullptr;
    if (file) std::fclose(file);
    context->runPlotDocument = nullptr;
    plot.ownerDoc = nullptr;
    delete circuit;
    Services::SetExpressions(nullptr);
    Services::SetReportHost(nullptr);
  }
  // Everything written to the file so far.
  std::string Written() {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
  }

  doubles::RecordingReportHost host;
  testing_doubles::CalculatorExpressions expressions;
  BranchOutputPlot plot;
  CCTDoc* circuit = nullptr;
  CThread* context = nullptr;
  std::FILE* file = nullptr;
};

}  // namespace orvx::testing_support
