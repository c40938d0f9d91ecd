// BSIM4 layout geometry (junction perimeters and areas, series
// resistances), the defaults of model cards and devices with their
// internal nodes, and the run services (time-step limit, initial
// conditions). Expected numbers are worked by hand from the rules; the
// model-card defaults are also those the reference simulator reports.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "catalog/bsim4_rows.h"
#include "devices/bsim4/bsim4.h"
#include "devices/common/family_load.h"
#include "devices/tests/device_fixture.h"
#include "engine/analysis/quiet_warnings.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"

namespace orvx::testing {
namespace {

using namespace b4row;

constexpr int kBsim4N = 39, kBsim4P = 40;

class Bsim4Defaults : public DeviceTest {
 protected:
  void TearDown() override {
    SetQuietWarnings(false);
    t.FreeDevices(0);
    DeviceTest::TearDown();
  }
  // A card in the context's list with its values kept as given, as the
  // model check finds it.
  ModelRecord* Card(std::initializer_list<std::pair<int, double>> params, int type = kBsim4N) {
    ModelRecord* m = ListedModel(type);
    m->scopedName = "NCH";
    for (auto [row, value] : params) Give(m, row, value);
    m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
    return m;
  }
  // The model check of the context (every family's step).
  int Check() { return ModelCheck(t, 27); }
  // A device as generation makes it: pins 1 to 4 (drain, gate, source,
  // bulk), line values given, then the build pass.
  CBSim4Device* Device(ModelRecord* m, const char* name,
                       std::initializer_list<std::pair<int, double>> line = {}) {
    auto* d = Add(kFamBsim4, new CBSim4Device);
    d->model = m;
    d->part = Part(name);
    for (int i = 0; i < 4; ++i) d->pins[i] = i + 1;
    for (auto [index, value] : line) {
      d->values[index] = value;
      d->given |= std::uint64_t{1} << index;
    }
    if (t.nodeCount < 4) t.nodeCount = 4;
    EXPECT_EQ(BSIM4defaults(t, *d, true), 0);
    return d;
  }
  std::string Said() {
    std::string text;
    // The message box ends each report with a line feed of its own.
    for (const auto& m : host.dialogs) text += m.text.substr(0, m.text.size() - 1) + "|";
    host.dialogs.clear();
    return text;
  }
  static double V(const ModelRecord* m, int row) { return m->ModelValues[static_cast<std::size_t>(row)]; }
};

// ---- layout geometry

// Isolated end 2(DMCG + DMCI) + W = 1.6 um, shared 2 DMCG = 0.2 um, merged
// 2 DMDG = 0.1 um; areas 0.3, 0.1 and 0.05 um x W.
constexpr double kW = 1e-6, kDmcg = 1e-7, kDmci = 2e-7, kDmdg = 5e-8;
constexpr double kIso = 1.6e-6, kShared = 2e-7, kMerged = 1e-7;

TEST_F(Bsim4Defaults, PerimetersAndAreasFollowTheDiffusionCounts) {
  double ps = 0, pd = 0, as = 0, ad = 0;
  // The worked example: NF 3, one end and two interior diffusions a side.
  EXPECT_EQ(PerimAreaGeo(t, 3, 0, 0, 1e-6, 1e-7, 1e-7, 0, &ps, &pd, &as, &ad), 0);
  EXPECT_NEAR(ps, 1.8e-6, 1e-18);
  EXPECT_NEAR(pd, 1.8e-6, 1e-18);
  EXPECT_NEAR(as, 4e-13, 1e-25);
  EXPECT_NEAR(ad, 4e-13, 1e-25);

  const struct {
    double nf;
    int min, geo;
    double ps, pd, as, ad;
  } cases[] = {
      // Even counts: MIN 1 gives the drain the two ends, MIN 0 the source.
      {4, 1, 0, 4 * kShared, 2 * kIso + 2 * kShared, 4e-13, 8e-13},
      {4, 0, 0, 2 * kIso + 2 * kShared, 4 * kShared, 8e-13, 4e-13},
      // 2.5 fingers are even, the interior counts keep the half finger.
      {2.5, 1, 0, 2.5 * kShared, 2 * kIso + 0.5 * kShared, 2.5e-13, 6.5e-13},
      // One finger: each side one end of its GEOMOD's kind.
      {1, 0, 1, kIso, kShared, 3e-13, 1e-13},
      {1, 0, 2, kShared, kIso, 1e-13, 3e-13},
      {1, 0, 3, kShared, kShared, 1e-13, 1e-13},
      {1, 0, 4, kIso, kMerged, 3e-13, 5e-14},
      {1, 0, 5, kShared, kMerged, 1e-13, 5e-14},
      {1, 0, 6, kMerged, kIso, 5e-14, 3e-13},
      {1, 0, 7, kMerged, kShared, 5e-14, 1e-13},
      {1, 0, 8, kMerged, kMerged, 5e-14, 5e-14},
      // GEOMOD 9 and 10: one side isolated plus NF - 1 shared, the other NF
      // shared.
      {4, 0, 9, kIso + 3 * kShared, 4 * kShared, 6e-13, 4e-13},
      {4, 1, 10, 4 * kShared, kIso + 3 * kShared, 4e-13, 6e-13},
  };
  for (const auto& c : cases) {
    PerimAreaGeo(t, c.nf, c.geo, c.min, kW, kDmcg, kDmci, kDmdg, &ps, &pd, &as, &ad);
    EXPECT_NEAR(ps, c.ps, 1e-18) << c.nf << " " << c.geo;
    EXPECT_NEAR(pd, c.pd, 1e-18) << c.nf << " " << c.geo;
    EXPECT_NEAR(as, c.as, 1e-25) << c.nf << " " << c.geo;
    EXPECT_NEAR(ad, c.ad, 1e-25) << c.nf << " " << c.geo;
  }
  EXPECT_EQ(Said(), "");

  ps = pd = as = ad = -1;
  EXPECT_EQ(PerimAreaGeo(t, 1, 11, 0, kW, kDmcg, kDmci, kDmdg, &ps, &pd, &as, &ad), 0);
  EXPECT_EQ(Said(), "Warning: Specified GEO = 11 not matched|");
  EXPECT_EQ(ps + pd + as + ad, -4);  // none written
}

TEST_F(Bsim4Defaults, SeriesResistanceOfEachLayout) {
  auto* d = Add(kFamBsim4, new CBSim4Device);
  d->part = Part("M1");
  constexpr double rsh = 10;
  const double unit = rsh * kDmcg / kW;  // one contact's resistance: 1 ohm
  const struct {
    double nf;
    int geo, rgeo, min, side;
    double dmcg, dmci, expected;
    const char* said;
  } cases[] = {
      // NF 3: interior 1/2 ohm with an isolated end of 1 ohm or, contacted
      // at the end, RSH W / (3 (DMCG + DMCI)).
      {3, 0, 1, 0, 1, kDmcg, kDmci, 1.0 / 3.0, ""},
      {3, 0, 3, 0, 1, kDmcg, kDmci, 0.5 * (100.0 / 9) / (0.5 + 100.0 / 9), ""},
      {3, 0, 2, 0, 0, kDmcg, kDmci, 0.5 * (100.0 / 9) / (0.5 + 100.0 / 9), ""},
      // A shared end contacted at the end: RSH W / (6 n DMCG) = 50/3 ohm.
      {1, 3, 4, 0, 1, kDmcg, kDmci, 50.0 / 3, ""},
      // Merged ends: RSH DMDG / W, split over the ends for GEOMOD 5 and 7.
      {1, 4, 1, 0, 0, kDmcg, kDmci, 0.5, ""},
      {4, 5, 1, 1, 0, kDmcg, kDmci, 0.5 * 0.25 / 0.75, ""},
      {4, 7, 1, 0, 1, kDmcg, kDmci, 0.5 * 0.25 / 0.75, ""},
      // GEOMOD 9: the source has half a contact at its end and NF - 2
      // interior contacts (none for NF 2), the drain NF.
      {2, 9, 0, 0, 1, kDmcg, kDmci, 0.5 * unit, ""},
      {4, 9, 0, 0, 1, kDmcg, kDmci, 0.25, ""},
      {4, 9, 0, 0, 0, kDmcg, kDmci, 0.25, ""},
      {2, 10, 0, 0, 0, kDmcg, kDmci, 0.5 * unit, ""},
      // RGEOMOD 5 is no drain form: the interior resistance alone.
      {3, 0, 5, 0, 0, kDmcg, kDmci, 0.5, "Warning: Specified RGEO = 5 not matched\n|"},
      {1, 3, 3, 0, 1, 0, kDmci, 0,
       "DMCG can not be equal to zero|Warning: Zero resistance returned from RdseffGeo|"},
      {1, 0, 4, 0, 1, 0, 0, 0,
       "(DMCG + DMCI) can not be equal to zero|Warning: Zero resistance returned from RdseffGeo|"},
      {1, 11, 1, 0, 1, kDmcg, kDmci, 0,
       "Warning: Specified GEO = 11 not matched|Warning: Zero resistance returned from RdseffGeo|"},
  };
  for (const auto& c : cases) {
    double r = -1;
    EXPECT_EQ(RdseffGeo(t, d, c.nf, c.geo, c.rgeo, c.min, kW, rsh, c.dmcg, c.dmci, kDmdg, c.side, &r), 0);
    EXPECT_NEAR(r, c.expected, 1e-12) << c.nf << " " << c.geo << " " << c.rgeo << " " << c.side;
    EXPECT_EQ(Said(), c.said) << c.nf << " " << c.geo << " " << c.rgeo << " " << c.side;
  }
}

// ---- model and device defaults

TEST_F(Bsim4Defaults, AnEmptyCardAndDeviceTakeTheListedDefaults) {
  ModelRecord* m = Card({});
  CBSim4Device* d = Device(m, "M1");
  const double cf = 2 * 3.9 * 8.854214871e-12 / std::acos(-1.0) * std::log(1 + 4e-7 / 3e-9);
  EXPECT_NEAR(cf, 1.07726e-10, 1e-15);
  const std::pair<int, double> expected[] = {
      {MOBMOD, 0},     {CAPMOD, 2},    {DIOMOD, 1},     {PERMOD, 1},     {FNOIMOD, 1},    {BINUNIT, 1},
      {PARAMCHK, 1},   {WPEMOD, 0},    {GIDLMOD, 0},    {VTH0, 0.7},     {U0, 0.067},     {VDDEOT, 1.5},
      {NOIA, 6.25e41}, {UA, 1e-9},     {UC, -4.65e-11}, {UC1, -5.6e-11}, {EOT, 1.5e-9},   {TEMPEOT, 300.15},
      {TOXE, 3e-9},    {TOXP, 3e-9},   {TOXM, 3e-9},    {NDEP, 1.7e17},  {NSD, 1e20},     {SCREF, 1e-6},
      {NGATE, 0},      {DSUB, 0.56},   {DMCI, 0},       {DLCIGD, 0},     {CJSWGD, 5e-10}, {MJSWGD, 0.33},
      {BGISL, 2.3e9},  {CGISL, 0.5},   {NJTSD, 20},     {TNJTSD, 0},     {AIGSD, 0.0136}, {AIGS, 0.0136},
      {BIGD, 0.00171}, {CIGSD, 0.075}, {LAIGS, 0},      {LVTH0, 0},      {PU0, 0},        {WDSUB, 0},
      {LAGISL, 0},     {CF, cf},
  };
  for (auto [row, value] : expected) EXPECT_NEAR(V(m, row), value, std::fabs(value) * 1e-12) << row;
  EXPECT_STREQ(m->Text(VERSION), "4.7.0");
  EXPECT_EQ(V(m, kB4ModelChannelType), 1.0);

  EXPECT_EQ(d->values[kB4L], 5e-6);
  EXPECT_EQ(d->values[kB4W], 5e-6);
  EXPECT_EQ(d->values[kB4NF], 1.0);
  EXPECT_EQ(d->values[kB4SD], 0.0);
  EXPECT_EQ(d->values[kB4RBDB], 50.0);
  EXPECT_EQ(d->values[kB4NGCON], 1.0);
  // No resistance anywhere: every internal node is its external one.
  EXPECT_EQ(t.nodeCount, 4);
  EXPECT_EQ((std::vector<int>{d->dNodePrime, d->gNodePrime, d->sNodePrime, d->gNodeMid, d->dbNode,
                              d->bNodePrime, d->sbNode, d->qNode}),
            (std::vector<int>{1, 2, 3, 2, 4, 4, 4, 0}));
  EXPECT_EQ(Said(), "");
}

// The same rules on a card that gives some of the parameters the others
// default from: every value is the one the reference simulator's level-14
// model (version 4.7) reports for the same card ("showmod"), as are the
// empty card's values above.
TEST_F(Bsim4Defaults, GivenValuesCarryIntoTheParametersThatDefaultFromThem) {
  ModelRecord* m = Card({{TOXE, 2e-9},
                         {NGATE, 5e20},
                         {DMCG, 1e-7},
                         {LINT, 1e-8},
                         {AIGS, 0.02},
                         {NDEP, 2e18},
                         {NSD, 5e19},
                         {CJSWS, 4e-10},
                         {MJSWS, 0.4},
                         {AGIDL, 1e-9},
                         {BGIDL, 2e9},
                         {NJTS, 15},
                         {EOT, 1.2e-9},
                         {VTH0, 0.5}});
  Device(m, "M1");
  const std::pair<int, double> expected[] = {
      {TOXE, 2e-9},  {TOXP, 2e-9},    {TOXM, 2e-9},    {NGATE, 5e20},  {DMCI, 1e-7},
      {DLCIG, 1e-8}, {DLCIGD, 1e-8},  {AIGSD, 0.0136}, {AIGS, 0.02},   {NDEP, 2e18},
      {NSD, 5e19},   {CJSWGD, 4e-10}, {MJSWGD, 0.4},   {AGISL, 1e-9},  {BGISL, 2e9},
      {NJTSD, 15},   {EOT, 1.2e-9},   {VTH0, 0.5},     {TOXREF, 3e-9}, {DLC, 1e-8},
  };
  for (auto [row, value] : expected) EXPECT_NEAR(V(m, row), value, std::fabs(value) * 1e-12) << row;
  // CF from the given TOXE, to the five digits the reference prints.
  EXPECT_NEAR(V(m, CF), 1.16584e-10, 1e-15);
}

TEST_F(Bsim4Defaults, TheChannelTypeAndTheCheckPassNormalisation) {
  ModelRecord* p = Card({{NDEP, 1.7e23}, {LNDEP, 1e20}, {NSD, 1e23}, {NGATE, 2e23}, {WNGATE, 5e30}}, kBsim4P);
  Device(p, "M1");
  Device(p, "M2");  // a shared card is converted once
  // The build pass knows no channel type yet and converts nothing.
  EXPECT_EQ(V(p, VTH0), 0.7);
  EXPECT_EQ(V(p, NDEP), 1.7e23);
  ASSERT_EQ(Check(), 0);
  const std::pair<int, double> expected[] = {
      {VTH0, -0.7},     {U0, 0.025},    {VDDEOT, -1.5},   {EU, 1.0},
      {NOIA, 6.188e40}, {NOIB, 1.5e25}, {AIGC, 0.0098},   {BIGS, 7.59e-4},
      {CIGD, 0.03},     {NDEP, 1.7e17}, {LNDEP, 1e20},    {NSD, 1e23},
      {NGATE, 2e17},    {WNGATE, 5e24}, {T_MEASURED, 27}, {kB4ModelChannelType, -1},
  };
  for (auto [row, value] : expected) EXPECT_NEAR(V(p, row), value, std::fabs(value) * 1e-12) << row;
}

TEST_F(Bsim4Defaults, MobilityModelSelectsTheMobilityDefaults) {
  const struct {
    double mobmod, ua, uc, uc1;
  } cases[] = {{1, 1e-9, -0.0465, -0.056}, {2, 1e-15, -4.65e-11, -5.6e-11}, {3, 1e-9, -4.65e-11, -5.6e-11}};
  for (const auto& c : cases) {
    ModelRecord* m = Card({{MOBMOD, c.mobmod}});
    Device(m, "M1");
    EXPECT_EQ(V(m, MOBMOD), c.mobmod);
    EXPECT_EQ(V(m, UA), c.ua);
    EXPECT_EQ(V(m, UC), c.uc);
    EXPECT_EQ(V(m, UC1), c.uc1);
  }
}

// Every selector outside its values takes its default with its line, in
// table order; the check pass reports them once, headed by part and model.
TEST_F(Bsim4Defaults, SelectorsOutsideTheirValuesAreReplacedWithAWarning) {
  ModelRecord* m =
      Card({{MOBMOD, 1.5}, {BINUNIT, 7},  {PARAMCHK, 5}, {DIOMOD, 3},  {CVCHARGEMOD, 4},   {CAPMOD, -1},
            {RDSMOD, 2},   {RBODYMOD, 3}, {RGATEMOD, 4}, {PERMOD, 2},  {GEOMOD, 12},       {FNOIMOD, 2},
            {TNOIMOD, 3},  {TRNQSMOD, 2}, {ACNQSMOD, 2}, {MTRLMOD, 2}, {MTRLCOMPATMOD, 2}, {IGCMOD, 3},
            {IGBMOD, 2},   {TEMPMOD, 4},  {WPEMOD, 2},   {GIDLMOD, 9}});
  Device(m, "M1");
  EXPECT_EQ(Said(), "");  // the build pass keeps its warnings to itself
  ASSERT_EQ(Check(), 0);
  EXPECT_EQ(Said(),
            "Warning(s) detected for M1 in model NCH\n\n"
            "Warning: mobMod has been set to its default value: 0.\n"
            "Warning: dioMod has been set to its default value: 1.\n"
            "Warning: capMod has been set to its default value: 2.\n"
            "Warning: rdsMod has been set to its default value: 0.\n"
            "Warning: rbodyMod has been set to its default value: 0.\n"
            "Warning: rgateMod has been set to its default value: 0.\n"
            "Warning: perMod has been set to its default value: 1.\n"
            "Warning: fnoiMod has been set to its default value: 1.\n"
            "Warning: tnoiMod has been set to its default value: 0.\n"
            "Warning: trnqsMod has been set to its default value: 0.\n"
            "Warning: acnqsMod has been set to its default value: 0.\n"
            "Warning: mtrlMod has been set to its default value: 0.\n"
            "Warning: mtrlCompatMod has been set to its default value: 0.\n"
            "Warning: igcMod has been set to its default value: 0.\n"
            "Warning: igbMod has been set to its default value: 0.\n"
            "Warning: tempMod has been set to its default value: 0.\n"
            "Warning: wpemod has been set to its default value: 0.\n|");
  const std::pair<int, double> kept[] = {{MOBMOD, 0},      {BINUNIT, 7}, {PARAMCHK, 5},
                                         {CVCHARGEMOD, 4}, {CAPMOD, 2},  {GEOMOD, 12},
                                         {TEMPMOD, 0},     {WPEMOD, 0},  {GIDLMOD, 9}};
  for (auto [row, value] : kept) EXPECT_EQ(V(m, row), value) << row;

  // Values in range are kept; the quiet-warnings flag drops the report.
  ModelRecord* fine = Card({{MOBMOD, 3}, {CAPMOD, 0}, {TEMPMOD, 3}, {IGCMOD, 2}});
  Device(fine, "M2");
  SetQuietWarnings(true);
  ASSERT_EQ(Check(), 0);
  EXPECT_EQ(Said(), "");
  EXPECT_EQ(V(fine, MOBMOD), 3);
  EXPECT_EQ(V(fine, TEMPMOD), 3);
}

TEST_F(Bsim4Defaults, CopiesAndTheSplitGateTunnellingCoefficients) {
  ModelRecord* m = Card({{TOXE, 2e-9},
                         {LINT, 2e-8},
                         {WINT, 3e-8},
                         {DLCIG, 1e-8},
                         {CJSWS, 7e-10},
                         {AGIDL, 1e-6},
                         {LAGIDL, 2e-6},
                         {LRGIDL, 3},
                         {NJTSSW, 12},
                         {DMCG, 1e-7},
                         {AIGSD, 0.02},
                         {AIGS, 0.03},
                         {LAIGSD, 7},
                         {LAIGS, 8},
                         {BIGS, 0.001},
                         {LBIGSD, 5},
                         {WCIGSD, 4}});
  Device(m, "M1");
  const double cf = 2 * 3.9 * 8.854214871e-12 / std::acos(-1.0) * std::log(1 + 4e-7 / 2e-9);
  const std::pair<int, double> expected[] = {
      {TOXP, 2e-9},
      {TOXM, 2e-9},
      {CF, cf},
      {DLC, 2e-8},
      {DWC, 3e-8},
      {DWJ, 3e-8},
      {DLCIGD, 1e-8},
      {CJSWGS, 7e-10},
      {CJSWGD, 7e-10},
      {CJSWD, 7e-10},
      {AGISL, 1e-6},
      {LAGISL, 2e-6},
      {LRGISL, 3},
      {NJTSSWD, 12},
      {NJTSSWGD, 20},
      {DMCI, 1e-7},
      // A given AIGSD overrides a given AIGS, and its length form both
      // sides' forms.
      {AIGS, 0.02},
      {AIGD, 0.02},
      {LAIGS, 7},
      {LAIGD, 7},
      // BIGS given alone: the combined value is the default, the forms 0.
      {BIGSD, 0.00171},
      {BIGS, 0.001},
      {BIGD, 0.00171},
      {LBIGS, 0},
      {LBIGD, 0},
      // Neither CIGS nor CIGD given: their forms follow CIGSD's.
      {WCIGS, 4},
      {WCIGD, 4},
      {PCIGS, 0},
  };
  for (auto [row, value] : expected) EXPECT_NEAR(V(m, row), value, std::fabs(value) * 1e-12) << row;
  // Without DLCIG, DLCIGD follows LINT.
  ModelRecord* plain = Card({{LINT, 2e-8}});
  Device(plain, "M2");
  EXPECT_EQ(V(plain, DLCIGD), 2e-8);
}

TEST_F(Bsim4Defaults, DeviceDefaultsAndSelectorsTakenFromTheModel) {
  t.options.DEFAD = 1e-12;
  t.options.DEFAS = 2e-12;
  t.options.DEFPD = 3e-6;
  t.options.DEFPS = 4e-6;
  t.options.DEFNRD = 5;
  t.options.DEFNRS = 6;
  ModelRecord* m =
      Card({{DMCG, 1e-7}, {RGATEMOD, 2}, {RBODYMOD, 1}, {TRNQSMOD, 1}, {GEOMOD, 4}, {RBPB, 20}, {XGW, 1e-7}});
  CBSim4Device* plain = Device(m, "M1", {{kB4L, 0}, {kB4MIN, 1.7}});
  EXPECT_EQ(plain->values[kB4L], 5e-6);
  EXPECT_EQ(plain->values[kB4SD], 2e-7);
  const std::pair<int, double> defaulted[] = {{kB4AD, 1e-12}, {kB4AS, 2e-12}, {kB4PD, 3e-6}, {kB4PS, 4e-6},
                                              {kB4NRD, 5},    {kB4NRS, 6},    {kB4RBPB, 20}, {kB4XGW, 1e-7}};
  for (auto [index, value] : defaulted) EXPECT_EQ(plain->values[index], value) << index;
  EXPECT_EQ(plain->min, 1);
  EXPECT_EQ((std::vector<int>{plain->rgateMod, plain->rbodyMod, plain->trnqsMod, plain->acnqsMod,
                              plain->geoMod, plain->rgeoMod}),
            (std::vector<int>{2, 1, 1, 0, 4, 0}));
  EXPECT_EQ(plain->selectorGiven, 0u);

  // Out of range on the line: the model's value, with its value in the
  // line; in range: the line's value, truncated.
  CBSim4Device* out = Device(m, "M2",
                             {{kB4RGATEMOD, -1},
                              {kB4RBODYMOD, 3},
                              {kB4TRNQSMOD, 2},
                              {kB4ACNQSMOD, 1.9},
                              {kB4GEOMOD, 2},
                              {kB4RGEOMOD, 1}});
  EXPECT_EQ((std::vector<int>{out->rgateMod, out->rbodyMod, out->trnqsMod, out->acnqsMod, out->geoMod,
                              out->rgeoMod}),
            (std::vector<int>{2, 1, 1, 1, 2, 1}));
  EXPECT_EQ(out->selectorGiven, 0x3fu);
  EXPECT_EQ(Said(), "");
  host.dialogs.clear();
  ASSERT_EQ(Check(), 0);
  EXPECT_EQ(Said(),
            "Warning(s) detected for M2 in model NCH\n\n"
            "Warning: rbodyMod has been set to its global value 1.\n"
            "Warning: rgateMod has been set to its global value 2.\n"
            "Warning: trnqsMod has been set to its global value 1.\n|");
}

// ---- internal nodes

TEST_F(Bsim4Defaults, SeriesResistanceNodesOnlyWhereTheRulesNeedThem) {
  const struct {
    std::initializer_list<std::pair<int, double>> card;
    std::initializer_list<std::pair<int, double>> line;
    bool noise, drain, source;
  } cases[] = {
      {{}, {{kB4NRD, 5}, {kB4NRS, 5}}, false, false, false},              // no sheet resistance
      {{{RSH, 10}}, {{kB4NRD, 0}, {kB4NRS, 2}}, false, false, true},      // NRD 0 given
      {{{RSH, 10}, {DMCG, 1e-7}}, {}, false, false, false},               // NRD and NRS left: RGEOMOD 0
      {{{RSH, 10}, {DMCG, 1e-7}}, {{kB4RGEOMOD, 1}}, false, true, true},  // ... the layout's resistance
      {{{RSH, 10}}, {{kB4RGEOMOD, 1}}, false, false, false},              // ... which is 0 without DMCG
      {{{RDSMOD, 1}}, {}, false, true, true},
      {{{TNOIMOD, 1}}, {}, true, true, true},
      {{{TNOIMOD, 1}}, {}, false, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    t.ac.noise = c.noise;
    const int before = std::max(t.nodeCount, 4);
    const std::string name = "M" + std::to_string(++n);
    CBSim4Device* d = Device(Card(c.card), name.c_str(), c.line);
    EXPECT_EQ(d->dNodePrime != d->dNode(), c.drain) << name;
    EXPECT_EQ(d->sNodePrime != d->sNode(), c.source) << name;
    EXPECT_EQ(t.nodeCount - before, int{c.drain} + int{c.source}) << name;
    if (c.drain) {
      EXPECT_EQ(t.nameTries.FindNode(name + "_DRAIN_INT"), d->dNodePrime) << name;
    }
    if (c.source) {
      EXPECT_EQ(t.nameTries.FindNode(name + "_SOURCE_INT"), d->sNodePrime) << name;
    }
  }
  t.ac.noise = 0;
}

TEST_F(Bsim4Defaults, GateBodyAndChargeNodesAreMadeOnceAndNamed) {
  ModelRecord* m = Card({{RGATEMOD, 3}, {RBODYMOD, 2}, {TRNQSMOD, 1}});
  CBSim4Device* d = Device(m, "M1");
  EXPECT_EQ(t.nodeCount, 4 + 6);
  const std::pair<const char*, int> nodes[] = {
      {"M1_GATE_INT", d->gNodePrime}, {"M1_MIDGATE_INT", d->gNodeMid}, {"M1_DBODY_INT", d->dbNode},
      {"M1_BODY_INT", d->bNodePrime}, {"M1_SBODY_INT", d->sbNode},     {"M1_QNODE_INT", d->qNode}};
  for (auto [name, node] : nodes) {
    EXPECT_GT(node, 4) << name;
    EXPECT_EQ(t.nameTries.FindNode(name), node) << name;
  }
  // A second build pass keeps the nodes it finds.
  ASSERT_EQ(BSIM4defaults(t, *d, true), 0);
  EXPECT_EQ(t.nodeCount, 10);
  // After a failed creation no node is made or named.
  int failed = 15002;
  EXPECT_EQ(BSIM4NewNode(t, d->part, "_GATE_INT", &failed), 0);
  EXPECT_EQ(failed, 15002);
  EXPECT_EQ(t.nodeCount, 10);

  // rgateMod 1: a gate node only; rbodyMod 0 puts the body nodes on the
  // bulk, trnqsMod 0 leaves the charge node 0.
  CBSim4Device* e = Device(Card({{RGATEMOD, 1}}), "M2");
  EXPECT_EQ(t.nodeCount, 11);
  EXPECT_EQ(e->gNodePrime, 11);
  EXPECT_EQ((std::vector<int>{e->gNodeMid, e->dbNode, e->bNodePrime, e->sbNode, e->qNode}),
            (std::vector<int>{2, 4, 4, 4, 0}));
}

// ---- run services

TEST_F(Bsim4Defaults, StepLimitComesFromTheChargesTheDeviceHas) {
  UseTransientOptionDefaults();
  t.options.integrationMethod = kMethodTrapezoidal;
  t.integrationOrder = 1;
  t.dt = 0.1;
  for (double& s : t.stepSizes) s = 0.1;
  t.ComputeIntegrationCoefficients();
  t.ResizeStates(8);
  auto* d = Add(kFamBsim4, new CBSim4Device);
  d->firstState = 0;
  const double quiet = [&] {
    double limit = 1e20;
    BSIM4StepLimit(t.loadContext, &limit);
    return limit;
  }();
  const struct {
    int trnqs, rbody, rgate;
    std::vector<int> used;  // slot offsets whose charge may narrow the limit
  } cases[] = {
      {0, 0, 2, {0, 4, 8}},
      {1, 0, 0, {0, 4, 8, 12}},
      {0, 1, 0, {0, 4, 8, 20, 24}},
      {0, 0, 3, {0, 4, 8, 28}},
  };
  for (const auto& c : cases) {
    d->trnqsMod = c.trnqs;
    d->rbodyMod = c.rbody;
    d->rgateMod = c.rgate;
    for (int offset = 0; offset < 32; offset += 4) {
      // One charge growing as t^2; every other charge quiet.
      std::fill(t.state.begin(), t.state.end(), 0.0);
      t.state[static_cast<std::size_t>(offset) + 1] = 0.01;
      t.state[static_cast<std::size_t>(offset) + 2] = 0.04;
      double limit = 1e20;
      BSIM4StepLimit(t.loadContext, &limit);
      const bool used = std::find(c.used.begin(), c.used.end(), offset) != c.used.end();
      EXPECT_EQ(limit < quiet, used) << offset << " " << c.trnqs << c.rbody << c.rgate;
    }
  }
}

TEST_F(Bsim4Defaults, InitialConditionsFromTheSolutionWhereNotGiven) {
  auto* d = Add(kFamBsim4, new CBSim4Device);
  d->dNodePrime = 5, d->gNodePrime = 6, d->sNodePrime = 7, d->bNodePrime = 0;
  d->initial[1] = 9, d->initialGiven = 2;  // vgs given
  t.solution = {0, 0, 0, 0, 0, 2.0, 1.5, 0.5};
  BSIM4ICFromSolution(t.loadContext);
  EXPECT_EQ(d->initial[0], 1.5);
  EXPECT_EQ(d->initial[1], 9);
  EXPECT_EQ(d->initial[2], -0.5);
}

}  // namespace
}  // namespace orvx::testing
