// Fitting runs of the model program: parameters recovered from curves made
// by the diode equations, the percent-error report against a golden file
// with scripted optimizer methods, the method skips and repeats, the MOSFET
// second pass, stops, the objective's guards, the axis arithmetic, the run
// lock and the op-amp checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/model/fit_runner.h"
#include "tools/tests/mdl_test_util.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_run_host.h"

namespace orvx {
namespace {

constexpr double kIs = 1e-14, kN = 1.5, kRs = 0.5, kTt = 1e-8;

class TestHost : public MdlRunHost {
 public:
  bool QuietMode() override { return quiet; }
  bool AutoRunActive() override { return autoRun; }
  bool AutoRunOutputOpen() override { return autoRun; }
  // Esc shows at the escAt-th read (the run's first read clears the key).
  bool EscapePressed() override { return ++escReads == escAt; }
  bool StopFlag() override { return stop; }
  void SetStopFlag(bool on) override { stop = on; }
  std::uint64_t TickCount() override { return tick += 250; }
  std::string DateTimeStamp() override { return "Date 12/29/26"; }
  std::string CompanyName() override { return "ACME"; }
  std::string UserName() override { return "Tester"; }
  void SetPromptText(const std::string& text) override { prompts.push_back(text); }
  void ShowGraphTitle(int graph, const std::string& text) override { titles[graph] = text; }
  void SetControlsReadOnly(bool locked) override { lockSwitches.push_back(locked); }

  bool quiet = true, autoRun = false, stop = false;
  int escAt = -1, escReads = 0;
  std::uint64_t tick = 0;
  std::vector<std::string> prompts;
  std::map<int, std::string> titles;
  std::vector<bool> lockSwitches;
};

struct Call {
  int method;
  std::string part;
  int graph;
  int n;
};

// Records every method call and lets the test decide the result point.
class ScriptedMethods : public MdlOptimizerMethods {
 public:
  using Script = std::function<int(MdlFitRunner&, int method, double* x, int n)>;
  int Powell(OptimizerFunction& f, double* x, int n, const OptimizerSettings&) override {
    diagonal.clear();
    for (int j = 0; j < n; ++j) diagonal.push_back(f.directions[j * kOptimizerVectorSize + j]);
    return Run(f, 0, x, n);
  }
  int Hooke(OptimizerFunction& f, int n, const double* start, double* end,
            const OptimizerSettings&) override {
    std::copy(start, start + n, end);
    return Run(f, 1, end, n);
  }
  int LevenbergMarquardt(OptimizerFunction& f, int, int n, double* x) override { return Run(f, 2, x, n); }
  int Evolution(OptimizerFunction& f, int n, double* best, double* population,
                const OptimizerSettings&) override {
    firstMember.assign(population, population + n);
    return Run(f, 3, best, n);
  }
  int Run(OptimizerFunction& f, int method, double* x, int n) {
    auto& runner = dynamic_cast<MdlFitRunner&>(f);
    calls.push_back({method, runner.Part()->name, runner.GraphIndex(), n});
    return script ? script(runner, method, x, n) : 0;
  }
  int Count(int method, int graph) const {
    int k = 0;
    for (const Call& c : calls) k += c.method == method && c.graph == graph;
    return k;
  }
  Script script;
  std::vector<Call> calls;
  std::vector<double> firstMember;
  std::vector<double> diagonal;  // Powell's direction set at the last call
};

class MdlFittingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override {
    Services::SetMessages(&messages);
    ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
    SetMdlRunHost(&host);
    runner = std::make_unique<MdlFitRunner>(doc);
  }
  void TearDown() override {
    runner.reset();
    SetMdlOptimizerMethods(nullptr);
    SetMdlRunHost(nullptr);
    FreeLimitTables();
    Services::SetMessages(nullptr);
  }
  MdlPart& NewPart(int command, const char* name) {
    const int index = runner->SetPartType(command);
    EXPECT_GE(index, 0);
    MdlPart& p = *doc.Part(index);
    p.name = name;
    return p;
  }
  static void SetData(MdlGraph& g, const std::vector<std::vector<double>>& rows) { SetGraphData(g, rows); }
  static double& Value(MdlPart& p, const char* name) {
    const int i = ModelParamIndex(ModelTypeOfPart(p.type, p.polarity), name);
    EXPECT_GE(i, 0) << name;
    return p.values[static_cast<std::size_t>(i)];
  }
  static void UseMethods(MdlPart& p, std::initializer_list<int> methods) {
    for (MdlGraph& g : p.graphs) {
      g.localSettings = 1;
      g.settings.methods.Clear();
      for (int m : methods) g.settings.methods.Append(m);
      g.ResetMethodResults();
    }
  }
  // A diode with forward data of IS, N, RS, reverse-recovery data of TT,
  // an empty capacitance graph and a single leakage point.
  MdlPart& MakeDiode(const char* name) {
    MdlPart& d = NewPart(kCmdMdlDiode, name);
    std::vector<std::vector<double>> forward;
    for (double i = 1e-6; i < 0.2; i *= 4)
      forward.push_back({kN * kMdlVt * std::log(i / kIs + 1) + i * kRs, i});
    SetData(d.graphs[0], forward);
    SetData(d.graphs[2], {{10, 1e-9}});
    std::vector<std::vector<double>> recovery;
    for (double r : {0.2, 0.5, 1.0, 2.0, 5.0}) recovery.push_back({r, kTt * std::log(1 / r + 1)});
    SetData(d.graphs[3], recovery);
    return d;
  }
  std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
  TestHost host;
  CMDLDoc doc;
  std::unique_ptr<MdlFitRunner> runner;
};

// ------------------------------------------------------------ fitting

TEST_F(MdlFittingTest, RecoversDiodeParametersFromASavedDocument) {
  {
    CMDLDoc source;
    auto maker = std::make_unique<MdlFitRunner>(source);
    AddForwardDiode(*maker, "D1N", kIs, kN, kRs, 2);
    ASSERT_EQ(source.WriteFile(dir.Path("diode.mdl")), 0);
  }
  ASSERT_EQ(doc.ReadFile(dir.Path("diode.mdl")), 0);
  ASSERT_EQ(doc.PartCount(), 1);
  runner->OptimizeAllParts(dir.Path("diode.mdl"));
  MdlPart& d = *doc.Part(0);
  // The stopping rule is a percent error; the values come within 1 %.
  EXPECT_NEAR(Value(d, "IS") / kIs, 1, 0.01);
  EXPECT_NEAR(Value(d, "N") / kN, 1, 0.01);
  EXPECT_NEAR(Value(d, "RS") / kRs, 1, 0.01);
  EXPECT_LT(doc.percentError[0], 0.1);
  const auto lines = Lines(ReadText(dir.Path("diode.opt")));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Percent Error Analysis For " + dir.Path("diode.mdl"));
  EXPECT_EQ(lines[5], "Device: DIODE");
  EXPECT_EQ(lines[8].substr(0, 10), "D1N       ");
  EXPECT_EQ(doc.Part(0)->graphs[0].runningMethod, kMdlIdleMethod);
  EXPECT_EQ(RunningOptimizerMethods(), 0);
}

// Least squares on a forward curve that no parameter set meets exactly:
// the points and the fit are printed for the scipy comparison
// (mdl_fit_matches_scipy.sh), which fits the same residuals.
TEST_F(MdlFittingTest, LeastSquaresOnAPerturbedCurve) {
  MdlPart& d = NewPart(kCmdMdlDiode, "DP");
  std::vector<std::vector<double>> forward;
  int k = 0;
  for (double i = 1e-7; i < 0.3; i *= 3, ++k)
    forward.push_back({(kN * kMdlVt * std::log(i / kIs + 1) + i * kRs) * (1 + 0.004 * std::sin(3.0 * k)), i});
  SetData(d.graphs[0], forward);
  UseMethods(d, {kMethodLevenbergMarquardt});
  doc.currentGraph[kMdlDiode] = 0;
  doc.shownFlags[kMdlDiode][0] = 1;
  runner->FitGraph(0);
  for (const auto& row : forward) std::printf("DIODEFIT point %.17g %.17g\n", row[0], row[1]);
  std::printf("DIODEFIT fitted %.17g %.17g %.17g\n", Value(d, "IS"), Value(d, "N"), Value(d, "RS"));
  // Near the curve's own parameters, and a real improvement on the start.
  EXPECT_NEAR(Value(d, "N") / kN, 1, 0.05);
  EXPECT_GT(doc.percentError[0], 0);
  EXPECT_LT(doc.percentError[0], 0.4);
}

// Five points typed from a data sheet (IS=20f, N=1.6, RS=0.5, five
// digits) fitted by every method from a start far outside the limits (as a
// part of an old limits file had): the fit starts and ends inside the
// limits and comes to the curve's parameters.
TEST_F(MdlFittingTest, AStartOutsideTheLimitsIsFittedInsideThem) {
  MdlPart& d = NewPart(kCmdMdlDiode, "DB");
  const int type = ModelTypeOfPart(kMdlDiode, 1);
  for (const char* name : {"IS", "N", "RS"})
    EXPECT_EQ(Value(d, name), LimitEntry(type, ModelParamIndex(type, name))->start) << name;
  const std::vector<std::vector<double>> points = {
      {0.8289, 1e-5}, {0.92423, 1e-4}, {1.0200, 1e-3}, {1.1198, 1e-2}, {1.2600, 1e-1}};
  SetData(d.graphs[0], points);
  Value(d, "IS") = 5e-6;
  Value(d, "N") = 500;
  Value(d, "RS") = 0.75;
  doc.currentGraph[kMdlDiode] = 0;
  doc.shownFlags[kMdlDiode][0] = 1;
  runner->SelectPart(&d);
  runner->FitGraph(0);
  for (const auto& row : points) std::printf("LIMITFIT point %.17g %.17g\n", row[0], row[1]);
  std::printf("LIMITFIT fitted %.17g %.17g %.17g\n", Value(d, "IS"), Value(d, "N"), Value(d, "RS"));
  for (const char* name : {"IS", "N", "RS"}) {
    const ParameterLimit* l = LimitEntry(type, ModelParamIndex(type, name));
    EXPECT_GE(Value(d, name), l->minimum) << name;
    EXPECT_LE(Value(d, name), l->maximum) << name;
  }
  EXPECT_NEAR(Value(d, "N"), 1.6, 0.03);
  EXPECT_NEAR(Value(d, "RS"), 0.5, 0.03);
  EXPECT_NEAR(std::log10(Value(d, "IS") / 20e-15), 0, 0.15);
  EXPECT_LT(doc.percentError[0], 1);
}

TEST_F(MdlFittingTest, ReportMatchesGoldenFileWithScriptedMethods) {
  ScriptedMethods methods;
  // Forward graph: every method lands on the true values. Recovery graph:
  // TT off by a method's factor, so the error is |1 - k| / max(1, k).
  methods.script = [](MdlFitRunner& r, int method, double* x, int) {
    if (r.GraphIndex() == 0) {
      x[0] = kIs;
      x[1] = kN;
      x[2] = kRs;
    } else if (r.GraphIndex() == 3) {
      const double hooke = r.Part()->name == "D_2" ? 0.5 : 0.8;
      const double factor[] = {1.1, hooke, 1.0, 1.0};
      x[0] = kTt * factor[method];
    }
    return 0;
  };
  SetMdlOptimizerMethods(&methods);
  UseMethods(MakeDiode("D1"), {kMethodPowell, kMethodHooke, kMethodLevenbergMarquardt});
  UseMethods(MakeDiode("D 2"), {kMethodPowell, kMethodHooke, kMethodLevenbergMarquardt});
  const std::string path = dir.Path("golden.mdl");
  runner->OptimizeAllParts(path);
  const std::string text = ReadText(dir.Path("golden.opt"));
  auto got = Lines(text);
  auto want = Lines(ReadText(std::string(ORVX_TEST_DATA) + "/mdl/two_diodes.opt"));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "Percent Error Analysis For " + path);
  got.erase(got.begin());
  ASSERT_EQ(got.size(), want.size()) << text;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 2;
  // Powell repeats three times on a standard part; the name was cleaned.
  EXPECT_EQ(methods.Count(0, 3), 6);
  EXPECT_EQ(doc.Part(1)->name, "D_2");
  EXPECT_EQ(host.prompts.front(), "Powell Optimizer D1 If vs. Vf");
}

TEST_F(MdlFittingTest, SkipsMethodsThatDoNotApplyAndRefitsAPoorMosfet) {
  ScriptedMethods methods;
  SetMdlOptimizerMethods(&methods);
  MdlPart& m = NewPart(kCmdMdlNmos, "M1");
  UseMethods(m, {kMethodPowell, kMethodLevenbergMarquardt, kMethodDifferentialEvolution});
  // Ids vs. Vds far from any model the start values give: 50 % or more.
  SetData(m.graphs[2], {{1, 1e3, 5}, {2, 2e3, 5}, {4, 3e3, 5}});
  SetData(m.graphs[5], {{1e-9, 5e-9}});
  SetData(m.graphs[6], {{1, 1e-8}, {2, 2e-8}});
  // A graph holding points but no parameters.
  SetData(m.graphs[1], {{1, 1e-3}, {2, 2e-3}});
  m.graphs[1].paramCount = 0;
  runner->OptimizeAllParts(dir.Path("mos.mdl"));
  // Graph 2 ran twice (second pass): Powell 3 + 3, DE 1 + 1; LM needs as
  // many points as parameters.
  EXPECT_EQ(methods.Count(0, 2), 6);
  EXPECT_EQ(methods.Count(3, 2), 2);
  EXPECT_EQ(methods.Count(2, 2), 0);
  EXPECT_EQ(methods.Count(3, 5) + methods.Count(3, 6), 0);
  EXPECT_EQ(methods.Count(0, 1), 0);
  const auto lines = Lines(ReadText(dir.Path("mos.opt")));
  ASSERT_GE(lines.size(), 9u);
  const std::string& row = lines[8];
  ASSERT_EQ(row.substr(0, 10), "M1        ");
  // Seven graphs of four columns, no more: the row of the second pass only.
  EXPECT_EQ(row.size(), 10u + 7 * 4 * 7 + 4 * 7);
  auto cell = [&](int graph, int column) { return row.substr(10 + (graph * 4 + column) * 7, 7); };
  EXPECT_EQ(cell(0, 0), "    ...");  // no points
  EXPECT_EQ(cell(1, 0), "     NA");
  EXPECT_EQ(cell(1, 3), "     NA");
  EXPECT_EQ(cell(2, 1), "    ...");  // LM not run
  EXPECT_NE(cell(2, 0), "    ...");
  EXPECT_EQ(cell(6, 2), "    ...");  // DE not for the switching graph
}

// Groups are runs of consecutive parts of one type, graph count and method
// lists: a part between two diodes splits them, and a group of one part has
// no Average line.
TEST_F(MdlFittingTest, ReportGroupsConsecutivePartsOnly) {
  ScriptedMethods methods;
  SetMdlOptimizerMethods(&methods);
  UseMethods(MakeDiode("D1"), {kMethodPowell});
  MdlPart& o = NewPart(kCmdMdlOpamp, "OA1");
  Value(o, "TYPE") = 1;
  Value(o, "SRP") = 1;
  Value(o, "SRN") = 2;
  UseMethods(MakeDiode("D2"), {kMethodPowell});
  runner->OptimizeAllParts(dir.Path("groups.mdl"));
  const auto lines = Lines(ReadText(dir.Path("groups.opt")));
  std::vector<std::size_t> devices;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Device: ", 0) == 0) devices.push_back(i);
    EXPECT_NE(lines[i].rfind("Average", 0), 0u) << lines[i];
  }
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(lines[devices[1]], "Device: OPAMP");
  EXPECT_EQ(lines[devices[1] - 1], "");
  EXPECT_EQ(lines[devices[1] - 2], "");
  // The op-amp's check text goes into the report, before its row.
  EXPECT_EQ(lines[devices[1] + 3], "Error...Because this OPAMP has NPN inputs, SRP must be >= SRN.");
  EXPECT_EQ(lines[devices[1] + 4].substr(0, 10), "OA1       ");
  // One method: a single column per graph and no Error or All columns
  // beyond graph 0's single one.
  EXPECT_EQ(lines[devices[2] + 1], "Part Name       0      1      2      3    All");
}

TEST_F(MdlFittingTest, EscapeBetweenGraphsEndsTheRunAndKeepsTheRowSoFar) {
  ScriptedMethods methods;
  SetMdlOptimizerMethods(&methods);
  UseMethods(MakeDiode("D1"), {kMethodPowell});
  UseMethods(MakeDiode("D2"), {kMethodPowell});
  host.escAt = 3;  // after the second graph of the first part
  host.autoRun = true;
  runner->OptimizeAllParts(dir.Path("esc.mdl"));
  EXPECT_TRUE(host.stop);
  const auto lines = Lines(ReadText(dir.Path("esc.opt")));
  ASSERT_GE(lines.size(), 3u);
  const std::string& row = lines[lines.size() - 3];
  EXPECT_EQ(row.size(), 10u + 2 * 7) << row;
  EXPECT_EQ(row.substr(0, 10), "D1        ");
  EXPECT_EQ(row.substr(17), "    ...");
  // The batch saves the fitted document.
  CMDLDoc saved;
  EXPECT_EQ(saved.ReadFile(dir.Path("esc.mdl")), 0);
  EXPECT_EQ(lines.back(), "\"...\" means not optimized and not counted in averages.");
  for (const Call& c : methods.calls) EXPECT_EQ(c.part, "D1");
}

TEST_F(MdlFittingTest, ReportThatCannotBeOpenedRunsNothing) {
  ScriptedMethods methods;
  SetMdlOptimizerMethods(&methods);
  MakeDiode("D1");
  runner->OptimizeAllParts(dir.Path("missing/folder/x.mdl"));
  EXPECT_TRUE(methods.calls.empty());
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_NE(messages.messages.back().text.find("x.opt"), std::string::npos);
}

TEST_F(MdlFittingTest, FitGraphKeepsTheBestMethodAndTitlesTheGraph) {
  ScriptedMethods methods;
  methods.script = [](MdlFitRunner&, int method, double* x, int) {
    const double factor[] = {1.1, 1.0, 0.8, 1.0};
    x[0] = kTt * factor[method];
    return 0;
  };
  SetMdlOptimizerMethods(&methods);
  MdlPart& d = MakeDiode("D1");
  UseMethods(d, {kMethodPowell, kMethodHooke, kMethodLevenbergMarquardt});
  doc.currentGraph[kMdlDiode] = 3;
  doc.shownFlags[kMdlDiode][3] = 1;
  host.quiet = false;
  runner->FitGraph(3);
  EXPECT_NEAR(Value(d, "TT"), kTt, 1e-20);
  EXPECT_EQ(doc.percentError[3], 0);
  EXPECT_EQ(methods.Count(0, 3), 3);
  // Powell starts from the part's value on the diagonal of its directions.
  EXPECT_EQ(methods.diagonal, std::vector<double>{kTt * 1.1});
  EXPECT_EQ(host.titles[3], "Trr vs. Ir/If Powell=9.1% Hooke=0.0% LM=20.0%");
  // While a method runs the title carries its progress.
  d.graphs[3].runningMethod = kMethodHooke;
  d.graphs[3].evaluationCount = 12;
  d.graphs[3].startTick = static_cast<std::int32_t>(host.tick);
  doc.percentError[3] = 2.25;
  EXPECT_EQ(runner->UpdateGraphTitle(3),
            "Trr vs. Ir/If Powell=9.1% Hooke=0.0% LM=20.0%\nHooke=2.2% 12 0.25(secs)");
  // No parameters: every method is NA and nothing runs.
  d.graphs[3].runningMethod = kMdlIdleMethod;
  d.graphs[3].paramCount = 0;
  d.graphs[3].plotFlag = 0;
  EXPECT_EQ(runner->UpdateGraphTitle(3), "Trr vs. Ir/If Can't plot model values Powell=NA Hooke=NA LM=NA");
  methods.calls.clear();
  runner->OptimizePart();
  EXPECT_TRUE(methods.calls.empty());
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_NE(messages.messages.back().text.find("no parameters to fit"), std::string::npos);
}

TEST_F(MdlFittingTest, CommandsInitialiseAndFitTheParts) {
  ScriptedMethods methods;
  SetMdlOptimizerMethods(&methods);
  MdlPart& d = MakeDiode("D(1)");
  UseMethods(d, {kMethodPowell, kMethodLevenbergMarquardt});
  // Unsorted points and old results.
  std::swap(d.graphs[3].x[0], d.graphs[3].x[4]);
  std::swap(d.graphs[3].y[0], d.graphs[3].y[4]);
  for (MdlGraph& g : d.graphs)
    for (MethodResult& r : g.results) r.error = 12;
  Value(d, "BV") = 33;
  Value(d, "TT") = 5;
  doc.currentPart = &d;
  doc.currentGraph[kMdlDiode] = 3;
  runner->InitPart();
  EXPECT_EQ(d.name, "D_1_");
  EXPECT_TRUE(doc.modified);
  EXPECT_LT(d.graphs[3].x[0], d.graphs[3].x[1]);
  EXPECT_EQ(d.graphs[3].results[0].error, 0);
  EXPECT_EQ(d.graphs[0].results[0].error, 12);
  EXPECT_NE(Value(d, "TT"), 5);

  doc.modified = false;
  runner->InitAllParts();
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(Value(d, "BV"), 33);
  EXPECT_EQ(d.graphs[0].results[0].error, 0);

  // Every graph fitted in turn, the current graph kept; Powell three times
  // on each graph with points, LM where the points suffice.
  runner->OptimizePartAllGraphs();
  EXPECT_EQ(doc.currentGraph[kMdlDiode], 3);
  EXPECT_EQ(methods.Count(0, 0), 3);
  EXPECT_EQ(methods.Count(0, 1), 0);
  EXPECT_EQ(methods.Count(0, 2), 3);
  EXPECT_EQ(methods.Count(2, 2), 0);
  EXPECT_EQ(methods.Count(2, 3), 1);
  // A stop ends the loop after the running graph.
  methods.calls.clear();
  methods.script = [this](MdlFitRunner&, int, double*, int) {
    host.stop = true;
    return 0;
  };
  runner->OptimizePartAllGraphs();
  ASSERT_FALSE(methods.calls.empty());
  for (const Call& c : methods.calls) EXPECT_EQ(c.graph, 0);
}

TEST_F(MdlFittingTest, EvolutionDrawsItsPopulationInTheLimitsAndCapsTheFactor) {
  ScriptedMethods methods;
  SetMdlOptimizerMethods(&methods);
  MdlPart& d = MakeDiode("D1");
  UseMethods(d, {kMethodDifferentialEvolution});
  d.graphs[3].settings.deMultiplier = 80;
  doc.currentGraph[kMdlDiode] = 3;
  EXPECT_EQ(runner->OptimizeGraph(kMethodDifferentialEvolution, 0), 0);
  EXPECT_EQ(d.graphs[3].settings.deMultiplier, 50);
  double lo = 0, hi = 0;
  GetParameterLimits(d, 3, 0, &lo, &hi);
  ResetOptimizerRandom();
  ASSERT_EQ(methods.firstMember.size(), 1u);
  EXPECT_DOUBLE_EQ(methods.firstMember[0], lo + OptimizerRandom() * (hi - lo));

  // Without the population block the method reports 15002 and never runs.
  class NoMemory : public MdlFitRunner {
   public:
    using MdlFitRunner::MdlFitRunner;
    double* AllocatePopulation(std::size_t) override { return nullptr; }
  };
  auto starved = std::make_unique<NoMemory>(doc);
  methods.calls.clear();
  EXPECT_EQ(starved->OptimizeGraph(kMethodDifferentialEvolution, 0), kErrOutOfMemory);
  EXPECT_TRUE(methods.calls.empty());
}

TEST_F(MdlFittingTest, ObjectiveGuardsStopsAndReentry) {
  MdlPart& d = MakeDiode("D1");
  doc.currentGraph[kMdlDiode] = 3;
  runner->pointCount = d.graphs[3].pointCount;
  double x[kOptimizerVectorSize] = {kTt};
  int err = 0;
  EXPECT_LT(runner->Evaluate(x, err), 1e-20);
  EXPECT_EQ(d.graphs[3].evaluationCount, 1);
  // A stopped or re-entered evaluation can never win.
  runner->evaluating = true;
  EXPECT_EQ(runner->Evaluate(x, err), kMdlFailed);
  runner->evaluating = false;
  runner->abort = 1;
  EXPECT_EQ(runner->Evaluate(x, err), kMdlFailed);
  EXPECT_EQ(err, kErrAlreadyReported);
  // A batch runs every vector, 100 doubles apart.
  runner->abort = 0;
  err = 0;
  std::vector<double> batch(3 * kOptimizerVectorSize, kTt);
  batch[kOptimizerVectorSize] = 2 * kTt;
  double costs[3] = {-1, -1, -1};
  runner->EvaluateBatch(costs, batch.data(), 1, 3, err);
  EXPECT_EQ(err, 0);
  EXPECT_LT(costs[0], 1e-20);
  EXPECT_GT(costs[1], 1e-10);
  EXPECT_EQ(costs[2], costs[0]);
}

// A user batch packs each vector's first values into rows of 20 and runs
// the circuit once per block of at most 1000 rows.
TEST_F(MdlFittingTest, UserBatchesPackRowsOfTwenty) {
  class RecordingUser : public MdlFitRunner {
   public:
    using MdlFitRunner::MdlFitRunner;
    int UserPartError(const double* rows, int count, double* results) override {
      blocks.push_back(count);
      if (blocks.size() == 1) secondRow.assign(rows + kMdlMaxSlots, rows + 2 * kMdlMaxSlots);
      for (int i = 0; i < count; ++i) results[i] = rows[i * kMdlMaxSlots];
      return 0;
    }
    std::vector<int> blocks;
    std::vector<double> secondRow;
  };
  auto user = std::make_unique<RecordingUser>(doc);
  MdlGraph first;
  first.InitSlots(true);
  ASSERT_GE(user->SetPartType(kCmdMdlUser, &first), 0);
  std::vector<double> vectors(1500 * kOptimizerVectorSize, 7.0);
  for (int i = 0; i < 1500; ++i) {
    vectors[static_cast<std::size_t>(i) * kOptimizerVectorSize] = i;
    vectors[static_cast<std::size_t>(i) * kOptimizerVectorSize + 1] = -i;
  }
  std::vector<double> costs(1500, -1);
  int err = 0;
  user->EvaluateBatch(costs.data(), vectors.data(), 2, 1500, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(user->blocks, (std::vector<int>{1000, 500}));
  ASSERT_EQ(user->secondRow.size(), static_cast<std::size_t>(kMdlMaxSlots));
  EXPECT_EQ(user->secondRow[0], 1);
  EXPECT_EQ(user->secondRow[1], -1);
  EXPECT_EQ(user->secondRow[2], 0);  // only the vector's first two values
  EXPECT_EQ(costs[1499], 1499);
  EXPECT_EQ(doc.currentPart->graphs[0].evaluationCount, 1500);
}

TEST_F(MdlFittingTest, PercentErrorRules) {
  MdlPart& d = MakeDiode("D1");
  doc.currentGraph[kMdlDiode] = 3;
  d.graphs[3].x[4] = 1e-30;  // not a zero: still counted
  d.graphs[3].y[4] = 0;      // a zero data value is left out
  Value(d, "TT") = kTt * 1.0004;
  d.TransferParameters(3, false, doc.workValues, d.values.data());
  runner->ComputePercentError();
  EXPECT_EQ(doc.percentError[3], 0);  // 0.04 % is stored as 0
  Value(d, "TT") = kTt * 1.25;
  d.TransferParameters(3, false, doc.workValues, d.values.data());
  runner->ComputePercentError();
  EXPECT_NEAR(doc.percentError[3], 20, 1e-9);

  MdlPart& m = NewPart(kCmdMdlNmos, "M1");
  doc.currentPart = &m;
  for (int g : {4, 5, 6}) {
    SetData(m.graphs[static_cast<std::size_t>(g)], {{0, 1}, {1, 2}});
    doc.currentGraph[kMdlMosfet] = g;
    doc.percentError[g] = 7;
    runner->ComputePercentError();
    EXPECT_EQ(doc.percentError[g], 0) << g;
  }
}

// ------------------------------------------------------------ geometry

TEST_F(MdlFittingTest, AxisLimitsAndRounding) {
  double lo = 0, hi = 0;
  EXPECT_EQ(NiceAxisLimits(false, 0, 7.3, 5, &lo, &hi), 0);
  EXPECT_DOUBLE_EQ(lo, 0);
  EXPECT_DOUBLE_EQ(hi, 10);
  EXPECT_EQ(NiceAxisLimits(false, std::nan(""), 1, 5, &lo, &hi), 1);
  // Equal limits are widened first (1.5 and 0.5 times).
  EXPECT_EQ(NiceAxisLimits(false, 4, 4, 5, &lo, &hi), 0);
  EXPECT_LE(lo, 2);
  EXPECT_GE(hi, 6);
  // Decades: -13 .. -10 over 5 divisions.
  EXPECT_EQ(NiceAxisLimits(true, -13, -10.2, 5, &lo, &hi), 0);
  EXPECT_DOUBLE_EQ(lo, -13);
  EXPECT_GE(hi, -10.2);
  struct Case {
    bool down;
    double x, want;
  };
  for (const Case& c :
       {Case{true, 347, 300}, Case{false, 347, 400}, Case{true, 0.0347, 0.03}, Case{false, 0.0347, 0.04},
        Case{false, 300.00001, 300}, Case{true, 2.9995, 3}, Case{true, -5, 1}, Case{false, 0, 1}})
    EXPECT_NEAR(RoundToOneDigit(c.down, c.x), c.want, 1e-12 * c.want) << c.down << " " << c.x;
}

TEST_F(MdlFittingTest, CellGridRangesAndPixels) {
  const int rows[] = {1, 1, 2, 2, 2, 2, 2, 2, 3, 3}, columns[] = {1, 2, 2, 2, 3, 3, 4, 4, 3, 4};
  const MdlRect area{0, 0, 1200, 600};
  for (int count = 1; count <= 10; ++count) {
    MdlRect r;
    ASSERT_TRUE(GetGraphCellRect(area, &r, count, 0));
    EXPECT_EQ(r.bottom - r.top, 600 / rows[count - 1]) << count;
    EXPECT_EQ(r.right - r.left, 1200 / columns[count - 1]) << count;
  }
  MdlRect seventh;
  GetGraphCellRect(area, &seventh, 7, 6);
  EXPECT_EQ(seventh.left, 900);
  EXPECT_EQ(seventh.top, 0);
  MdlRect untouched{1, 2, 3, 4};
  EXPECT_FALSE(GetGraphCellRect(area, &untouched, 0, 0));
  EXPECT_EQ(untouched.left, 1);

  // A core graph's default range in SI units.
  MdlPart& c = NewPart(kCmdMdlCore, "C1");
  c.coreUnits = 1;
  MdlGraph& g = c.graphs[0];
  double r[4] = {1e30, 1e30, -1e30, -1e30};
  GetGraphRanges(c, g, &r[0], &r[1], &r[2], &r[3]);
  EXPECT_DOUBLE_EQ(r[2], g.defaultRanges[2] * kMdlAmperePerOersted);

  // Drawing a diode curve sets ranges, the transform and the range texts
  // (outside quiet mode); pixels and values map back.
  host.quiet = false;
  MdlPart& d = MakeDiode("D1");
  doc.currentPart = &d;
  doc.currentGraph[kMdlDiode] = 3;
  runner->graphRects[3] = {100, 50, 500, 350};
  d.TransferParameters(3, false, doc.workValues, d.values.data());
  Value(d, "TT") = kTt;
  d.TransferParameters(3, false, doc.workValues, d.values.data());
  runner->DrawGraph(3, 3, true);
  ASSERT_TRUE(runner->plotted[3]);
  EXPECT_EQ(d.graphs[3].plotFlag, 1);
  EXPECT_EQ(doc.percentError[3], 0);
  const double* pr = runner->plotRanges[3];
  EXPECT_LE(pr[0], std::log10(0.2));
  EXPECT_GE(pr[2], std::log10(5.0));
  int px = 0, py = 0;
  ASSERT_TRUE(runner->PointToPixel(3, 2, &px, &py));
  EXPECT_NEAR(runner->PixelToValue(3, px, 0), 1.0, 0.02);
  EXPECT_NEAR(runner->PixelToValue(3, py, 1) / d.graphs[3].y[2], 1, 0.02);
  EXPECT_FALSE(d.graphs[3].rangeTexts[0].empty());
  EXPECT_NEAR(ParseNumber(d.graphs[3].rangeTexts[1].c_str()), std::pow(10.0, pr[2]),
              0.01 * std::pow(10.0, pr[2]));

  // A model invalid at every position (VJ = 0) reuses the last ranges.
  Value(d, "VJ") = 0;
  doc.currentGraph[kMdlDiode] = 1;
  d.TransferParameters(1, false, doc.workValues, d.values.data());
  runner->DrawGraph(1, 1, true);
  EXPECT_FALSE(runner->plotted[1]);
  EXPECT_EQ(d.graphs[1].plotFlag, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(runner->plotRanges[1][i], pr[i]);
}

TEST_F(MdlFittingTest, RunLockSwitchesOnlyAtTheOutermostCalls) {
  runner->SetRunLock(0);
  EXPECT_EQ(RunningMdlEngine(), runner.get());
  runner->SetRunLock(0);
  runner->SetRunLock(1);
  EXPECT_TRUE(MdlProgramBusy());
  runner->SetRunLock(1);
  EXPECT_EQ(RunningMdlEngine(), nullptr);
  EXPECT_EQ(host.lockSwitches, (std::vector<bool>{true, false}));
  EXPECT_EQ(runner->runLock, 1);
}

// --------------------------------------------------------- parameters

TEST_F(MdlFittingTest, DefaultParametersKeepUserValuesWithoutAll) {
  MdlPart& d = NewPart(kCmdMdlDiode, "D1");
  Value(d, "BV") = 77;
  Value(d, "EG") = 1.3;
  Value(d, "RL") = 5;
  Value(d, "M") = 0.123;
  runner->SetDefaultParameters(d, false);
  EXPECT_EQ(Value(d, "BV"), 77);
  EXPECT_EQ(Value(d, "EG"), 1.3);
  EXPECT_EQ(Value(d, "RL"), 1e9);
  EXPECT_NE(Value(d, "M"), 0.123);
  runner->SetDefaultParameters(d, true);
  EXPECT_NE(Value(d, "BV"), 77);
}

TEST_F(MdlFittingTest, OpampChecksInOrder) {
  MdlPart& o = NewPart(kCmdMdlOpamp, "OA1");
  doc.currentPart = &o;
  const char* names[] = {"LEVEL", "TYPE", "C",   "A",   "ROUTAC", "ROUTDC", "VOFF", "IOFF", "SRP", "SRN",
                         "IBIAS", "VEE",  "VCC", "VPS", "VNS",    "CMRR",   "GBW",  "PM",   "PD",  "IOSC"};
  for (int i = 0; i < 20; ++i) ASSERT_EQ(ModelParamIndex(0, names[i]), i) << names[i];
  auto set = [&](std::map<std::string, double> v) {
    const std::map<std::string, double> base = {
        {"TYPE", 1},  {"C", 30e-12}, {"ROUTAC", 75},  {"ROUTDC", 125}, {"IOFF", 1e-9},
        {"SRP", 5e5}, {"SRN", 5e5},  {"IBIAS", 1e-7}, {"VEE", -15},    {"VCC", 15},
        {"VPS", 13},  {"VNS", -13},  {"GBW", 1e6}};
    for (const auto& [k, x] : base) Value(o, k.c_str()) = x;
    for (const auto& [k, x] : v) Value(o, k.c_str()) = x;
  };
  struct Case {
    std::map<std::string, double> values;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {{}, 0, ""},
      {{{"SRP", 1e5}}, kErrOpampNpnSlew, "Error...Because this OPAMP has NPN inputs, SRP must be >= SRN.\n"},
      {{{"TYPE", 2}, {"SRN", 1e5}},
       kErrOpampPnpSlew,
       "Because this OPAMP has PNP inputs, SRN must be >= SRP.\n"},
      {{{"IBIAS", 1e-9}}, kErrOpampIbias, "Error...Ibias must be > Ioff.\n"},
      {{{"GBW", 1e9}}, kErrOpampSrpGbw, "Error...SRP must be > 4PI*gbw*VT.\n"},
      {{{"TYPE", 2}, {"GBW", 1e9}}, kErrOpampSrnGbw, "Error...SRN must be > 4PI*gbw*VT.\n"},
      {{{"TYPE", 3}, {"VEE", -12}, {"VPS", 16}, {"ROUTAC", 200}}, kErrOpampVee, ""},
      {{{"TYPE", 3}, {"VPS", 16}, {"ROUTAC", 200}}, kErrOpampVps, ""},
      {{{"TYPE", 3}, {"ROUTAC", 200}}, kErrOpampRout, ""},
  };
  for (const Case& c : cases) {
    set(c.values);
    std::string sink;
    CTextFile report;
    ASSERT_EQ(report.OpenStringSink(&sink), 0);
    EXPECT_EQ(runner->CheckOpampParameters(&report), c.code) << c.code;
    report.Close();
    std::erase(sink, '\r');
    EXPECT_EQ(sink, c.text);
    EXPECT_EQ(Value(o, "LEVEL"), 3);
  }
  // Without a report the code is shown as a message with the part's name.
  set({{"SRP", 1e5}});
  messages.messages.clear();
  EXPECT_EQ(runner->CheckOpampParameters(nullptr), kErrOpampNpnSlew);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("OA1"), std::string::npos);
}

// The document of the batch test (model_program_batch.sh): one diode whose
// forward graph holds points of IS = 1e-14, N = 1.5, RS = 0.5. Written to
// $ORVX_MDL_FIXTURE when set, else to a scratch folder, and read back. With
// $ORVX_MDL_FITTED the batch's fitted document is read instead and its
// values are checked (within 1 %) and printed.
TEST_F(MdlFittingTest, WritesTheBatchDiodeDocument) {
  if (const char* fitted = std::getenv("ORVX_MDL_FITTED"); fitted && *fitted) {
    ASSERT_EQ(doc.ReadFile(fitted), 0);
    ASSERT_EQ(doc.PartCount(), 1);
    MdlPart& d = *doc.Part(0);
    std::printf("FITTED IS=%.4g N=%.4g RS=%.4g\n", Value(d, "IS"), Value(d, "N"), Value(d, "RS"));
    EXPECT_NEAR(Value(d, "IS") / kIs, 1, 0.01);
    EXPECT_NEAR(Value(d, "N") / kN, 1, 0.01);
    EXPECT_NEAR(Value(d, "RS") / kRs, 1, 0.01);
    return;
  }
  MdlPart& d = NewPart(kCmdMdlDiode, "D1N");
  std::vector<std::vector<double>> forward;
  for (double i = 1e-6; i < 0.2; i *= 2)
    forward.push_back({kN * kMdlVt * std::log(i / kIs + 1) + i * kRs, i});
  SetData(d.graphs[0], forward);
  UseMethods(d, {kMethodLevenbergMarquardt, kMethodPowell});
  const char* target = std::getenv("ORVX_MDL_FIXTURE");
  const std::string path = target && *target ? target : dir.Path("batch.mdl");
  ASSERT_EQ(doc.WriteFile(path), 0);
  CMDLDoc back;
  ASSERT_EQ(back.ReadFile(path), 0);
  ASSERT_EQ(back.PartCount(), 1);
  EXPECT_EQ(back.Part(0)->graphs[0].pointCount, static_cast<int>(forward.size()));
}

TEST(MdlPartNames, SanitisesToTheAllowedCharacters) {
  std::string name = "A b.c$%*+-/_9(é)";
  SanitisePartName(name);
  EXPECT_EQ(name, "A_b_c$%*+-/_9____");
}

}  // namespace
}  // namespace orvx
