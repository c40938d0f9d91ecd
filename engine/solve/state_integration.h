// The present current of one charge or flux state from its history, by the
// run's integration method and order: kept inline because every charge of
// every device goes through it at each iteration of a transient run.
#pragma once

#include "engine/devices/modes.h"

namespace orvx {

// q and i are the state's four history slots of charge and current (newest
// first); ag the method's coefficients. A negative method leaves i alone.
inline void IntegrateStateSlots(int method, int order, const double* ag, const double* q, double* i) {
  if (method == kMethodTrapezoidal) {
    if (order == 1)
      i[0] = ag[0] * q[0] + ag[1] * q[1];
    else if (order == 2)
      i[0] = ag[0] * (q[0] - q[1]) - ag[1] * i[1];
  } else if (method >= 0) {
    if (order == 1)
      i[0] = ag[0] * q[0] + ag[1] * q[1];
    else if (order == 2)
      i[0] = ag[0] * q[0] + ag[1] * q[1] + ag[2] * q[2];
  }
}

}  // namespace orvx
