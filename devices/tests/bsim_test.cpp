// Device preparation of BSIM1 and BSIM3 MOSFETs: geometry failures, the
// version default, binning, the threshold-parameter defaults and the
// parameter check.
#include "devices/bsim/bsim.h"

#include <cstring>

#include "catalog/param_arrays.h"
#include "devices/tests/device_fixture.h"
#include "engine/devices/family_table.h"

namespace orvx::testing {
namespace {

constexpr int kBsim1N = 32, kBsim3N = 36;

int B3(const char* name) {
  for (int i = 0; i < 421; ++i)
    if (std::strcmp(g_bsim3Params[i].Name, name) == 0) return i;
  ADD_FAILURE() << name;
  return 0;
}

class Bsim : public DeviceTest {
 protected:
  void TearDown() override {
    t.FreeDevices(0);
    DeviceTest::TearDown();
  }
  CMosfetRecord* Device(int family, ModelRecord* m, double l, double w) {
    auto* q = Add(family, new CMosfetRecord);
    q->model = m;
    q->part = Part("M1");
    q->l = l;
    q->w = w;
    return q;
  }
  // A BSIM3 model with the values every check passes.
  ModelRecord* Bsim3Model() {
    ModelRecord* m = Model(kBsim3N);
    m->ModelValues[421] = 1;
    return m;
  }
};

TEST_F(Bsim, Bsim1LengthOfTwiceTheDiffusionIsRefused) {
  ModelRecord* m = Model(kBsim1N);
  Give(m, 32, 1);     // DL in micrometres
  Give(m, 34, 2e-8);  // TOX
  Device(kFamBsim1, m, 2e-6, 10e-6);
  CMosfetRecord* good = Device(kFamBsim1, m, 4e-6, 10e-6);
  EXPECT_EQ(PrepareBsim1Devices(t, 27), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgLeffNotPositive));
  // The other device is prepared: at the measured temperature the junction
  // keeps the model's saturation current and potential.
  EXPECT_NEAR(good->leff, 2e-6, 1e-18);
  EXPECT_NEAR(good->drainSatCur, m->ModelValues[9], 1e-20);
  EXPECT_NEAR(good->bulkPot, m->ModelValues[13], 1e-12);
}

TEST_F(Bsim, Bsim3VersionBinningAndDefaults) {
  ModelRecord* m = Bsim3Model();
  Give(m, B3("K1"), 0.6);
  Give(m, B3("BINFLAG"), 1);
  Give(m, B3("LREF"), 1e-6);  // no WREF: the plain terms
  Give(m, B3("LVTH0"), 0.1);
  CMosfetRecord* q = Device(kFamBsim3, m, 2e-6, 10e-6);  // BINUNIT 1: terms per micrometre
  ASSERT_EQ(PrepareBsim3Devices(t, 27), 0);
  EXPECT_EQ(m->ModelValues[static_cast<std::size_t>(B3("VERSION"))], 3.3);
  const double leff = 2e-6 - 2 * m->ModelValues[static_cast<std::size_t>(B3("LINT"))];
  EXPECT_NEAR(q->sizeParams[static_cast<std::size_t>(B3("VTH0"))], 0.7 + 0.1 * 1e-6 / leff, 1e-12);
  EXPECT_EQ(q->sizeParams[static_cast<std::size_t>(B3("K2"))], -0.0186);
  EXPECT_TRUE(Reported(13681));
  EXPECT_FALSE(Reported(13680));
}

TEST_F(Bsim, Bsim3NoffIsFatalAboveFourAndAWarningBelowATenth) {
  for (double noff : {5.0, 0.05}) {
    host.errorWindow.clear();
    t.FreeDevices(0);
    ModelRecord* m = Bsim3Model();
    Give(m, B3("NOFF"), noff);
    Device(kFamBsim3, m, 2e-6, 10e-6);
    const int code = PrepareBsim3Devices(t, 27);
    if (noff > 4) {
      EXPECT_EQ(code, kErrAlreadyReported);
      EXPECT_TRUE(Reported(14554));
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_TRUE(Reported(14553));
    }
  }
}

}  // namespace
}  // namespace orvx::testing
