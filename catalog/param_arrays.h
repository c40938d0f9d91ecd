// The parameter arrays this library defines, for the model-type table that
// points at them. Everything else reaches them through the table.
#pragma once

#include "catalog/model_parameter.h"

namespace orvx {

extern ModelParameter g_opampParams[24];
extern ModelParameter g_diodeParams[31];
extern ModelParameter g_bipolarParams[62];
extern ModelParameter g_mosfetParams[58];
extern ModelParameter g_jfetParams[25];
extern ModelParameter g_pulseParams[7];
extern ModelParameter g_sineParams[7];
extern ModelParameter g_tlineParams[9];
extern ModelParameter g_coreParams[7];
extern ModelParameter g_gaasfetParams[36];
extern ModelParameter g_vswitchParams[6];
extern ModelParameter g_iswitchParams[6];
extern ModelParameter g_capacitorParams[12];
extern ModelParameter g_inductorParams[11];
extern ModelParameter g_resistorParams[11];
extern ModelParameter g_igbtParams[21];
extern ModelParameter g_parkerSkellernParams[50];

}  // namespace orvx
