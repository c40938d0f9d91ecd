// Expansion of the semiconductor parts into device records: the diode, the
// bipolar transistors, the JFETs, the GaAsFET and the IGBT.
#pragma once

#include <string>

#include "engine/gen/part_kinds.h"  // the component-type rows of bipolar and JFET parts

namespace orvx {

class CThread;
class CDiodeRecord;
class CBipolarRecord;
class CJfetRecord;
struct ComponentItem;
struct DrawingItem;
struct ModelRecord;

inline constexpr int kMsgZeroArea = 10840;
// Model-type rows the diode expansion tells apart.
inline constexpr int kModelDiode = 1;
inline constexpr int kModelJuncap = 104;
inline constexpr int kModelJuncap2 = 105;
// Parameter index of the diode model's series resistance RS.
inline constexpr int kDiodeParamRS = 11;
inline constexpr int kMsgThermalBipolarModel = 14081;
// Bipolar model parameters that add internal nodes.
inline constexpr int kBipolarParamRE = 17, kBipolarParamRB = 18, kBipolarParamRC = 21, kBipolarParamRCO = 56;
inline constexpr const char* kBipolarTemplate = "<[%t][AREA=%t][M=%t][OFF%d][IC=%t[,%t]][TEMP=%t]>";
inline constexpr int kJfetParamRD = 4, kJfetParamRS = 5;
inline constexpr int kTypeGaAsFet = 48, kTypeIgbt = 147;
inline constexpr int kGaAsFetParamRG = 10, kGaAsFetParamRD = 11, kGaAsFetParamRS = 12;
inline constexpr double kIgbtBaseResistance = 1e15;
inline constexpr const char* kGaAsFetTemplate = "<[%t][AREA=%t][OFF%d][IC=%t[,%t]][TEMP=%t]>";
inline constexpr const char* kIgbtTemplate =
    "<[AREA=%t][WB=%t][AGD=%t][KP=%t][TAU=%t][OFF%d][TEMP=%t][IC=%t[,%t[,%t[,%t]]]]>";
inline constexpr const char* kDiodeTemplate = "<[%t][AREA=%t][M=%t][OFF%d][IC=%t][TEMP=%t]>";

// Creators of the compact-model kit's junction models; the kit binding
// registers them. Without one the part is refused (this build has no kit).
using KitDiodeCreator = int (*)(CThread& context, DrawingItem* part, ModelRecord* model, int anode,
                                int cathode);
void SetKitDiodeCreators(KitDiodeCreator juncap, KitDiodeCreator juncap2);

// The creators below are also called for devices that belong to another
// device rather than to a part of their own (macro expansion, the analog
// LED): `owner` and `name` make the record that device's sub-device.
class CDevice;

// A Diode record between anode and cathode from the value text and the
// model (the part's MODEL when none is given). Null with the code on a
// failure; null with code 0 when the model is no junction diode.
CDiodeRecord* ExpandDiode(CThread& context, DrawingItem* part, int anode, int cathode,
                          const std::string& value, ModelRecord* model, int* code, CDevice* owner = nullptr,
                          const char* name = nullptr);
// The Diode part's callback.
int GenerateDiode(CThread& context, ComponentItem& part);

// Creators of the compact-model kit's bipolar models (Mextram, Modella);
// the kit binding registers them. Without one the part is refused.
using KitBipolarCreator = int (*)(CThread& context, DrawingItem* part, ModelRecord* model, const int pins[4]);
void SetKitBipolarCreators(KitBipolarCreator mextram, KitBipolarCreator modella);
// A Bipolar record on the pins (collector, base, emitter, substrate) for a
// part of the given type. Null with the code on a failure; null with code 0
// when a kit creator took the model.
CBipolarRecord* ExpandBipolar(CThread& context, DrawingItem* part, int type, const int pins[4],
                              const std::string& value, ModelRecord* model, int* code,
                              CDevice* owner = nullptr, const char* name = nullptr);
// The callback of the bipolar part types.
int GenerateBipolar(CThread& context, ComponentItem& part);

// A Jfet record on the pins (drain, gate, source) for a part of the given
// type (NJFET or PJFET). Null with the code on a failure.
CJfetRecord* ExpandJfet(CThread& context, DrawingItem* part, int type, const int pins[3],
                        const std::string& value, ModelRecord* model, int* code, CDevice* owner = nullptr,
                        const char* name = nullptr);
int GenerateJfet(CThread& context, ComponentItem& part);
// The callbacks of the GaAsFET and IGBT parts.
int GenerateGaAsFet(CThread& context, ComponentItem& part);
int GenerateIgbt(CThread& context, ComponentItem& part);

}  // namespace orvx
