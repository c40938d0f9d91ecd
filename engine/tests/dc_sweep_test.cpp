// The DC sweep variables: the default steps, value counts and values of the
// four methods (hand values), list ranges, and what a name resolves to with
// its errors.
#include "engine/analysis/dc_sweep.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "engine/analysis/dc_sweep_lookup.h"
#include "engine/context/dc_sweep_settings.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "engine/spice/model_binding.h"
#include "engine/tests/case_temperature_fixture.h"
#include "engine/tests/dc_sweep_doc.h"
#include "engine/tests/run_error_codes.h"
#include "engine/waveform_files/user_waveform_file.h"

namespace orvx::testing {
namespace {

std::vector<long long>& g_codes = testing_support::RecordedRunCodes();
constexpr auto RecordCodes = testing_support::RecordRunCodes;

double g_gain = 0, g_value = 0, g_bf = 0, g_re = 0;

// Counts the generations a swept .PARAM asks for.
class RegeneratingDoc : public SweepDoc {
 public:
  int generations = 0;
  int ReRunGenerate(CThread*, int) override {
    ++generations;
    return 0;
  }
};

class DCSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunErrorSink(RecordCodes);
    g_codes.clear();
    DCSweepHooks().componentCell = [](CThread&, const std::string& name, int* kind) -> double* {
      *kind = name == "V1" ? 30 : name == "L1" ? 3 : name == "R1" ? 2 : name == "I1" ? 11 : 0;
      return *kind ? &g_value : nullptr;
    };
    DCSweepHooks().parameterCell = [](CThread&, const std::string& name) -> double* {
      return name == "GAIN" ? &g_gain : nullptr;
    };
    DCSweepHooks().modelParameterCell = [](CThread&, const std::string& type, const std::string& model,
                                           const std::string& parameter, int*, int* error) -> double* {
      if (type != "NPN" || model != "Q1") return nullptr;
      if (parameter == "BF") return &g_bf;
      if (parameter == "RE") return &g_re;
      *error = kMsgSweepModelParameter;
      return nullptr;
    };
  }
  void TearDown() override {
    DCSweepHooks() = DCSweepServices{};
    RegisterDevicePreparation({});
    SetRunErrorSink(nullptr);
  }
  // Sets variable v up from its range text with the method; the values it
  // runs through (at most 100).
  std::vector<double> Values(int v, int method, const std::string& range) {
    doc.sweepMethod[v] = method;
    doc.sweepStep[v] = 0;
    doc.fields[v == 0 ? kDCFieldRange1 : kDCFieldRange2] = range;
    doc.fields[v == 0 ? kDCFieldName1 : kDCFieldName2] = "V1";
    EXPECT_EQ(SetupSweepVariable(doc, t, v, true), 0) << range;
    std::vector<double> out;
    FirstSweepValue(doc, t, v);
    for (;;) {
      ClampSweepValue(doc, t, v);
      out.push_back(SweepStateOf(doc, t).value[v]);
      ++SweepStateOf(doc, t).index[v];
      if (!SweepHasNext(doc, t, v) || out.size() >= 100) break;
      NextSweepValue(doc, t, v);
    }
    return out;
  }
  RegeneratingDoc doc;
  CThread t;
};

TEST_F(DCSweep, DefaultStepsCountsAndValues) {
  // 0..10 with step 0: 0.2 (50 steps) for variable 1, 1 (10 steps) for variable 2.
  std::vector<double> v = Values(0, kSweepLinear, "10,0,0");
  EXPECT_DOUBLE_EQ(doc.sweepStep[0], 0.2);
  EXPECT_EQ(doc.sweepCount[0], 51);
  ASSERT_EQ(v.size(), 51u);
  EXPECT_DOUBLE_EQ(v.back(), 10);
  v = Values(1, kSweepLinear, "10,0,0");
  EXPECT_DOUBLE_EQ(doc.sweepStep[1], 1);
  EXPECT_EQ(doc.sweepCount[1], 11);
  EXPECT_EQ(v.size(), 11u);
  EXPECT_EQ(doc.outerValues.size(), 11u);
  // Log 1..1000 with factor 0: 1000^0.1 for both variables.
  for (int variable : {0, 1}) {
    v = Values(variable, kSweepLog, "1000,1,0");
    EXPECT_NEAR(doc.sweepStep[variable], std::pow(1000, 0.1), 1e-12);
    ASSERT_EQ(v.size(), 11u);
    EXPECT_NEAR(v[5], std::sqrt(1000.0), 1e-9);
    EXPECT_DOUBLE_EQ(v.back(), 1000);
  }
  // 10 down to 0 with step 1: the step points down, 11 values.
  v = Values(0, kSweepLinear, "0,10,1");
  EXPECT_DOUBLE_EQ(doc.sweepStep[0], -1);
  ASSERT_EQ(v.size(), 11u);
  EXPECT_DOUBLE_EQ(v[1], 9);
  EXPECT_DOUBLE_EQ(v.back(), 0);
  // A list keeps its order; start and final are its extremes.
  v = Values(0, kSweepList, "5,1,3");
  EXPECT_EQ(v, (std::vector<double>{5, 1, 3}));
  EXPECT_EQ(doc.sweepStart[0], 1);
  EXPECT_EQ(doc.sweepEnd[0], 5);
  {
    // Another document (made while this one's sweep is set up) keeps its
    // own range.
    RegeneratingDoc other;
    other.sweepStart[0] = -7;
    EXPECT_EQ(doc.sweepStart[0], 1);
    EXPECT_EQ(doc.sweepEnd[0], 5);
  }
  // Variable 2 without a method: one value, no cell.
  doc.sweepMethod[1] = kSweepNone;
  ASSERT_EQ(SetupSweepVariable(doc, t, 1, true), 0);
  EXPECT_EQ(doc.sweepCount[1], 1);
  EXPECT_EQ(SweepStateOf(doc, t).cell[1], nullptr);
  EXPECT_FALSE(SweepHasNext(doc, t, 1));
}

TEST_F(DCSweep, BadRangesAreShownOnTheRangeField) {
  const struct {
    int method;
    const char* range;
    int code;
  } cases[] = {{kSweepLog, "1000,0,2", 13587}, {kSweepLog, "1000,-1,2", 13585}, {kSweepLog, "1000,1,-2", 13586}};
  for (const auto& c : cases) {
    g_codes.clear();
    doc.sweepMethod[0] = c.method;
    doc.sweepStep[0] = 0;
    doc.fields[kDCFieldRange1] = c.range;
    doc.fields[kDCFieldName1] = "V1";
    EXPECT_EQ(SetupSweepVariable(doc, t, 0, true), kErrAlreadyReported) << c.range;
    EXPECT_NE(std::find(g_codes.begin(), g_codes.end(), c.code), g_codes.end()) << c.range;
  }
  // A list that does not evaluate.
  doc.sweepMethod[0] = kSweepList;
  doc.fields[kDCFieldRange1] = "1,*2";
  EXPECT_EQ(SetupSweepVariable(doc, t, 0, true), kErrAlreadyReported);
}

TEST_F(DCSweep, NamesResolveToTheirCellsOrAreRefused) {
  const struct {
    const char* name;
    int code;  // 0: resolves
    int kind;
    const double* cell;
  } cases[] = {
      {"temp", 0, kSweepTemperature, &t.caseTemperature},
      {"TEMP X", kMsgSweepNameUnknown, 0, nullptr},
      {"PARAM gain", 0, kSweepParameter, &g_gain},
      {"PARAM OTHER", kMsgSweepNameUnknown, 0, nullptr},
      {"NPN Q1(BF)", 0, kSweepModelParameter, &g_bf},
      {"NPN Q1(XYZ)", kMsgSweepModelParameter, 0, nullptr},
      {"NPN Q2(BF)", kMsgSweepNameUnknown, 0, nullptr},
      {"NPN Q1(BF", kMsgSweepParenthesis, 0, nullptr},
      {"NPN Q1", kMsgSweepNameUnknown, 0, nullptr},
      {"V1", 0, kSweepComponent, &g_value},
      {"L1", kMsgUnknownSweepPart, 0, nullptr},  // an inductor's value is not swept
      {"R9", kMsgUnknownSweepPart, 0, nullptr},
  };
  for (const auto& c : cases) {
    g_codes.clear();
    doc.fields[kDCFieldName1] = c.name;
    doc.sweepKind[0] = 0;
    double* cell = nullptr;
    EXPECT_EQ(ResolveSweepVariable(doc, t, 0, false, &cell, true), c.code) << c.name;
    EXPECT_EQ(cell, c.cell) << c.name;
    if (c.code) {
      EXPECT_NE(std::find(g_codes.begin(), g_codes.end(), c.code), g_codes.end()) << c.name;
    } else {
      EXPECT_EQ(doc.sweepKind[0], c.kind) << c.name;
    }
  }
  // With the report flag an error is 15055; the model parameter's names are kept.
  doc.fields[kDCFieldName1] = "NPN Q1(BF)";
  double* cell = nullptr;
  ASSERT_EQ(ResolveSweepVariable(doc, t, 0, true, &cell, true), 0);
  EXPECT_EQ(doc.sweepModel[0], "Q1");
  EXPECT_EQ(doc.sweepParameter[0], "BF");
  doc.fields[kDCFieldName1] = "TEMP X";
  EXPECT_EQ(ResolveSweepVariable(doc, t, 0, true, &cell, true), kErrAlreadyReported);
}

TEST_F(DCSweep, PointsPrepareTheCircuitForWhatTheyChange) {
  // A stand-in circuit whose first resistor follows the temperature.
  auto* r = new TestConductance;
  r->value = r->nominalValue = 1e3;
  r->header = &t.families[kFamResistor];
  t.families[kFamResistor].AddDevice(r);
  UseCaseTemperatureFixture();
  const struct {
    const char* name;
    int generations;
    std::vector<double> temperatures;  // seen by the temperature update
    double* cell;
  } cases[] = {
      {"TEMP", 0, {27, 50}, &t.caseTemperature},
      {"PARAM GAIN", 2, {25, 25}, &g_gain},  // the context's temperature stays
      {"V1", 0, {}, &g_value},               // a value only: nothing to prepare
  };
  for (const auto& c : cases) {
    g_caseTemperatures.clear();
    doc.generations = 0;
    t.caseTemperature = 25;
    doc.sweepMethod[0] = kSweepLinear;
    doc.sweepStep[0] = 0;
    doc.fields[kDCFieldName1] = c.name;
    doc.fields[kDCFieldRange1] = "50,27,23";
    doc.sweepMethod[1] = kSweepNone;
    ASSERT_EQ(SetupSweepVariable(doc, t, 0, true), 0) << c.name;
    ASSERT_EQ(SetupSweepVariable(doc, t, 1, true), 0) << c.name;
    std::vector<double> written;
    FirstSweepValue(doc, t, 0);
    for (;;) {
      int regenerated = 0;
      ASSERT_EQ(PrepareSweepPoint(doc, t, 0, &regenerated), 0) << c.name;
      EXPECT_EQ(regenerated, c.generations > 0) << c.name;
      written.push_back(*c.cell);
      ++SweepStateOf(doc, t).index[0];
      if (!SweepHasNext(doc, t, 0)) break;
      NextSweepValue(doc, t, 0);
    }
    EXPECT_EQ(written, (std::vector<double>{27, 50})) << c.name;
    EXPECT_EQ(doc.generations, c.generations) << c.name;
    EXPECT_EQ(g_caseTemperatures, c.temperatures) << c.name;
    if (std::string(c.name) == "TEMP") {
      EXPECT_DOUBLE_EQ(r->value, 1.23e3);
    }  // the devices at 50 degrees
  }
}

// A swept model parameter is checked before it is written; one that decides
// the devices' structure (an emitter resistance becoming non-zero gives the
// transistor an inner node) has the circuit generated again.
TEST_F(DCSweep, SweptModelParametersAreCheckedAndRegenerateWhenTheyShapeTheDevices) {
  doc.sweepMethod[1] = kSweepNone;
  ASSERT_EQ(SetupSweepVariable(doc, t, 1, true), 0);
  doc.sweepMethod[0] = kSweepLinear;
  doc.sweepStep[0] = 0;
  doc.fields[kDCFieldName1] = "NPN Q1(RE)";
  doc.fields[kDCFieldRange1] = "2,0,1";
  g_re = 0;
  ASSERT_EQ(SetupSweepVariable(doc, t, 0, true), 0);
  std::vector<int> regenerations;
  FirstSweepValue(doc, t, 0);
  for (;;) {
    int regenerated = 0;
    ASSERT_EQ(PrepareSweepPoint(doc, t, 0, &regenerated), 0);
    regenerations.push_back(regenerated);
    EXPECT_EQ(g_re, SweepStateOf(doc, t).value[0]);
    ++SweepStateOf(doc, t).index[0];
    if (!SweepHasNext(doc, t, 0)) break;
    NextSweepValue(doc, t, 0);
  }
  EXPECT_EQ(regenerations, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(doc.generations, 1);

  // A value the parameter cannot take is refused and not written.
  doc.fields[kDCFieldName1] = "NPN Q1(BF)";
  doc.fields[kDCFieldRange1] = "-1,-1";
  g_bf = 100;
  ASSERT_EQ(SetupSweepVariable(doc, t, 0, true), 0);
  FirstSweepValue(doc, t, 0);
  int regenerated = 0;
  EXPECT_EQ(PrepareSweepPoint(doc, t, 0, &regenerated), kErrAlreadyReported);
  EXPECT_EQ(g_bf, 100);
}

TEST_F(DCSweep, LabelsAndSecondSourceMacros) {
  // DCINPUT1's label: a swept source or resistor by its type's letter, any
  // other name as written.
  const struct {
    const char* name;
    const char* label;
    int component;
  } labels[] = {
      {"V1", "V(V1)", 1},   {"I1", "I(I1)", 1},       {"r1", "R(r1)", 1},
      {"L1", "L1", 0},      {"temp", "temp", 0},      {"PARAM GAIN", "PARAM GAIN", 0},
      {"R9", "R9", 0},      {"NPN Q1(BF)", "NPN Q1(BF)", 0},
  };
  for (const auto& c : labels) {
    doc.fields[kDCFieldName1] = c.name;
    std::string label;
    EXPECT_EQ(DCInput1Label(doc, t, &label), c.component) << c.name;
    EXPECT_EQ(label, c.label) << c.name;
    // The run's main-X name is the label, upper-cased, a part's too.
    t.analysisKind = kAnalysisDC;
    t.runPlotDocument = &doc;
    std::string upper = c.label;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(GetMainXName(t), upper) << c.name;
    t.runPlotDocument = nullptr;
  }
  // The numeric output's column name, which an import looks for, drops
  // the kind word of a parameter and of a model parameter only.
  const struct {
    const char* label;
    int kind;
    const char* column;
  } columns[] = {
      {"V(V1)", kSweepComponent, "V(V1)"},
      {"PARAM GAIN", kSweepParameter, "GAIN"},
      {"NPN Q1(BF)", kSweepModelParameter, "Q1(BF)"},
      {"TEMP", kSweepTemperature, "TEMP"},
  };
  for (const auto& c : columns) EXPECT_EQ(DCSweepColumnName(c.label, c.kind), c.column) << c.label;

  const std::string macros = "$DCSource2|$DCSource2Low|$DCSource2High|$DCSource2Current|$DCSource2Name";
  auto expand = [&](CThread* context, bool range, bool ends) {
    std::string text = macros;
    SetDCSource2Macros(doc, context, text, range, ends, false);
    return text;
  };
  // Without a second variable every value is NA and the macro is empty.
  doc.sweepMethod[1] = kSweepNone;
  EXPECT_EQ(expand(&t, false, false), "|NA|NA|NA|NA");
  // Three branches of R1 = 1k, 3k, 2k: the current branch's value, or the
  // range over the branches.
  doc.fields[kDCFieldName2] = "R1";
  doc.sweepMethod[1] = kSweepList;
  SweepStateOf(doc, t).cell[1] = &g_value;
  for (double r : {1e3, 3e3, 2e3}) doc.branches.push_back({27, 0, 0, 0, r});
  t.currentBranch = 2;
  EXPECT_EQ(expand(&t, false, false), "R1=2000|1000|3000|2000|R1");
  EXPECT_EQ(expand(&t, true, false), "R1=1000...3000|1000|3000|NA|R1");
  EXPECT_EQ(expand(&t, false, true), "R1=2000\n|1000\n|3000\n|2000\n|R1\n");
  // Before any branch: the context's present value.
  doc.branches.clear();
  SweepStateOf(doc, t).value[1] = 5e3;
  EXPECT_EQ(expand(&t, false, false), "R1=5000|0|0|5000|R1");
}

TEST_F(DCSweep, AModelBoundAgainKeepsItsSweptParameter) {
  InitModelTypeTable();
  PrepareModelTables();
  const int npn = ModelTypeIndex("NPN");
  const int bf = ModelParamIndex(npn, "BF");
  ASSERT_GE(bf, 0);
  doc.fields[kDCFieldName1] = "NPN Q1(BF)";
  doc.sweepMethod[0] = kSweepLinear;
  double* cell = nullptr;
  ASSERT_EQ(ResolveSweepVariable(doc, t, 0, false, &cell, true), 0);
  SweepStateOf(doc, t).value[0] = 250;
  // Only the named model of the named type takes the value.
  ModelRecord q1, q2, other;
  for (ModelRecord* m : {&q1, &q2, &other}) m->ModelValues.assign(static_cast<std::size_t>(bf) + 1, 100);
  q1.scopedName = "q1";
  q2.scopedName = "Q2";
  other.scopedName = "Q1";
  ApplySweptValueToModel(doc, t, q1, npn);
  ApplySweptValueToModel(doc, t, q2, npn);
  ApplySweptValueToModel(doc, t, other, ModelTypeIndex("PNP"));
  EXPECT_EQ(q1.ModelValues[static_cast<std::size_t>(bf)], 250);
  EXPECT_EQ(q2.ModelValues[static_cast<std::size_t>(bf)], 100);
  EXPECT_EQ(other.ModelValues[static_cast<std::size_t>(bf)], 100);
}

}  // namespace
}  // namespace orvx::testing
