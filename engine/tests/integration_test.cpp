// Integration coefficients, state currents, truncation-error steps and the
// histories moved back when a point is accepted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/devices/modes.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

// Runs on the load context t from SolveTest. Method gives all past steps the same size and
// computes the coefficients last, since they depend on method, order and steps; tests with unequal
// steps fill stepSizes themselves.
class IntegrationTest : public SolveTest {
 protected:
  void Method(int method, int order, double step) {
    t.options.integrationMethod = method;
    t.integrationOrder = order;
    t.dt = step;
    for (double& s : t.stepSizes) s = step;
    t.ComputeIntegrationCoefficients();
  }
};

TEST_F(IntegrationTest, CoefficientsOfEachMethodAndOrder) {
  const double dt = 1e-3;
  struct Case {
    int method, order;
    double ag0, ag1, ag2;
  };
  // With dt = 1e-3, order 1 gives 1000 and -1000 for all three methods, and Gear order 2 gives
  // 1500, -2000 and 500. The trapezoidal order 2 pair is 2000 and 1: that 1 weights the previous
  // current, not a charge, as the expected state currents further down show.
  const Case cases[] = {
      {kMethodTrapezoidal, 1, 1 / dt, -1 / dt, 0},
      {kMethodGear, 1, 1 / dt, -1 / dt, 0},
      {kMethodEuler, 1, 1 / dt, -1 / dt, 0},
      {kMethodTrapezoidal, 2, 2 / dt, 1, 0},
      {kMethodGear, 2, 3 / (2 * dt), -2 / dt, 1 / (2 * dt)},
  };
  for (const Case& c : cases) {
    t.ag[2] = 0;
    Method(c.method, c.order, dt);
    EXPECT_NEAR(t.ag[0], c.ag0, 1e-9 * std::fabs(c.ag0)) << c.method << "/" << c.order;
    EXPECT_NEAR(t.ag[1], c.ag1, 1e-9 * std::fabs(c.ag1)) << c.method << "/" << c.order;
    EXPECT_NEAR(t.ag[2], c.ag2, 1e-9 * std::fabs(c.ag2) + 1e-12) << c.method << "/" << c.order;
    EXPECT_EQ(t.ag0, t.ag[0]);
    EXPECT_EQ(t.ag1, t.ag[1]);
  }
  // An unknown method leaves the coefficients as they were; 42 is a mark that would be overwritten
  // otherwise.
  t.options.integrationMethod = -1;
  t.ag[0] = 42;
  t.ComputeIntegrationCoefficients();
  EXPECT_EQ(t.ag[0], 42);
}

TEST_F(IntegrationTest, BackwardDifferencesAreExactOnPolynomialsWithUnequalSteps) {
  // Present step 0.1, the one before 0.3: points 1, 0.9 and 0.6.
  for (int order : {1, 2, 3}) {
    t.options.integrationMethod = kMethodGear;
    t.integrationOrder = order;
    t.dt = 0.1;
    const double steps[] = {0.1, 0.3, 0.2};
    std::copy(std::begin(steps), std::end(steps), t.stepSizes);
    t.ComputeIntegrationCoefficients();
    const double points[] = {1.0, 0.9, 0.6, 0.4};
    // The weighted sum over the points is the derivative at t = 1, where t^k has slope k, so the
    // power is itself the expected value. Order 1 has weights 10 and -10: on t, 10·1 - 10·0.9 = 1.
    // Power 0 checks that the weights cancel.
    for (int power = 0; power <= order; ++power) {
      double derivative = 0;
      for (int i = 0; i <= order; ++i) derivative += t.ag[i] * std::pow(points[i], power);
      EXPECT_NEAR(derivative, power, 1e-9) << "order " << order << " on t^" << power;
    }
  }
}

TEST_F(IntegrationTest, StateCurrentsByMethod) {
  t.ResizeStates(1);
  double* q = t.state.data();
  double* i = t.stateDerivative.data();
  q[0] = 3;
  q[1] = 2;
  q[2] = 0.5;
  i[1] = 7;
  const double dt = 0.5;
  struct Case {
    int method, order;
    double expected;
  };
  // With dt = 0.5 the results are 2, 2/0.5·1 - 7 = -3, 2 and (4.5 - 4 + 0.25)/0.5 = 1.5; the
  // previous current i[1] = 7 enters the trapezoidal order 2 case alone.
  const Case cases[] = {
      {kMethodTrapezoidal, 1, (3 - 2) / dt},
      {kMethodTrapezoidal, 2, 2 / dt * (3 - 2) - 7},
      {kMethodGear, 1, (3 - 2) / dt},
      {kMethodGear, 2, (1.5 * 3 - 2 * 2 + 0.5 * 0.5) / dt},
  };
  for (const Case& c : cases) {
    Method(c.method, c.order, dt);
    t.IntegrateState(0);
    EXPECT_NEAR(i[0], c.expected, 1e-12) << c.method << "/" << c.order;
  }
  // On the first time point the histories are seeded from the present.
  Method(kMethodTrapezoidal, 1, dt);
  // Copying the present charge 3 over the old 2 makes the difference zero, so the current is 0,
  // and the earlier current of 7 is replaced by 0 as well.
  t.initMode = kInitTransientStart;
  t.IntegrateStateInit(0);
  EXPECT_EQ(q[1], 3);
  EXPECT_EQ(i[0], 0);
  EXPECT_EQ(i[1], 0);
  EXPECT_EQ(i[3], 0);
}

TEST_F(IntegrationTest, AQuietStateIsLimitedOnlyByAbstolAndChgtol) {
  t.ResizeStates(1);
  Method(kMethodTrapezoidal, 1, 1e-6);
  // tol = max(ABSTOL, RELTOL·CHGTOL/dt) = 1e-11; no difference, so
  // h = TRTOL·tol/ABSTOL.
  const double h = 7 * 1e-11 / 1e-12;
  // Limits are carried as squared steps: h is 70 here and 4900 is returned, while Gear order 2
  // gives the square of sqrt(70). The second argument is the running limit, and the smaller of the
  // two comes back, as 1.0 does.
  EXPECT_DOUBLE_EQ(t.TruncationStep(0, 1e20), h * h);
  EXPECT_EQ(t.TruncationStep(0, 1.0), 1.0);
  Method(kMethodGear, 2, 1e-6);
  EXPECT_DOUBLE_EQ(t.TruncationStep(0, 1e20), h);  // sqrt(h) squared
}

TEST_F(IntegrationTest, TruncationStepFollowsTheSecondDifference) {
  t.ResizeStates(1);
  Method(kMethodTrapezoidal, 1, 0.1);
  // q = t² at 0, -0.1, -0.2: second divided difference 1.
  t.state[0] = 0;
  t.state[1] = 0.01;
  t.state[2] = 0.04;
  t.options.ABSTOL = 1e-15;
  const double tol = 1e-3 * 0.01 / 0.1;  // the charge tolerance dominates
  // The first differences are -0.1 and -0.3, and their change over 0.2 is 1. tol is 1e-4, so h =
  // 7·1e-4/0.5 = 1.4e-3. Passing 1.0 as the last argument replaces the factor 7 and leaves 2e-4.
  const double h = 7 * tol / (0.5 * 1.0);
  EXPECT_NEAR(t.TruncationStep(0, 1e20), h * h, 1e-12 * h * h);
  EXPECT_NEAR(t.TruncationStep(0, 1e20, 1.0), (tol / 0.5) * (tol / 0.5), 1e-12 * h * h);
}

TEST_F(IntegrationTest, TheTimeStepIsBoundedByTmaxAndTwiceTheStep) {
  t.ResizeStates(1);
  Method(kMethodTrapezoidal, 1, 1e-6);
  auto* c = new TestConductance;  // any record: the hook reads state 0
  Add(kFamCapacitor, c);
  // The hook table outlives the test, so it is saved and put back; the checks in between are
  // EXPECTs, which do not leave the function before that.
  const AnalogSolveHooks saved = SolveHooks();
  SolveHooks().familyTruncation[kFamCapacitor] = [](LoadContext& load, CDeviceHeader&, double running) {
    return load.TruncationStep(0, running);
  };
  struct Case {
    double tmax;
    int flag;
    double expected;
  };
  const double free = 7 * 1e-11 / 1e-12;  // 70 s
  // The root of the squared limit 4900 gives the free step of 70. Flag 1 adds the bound 2·1e-6,
  // and the smallest bound wins: with TMAX 1e-7 that is TMAX.
  const Case cases[] = {{1e30, 0, free}, {1e-3, 0, 1e-3}, {1e30, 1, 2e-6}, {1e-7, 1, 1e-7}};
  for (const Case& k : cases) {
    t.TMAX = k.tmax;
    EXPECT_DOUBLE_EQ(t.TruncationTimeStep(k.flag), k.expected) << k.tmax << " " << k.flag;
  }
  SolveHooks() = saved;
}

TEST_F(IntegrationTest, LeadingStatesStepIsEveryStatesOwnStepToTheBit) {
  // The family pass takes its states two at a time; each state's step must
  // be its single step to the bit, whatever its values, in either place of
  // a pair, and the pass must lower the running step by them in turn.
  const double inf = HUGE_VAL, nan = std::nan("");
  const double values[] = {0,     -0.0,   1e-300, -3e-12, 4.7e-9, 0.3,  -1.5,  2e15,
                           1e300, -1e300, inf,    -inf,   nan,    7e-3, 5e-13, -2.2e-6};
  // The last state has no charge and an infinite current: its step is
  // infinite and lowers nothing.
  constexpr int kStates = 33;
  t.ResizeStates(kStates);
  // The last four slots, those of state 32, stay zero. Strides 7 and 5 share no factor with the 16
  // values, so both arrays run through all of them, in different orders.
  for (std::size_t s = 0; s + 4 < t.state.size(); ++s) {
    t.state[s] = values[(s * 7 + 3) % std::size(values)];
    t.stateDerivative[s] = values[(s * 5 + 1) % std::size(values)];
  }
  const int quiet = kStates - 1;
  t.stateDerivative[4 * quiet] = inf;
  CDeviceHeader& family = t.families[kFamCapacitor];
  // Replaces the family's devices. firstState counts slots, not states, so state k starts at 4·k;
  // RemoveDevice leaves the object to the caller, hence the delete.
  auto devices = [&](std::initializer_list<int> firsts) {
    while (CDevice* d = family.First()) {
      family.RemoveDevice(d);
      delete d;
    }
    for (int first : firsts) {
      auto* d = new TestConductance;
      d->firstState = first;
      Add(kFamCapacitor, d);
    }
  };
  struct Case {
    int method, order;
  };
  const Case cases[] = {{kMethodTrapezoidal, 1}, {kMethodTrapezoidal, 2}, {kMethodGear, 1},
                        {kMethodGear, 2},        {kMethodGear, 3},        {kMethodGear, 6}};
  // Compares bytes, because == would tell equal NaNs apart and take 0 and -0.0 as the same.
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const Case& c : cases) {
    t.options.integrationMethod = c.method;
    t.integrationOrder = c.order;
    t.dt = 2e-9;
    const double steps[] = {2e-9, 3e-9, 1e-9, 4e-9};
    std::copy(std::begin(steps), std::end(steps), t.stepSizes);
    for (int k = 0; k < quiet; ++k) {
      const double single = t.TruncationStep(k, inf);
      devices({4 * k, 4 * quiet});
      const double low = t.LeadingStatesStep(family, 1, inf);
      devices({4 * quiet, 4 * k});
      const double high = t.LeadingStatesStep(family, 1, inf);
      EXPECT_TRUE(same(low, single) && same(high, single))
          << c.method << "/" << c.order << " state " << k << ": " << low << ", " << high << " against "
          << single;
    }
    // Devices of five states, one without states and one whose states run
    // past the end: 33 states, so the last is taken alone.
    devices({0, 20, -1, 40, 60, 80, 100, 120});
    for (double running : {1e20, 1e-30}) {
      double single = running;
      // The single steps chained from state 0 to 32 are the reference. First slot 0 stands for
      // states 0 to 4, 20 for 5 to 9 and so on; 120 would cover 30 to 34, of which three exist.
      for (int k = 0; k < kStates; ++k) single = t.TruncationStep(k, single);
      const double paired = t.LeadingStatesStep(family, 5, running);
      EXPECT_TRUE(same(paired, single))
          << c.method << "/" << c.order << ": " << paired << " against " << single;
    }
  }
}

TEST_F(IntegrationTest, HistoriesMoveBackWhenAPointIsAccepted) {
  t.ResizeStates(2);
  for (int k = 0; k < 8; ++k) {
    t.state[static_cast<std::size_t>(k)] = k;
    t.stateDerivative[static_cast<std::size_t>(k)] = 10 + k;
  }
  // Slots go four to a state, newest first. The shift copies them one back and drops the oldest:
  // 0,1,2,3 becomes 0,0,1,2. Spreading then copies slot 1 over slots 2 and 3 and leaves slot 0.
  t.ShiftStateHistory();
  EXPECT_EQ(t.state, (std::vector<double>{0, 0, 1, 2, 4, 4, 5, 6}));
  EXPECT_EQ(t.stateDerivative, (std::vector<double>{10, 10, 11, 12, 14, 14, 15, 16}));
  t.state[1] = 9;
  t.SpreadStateHistory();
  EXPECT_EQ(t.state, (std::vector<double>{0, 9, 9, 9, 4, 4, 4, 4}));
  t.ClearStateHistory();
  EXPECT_EQ(t.state, std::vector<double>(8, 0.0));

  t.solution = {0, 1};
  t.PushAcceptedSolution();
  t.solution = {0, 2};
  t.PushAcceptedSolution();
  EXPECT_EQ(t.acceptedSolution[0], (std::vector<double>{0, 2}));
  EXPECT_EQ(t.acceptedSolution[1], (std::vector<double>{0, 1}));
  EXPECT_EQ(t.previousSolution, (std::vector<double>{0, 2}));
  t.solution = {0, 3};
  // Overwrites the newest accepted solution in place; unlike a push it does not move the older
  // one, so {0, 1} stays.
  t.SetAcceptedSolution();
  EXPECT_EQ(t.acceptedSolution[0], (std::vector<double>{0, 3}));
  EXPECT_EQ(t.acceptedSolution[1], (std::vector<double>{0, 1}));
}

}  // namespace
}  // namespace orvx::testing
