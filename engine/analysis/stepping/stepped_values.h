// The services stepping and Monte Carlo runs give generation are
// generation's seam; the runs register them from this layer.
#pragma once

#include "engine/gen/stepped_values.h"
