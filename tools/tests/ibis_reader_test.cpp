// The IBIS reader and the model preparation: version probe, checker run,
// table completion and repair, classification, waveform synthesis.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/tests/ibis_test_util.h"

namespace orvx {
namespace {

using namespace ibis_test;

// The line count includes the line that ends the probe: a comment, a blank line and the keyword
// make 3. Another keyword in first place ends it at once, so the [IBIS Ver] on the second line of
// that case is not reached. Version 4.2 falls into class 3, and a text with no usable version
// gives 0.
TEST(IbisProbe, VersionClassFromTheFirstKeywordLine) {
  struct Case {
    const char* text;
    int version;
    unsigned long lines;
  } cases[] = {
      {"[IBIS Ver] 2.1\n", 2, 1},
      {"| comment\n\n   [IBIS Ver]    2.1\n[Component] X\n", 2, 3},
      {"[IBIS_Ver] 4.2\n", 3, 1},
      {"[ibis ver] 1.1\n", 1, 1},
      {"[IBIS Ver] x2\n", 0, 1},
      {"[Component] X\n[IBIS Ver] 3.2\n", 0, 1},
      {"| only comments\n| here\n", 0, 2},
  };
  for (const Case& c : cases) {
    CIbisChecker checker;
    const std::string path = WriteScratch("probe.ibs", c.text);
    unsigned long lines = 0;
    EXPECT_EQ(ProbeIbisVersion(checker, path.c_str(), lines, 1), c.version) << c.text;
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

// A name without extension is opened as .ibs, while .txt is refused before a line is read. That is
// why lines, set back to 0 before the second probe, must still be 0 after it.
TEST(IbisProbe, OpenerAddsTheExtensionAndRefusesOthers) {
  CIbisChecker checker;
  std::string report;
  checker.report = &report;
  WriteScratch("noext.ibs", "[IBIS Ver] 3.2\n");
  unsigned long lines = 0;
  EXPECT_EQ(ProbeIbisVersion(checker, ScratchPath("noext").c_str(), lines, 1), 3);

  const std::string txt = WriteScratch("model.txt", "[IBIS Ver] 3.2\n");
  lines = 0;
  EXPECT_EQ(ProbeIbisVersion(checker, txt.c_str(), lines, 1), 0);
  EXPECT_EQ(lines, 0u);
  EXPECT_NE(report.find("is not an IBIS file"), std::string::npos);
}

// A version that cannot be read ends the run with 15055 and no data, yet the report file is still
// written, beginning with the banner.
TEST(IbisChecker, RunWritesTheReportAndRefusesUnknownVersions) {
  CIbisChecker checker;
  const std::string reportPath = ScratchPath("run.tmp");
  const std::string bad = WriteScratch("bad.ibs", "| header\n[IBIS Ver] ?\n");
  EXPECT_EQ(RunIbisChecker(checker, bad.c_str(), reportPath.c_str()), 15055);
  EXPECT_EQ(ReadAll(reportPath),
            "IBISCHK3 V3.2.8\nERROR (line    2) - IBIS Version Cannot Be Determined.  Exiting.\n");
  EXPECT_EQ(checker.Data(), nullptr);

  const std::string txt = WriteScratch("bad.txt", "[IBIS Ver] 3.2\n");
  EXPECT_EQ(RunIbisChecker(checker, txt.c_str(), reportPath.c_str()), 15055);
  // The wrong extension gives the same return code, but no numbered ERROR line, so the code alone
  // does not tell the two refusals apart.
  EXPECT_EQ(ReadAll(reportPath).find("ERROR (line"), std::string::npos);

  EXPECT_EQ(RunIbisChecker(checker, Fixture("buffers.ibs").c_str(), reportPath.c_str()), 0);
  const std::string report = ReadAll(reportPath);
  EXPECT_EQ(report.rfind("IBISCHK3 V3.2.8\n", 0), 0u) << report;
  EXPECT_NE(report.find("Errors  : 0"), std::string::npos) << report;
  ASSERT_NE(checker.Data(), nullptr);
  EXPECT_EQ(checker.Data()->versionClass, 3);
}

TEST(IbisChecker, ProtectedFileIsRefused) {
  // A binary header tagged "CRP" marks a password-protected file.
  std::string bytes = "CRP";
  // Zero bytes fill the file up to 64 bytes after the tag. The refusal must come before a line is
  // counted.
  bytes.resize(64, '\0');
  const std::string path = WriteScratch("locked.ibs", bytes);
  CIbisChecker checker;
  unsigned long lines = 0;
  EXPECT_EQ(ProbeIbisVersion(checker, path.c_str(), lines, 1), 0);
  EXPECT_EQ(lines, 0u);
}

TEST(IbisChecker, FindingsNameTheLine) {
  CIbisChecker checker;
  std::string report;
  checker.report = &report;
  checker.ValidateText(
      "[IBIS Ver] 3.2\n[Component] C\n[Pin] signal_name model_name\n1 A MISSING\n"
      "[Model] M\nModel_type Sideways\n[Pulldown]\n0 abc\n[Model] M\nModel_type Input\n",
      "x.ibs", 3);
  EXPECT_NE(report.find("ERROR (line    6) - Invalid Model_type 'Sideways'"), std::string::npos) << report;
  EXPECT_NE(report.find("ERROR (line    8) - Invalid number 'abc'"), std::string::npos) << report;
  EXPECT_NE(report.find("Model MISSING of pin 1 is not defined"), std::string::npos) << report;
  EXPECT_NE(report.find("WARNING (line    9) - Model M is defined more than once"), std::string::npos);
  EXPECT_GE(checker.errors, 3);
  EXPECT_EQ(checker.warnings, 1);

  // The report and the counters are cleared so that the checks below see the second text alone.
  // With warningsOff a warning is neither written nor counted.
  report.clear();
  checker.ResetCounters();
  checker.warningsOff = true;
  checker.ValidateText("[IBIS Ver] 3.2\n[Component] C\n[Bogus]\n", "y.ibs", 3);
  EXPECT_EQ(checker.warnings, 0);
  EXPECT_EQ(report.find("WARNING"), std::string::npos);
}

// Builds a present table from y values alone: x runs 0, 1, 2 and so on, and just column 0 is
// marked as given before FillTableColumns runs.
IbisTable MakeTable(std::initializer_list<double> values) {
  IbisTable t;
  t.present = true;
  double v = 0;
  for (double y : values) {
    IbisRow r;
    r.x.v[0] = v++;
    r.x.state[0] = kIbisGiven;
    r.y.v[0] = y;
    r.y.state[0] = kIbisGiven;
    t.rows.push_back(r);
  }
  FillTableColumns(t.rows);
  return t;
}

// A bad run between good rows is expected on the straight line joining them: 1.5 between 2 and 3
// becomes 2.5. A bad run at an end continues the slope of its good neighbours: 5 before 1, 2
// becomes 0, and 1, 0.5 after 2, 3 become 4, 5.
TEST(IbisRepair, NonMonotonicRunsAreStraightened) {
  struct Case {
    std::vector<double> in, out;
  } cases[] = {
      {{0, 1, 2, 1.5, 3}, {0, 1, 2, 2.5, 3}},
      {{5, 1, 2, 3}, {0, 1, 2, 3}},
      {{0, 1, 2, 3, 1, 0.5}, {0, 1, 2, 3, 4, 5}},
      {{3, 2, 2.5, 1, 0}, {3, 2, 1.5, 1, 0}},  // a falling table
      {{0, 1, 2, 3}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    IbisTable t;
    t.present = true;
    for (std::size_t i = 0; i < c.in.size(); ++i) {
      IbisRow r;
      r.x.v[0] = static_cast<double>(i);
      r.x.state[0] = kIbisGiven;
      r.y.v[0] = c.in[i];
      r.y.state[0] = kIbisGiven;
      t.rows.push_back(r);
    }
    FillTableColumns(t.rows);
    // The copy is taken before the repair. With false the values stay as they are and the result
    // is still true, so true does not mean that something was changed.
    IbisTable kept = t;
    EXPECT_TRUE(RepairNonMonotonicTable(kept, false));
    for (std::size_t i = 0; i < c.in.size(); ++i) EXPECT_EQ(kept.rows[i].y.v[0], c.in[i]);
    EXPECT_TRUE(RepairNonMonotonicTable(t, true));
    for (std::size_t i = 0; i < c.out.size(); ++i) EXPECT_NEAR(t.rows[i].y.v[0], c.out[i], 1e-12) << i;
  }
  IbisTable missing;
  EXPECT_FALSE(RepairNonMonotonicTable(missing, true));
  IbisTable marked = MakeTable({0, 2, 1});
  // The untouched mark wins over the request to repair: the result is false and the last value
  // stays 1, although 0, 2, 1 is not monotonic.
  marked.untouched = true;
  EXPECT_FALSE(RepairNonMonotonicTable(marked, true));
  EXPECT_EQ(marked.rows[2].y.v[0], 1);
}

TEST(IbisPrepare, NaIsInterpolatedBetweenGivenRows) {
  CIbisChecker checker;
  // The columns are x, typ, min and max. The min column reads 1, NA, NA, 4, so rows 1 and 2 become
  // 2 and 3. The typ column starts with NA and the max column ends with one; these have a given
  // value on one side only.
  checker.ValidateText(
      "[IBIS Ver] 3.2\n[Component] C\n[Model] M\nModel_type Input\n[GND Clamp]\n"
      "0 NA 1 1\n1 1 NA 2\n2 2 NA 3\n3 3 4 NA\n",
      "x.ibs", 3);
  CIbisDlg dlg;
  dlg.data = checker.Data();
  dlg.PrepareTables();
  const auto& rows = dlg.data->models[0].gndClamp.rows;
  EXPECT_EQ(rows[0].y.state[0], kIbisNA);  // a leading "NA" stays
  EXPECT_DOUBLE_EQ(rows[1].y.v[1], 2);
  EXPECT_DOUBLE_EQ(rows[2].y.v[1], 3);
  EXPECT_EQ(rows[3].y.state[2], kIbisNA);  // so does a trailing one
  EXPECT_DOUBLE_EQ(rows[3].x.v[2], 3);     // first column copied into min and max
  EXPECT_TRUE(dlg.repairBoxEnabled);  // min and max columns in the first row
}

TEST(IbisPrepare, ClassificationAndSelectorLinks) {
  CIbisDlg dlg;
  ASSERT_EQ(Load(dlg, Fixture("buffers.ibs")), 0);
  const IbisData& d = *dlg.data;
  struct Case {
    const char* name;
    bool driver, open, openLow, openHigh, fromRamp;
  } cases[] = {
      {"PP", true, false, false, false, false},  {"RAMPOUT", true, false, false, false, true},
      {"OD", true, true, true, false, true},     {"TS", true, false, false, false, true},
      {"INP", false, false, false, false, false}, {"ECLIN", false, false, false, false, false},
  };
  // Only drivers can be open or take their edges from the ramp here; the input models INP and
  // ECLIN must show false in every flag and still not count as incomplete.
  for (const Case& c : cases) {
    const IbisModel* m = FindModel(d, c.name);
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->driver, c.driver) << c.name;
    EXPECT_EQ(m->open, c.open) << c.name;
    EXPECT_EQ(m->openLow, c.openLow) << c.name;
    EXPECT_EQ(m->openHigh, c.openHigh) << c.name;
    EXPECT_EQ(m->fromRamp, c.fromRamp) << c.name;
    EXPECT_FALSE(m->incomplete) << c.name;
  }
  EXPECT_TRUE(dlg.repairBoxEnabled);
  ASSERT_EQ(d.selectors.size(), 1u);
  // Selector entries are resolved to indices into the model list, not kept as names.
  EXPECT_EQ(d.selectors[0].models, (std::vector<int>{0, 3}));

  double refs[4];
  // Slot 0 must not borrow the 3.6 that slot 1 holds: with neither source given it reads 0.
  IbisReferenceVoltages(*FindModel(d, "TS"), kIbisMax, refs);
  EXPECT_EQ(refs[0], 0);  // no [POWER Clamp Reference], no [Voltage Range]
  EXPECT_EQ(refs[1], 3.6);
  IbisReferenceVoltages(*FindModel(d, "ECLIN"), kIbisMin, refs);
  EXPECT_EQ(refs[3], -5.0);  // ECL pull-down reference falls back on [Voltage Range]
}

TEST(IbisPrepare, DriverWithoutRampOrWaveformsIsIncomplete) {
  CIbisChecker checker;
  checker.ValidateText(
      "[IBIS Ver] 3.2\n[Component] C\n[Model] A\nModel_type Output\n[Model] A\nModel_type I/O\n"
      "[Model Selector] S\nA first\n",
      "x.ibs", 3);
  CIbisDlg dlg;
  dlg.data = checker.Data();
  // Set by hand first, so that the false below proves that PrepareTables clears the flag.
  dlg.repairBoxEnabled = true;
  dlg.PrepareTables();
  EXPECT_FALSE(dlg.repairBoxEnabled);  // no table anywhere
  // Model 0 is an Output with neither a ramp nor waveforms to take its edges from, which sets both
  // flags.
  dlg.PrepareModels();
  EXPECT_TRUE(dlg.data->models[0].incomplete && dlg.data->models[0].missingRamp);
  EXPECT_EQ(dlg.data->selectors[0].models[0], 1);  // the last of the duplicate names
}

TEST(IbisPrepare, RampSynthesisMatchesTheHandFigures) {
  CIbisDlg dlg;
  ASSERT_EQ(Load(dlg, Fixture("buffers.ibs")), 0);
  const IbisModel& m = *FindModel(*dlg.data, "RAMPOUT");
  ASSERT_EQ(m.rising.size(), 1u);
  ASSERT_EQ(m.falling.size(), 1u);
  const IbisWaveform& r = m.rising[0];
  const IbisWaveform& f = m.falling[0];
  ASSERT_EQ(r.rows.size(), 100u);
  // k = 1/0.6: dVr 2, dtr 1 ns, dVf 2.5, dtf 1.5 ns; S = 2.5 stretches the
  // rising edge to 1.25 ns.
  EXPECT_NEAR(r.rows[1].x.v[0], 1.25e-9 / 100, 1e-24);
  // The 100 rows sit at steps 0 to 99 of a hundredth of the edge, so the last row falls one step
  // short of the full swing: 0.2 + 2.5 * 99 / 100 = 2.675. The falling edge covers the same 2.475
  // downwards. The rising time of 1.25 ns is 1 ns * 2.5 / 2, which keeps the slope while the swing
  // grows to 2.5.
  EXPECT_NEAR(r.rows[0].y.v[0], 0.2, 1e-15);
  EXPECT_NEAR(r.rows[99].y.v[0], 2.675, 1e-12);
  EXPECT_NEAR(f.rows[1].x.v[0], 1.5e-9 / 100, 1e-24);
  EXPECT_NEAR(f.rows[0].y.v[0], 2.675, 1e-12);
  EXPECT_NEAR(f.rows[99].y.v[0], 0.2, 1e-12);
  EXPECT_EQ(r.rFixture.v[0], 50);  // no R_load
  EXPECT_FALSE(r.rows[0].y.Given(1));  // min given as "NA"
  // OD has a load of its own, which takes the place of the default of 50.
  EXPECT_EQ(FindModel(*dlg.data, "OD")->rising[0].rFixture.v[0], 100);
}

}  // namespace
}  // namespace orvx
