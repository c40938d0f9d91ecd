// Preparation of EKV MOSFETs: the model's completed parameters, geometry,
// internal nodes only for a new device, and a second preparation that
// leaves the values as the first one made them.
#include "devices/ekv/ekv.h"

#include <cmath>

#include "devices/common/device_constants.h"
#include "devices/tests/device_fixture.h"
#include "engine/devices/family_table.h"

namespace orvx::testing {
namespace {

// Runs PrepareEkvDevice on hand-built devices and reads the results back from the shared model
// record and from the device. The fixture gives a model some parameters, copies them into a
// snapshot and hangs a four-pin device on it. Preparation completes and rescales the model in
// place, so the snapshot must exist before the first call for later calls to start from the same
// numbers.
constexpr int kEkvNmosType = 41;

class Ekv : public DeviceTest {
 protected:
  void TearDown() override {
    t.FreeDevices(0);
    DeviceTest::TearDown();
  }
  ModelRecord* EkvModel(std::initializer_list<std::pair<int, double>> params) {
    ModelRecord* m = Model(kEkvNmosType);
    for (auto [slot, value] : params) Give(m, slot, value);
    // The model as read: what a later preparation starts from again.
    m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
    return m;
  }
  // Nodes 1 to 4 are taken by the pins and nodeCount is set to match, so the first internal node a
  // preparation creates is number 5.
  CEkvRecord* Device(ModelRecord* m, double l = 2e-6, double w = 10e-6) {
    auto* d = Add(kFamEkv, new CEkvRecord);
    d->model = m;
    d->part = Part("M1");
    d->values[kEkvL] = l;
    d->values[kEkvW] = w;
    d->given = 1 << kEkvL | 1 << kEkvW;
    d->pins[0] = 1;
    d->pins[1] = 2;
    d->pins[2] = 3;
    d->pins[3] = 4;
    t.nodeCount = 4;
    return d;
  }
  double V(ModelRecord* m, int slot) const { return m->ModelValues[static_cast<std::size_t>(slot)]; }
};

TEST_F(Ekv, OxideThicknessOnly) {
  ModelRecord* m = EkvModel({{kEkvTox, 1e-8}});
  CEkvRecord* d = Device(m);
  ASSERT_EQ(PrepareEkvDevice(t, *d, false, 27), 0);
  EXPECT_NEAR(V(m, kEkvCox), kOxidePermittivity / 1e-8, 1e-15);
  EXPECT_EQ(V(m, kEkvKp), 5e-5);
  const double vt = kBoltzmannOverCharge * 300.15;
  // A smooth lower limit: with vt about 0.02587 the root is 0.50067, giving 0.70033. The vt term
  // keeps the result just above 0.7, which the next check relies on.
  EXPECT_NEAR(V(m, kEkvPhi), 0.2 + (0.5 + std::sqrt(0.25 + vt * vt)) / 2, 1e-12);
  EXPECT_GT(V(m, kEkvPhi), 0.7);
  EXPECT_EQ(V(m, kEkvVto), 0.5);
  EXPECT_EQ(V(m, kEkvPolarity), 1);
  EXPECT_EQ(V(m, kEkvLambda), 0.5);
  EXPECT_EQ(V(m, kEkvWeta), 0.25);
  EXPECT_EQ(V(m, kEkvIbb), 3e8);
  EXPECT_EQ(V(m, kEkvSatlim), std::exp(4.0));
  EXPECT_NEAR(d->mismatch, 1 / std::sqrt(2e-6 * 10e-6), 1e-6);
}

TEST_F(Ekv, ScaleChargePartitionAndRepeatedPreparation) {
  ModelRecord* m = EkvModel({{kEkvScalm, 1e-6}, {kEkvXqc, 0.45}, {kEkvUcrit, 3e6}, {kEkvTcv, 2e-3}});
  ModelRecord* zero = EkvModel({{kEkvScalm, 0}, {kEkvXqc, 0.6}});
  CEkvRecord* d = Device(m);
  CEkvRecord* e = Device(zero);
  // The second pass must restart from the snapshot. Starting from the prepared values would turn
  // UCRIT from 3 into 3e-6.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(PrepareEkvDevice(t, *d, false, 27), 0);
    ASSERT_EQ(PrepareEkvDevice(t, *e, false, 27), 0);
    EXPECT_NEAR(V(m, kEkvCox), 7e-4 * 1e-12, 1e-24) << pass;
    EXPECT_NEAR(V(m, kEkvXj), 1e-7 / 1e-6, 1e-12) << pass;
    EXPECT_NEAR(V(m, kEkvUcrit), 3e6 * 1e-6, 1e-9) << pass;  // not scaled twice
    EXPECT_NEAR(V(m, kEkvE0), 1e12 * 1e-6, 1e-3) << pass;
    // XQC ends at one of two values here: 0.45 becomes 0.4 and 0.6 becomes 1.
    EXPECT_EQ(V(m, kEkvXqc), 0.4) << pass;
    EXPECT_EQ(V(zero, kEkvXqc), 1) << pass;
    EXPECT_NEAR(V(zero, kEkvUcrit), 2e6, 1e-6) << pass;  // SCALM 0 acts as 1
    EXPECT_NEAR(V(m, kEkvTcv), 2e-3, 1e-15) << pass;
  }
}

TEST_F(Ekv, GateNodeOnlyWithSheetResistanceAndSquaresAndOnlyForNewDevices) {
  ModelRecord* m = EkvModel({{kEkvRgsh, 5}});
  CEkvRecord* d = Device(m);
  ASSERT_EQ(PrepareEkvDevice(t, *d, true, 27), 0);
  EXPECT_EQ(d->gatePrime, 2);  // NRG 0: no node
  EXPECT_EQ(t.nodeCount, 4);
  d->values[kEkvNRG] = 2;
  d->given |= 1 << kEkvNRG;
  ASSERT_EQ(PrepareEkvDevice(t, *d, false, 27), 0);  // a second preparation
  EXPECT_EQ(t.nodeCount, 4);
  // The same record is now passed as new, so sheet resistance and squares together yield node 5,
  // while the drain stays on its own pin.
  ASSERT_EQ(PrepareEkvDevice(t, *d, true, 27), 0);
  EXPECT_EQ(d->gatePrime, 5);
  EXPECT_EQ(d->drainPrime, 1);
  EXPECT_EQ(t.nodeCount, 5);
}

}  // namespace
}  // namespace orvx::testing
