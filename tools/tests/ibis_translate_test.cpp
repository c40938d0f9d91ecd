// The IBIS translation run without the simulator: the pre-simulation is a
// stand-in that keeps the temporary circuit's text and hands back straight
// lines as the plotted curves, so the coefficient subcircuits, the library
// file and its test circuit can be checked line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>

#include "core/files/text_file.h"
#include "core/profile/profile_file.h"
#include "core/services/services.h"
#include "tools/tests/ibis_test_util.h"

namespace orvx {
namespace {

using namespace ibis_test;

// Curve j of a run is the line y = j + x / 1e-8 over 0 to 1e-8.
class FakeRun : public ITransientTextRun {
 public:
  // One text per pre-simulation, in call order; ReadAll has already taken out the CRs, so expected
  // strings can use a bare line feed.
  std::vector<std::string> circuits;
  // Any nonzero value makes the run fail with that code: the circuit is still recorded, but no
  // curve is handed back.
  int code = 0;
  int RunTransient(const std::string& path, TransientTextRunResult& out) override {
    circuits.push_back(ReadAll(path));
    if (code) return code;
    std::size_t plots = 0;
    for (std::size_t at = 0; (at = circuits.back().find(".PLOT TRAN", at)) != std::string::npos; ++at)
      ++plots;
    // The start value tells which plot a coefficient came from: a table that begins at 3 was made
    // from the fourth .PLOT statement.
    for (std::size_t j = 0; j < plots; ++j) out.curves.push_back({{0, 1e-8}, {double(j), j + 1.0}});
    return 0;
  }
};

// GoogleTest builds a new fixture for each test, but within one test the recorded circuits and
// run.code carry over from one LoadText to the next.
class IbisTranslate : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetTransientTextRun(&run); }
  // The service was given the address of a member, so it is cleared before the fixture and its run
  // are destroyed.
  void TearDown() override { Services::SetTransientTextRun(nullptr); }

  // Scratch names of this test's own: ctest runs the tests side by side.
  static std::string Own(const char* suffix) {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
  }
  // Loads an IBIS text and lists all pins of its first component.
  void LoadText(const std::string& text) {
    const std::string path = WriteScratch(Own(".ibs"), text);
    dlg.libraryMode = true;
    ASSERT_EQ(dlg.LoadIbisFile(path, ScratchPath(Own(".report")), nullptr), 0);
    for (IbisSelectionEntry& e : dlg.selection) e.selected = true;
    dlg.OnSelectionChange();
  }
  // Translates and returns the library without CRs. A lastRunCode other than 0 is recorded as a
  // failure without ending the test, because a function that returns a value cannot use ASSERT.
  std::string TranslateToText() {
    dlg.outputPath = ScratchPath(Own(".lib"));
    dlg.Translate();
    EXPECT_EQ(dlg.lastRunCode, 0);
    return ReadAll(dlg.writtenLibrary);
  }

  FakeRun run;
  CIbisDlg dlg;
};

// A push-pull model with two rising and two falling waveforms, typ only,
// the longest 2.3 ns.
const char* kTwoCurves = R"([IBIS Ver] 3.2
[File Name] two.ibs
[Component] C1
[Manufacturer] M
[Pin] signal_name model_name
1 S1 PP
[Model] PP
Model_type Output
Vinh = 2.0
C_comp 2pF NA NA
[Voltage Range] 3.3 NA NA
[Pulldown]
0 0 NA NA
3.3 0.1 NA NA
[Pullup]
0 0 NA NA
3.3 -0.1 NA NA
[Rising Waveform]
R_fixture = 50
V_fixture = 0
0 0 NA NA
2.3ns 1 NA NA
[Rising Waveform]
R_fixture = 50
V_fixture = 3.3
0 2 NA NA
1ns 3.3 NA NA
[Falling Waveform]
R_fixture = 50
V_fixture = 0
0 1 NA NA
1ns 0 NA NA
[Falling Waveform]
R_fixture = 50
V_fixture = 3.3
0 3.3 NA NA
1ns 2 NA NA
[End]
)";

// The pairs cover carries and halves: 9.6e-9 rounds up into the next decade, 1e-8, and -3.5 goes
// away from zero to -4. Several are multiples of 2.3 ns, the longest waveform of kTwoCurves: twice
// that is 4.6e-9, giving 5e-9, and five times is 1.15e-8, giving 1e-8.
TEST(IbisNumbers, OneSignificantDigitAndSamplingStep) {
  struct Case {
    double x, one;
  } cases[] = {{3.7e-9, 4e-9},    {9.6e-9, 1e-8}, {1.15e-8, 1e-8}, {9.2e-9, 9e-9}, {9.2e-11, 9e-11},
               {1.84e-10, 2e-10}, {4.6e-9, 5e-9}, {0, 0},          {-3.5, -4},     {2.5e-3, 3e-3}};
  // The tolerance scales with the expected value, so tiny times are compared as strictly as large
  // ones; for 0 it is 0 and the result must be exact.
  for (const Case& c : cases) EXPECT_NEAR(ToOneSignificantDigit(c.x), c.one, std::fabs(c.one) * 1e-12) << c.x;
  // 1e-8 over 399 intervals is about 2.5e-11, whose log10 is -10.6, so the nearest whole exponent
  // is -11.
  EXPECT_DOUBLE_EQ(NearestPowerOfTen(1e-8 / 399), 1e-11);
  EXPECT_DOUBLE_EQ(NearestPowerOfTen(4e-11), 1e-10);  // log10 = -10.4: nearest is -10
  EXPECT_EQ(NearestPowerOfTen(0), std::pow(10.0, -50));
}

TEST_F(IbisTranslate, TemporaryCircuitAndCoefficientSubcircuitsOfTwoCurves) {
  LoadText(kTwoCurves);
  dlg.points = 400;
  std::vector<std::string> names;
  dlg.subcktNames = &names;
  const std::string lib = TranslateToText();
  ASSERT_EQ(run.circuits.size(), 1u);
  const std::string& tmp = run.circuits[0];
  // Each fragment is searched for on its own, so their order is not checked. The zero-volt sources
  // VIOR1 and VIOF2 act as ammeters for the fixture current that the formulas read. Two fixture
  // voltages give two current equations for the two unknown pull-up and pull-down factors, and the
  // last formula line is their determinant.
  for (const char* line :
       {"* File two.ibs\n* Process TYP\n* Component C1\n****** RISING CURVE 1 0\n",
        "XGPUR1 1 VCC VCC 1 Pullup\nXGPCR1 1 PCC PCC 1 POWER_Clamp\nXGPDR1 1 VEE 1 VEE Pulldown\n"
        "XGCR1  1 GCC 1 GCC GND_Clamp\nC_COMP1 0 OUTA2 2e-12\nR_COMP1 0 OUTA2 1e+11\nR_FIXTURE1 OUTA2 0 50\n"
        "XVR1 1 0 PWLR1\nVIOR1 1 OUTA2 0\n",
        "****** RISING CURVE 2 3.3\nXGPUR2 3 VCC VCC 3 Pullup\n", "XVF2 9 0 PWLF2\nVIOF2 9 OUTA8 0\n",
        "************\nV47 VCC 0 3.3\nV46 VEE 0 0\nV48 PCC 0 3.3\nV49 GCC 0 0\n************\n",
        ".SUBCKT POWER_CLAMP 1 2 3 4\nR1 1 2 1\n",
        "*\n.SUBCKT PWLR1 1 2\nV1 1 2 DC  0 AC 1 0 PWL \n+0,0\n+2.3e-09,1\n",
        ".ENDS PWLF2\n*\n************\n.TEMP 27\n.TRAN 5e-11 1e-08 0 5e-11\n.PLOT TRAN\n"
        "+ "
        "((-I(VIOR2)-((I(XGPUR1.G1)*(-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))-I(XGPUR2.G1)*(-I(VIOR1)-I(XGPCR1.G1)"
        "\n",
        "+ -I(XGPDF2.G1)*I(XGPUF1.G1)+I(XGPUF2.G1)*I(XGPDF1.G1))) 0,2.5\n.END\n"})
    EXPECT_NE(tmp.find(line), std::string::npos) << line << "\n---\n" << tmp;

  // Four coefficients; 1e-8 in steps of 1e-11 is 1001 samples, five a line.
  EXPECT_NE(lib.find("*\n.SUBCKT PP_TYP_VKUR TRIG 10 IN EN\nVKUR 10 0 PWL NOBRKPNTS "
                     "TRIGGER={(V(TRIG)>=1)*(V(EN)>=1)}\n+ (0,0) (1e-11,0.001) (2e-11,0.002) (3e-11,0.003) "
                     "(4e-11,0.004)\n+ (5e-11,0.005)"),
            std::string::npos)
      << lib;
  // The trigger is the complement of the rising one, so a falling table starts when either TRIG or
  // EN drops below 1.
  EXPECT_NE(lib.find(".SUBCKT PP_TYP_VKDF TRIG 15 IN EN\nVKDF 15 0 PWL NOBRKPNTS "
                     "TRIGGER={((V(TRIG)>=1)*(V(EN)>=1))==0}\n+ (0,3)"),
            std::string::npos);
  EXPECT_NE(lib.find(".SUBCKT PP_TYP_VKDR TRIG 14 IN EN\n"), std::string::npos);
  EXPECT_NE(lib.find(".SUBCKT PP_TYP_VKUF TRIG 11 IN EN\n"), std::string::npos);
  // Curve 1 ends at 1 + 1 = 2, which ties VKDR to the second plot; the plot order is VKUR, VKDR,
  // VKUF, VKDF.
  EXPECT_NE(lib.find(" (1e-08,2)\n.ENDS PP_TYP_VKDR\n*\n"), std::string::npos);
  const std::size_t vkur = lib.find(".SUBCKT PP_TYP_VKUR"), end = lib.find(".ENDS PP_TYP_VKUR");
  const std::string body = lib.substr(vkur, end - vkur);
  EXPECT_EQ(std::count(body.begin(), body.end(), '('), 1001 + 4);  // the samples and the trigger's
  // Two heading lines, 200 full lines of five samples and one line with the last sample make 203
  // line feeds, as body stops just before .ENDS.
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 2 + 1001 / 5 + 1);
  // The name list takes the named tables and the coefficients.
  EXPECT_NE(std::find(names.begin(), names.end(), "PP_TYP_VKDF"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "PULLUP"), names.end());

  // The test instance of a 2.3 ns model.
  EXPECT_NE(lib.find("V0 IN0 0 PULSE (0 2.2 9e-11 2e-10 2e-10 5e-09 9e-09)\nVV0 EN0 0 0\n"
                     "X0 IN0 EN0 PP_1_TYP VCC0 VEE0 PP_1_TYP\nVC0 VCC0 0 3.3\nVE0 VEE0 0 0\n*\n"),
            std::string::npos)
      << lib;
  // The pulse period above, 9e-09, is four times 2.3 ns rounded to one digit. The run lasts two
  // such periods, 1.8e-08, in steps of a thousandth of that.
  EXPECT_NE(
      lib.find("*\n.TEMP 27\n.TRAN 1.8e-11 1.8e-08 0 1.8e-11\n.PLOT TRAN V([IN0]) V([PP_1_TYP])\n.END\n"),
      std::string::npos);
}

// One waveform gives one equation for two unknowns, so the Output formulas take the factors as
// adding up to 1: k*Ipu + (1-k)*Ipd = -(Ivio + Ipc + Igc) gives k = (Ivio + Ipc + Igc + Ipd)/(Ipd
// - Ipu), and the falling plot shown is 1 - k. An open model has just one switched table, so its
// factor is the remaining current divided by that table's current.
TEST_F(IbisTranslate, SingleCurveAndOpenModelsPlotTheirOwnFormulas) {
  struct Case {
    const char* type;
    int rising, falling;
    std::vector<const char*> present, absent;
  } cases[] = {
      {"Output",
       1,
       1,
       {"+ ((I(VIOR1)+I(XGPCR1.G1)+I(XGCR1.G1)+I(XGPDR1.G1))/(I(XGPDR1.G1)-I(XGPUR1.G1)))\n",
        "+ (1-(I(VIOF1)+I(XGPCF1.G1)+I(XGCF1.G1)+I(XGPDF1.G1))/(I(XGPDF1.G1)-I(XGPUF1.G1)))\n",
        "PP_TYP_VKDF"},
       {"RISING CURVE 2"}},
      {"Open_drain",
       1,
       1,
       {".PLOT TRAN ((-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))/I(XGPDR2.G1))\n",
        ".PLOT TRAN ((-I(VIOF2)-I(XGPCF2.G1)-I(XGCF2.G1))/I(XGPDF2.G1))\n", "PP_TYP_VKDR", "PP_TYP_VKDF"},
       {"XGPUR2", "XGPUF2", "RISING CURVE 1", "PP_TYP_VKUR", "PWLR1"}},
      {"Open_source",
       1,
       1,
       {".PLOT TRAN ((-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))/I(XGPUR2.G1))\n", "PP_TYP_VKUF"},
       {"XGPDR2", "PP_TYP_VKDR"}},
      // Counts that differ: no plot and no coefficients, said in the library.
      {"Output",
       2,
       1,
       {"* Error: switching coefficients missing for model PP corner TYP\n"},
       {".PLOT", "PP_TYP_VKUR", ".SUBCKT PP_1_TYP"}},
  };
  // The open cases expect curve number 2 although the model has a single waveform per direction;
  // names such as VIOR2 and XGPDR2 follow from it.
  for (const Case& c : cases) {
    std::string text =
        std::string("[IBIS Ver] 3.2\n[Component] C1\n[Pin] signal_name model_name\n1 S1 PP\n") +
        "[Model] PP\nModel_type " + c.type +
        "\nC_comp 1pF NA NA\n[Voltage Range] 3.3 NA NA\n[Pulldown]\n0 0 NA NA\n3.3 0.1 NA NA\n"
        "[Pullup]\n0 0 NA NA\n3.3 -0.1 NA NA\n";
    for (int i = 0; i < c.rising; ++i)
      text += "[Rising Waveform]\nR_fixture = 50\nV_fixture = " + std::to_string(i * 3.3) +
              "\n0 0 NA NA\n1ns 1 NA NA\n";
    for (int i = 0; i < c.falling; ++i)
      text += "[Falling Waveform]\nR_fixture = 50\nV_fixture = 0\n0 1 NA NA\n1ns 0 NA NA\n";
    // The run lives for the whole test; without the clear, circuits[0] would remain the first
    // case's circuit.
    run.circuits.clear();
    LoadText(text + "[End]\n");
    const std::string lib = TranslateToText();
    // Formulas stand in the temporary circuit and coefficient tables in the library, so both are
    // searched as one text. The guard covers a case that makes no run at all.
    const std::string all = lib + (run.circuits.empty() ? std::string() : run.circuits[0]);
    for (const char* p : c.present)
      EXPECT_NE(all.find(p), std::string::npos) << c.type << ": " << p << "\n" << all;
    for (const char* a : c.absent) EXPECT_EQ(all.find(a), std::string::npos) << c.type << ": " << a;
  }
}

TEST_F(IbisTranslate, LibraryOfAComponentWithMissingAndUnsupportedModels) {
  LoadText(ReadAll(Fixture("switching.ibs")));
  // Two of the four pins give buffers; at three corners each, that makes the six models counted
  // below. The others name the absent XYZ and the unsupported ECLIN.
  ASSERT_EQ(dlg.pinRows.size(), 4u);
  const std::string lib = TranslateToText();
  for (const char* part :
       {"*\n* Ver:          3.2\n* Name:         switching.ibs\n* Rev:          1.0\n",
        "* Notes:        A buffer whose waveforms solve its own tables.\n*               Second line of "
        "notes.\n",
        "*\n* Component:    SWCHIP\n* Manufacturer: Test Works\n* Output file:  ",
        "* Output Buffer Models:\n*    BUF_A1_TYP\n*    BUF_A1_MIN\n*    BUF_A1_MAX\n*    BUF_A2_TYP\n",
        "*    BUF_A2_MAX\n*\n* Total: 6 Pin Models Created\n*\n", ".SUBCKT BUF_A1_TYP IN EN OUT VCC VEE\n",
        ".SUBCKT BUF_A2_MAX IN EN OUT VCC VEE\n", ".SUBCKT BUF_MIN_VKDF TRIG 15 IN EN\n",
        "*** Did not find a Model for=XYZ\n*** TEST CIRCUIT FOR DRIVING THE BUFFER.\n",
        ".PLOT TRAN V([IN2]) V([BUF_A1_MAX])\n.END\n"})
    EXPECT_NE(lib.find(part), std::string::npos) << part << "\n---\n" << lib.substr(0, 3000);
  // The unsupported model is named by the counting pass and the writing pass.
  const std::string unsupported = "*** Unsupported model type Input_ECL, instantance ECLIN pin=A4\n";
  EXPECT_EQ(std::count_if(lib.begin(), lib.end(),
                          [&, i = std::size_t(0)](char) mutable {
                            // The predicate ignores its character and uses i as the running
                            // position, comparing the message at each offset of lib. Near the end
                            // compare sees a shorter piece, which is unequal.
                            return lib.compare(i++, unsupported.size(), unsupported) == 0;
                          }),
            2);
  // Shared subcircuits once per corner, one pre-simulation per corner.
  EXPECT_EQ(run.circuits.size(), 3u);
  EXPECT_EQ(lib.find(".SUBCKT BUF_TYP_VKUR"), lib.rfind(".SUBCKT BUF_TYP_VKUR"));
}

TEST_F(IbisTranslate, PlotsThenPrintsAndGoldenInstances) {
  LoadText(ReadAll(Fixture("switching.ibs")));
  dlg.golden = true;
  IbisBatchRequest request;
  request.tolerance = ".2";
  dlg.batch = &request;
  // Three corners times LOWVFIX and HIGHVFIX give instances 0 to 5. IN2 is still plotted, while
  // IN3 and IN5 are printed.
  const std::string lib = TranslateToText();
  // Golden: one set per model, no pin name; two instances per corner.
  for (const char* part :
       {".SUBCKT BUF_TYP_LOWVFIX TRIG IN EN OUT VCC VEE\n",
        ".SUBCKT BUF_MAX_HIGHVFIX TRIG IN EN OUT VCC VEE\n",
        "*\n.SUBCKT PWL_BUF_TYP_LOWVFIX TRIG IN OUT;Golden waveform check\n"
        "V1 RISE 0 DC  0 AC 1 0 PWL NOBRKPNTS TRIGGER={V(TRIG)>=1} \n+0,0\n",
        "G1 0 OUT  VALUE = {V(RISE)*(V(TRIG)>=1)+V(FALL)*(V(TRIG)<1)}\nR1 0 OUT 1\n.ENDS "
        "PWL_BUF_TYP_LOWVFIX\n*\n",
        "X0 TRIG0 IN0 EN0 BUF_TYP_LOWVFIX VCC0 VEE0 BUF_TYP_LOWVFIX\n",
        "XP0 TRIG0 IN0 BUF_TYP_LOWVFIXS PWL_BUF_TYP_LOWVFIX\n",
        ".PLOT TRAN V([IN0]) V([BUF_TYP_LOWVFIX]) V([BUF_TYP_LOWVFIXS]) "
        "DIFA(V([BUF_TYP_LOWVFIX]),V([BUF_TYP_LOWVFIXS]),.2)\n",
        ".PLOT TRAN V([IN2])", ".PRINT TRAN V([IN3])", ".PRINT TRAN V([IN5]) V([BUF_MAX_HIGHVFIX])"})
    EXPECT_NE(lib.find(part), std::string::npos) << part;
  EXPECT_EQ(lib.find("BUF_A1"), std::string::npos);
  EXPECT_EQ(lib.find("Warning insufficient"), std::string::npos);
}

TEST_F(IbisTranslate, FailuresAreReportedNotPassedOver) {
  LoadText(kTwoCurves);
  // The pre-simulation fails: the library says so and has no buffer that
  // would name missing subcircuits.
  run.code = 15055;
  // The failed run is told in the library text alone: TranslateToText still expects lastRunCode 0.
  std::string lib = TranslateToText();
  EXPECT_NE(lib.find("* Error: switching coefficients missing for model PP corner TYP\n"), std::string::npos);
  EXPECT_EQ(lib.find(".SUBCKT PP_1_TYP"), std::string::npos);
  EXPECT_NE(lib.find(".SUBCKT PP_TYP_PULLUP"), std::string::npos);
  EXPECT_EQ(lib.find("X0 "), std::string::npos);
  // A driver without waveforms and without [Ramp] is named in both passes.
  LoadText(
      "[IBIS Ver] 3.2\n[Component] C1\n[Pin] signal_name model_name\n1 S1 NR\n[Model] NR\nModel_type "
      "Output\nC_comp 1pF NA NA\n[Voltage Range] 3.3 NA NA\n[Pulldown]\n0 0 NA NA\n3.3 0.1 NA NA\n[End]\n");
  lib = TranslateToText();
  const std::string missing = "*** Incomplete Model=NR type=Output pin=1. Missing Ramp\n";
  EXPECT_NE(lib.find(missing), lib.rfind(missing)) << lib;
  EXPECT_EQ(lib.find(".SUBCKT NR_1_TYP"), std::string::npos);
  // An output that cannot be opened: nothing written, the code kept.
  run.code = 0;
  // The name carries folders of its own, and ScratchPath creates only ibis_tests, so the open
  // fails.
  dlg.outputPath = ScratchPath(Own("/no/such/folder/out.lib"));
  dlg.Translate();
  EXPECT_NE(dlg.lastRunCode, 0);
  // The previous translation had set this path, so an empty one shows that a failed run clears it.
  EXPECT_TRUE(dlg.writtenLibrary.empty());
  EXPECT_FALSE(dlg.busy);
}

TEST_F(IbisTranslate, EqualReferencesAndInsufficientWaveformsWarn) {
  std::string text = kTwoCurves;
  // 25 is the length of the searched line, so the replacement puts it back and adds a pulldown
  // reference equal to the 3.3 V supply. VE and VC then coincide, and the library gets a warning
  // but still its test instance.
  text.replace(text.find("[Voltage Range] 3.3 NA NA"), 25,
               "[Voltage Range] 3.3 NA NA\n[Pulldown Reference] 3.3 NA NA");
  LoadText(text);
  std::string lib = TranslateToText();
  EXPECT_NE(
      lib.find("*** Warning, the ibis file has a probable error. The VE and VC power supply values should be "
               "different.\nVC0 VCC0 0 3.3\nVE0 VEE0 0 3.3\n"),
      std::string::npos)
      << lib;

  // Golden mode with one rising waveform: its check cannot be complete.
  std::string single = kTwoCurves;
  // One waveform of each direction is removed, since unequal counts would give no coefficients.
  // The pieces must match kTwoCurves exactly: for a piece not found, erase throws
  // std::out_of_range.
  for (const char* second :
       {"[Rising Waveform]\nR_fixture = 50\nV_fixture = 3.3\n0 2 NA NA\n1ns 3.3 NA NA\n",
        "[Falling Waveform]\nR_fixture = 50\nV_fixture = 3.3\n0 3.3 NA NA\n1ns 2 NA NA\n"})
    single.erase(single.find(second), std::strlen(second));
  LoadText(single);
  dlg.golden = true;
  lib = TranslateToText();
  EXPECT_NE(lib.find("XP0 TRIG0 IN0 PP_TYP_LOWVFIXS PWL_PP_TYP_LOWVFIX\n*\n*Warning insufficient number of "
                     "waveforms in IBIS file to assure good match to Golden "
                     "waveforms.\n"),
            std::string::npos);
}

TEST_F(IbisTranslate, BatchFlagsAndSettings) {
  const std::string path = ScratchPath("batch.ibs");
  { std::ofstream(path, std::ios::binary) << ReadAll(Fixture("switching.ibs")); }
  IbisBatchRequest request;
  request.inputFile = path;
  request.component = "NOCHIP";
  request.pin = "A1";
  EXPECT_FALSE(dlg.RunBatch(request, ScratchPath("batch.report")));
  EXPECT_TRUE(dlg.componentNotFound);
  request.component = "SWCHIP";
  request.pin = "Z9";
  EXPECT_FALSE(dlg.RunBatch(request, ScratchPath("batch.report")));
  // The same dialog is used again, so a new batch has to clear the flag left by the previous
  // failure.
  EXPECT_FALSE(dlg.componentNotFound);
  EXPECT_TRUE(dlg.pinNotFound);
  request.pin = "A1";
  ASSERT_TRUE(dlg.RunBatch(request, ScratchPath("batch.report")));
  // The request sets no output here; the library takes the input's path with .lib in place of
  // .ibs.
  EXPECT_EQ(dlg.writtenLibrary, ScratchPath("batch.lib"));
  const std::string lib = ReadAll(dlg.writtenLibrary);
  EXPECT_NE(lib.find("* Total: 3 Pin Models Created\n"), std::string::npos);
  EXPECT_EQ(dlg.data, nullptr);  // the batch frees the parsed data
  // The run line's corner choices: the MIN buffer and its test instance alone.
  request.corners = kIbisMin;
  ASSERT_TRUE(dlg.RunBatch(request, ScratchPath("batch.report")));
  const std::string minOnly = ReadAll(dlg.writtenLibrary);
  EXPECT_NE(minOnly.find("* Total: 1 Pin Models Created\n"), std::string::npos);
  EXPECT_NE(minOnly.find(".SUBCKT BUF_A1_MIN "), std::string::npos);
  EXPECT_NE(minOnly.find("X0 IN0 EN0 BUF_A1_MIN "), std::string::npos);
  EXPECT_EQ(minOnly.find("_TYP"), std::string::npos);
  EXPECT_EQ(minOnly.find("X1 "), std::string::npos);

  IbisSettings written;
  written.inputFile = "/x/a b.ibs";
  written.outputFile = "/x/a.lib";
  written.showWarnings = 0;
  written.repairNonMono = 1;
  const std::string ini = ScratchPath(Own(".ini"));
  {
    CProfileFile file;
    ASSERT_EQ(file.OpenOutputText(ini.c_str()), 0);
    ASSERT_EQ(ExchangeIbisSection(file, written), 0);
    file.Close();
  }
  const std::string text = ReadAll(ini);
  for (const char* line :
       {"[IBIS]", "Input File=/x/a b.ibs", "Output File=/x/a.lib", "ShowWarnings=0", "RepairNonMono=1"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  IbisSettings read;
  CProfileFile file;
  ASSERT_EQ(file.OpenInputText(ini.c_str()), 0);
  // The reader has to stand on the [IBIS] line before the section is exchanged; writing needs no
  // such step.
  ASSERT_EQ(file.ReadLogicalLine(), 0);
  ExchangeIbisSection(file, read);
  file.Close();
  EXPECT_EQ(read.inputFile, written.inputFile);
  EXPECT_EQ(read.showWarnings, 0);
  EXPECT_EQ(read.repairNonMono, 1);
}

TEST_F(IbisTranslate, HeaderFieldsContinueUnderTheirValue) {
  std::string out;
  CTextFile sink;
  sink.OpenStringSink(&out);
  // The prefix before %s is 16 characters long, so the second line gets the star and 15 blanks,
  // and both values start in the same column.
  WriteHeaderField(sink, "* Notes:        %s\n", "one\ntwo");
  // An empty value leaves out the whole line, label included.
  WriteHeaderField(sink, "* Date:         %s\n", "");
  sink.Close();
  std::erase(out, '\r');
  EXPECT_EQ(out, "* Notes:        one\n*               two\n");
}

}  // namespace
}  // namespace orvx
