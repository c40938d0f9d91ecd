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
extern ModelParameter g_tlineParams[20];
extern ModelParameter g_coreParams[7];
extern ModelParameter g_gaasfetParams[36];
extern ModelParameter g_vswitchParams[6];
extern ModelParameter g_iswitchParams[6];
extern ModelParameter g_capacitorParams[12];
extern ModelParameter g_inductorParams[11];
extern ModelParameter g_resistorParams[11];
extern ModelParameter g_igbtParams[21];
extern ModelParameter g_parkerSkellernParams[50];
extern ModelParameter g_ekvParams[85];
extern ModelParameter g_bsim1Params[98];
extern ModelParameter g_bsim2Params[154];
extern ModelParameter g_bsim3Params[421];
inline constexpr int kBsim4ParamCount = 885;
extern ModelParameter g_bsim4Params[kBsim4ParamCount];
extern ModelParameter g_doutputParams[64];
extern ModelParameter g_dinputParams[82];
extern ModelParameter g_uadcParams[9];
extern ModelParameter g_udacParams[3];
extern ModelParameter g_ugateParams[6];
extern ModelParameter g_utgateParams[18];
extern ModelParameter g_ueffParams[30];
extern ModelParameter g_ugffParams[33];
extern ModelParameter g_udlyParams[3];
extern ModelParameter g_upldParams[10];
extern ModelParameter g_uromParams[18];
extern ModelParameter g_uramParams[36];
extern ModelParameter g_uioParams[21];

// Arrays of the compact-model kit's model types (rows 44-97, 104, 105).
extern ModelParameter g_mextramParams[81];
extern ModelParameter g_mextramThermalParams[84];
extern ModelParameter g_modellaParams[62];
extern ModelParameter g_modellaThermalParams[65];
extern ModelParameter g_juncapParams[29];
extern ModelParameter g_juncap2Params[53];
extern ModelParameter g_mos1100ElectricalParams[42];
extern ModelParameter g_mos1100GeometricalParams[89];
extern ModelParameter g_mos1101ElectricalParams[57];
extern ModelParameter g_mos1101GeometricalParams[95];
extern ModelParameter g_mos1101BinningParams[193];
extern ModelParameter g_mos1101ElectricalThermalParams[60];
extern ModelParameter g_mos1101GeometricalThermalParams[98];
extern ModelParameter g_mos1101BinningThermalParams[196];
extern ModelParameter g_mos1102ElectricalParams[60];
extern ModelParameter g_mos1102GeometricalParams[108];
extern ModelParameter g_mos1102BinningParams[209];
extern ModelParameter g_mos1102ElectricalThermalParams[63];
extern ModelParameter g_mos1102GeometricalThermalParams[111];
extern ModelParameter g_mos1102BinningThermalParams[212];
extern ModelParameter g_mos2001ElectricalParams[46];
extern ModelParameter g_mos2001GeometricalParams[56];
extern ModelParameter g_mos2001ElectricalThermalParams[49];
extern ModelParameter g_mos2001GeometricalThermalParams[59];
extern ModelParameter g_mos2002ElectricalParams[53];
extern ModelParameter g_mos2002GeometricalParams[65];
extern ModelParameter g_mos3100Params[22];
extern ModelParameter g_mos3100ThermalParams[25];
extern ModelParameter g_mos40Params[20];
extern ModelParameter g_mos40ThermalParams[23];

// Builds the digital output and input stage arrays, which repeat one group of
// records per digital state. Run by InitModelTypeTable.
void InitDigitalStageArrays();

// Builds the kit arrays that repeat a base array (self-heating forms, MOS
// Model 11 level 1102). Run by InitModelTypeTable.
void InitKitVariantArrays();

// The PSP 102 arrays (electrical, geometrical, binning) and their
// non-quasi-static forms, two rows longer each; InitPspParamArrays builds
// all six. Run by InitModelTypeTable.
inline constexpr int kPspElectricalRows = 191;
inline constexpr int kPspGeometricalRows = 316;
inline constexpr int kPspBinningRows = 368;
extern ModelParameter g_pspElectricalParams[kPspElectricalRows];
extern ModelParameter g_pspGeometricalParams[kPspGeometricalRows];
extern ModelParameter g_pspBinningParams[kPspBinningRows];
extern ModelParameter g_pspNqsElectricalParams[kPspElectricalRows + 2];
extern ModelParameter g_pspNqsGeometricalParams[kPspGeometricalRows + 2];
extern ModelParameter g_pspNqsBinningParams[kPspBinningRows + 2];
void InitPspElectricalParams();
void InitPspGeometricalParams();
void InitPspBinningParams();
void InitPspNqsElectricalParams();
void InitPspNqsGeometricalParams();
void InitPspNqsBinningParams();
void InitPspParamArrays();

}  // namespace orvx
