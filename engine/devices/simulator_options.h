// The simulator options of a context: one field per option.
#pragma once

#include <cstdint>

#include "engine/devices/modes.h"

namespace orvx {

// One field per simulator option; ApplyGlobalSettings fills them at every
// generation start, ".OPTIONS" lines then override them.
struct SimulatorOptions {
  double ABSTOL = 0, CHGTOL = 0, DEFAD = 0, DEFAS = 0, DEFL = 0, DEFW = 0, DEFNRD = 0, DEFNRS = 0, DEFPD = 0,
         DEFPS = 0, DIGDRVF = 0, DIGDRVZ = 0;
  std::int32_t DIGERRDEFAULT = 0, DIGERRLIMIT = 0;
  double DIGFREQ = 0;
  std::int32_t DIGINITSTATE = 0, DIGIOLVL = 0, DIGMNTYMX = 0;
  double DIGMNTYSCALE = 0, DIGOVRDRV = 0, DIGTYMXSCALE = 0, DIODE_MAX_IS = 0, GMIN = 0;
  std::int32_t INTERPOLATION_ORDER = 0, ITL1 = 0, ITL2 = 0, ITL4 = 0, NOOUTMSG = 0;
  double PIVREL = 0, PIVTOL = 0, RELTOL = 0, SANDH_PRECISION = 0, SD = 0;
  std::int32_t SEED = 0;
  double TEMP = 0, TNOM = 0, TRTOL = 0;
  std::int32_t TRYTOCOMPACT = 0;
  double VNTOL = 0;
  std::int32_t WIDTH = 0, PRIVATEDIGITAL = 0, PRIVATEANALOG = 0, PERFORM_M = 0;
  double RMIN = 0, R_NODE_GND = 0;
  std::int32_t PATH_TO_GROUND = 0, VOLTAGE_LOOP_CHECK = 0, FLOATING_NODES_CHECK = 0, NUMERIC_DERIVATIVE = 0;
  double LTHRESH = 0, LONE = 0, LZERO = 0, CSHUNT = 0, RSHUNT = 0, RP_FOR_ISOURCE = 0;
  std::int32_t integrationMethod = kMethodEuler;  // IntegrationMethodCode
  // Set only by ".OPTIONS" lines; cleared at every generation start.
  std::int32_t REFACTOR = 0;
  std::int32_t BYPASS_OP_CHECK = 0;
  double MAXTIMESTEP = 0;
  std::int32_t NUMDGT = -1;  // digits of numeric output; -1 when no statement gave it
  // ".OPTIONS" items passed over inside macros that were warned about.
  std::int32_t passedOverWarnings = 0;
};

}  // namespace orvx
