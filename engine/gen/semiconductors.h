// Expansion of the semiconductor parts into device records: the diode.
#pragma once

#include <string>

namespace orvx {

class CThread;
class CDiodeRecord;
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
inline constexpr const char* kDiodeTemplate = "<[%t][AREA=%t][M=%t][OFF%d][IC=%t][TEMP=%t]>";

// Creators of the compact-model kit's junction models; the kit binding
// registers them. Without one nothing is created (result 0).
using KitDiodeCreator = int (*)(CThread& context, DrawingItem* part, ModelRecord* model, int anode, int cathode);
void SetKitDiodeCreators(KitDiodeCreator juncap, KitDiodeCreator juncap2);

// A Diode record between anode and cathode from the value text and the
// model (the part's MODEL when none is given). Null with the code on a
// failure; null with code 0 when the model is no junction diode.
CDiodeRecord* ExpandDiode(CThread& context, DrawingItem* part, int anode, int cathode, const std::string& value,
                          ModelRecord* model, int* code);
// The Diode part's callback.
int GenerateDiode(CThread& context, ComponentItem& part);

}  // namespace orvx
