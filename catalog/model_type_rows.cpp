// Rows of the model-type table. Rows are never reordered or reused: models
// name their type by row number in files and libraries.

#include "catalog/model_type_rows.h"

#include "catalog/param_arrays.h"

namespace orvx {

// ParamCount, ValueCount, DefinitionIndex, Params, TempParamIndex, Keyword,
// Polarity, DigitalKind, PresetMinusOne, TypeFlags, Description, AltName.
// Arrays built at start-up (the kit variants, BSIM4, PSP) are filled by
// InitModelTypeTable before any reader sees them.
const ModelTypeRowData kModelTypeRowData[kModelTypeRows] = {
    {24, 24, 19, g_opampParams, 20, "OPA", 0, 0, 0, 1, "Opamp", "OPAMP"},                               // 0
    {31, 37, 5, g_diodeParams, 27, "D", 0, 0, 0, 1, "Diode", "DIODE"},                                  // 1
    {62, 74, 6, g_bipolarParams, 52, "NPN", 0, 0, 0, 1, "Bipolar Junction Transistors NPN", "NPN"},     // 2
    {58, 63, 9, g_mosfetParams, 54, "NMOS", 0, 0, 0, 1, "Mosfet NMOS", "NMOS"},                         // 3
    {25, 31, 25, g_jfetParams, 16, "NJF", 0, 0, 0, 1, "Jfet NJF", "NJFET"},                             // 4
    {7, 7, 13, g_pulseParams, 0, "PUL", 0, 0, 0, 1, "Pulse", "PULSE"},                                  // 5
    {7, 7, 17, g_sineParams, 0, "SIN", 0, 0, 0, 1, "Sine Source", "SINUSOIDAL"},                        // 6
    {20, 52, 15, g_tlineParams, 0, "TRN", 0, 0, 0, 1, "Transmission Line", "Tline"},                    // 7
    {7, 7, 123, g_coreParams, 0, "CORE", 0, 0, 0, 1, "Core", "CORE"},                                   // 8
    {36, 42, 48, g_gaasfetParams, 32, "GASFET", 0, 0, 0, 1, "GaAsFET", "GAASFET"},                      // 9
    {6, 6, 115, g_vswitchParams, 0, "VSWITCH", 0, 0, 0, 1, "S", "S"},                                   // 10
    {6, 6, 116, g_iswitchParams, 0, "ISWITCH", 0, 0, 0, 1, "W", "W"},                                   // 11
    {12, 12, 4, g_capacitorParams, 5, "CAP", 0, 0, 0, 1, "Capacitor", "CAPACITOR"},                     // 12
    {11, 11, 3, g_inductorParams, 5, "IND", 0, 0, 0, 1, "Inductor", "INDUCTOR"},                        // 13
    {11, 11, 2, g_resistorParams, 5, "RES", 0, 0, 0, 1, "Resistor", "RESISTOR"},                        // 14
    {62, 74, 7, g_bipolarParams, 52, "PNP", 1, 0, 0, 1, "Bipolar Junction Transistors PNP", "PNP"},     // 15
    {58, 63, 8, g_mosfetParams, 54, "PMOS", 1, 0, 0, 1, "Mosfet PMOS", "PMOS"},                         // 16
    {25, 31, 24, g_jfetParams, 16, "PJF", 1, 0, 0, 1, "Jfet PJF", "PJFET"},                             // 17
    {64, 67, 55, g_doutputParams, 0, "DOUTPUT", 0, 2, 0, 0, "Doutput", ""},                             // 18
    {82, 82, 54, g_dinputParams, 0, "DINPUT", 0, 2, 0, 0, "Dinput", ""},                                // 19
    {9, 10, 56, g_uadcParams, 0, "UADC", 0, 2, 0, 0, "UADC", ""},                                       // 20
    {3, 3, 57, g_udacParams, 0, "UDAC", 0, 2, 0, 0, "UDAC", ""},                                        // 21
    {6, 6, 74, g_ugateParams, 0, "UGATE", 0, 1, 1, 0, "UGATE", ""},                                     // 22
    {18, 18, 78, g_utgateParams, 0, "UTGATE", 0, 1, 1, 0, "UTGATE", ""},                                // 23
    {30, 30, 94, g_ueffParams, 0, "UEFF", 0, 1, 1, 0, "UEFF", ""},                                      // 24
    {33, 33, 96, g_ugffParams, 0, "UGFF", 0, 1, 1, 0, "UGFF", ""},                                      // 25
    {3, 3, 100, g_udlyParams, 0, "UDLY", 0, 1, 1, 0, "UDLY", ""},                                       // 26
    {10, 10, 101, g_upldParams, 0, "UPLD", 0, 1, 0, 0, "UPLD", ""},                                     // 27
    {18, 18, 113, g_uromParams, 0, "UROM", 0, 1, 1, 0, "UROM", ""},                                     // 28
    {36, 36, 114, g_uramParams, 0, "URAM", 0, 1, 1, 0, "URAM", ""},                                     // 29
    {0, 0, 118, nullptr, 0, "UBGT", 0, 1, 1, 0, "UBGT", ""},                                            // 30
    {21, 21, 0, g_uioParams, 0, "UIO", 0, 1, 0, 0, "UIO", ""},                                          // 31
    {98, 100, 9, g_bsim1Params, 28, "NMOS", 0, 0, 0, 1, "BSIM1 NMOS", "NMOS LEVEL 4 (BSIM 1)"},         // 32
    {98, 100, 8, g_bsim1Params, 28, "PMOS", 1, 0, 0, 1, "BSIM1 PMOS", "PMOS LEVEL 4 (BSIM 1)"},         // 33
    {154, 160, 9, g_bsim2Params, 28, "NMOS", 0, 0, 0, 1, "BSIM2 NMOS", "NMOS LEVEL 5 (BSIM 2)"},        // 34
    {154, 160, 8, g_bsim2Params, 28, "PMOS", 1, 0, 0, 1, "BSIM2 PMOS", "PMOS LEVEL 5 (BSIM 2)"},        // 35
    {421, 426, 9, g_bsim3Params, 36, "NMOS", 0, 0, 0, 1, "BSIM3 NMOS", "NMOS LEVEL 8 (BSIM 3)"},        // 36
    {421, 426, 8, g_bsim3Params, 36, "PMOS", 1, 0, 0, 1, "BSIM3 PMOS", "PMOS LEVEL 8 (BSIM 3)"},        // 37
    {62, 74, 7, g_bipolarParams, 52, "LPNP", 1, 0, 0, 0, "Bipolar Junction Transistors LPNP", "LPNP"},  // 38
    {885, 918, 9, g_bsim4Params, 1, "NMOS", 0, 0, 0, 0, "BSIM4 NMOS", "NMOS LEVEL 14 (BSIM 4)"},        // 39
    {885, 918, 8, g_bsim4Params, 1, "PMOS", 1, 0, 0, 0, "BSIM4 PMOS", "PMOS LEVEL 14 (BSIM 4)"},        // 40
    {85, 87, 9, g_ekvParams, 55, "NMOS", 0, 0, 0, 0, "EKV NMOS", "NMOS LEVEL 44 (EKV)"},                // 41
    {85, 87, 8, g_ekvParams, 55, "PMOS", 1, 0, 0, 0, "EKV PMOS", "PMOS LEVEL 44 (EKV)"},                // 42
    {21, 21, 147, g_igbtParams, 17, "NIGBT", 0, 0, 0, 0, "IGBT", nullptr},                              // 43
    {81, 81, 6, g_mextramParams, 0, "NPN", 0, 0, 0, 4, "Mextram 504 NPN", nullptr},                     // 44
    {81, 81, 7, g_mextramParams, 0, "PNP", 1, 0, 0, 4, "Mextram 504 PNP", nullptr},                     // 45
    {84, 84, 6, g_mextramThermalParams, 0, "NPN", 0, 0, 0, 6, "Mextram 504 NPN Thermal", nullptr},      // 46
    {84, 84, 7, g_mextramThermalParams, 0, "PNP", 1, 0, 0, 6, "Mextram 504 PNP Thermal", nullptr},      // 47
    {62, 62, 7, g_modellaParams, 0, "LPNP", 1, 0, 0, 4, "Modella LPNP", nullptr},                       // 48
    {65, 65, 7, g_modellaThermalParams, 0, "LPNP", 1, 0, 0, 6, "Modella LPNP Thermal", nullptr},        // 49
    {42, 42, 9, g_mos1100ElectricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 11.00 Electrical NMOS",
     nullptr},  // 50
    {42, 42, 8, g_mos1100ElectricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 11.00 Electrical PMOS",
     nullptr},  // 51
    {89, 89, 9, g_mos1100GeometricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 11.00 Geometrical NMOS",
     nullptr},  // 52
    {89, 89, 8, g_mos1100GeometricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 11.00 Geometrical PMOS",
     nullptr},  // 53
    {57, 57, 9, g_mos1101ElectricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 11.01 Electrical NMOS",
     nullptr},  // 54
    {57, 57, 8, g_mos1101ElectricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 11.01 Electrical PMOS",
     nullptr},  // 55
    {95, 95, 9, g_mos1101GeometricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 11.01 Geometrical NMOS",
     nullptr},  // 56
    {95, 95, 8, g_mos1101GeometricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 11.01 Geometrical PMOS",
     nullptr},                                                                                        // 57
    {193, 193, 9, g_mos1101BinningParams, 0, "NMOS", 0, 0, 0, 4, "MOS 11.01 Binning NMOS", nullptr},  // 58
    {193, 193, 8, g_mos1101BinningParams, 0, "PMOS", 1, 0, 0, 4, "MOS 11.01 Binning PMOS", nullptr},  // 59
    {60, 60, 9, g_mos1101ElectricalThermalParams, 0, "NMOS", 0, 0, 0, 6, "MOS 11.01 Electrical Thermal NMOS",
     nullptr},  // 60
    {60, 60, 8, g_mos1101ElectricalThermalParams, 0, "PMOS", 1, 0, 0, 6, "MOS 11.01 Electrical Thermal PMOS",
     nullptr},  // 61
    {98, 98, 9, g_mos1101GeometricalThermalParams, 0, "NMOS", 0, 0, 0, 6,
     "MOS 11.01 Geometrical Thermal NMOS", nullptr},  // 62
    {98, 98, 8, g_mos1101GeometricalThermalParams, 0, "PMOS", 1, 0, 0, 6,
     "MOS 11.01 Geometrical Thermal PMOS", nullptr},  // 63
    {196, 196, 9, g_mos1101BinningThermalParams, 0, "NMOS", 0, 0, 0, 6, "MOS 11.01 Binning Thermal NMOS",
     nullptr},  // 64
    {196, 196, 8, g_mos1101BinningThermalParams, 0, "PMOS", 1, 0, 0, 6, "MOS 11.01 Binning Thermal PMOS",
     nullptr},  // 65
    {60, 60, 9, g_mos1102ElectricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 11.02 Electrical NMOS",
     nullptr},  // 66
    {60, 60, 8, g_mos1102ElectricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 11.02 Electrical PMOS",
     nullptr},  // 67
    {108, 108, 9, g_mos1102GeometricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 11.02 Geometrical NMOS",
     nullptr},  // 68
    {108, 108, 8, g_mos1102GeometricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 11.02 Geometrical PMOS",
     nullptr},                                                                                        // 69
    {209, 209, 9, g_mos1102BinningParams, 0, "NMOS", 0, 0, 0, 4, "MOS 11.02 Binning NMOS", nullptr},  // 70
    {209, 209, 8, g_mos1102BinningParams, 0, "PMOS", 1, 0, 0, 4, "MOS 11.02 Binning PMOS", nullptr},  // 71
    {63, 63, 9, g_mos1102ElectricalThermalParams, 0, "NMOS", 0, 0, 0, 6, "MOS 11.02 Electrical Thermal NMOS",
     nullptr},  // 72
    {63, 63, 8, g_mos1102ElectricalThermalParams, 0, "PMOS", 1, 0, 0, 6, "MOS 11.02 Electrical Thermal PMOS",
     nullptr},  // 73
    {111, 111, 9, g_mos1102GeometricalThermalParams, 0, "NMOS", 0, 0, 0, 6,
     "MOS 11.02 Geometrical Thermal NMOS", nullptr},  // 74
    {111, 111, 8, g_mos1102GeometricalThermalParams, 0, "PMOS", 1, 0, 0, 6,
     "MOS 11.02 Geometrical Thermal PMOS", nullptr},  // 75
    {212, 212, 9, g_mos1102BinningThermalParams, 0, "NMOS", 0, 0, 0, 6, "MOS 11.02 Binning Thermal NMOS",
     nullptr},  // 76
    {212, 212, 8, g_mos1102BinningThermalParams, 0, "PMOS", 1, 0, 0, 6, "MOS 11.02 Binning Thermal PMOS",
     nullptr},  // 77
    {46, 46, 9, g_mos2001ElectricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 20.01 Electrical NMOS",
     nullptr},  // 78
    {46, 46, 8, g_mos2001ElectricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 20.01 Electrical PMOS",
     nullptr},  // 79
    {56, 56, 9, g_mos2001GeometricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 20.01 Geometrical NMOS",
     nullptr},  // 80
    {56, 56, 8, g_mos2001GeometricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 20.01 Geometrical PMOS",
     nullptr},  // 81
    {49, 49, 9, g_mos2001ElectricalThermalParams, 0, "NMOS", 0, 0, 0, 6, "MOS 20.01 Electrical NMOS Thermal",
     nullptr},  // 82
    {49, 49, 8, g_mos2001ElectricalThermalParams, 0, "PMOS", 1, 0, 0, 6, "MOS 20.01 Electrical PMOS Thermal",
     nullptr},  // 83
    {59, 59, 9, g_mos2001GeometricalThermalParams, 0, "NMOS", 0, 0, 0, 6,
     "MOS 20.01 Geometrical NMOS Thermal", nullptr},  // 84
    {59, 59, 8, g_mos2001GeometricalThermalParams, 0, "PMOS", 1, 0, 0, 6,
     "MOS 20.01 Geometrical PMOS Thermal", nullptr},  // 85
    {53, 53, 9, g_mos2002ElectricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 20.02 Electrical NMOS",
     nullptr},  // 86
    {53, 53, 8, g_mos2002ElectricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 20.02 Electrical PMOS",
     nullptr},  // 87
    {65, 65, 9, g_mos2002GeometricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS 20.02 Geometrical NMOS",
     nullptr},  // 88
    {65, 65, 8, g_mos2002GeometricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS 20.02 Geometrical PMOS",
     nullptr},                                                                                      // 89
    {22, 22, 9, g_mos3100Params, 0, "NMOS", 0, 0, 0, 4, "MOS 31.00 NMOS", nullptr},                 // 90
    {22, 22, 8, g_mos3100Params, 0, "PMOS", 1, 0, 0, 4, "MOS 31.00 PMOS", nullptr},                 // 91
    {25, 25, 9, g_mos3100ThermalParams, 0, "NMOS", 0, 0, 0, 6, "MOS 31.00 Thermal NMOS", nullptr},  // 92
    {25, 25, 8, g_mos3100ThermalParams, 0, "PMOS", 1, 0, 0, 6, "MOS 31.00 Thermal PMOS", nullptr},  // 93
    {20, 20, 9, g_mos40Params, 0, "NMOS", 0, 0, 0, 4, "MOS 40 Electrical NMOS", nullptr},           // 94
    {20, 20, 8, g_mos40Params, 0, "PMOS", 1, 0, 0, 4, "MOS 40 Electrical PMOS", nullptr},           // 95
    {23, 23, 9, g_mos40ThermalParams, 0, "NMOS", 0, 0, 0, 6, "MOS 40 Electrical Thermal NMOS",
     nullptr},  // 96
    {23, 23, 8, g_mos40ThermalParams, 0, "PMOS", 1, 0, 0, 6, "MOS 40 Electrical Thermal PMOS",
     nullptr},                                                                                   // 97
    {190, 191, 9, g_pspElectricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS PSP 102 Electrical NMOS", nullptr},       // 98
    {190, 191, 8, g_pspElectricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS PSP 102 Electrical PMOS", nullptr},       // 99
    {315, 316, 9, g_pspGeometricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS PSP 102 Geometrical NMOS", nullptr},      // 100
    {315, 316, 8, g_pspGeometricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS PSP 102 Geometrical PMOS", nullptr},      // 101
    {367, 368, 9, g_pspBinningParams, 0, "NMOS", 0, 0, 0, 4, "MOS PSP 102 Binning NMOS", nullptr},          // 102
    {367, 368, 8, g_pspBinningParams, 0, "PMOS", 1, 0, 0, 4, "MOS PSP 102 Binning PMOS", nullptr},          // 103
    {29, 29, 5, g_juncapParams, 0, "D", 0, 0, 0, 4, "Diode Juncap", nullptr},                    // 104
    {53, 53, 5, g_juncap2Params, 0, "D", 0, 0, 0, 4, "Diode Juncap 2", nullptr},                 // 105
    {192, 193, 9, g_pspNqsElectricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS PSP NQS 102 Electrical NMOS", nullptr},   // 106
    {192, 193, 8, g_pspNqsElectricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS PSP NQS 102 Electrical PMOS", nullptr},   // 107
    {317, 318, 9, g_pspNqsGeometricalParams, 0, "NMOS", 0, 0, 0, 4, "MOS PSP NQS 102 Geometrical NMOS", nullptr},  // 108
    {317, 318, 8, g_pspNqsGeometricalParams, 0, "PMOS", 1, 0, 0, 4, "MOS PSP NQS 102 Geometrical PMOS", nullptr},  // 109
    {369, 370, 9, g_pspNqsBinningParams, 0, "NMOS", 0, 0, 0, 4, "MOS PSP NQS 102 Binning NMOS", nullptr},      // 110
    {369, 370, 8, g_pspNqsBinningParams, 0, "PMOS", 1, 0, 0, 4, "MOS PSP NQS 102 Binning PMOS", nullptr},      // 111
    {50, 57, 48, g_parkerSkellernParams, 22, "GASFET", 0, 0, 0, 0, "GaAsFET Parker-Skellern model",
     "GaAsFET Parker-Skellern model"},                    // 112
    {1, 1, 0, nullptr, 0, "PWL", 0, 0, 0, 0, "", "PWL"},  // 113

};

}  // namespace orvx
