// SPICE text of IBIS buffers: point lists, V-I table subcircuits, buffer
// subcircuits and fixture lines. The whole text of the test file's models is
// compared with a golden file (ORVX_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/files/text_file.h"
#include "tools/tests/ibis_test_util.h"

namespace orvx {
namespace {

using namespace ibis_test;

// Builds bare rows with column 0 alone marked as given. The min and max columns stay absent, which
// the waveform selection test relies on.
std::vector<IbisRow> Rows(std::initializer_list<std::pair<double, double>> points) {
  std::vector<IbisRow> rows;
  for (auto [x, y] : points) {
    IbisRow r;
    r.x.v[0] = x;
    r.x.state[0] = kIbisGiven;
    r.y.v[0] = y;
    r.y.state[0] = kIbisGiven;
    rows.push_back(r);
  }
  return rows;
}

TEST(IbisSubckt, PointListsAndTheClampExtension) {
  CIbisDlg dlg;
  std::string text;
  // The last argument asks for a zero current to be written as 1e-15; without it 0 stays 0. Each
  // call replaces the text, so one string serves the whole test. A column of zeros gives an empty
  // text and not a list of 1e-15 points.
  dlg.FormatTablePoints(text, Rows({{0, 0}, {1, 2e-3}}), kIbisTyp, nullptr, true);
  EXPECT_EQ(text, "\n+0,1e-15\n+1,0.002");
  dlg.FormatTablePoints(text, Rows({{0, 0}, {1, 2e-3}}), kIbisTyp, nullptr, false);
  EXPECT_EQ(text, "\n+0,0\n+1,0.002");
  dlg.FormatTablePoints(text, Rows({{0, 0}, {1, 0}}), kIbisTyp, nullptr, true);
  EXPECT_EQ(text, "");
  auto allNa = Rows({{0, 0}, {1, 0}});
  for (IbisRow& r : allNa) r.y.state[0] = kIbisNA;
  dlg.FormatTablePoints(text, allNa, kIbisTyp, nullptr, true);
  EXPECT_EQ(text, "");  // an all-"NA" column counts as an absent table

  // With a reference of 5, a list that ends at 3.3 gets one more point at x = 10. It goes to the
  // high end, which is the front when the list falls. A list that already reaches 5 is left alone.
  const double ref = 5;
  dlg.FormatTablePoints(text, Rows({{0, 0}, {3.3, 1e-3}}), kIbisTyp, &ref, true);
  EXPECT_EQ(text, "\n+0,1e-15\n+3.3,0.001\n+10,1p ;added");
  dlg.FormatTablePoints(text, Rows({{3.3, 1e-3}, {0, 0}}), kIbisTyp, &ref, true);
  EXPECT_EQ(text, "\n+10,1p ;added\n+3.3,0.001\n+0,1e-15");
  dlg.FormatTablePoints(text, Rows({{0, 0}, {5, 1e-3}}), kIbisTyp, &ref, true);
  EXPECT_EQ(text, "\n+0,1e-15\n+5,0.001");
}

// An empty pull-up list becomes a plain resistor: the fixture resistance if given (75), else the
// ramp load (40), else 50. An empty clamp list becomes a source of zero current.
TEST(IbisSubckt, EmptyTablesGiveTheResistorAndZeroForms) {
  IbisModel m;
  m.name = "M";
  m.driver = true;
  CIbisDlg dlg;
  std::vector<std::string> names;
  dlg.subcktNames = &names;
  struct Case {
    double rFixture, rLoad, r;
  } cases[] = {{75, 0, 75}, {0, 40, 40}, {0, 0, 50}};
  for (const Case& c : cases) {
    // Waveform and ramp are made anew for each case, so the 75 of the first case cannot reach the
    // later ones. A zero in the case table leaves the value not given, rather than given as 0.
    m.rising.assign(1, IbisWaveform());
    if (c.rFixture) m.rising[0].rFixture = {{c.rFixture, 0, 0}, {kIbisGiven, 0, 0}};
    m.ramp = IbisRamp();
    if (c.rLoad) {
      m.ramp.present = true;
      m.ramp.rLoad = {{c.rLoad, 0, 0}, {kIbisGiven, 0, 0}};
    }
    std::string out;
    CTextFile sink;
    // The sink gets the address of out, so out has to outlive it; the text is read after Close.
    sink.OpenStringSink(&out);
    dlg.WriteTableSubckts(sink, "", "\n+0,1", "", "", "M", m);
    sink.Close();
    std::erase(out, '\r');  // the text sink writes CR LF line ends
    char line[64];
    std::snprintf(line, sizeof line, "G1 2 1 VALUE {V(3,4)/%g}\n", c.r);
    // A result of 0 from rfind with start 0 means that the output begins with this text, so the
    // pull-up must come first.
    EXPECT_EQ(out.rfind(std::string("\n.SUBCKT M_TYP_PULLUP 1 2 3 4\nR1 1 2 1\n") + line, 0), 0u) << out;
    EXPECT_NE(out.find("G1 2 1 TABLE {V(3,4)} = \n+0,1\n"), std::string::npos);
    EXPECT_NE(out.find(".SUBCKT M_TYP_GND_CLAMP 1 2 3 4\nG1 1 2 VALUE = {0}\n.ENDS"), std::string::npos) << out;
  }
  EXPECT_EQ(names[0], "M_TYP_PULLUP");
  EXPECT_EQ(names.size(), 12u);  // four names per call, three calls

  // The unnamed copy of the temporary circuit keeps the clamp resistor.
  std::string out;
  CTextFile sink;
  sink.OpenStringSink(&out);
  // A null name drops the prefix, giving POWER_CLAMP where a named model would give
  // M_TYP_POWER_CLAMP.
  dlg.WriteTableSubckts(sink, "", "", "", "", nullptr, m);
  sink.Close();
  std::erase(out, '\r');  // the text sink writes CR LF line ends
  EXPECT_NE(out.find(".SUBCKT POWER_CLAMP 1 2 3 4\nR1 1 2 1\nG1 1 2 VALUE = {0}\n"), std::string::npos) << out;
}

TEST(IbisSubckt, FixtureLines) {
  IbisModel m;
  IbisWaveform w;
  w.rFixture = {{50, 0, 0}, {kIbisGiven, 0, 0}};
  w.vFixture = {{3.3, 3.0, 0}, {kIbisGiven, kIbisGiven, 0}};
  w.lFixture = {{2e-9, 0, 0}, {kIbisGiven, 0, 0}};
  w.cFixture = {{1e-12, 0, 0}, {kIbisGiven, 0, 0}};
  CIbisDlg dlg;
  dlg.gmin = 0;  // falls back on the engine's floor rather than writing "inf"
  // Captures by reference, so the changes made to w and m further down take effect in the later
  // calls.
  auto text = [&](int corner, bool bufferForm) {
    std::string out;
    CTextFile sink;
    sink.OpenStringSink(&out);
    dlg.corner = corner;
    dlg.WriteCompAndFixture(sink, w, '1', 'A', m, bufferForm);
    sink.Close();
    std::erase(out, '\r');  // the text sink writes CR LF line ends
    return out;
  };
  EXPECT_EQ(text(kIbisTyp, true),
            "L_FIXTURE OUT OUTB 2e-09\nR_FIXTURE OUTB V_FIX 50\nV_FIXTURE V_FIX 0 3.3\nC_FIXTURE 0 OUTB 1e-12\n");
  // At the min corner the voltage has its own value, 3, while R, L and C have none and use the typ
  // figures. The other form also writes the C_COMP and R_COMP lines, and adds the digit to element
  // names and the letter to node names.
  EXPECT_EQ(text(kIbisMin, false),
            "C_COMP1 0 OUTAA 0\nR_COMP1 0 OUTAA 1e+11\nL_FIXTURE1 OUTAA OUTBA 2e-09\n"
            "R_FIXTURE1 OUTBA V_FIXA 50\nV_FIXTURE1 V_FIXA 0 3\nC_FIXTURE1 0 OUTBA 1e-12\n");
  // Without an inductor there is no OUTB node, so R and C connect straight to OUT. Without a
  // fixture voltage the resistor returns to node 0.
  w.vFixture = IbisTriple();
  w.lFixture = IbisTriple();
  EXPECT_EQ(text(kIbisTyp, true), "R_FIXTURE OUT 0 50\nC_FIXTURE 0 OUT 1e-12\n");
  // For an open-low output with edges made from the ramp, the load has to pull up, so the resistor
  // goes to VCC instead of node 0.
  m.openLow = m.fromRamp = true;
  EXPECT_EQ(text(kIbisTyp, true), "R_FIXTURE OUT VCC 50\nC_FIXTURE 0 OUT 1e-12\n");
}

TEST(IbisSubckt, WaveformSelectionByFixtureVoltage) {
  IbisModel m;
  m.rising.resize(2);
  for (IbisWaveform& w : m.rising) w.rows = Rows({{0, 0}});
  m.rising[0].vFixture = {{3.3, 0, 0}, {kIbisGiven, 0, 0}};
  // The choice goes by voltage and not by position: the second waveform has no fixture voltage and
  // is taken first, the one at 3.3 second.
  EXPECT_EQ(SelectRisingWaveform(m, 1, kIbisTyp), &m.rising[1]);
  EXPECT_EQ(SelectRisingWaveform(m, 2, kIbisTyp), &m.rising[0]);
  EXPECT_EQ(SelectRisingWaveform(m, 1, kIbisMin), nullptr);  // no min column
  // With equal voltages there is no second choice: request 1 gets the first waveform in the list
  // and request 2 gets null, as it does when only one waveform is left.
  m.rising[1].vFixture = m.rising[0].vFixture;
  EXPECT_EQ(SelectRisingWaveform(m, 1, kIbisTyp), &m.rising[0]);
  EXPECT_EQ(SelectRisingWaveform(m, 2, kIbisTyp), nullptr);
  m.rising.resize(1);
  EXPECT_EQ(SelectRisingWaveform(m, 2, kIbisTyp), nullptr);
}

TEST(IbisSubckt, UnsafeNamesAreMadeSpiceSafe) {
  CIbisChecker checker;
  std::string report;
  checker.report = &report;
  checker.ValidateText("[IBIS Ver] 3.2\n[Component] C\n[Model] a(b),c\nModel_type Input\n", "x.ibs", 3);
  EXPECT_NE(report.find("WARNING (line    3) - Name 'a(b),c' has characters"), std::string::npos) << report;
  CIbisDlg dlg;
  dlg.data = checker.Data();
  dlg.PrepareModels();
  IbisPin pin;
  pin.pin = "1,2";
  std::string out;
  CTextFile sink;
  sink.OpenStringSink(&out);
  dlg.WriteBufferSubckt(sink, pin, dlg.data->models[0], true, 0);
  sink.Close();
  std::erase(out, '\r');  // the text sink writes CR LF line ends
  // Each bracket and comma turns into its own underscore, so "a(b),c" gives a_b__c with two in a
  // row. Model, pin and corner then make up the name; the table subcircuits called from the buffer
  // carry no pin.
  EXPECT_EQ(dlg.lastBufferName, "a_b__c_1_2_TYP");
  EXPECT_NE(out.find("XGC DIE VEE DIE VEE a_b__c_TYP_GND_CLAMP\n"), std::string::npos) << out;
}

// Every model of the test file in the modes the translator writes.
std::string WriteAll(CIbisDlg& dlg) {
  // The order of the calls below is part of the golden text. The mode flags and the corner stay in
  // dlg from one call to the next, so each group sets what it needs and clears what the next must
  // not see. On return dlg is still in library mode at the max corner.
  std::string out;
  CTextFile sink;
  sink.OpenStringSink(&out);
  const IbisComponent& comp = dlg.data->components[0];
  // Takes the first pin that names the model directly. A model that no pin names gets the first
  // pin, so the component needs at least one.
  auto pinOf = [&](const char* model) -> const IbisPin& {
    for (const IbisPin& p : comp.pins)
      if (p.model == model) return p;
    return comp.pins[0];
  };
  auto emit = [&](const char* title, const char* model, int variant) {
    // The model has to exist in the loaded data, since the pointer is dereferenced without a test.
    const IbisModel& m = *FindModel(*dlg.data, model);
    sink.Printf("**** %s %s %s variant %d\n", title, model, IbisCornerName(dlg.corner), variant);
    dlg.WriteModelTables(sink, m);
    dlg.WriteBufferSubckt(sink, pinOf(model), m, true, variant);
  };
  dlg.component = &comp;
  for (const char* model : {"PP", "RAMPOUT", "OD", "TS", "INP", "ECLIN"}) emit("standard", model, 0);
  dlg.golden = true;
  for (const char* model : {"PP", "OD", "RAMPOUT"})
    for (int variant : {1, 2}) emit("golden", model, variant);
  dlg.golden = false;
  dlg.componentMode = true;
  dlg.noSupplyPins = true;
  for (const char* model : {"TS", "INP"}) emit("component, no supply pins", model, 0);
  dlg.noSupplyPins = false;
  emit("component", "OD", 0);
  dlg.componentMode = false;
  dlg.libraryMode = true;
  dlg.corner = kIbisMin;
  emit("library", "PP", 0);
  dlg.corner = kIbisMax;
  emit("library", "TS", 0);
  sink.Close();
  std::erase(out, '\r');  // the text sink writes CR LF line ends
  return out;
}

TEST(IbisSubckt, BuffersOfTheTestFileMatchTheGoldenText) {
  CIbisDlg dlg;
  ASSERT_EQ(Load(dlg, Fixture("buffers.ibs")), 0);
  const std::string text = WriteAll(dlg);
  const std::string golden = Fixture("buffers.golden");
  // Any value of the variable counts, even 0. The golden file is replaced before the comparison,
  // which then reads back the text just written, so an update run shows no difference.
  if (std::getenv("ORVX_UPDATE_GOLDEN")) {
    WriteScratch("buffers.golden", text);
    std::filesystem::copy_file(ScratchPath("buffers.golden"), golden,
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_EQ(text, ReadAll(golden));

  // The counting pass writes nothing and sorts names into the two lists.
  CIbisDlg counting;
  ASSERT_EQ(Load(counting, Fixture("buffers.ibs")), 0);
  counting.component = &counting.data->components[0];
  std::string out;
  CTextFile sink;
  sink.OpenStringSink(&out);
  // Every model is paired with the first pin, whatever pin it belongs to, so all names carry the
  // same _1_. Drivers go to outputModels and the rest to inputModels, in model order.
  for (const IbisModel& m : counting.data->models) counting.WriteBufferSubckt(sink, counting.component->pins[0], m, false, 0);
  sink.Close();
  std::erase(out, '\r');  // the text sink writes CR LF line ends
  EXPECT_EQ(out, "");
  EXPECT_EQ(counting.outputModels, (std::vector<std::string>{"PP_1_TYP", "RAMPOUT_1_TYP", "OD_1_TYP", "TS_1_TYP"}));
  EXPECT_EQ(counting.inputModels, (std::vector<std::string>{"INP_1_TYP", "ECLIN_1_TYP"}));

  // Golden mode skips a variant without its waveform when the part has a package.
  counting.golden = true;
  // RAMPOUT has a single rising waveform, made from its ramp, so variant 2 finds none and the list
  // stays at four names. The sink is already closed here, which is fine for a pass that writes
  // nothing.
  counting.WriteBufferSubckt(sink, counting.component->pins[0], *FindModel(*counting.data, "RAMPOUT"), false, 2);
  EXPECT_EQ(counting.outputModels.size(), 4u);
}

}  // namespace
}  // namespace orvx
