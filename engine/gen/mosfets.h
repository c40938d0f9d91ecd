// Expansion of the MOSFET parts (NMOS, PMOS and their thermal kinds): the
// model chosen by channel length and width among binned models, the
// creator its model type selects (SPICE levels, BSIM1 to BSIM4, EKV, the
// compact-model kit's MOS models), instance parameters and internal nodes.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CThread;
class CDevice;
class CMosfetRecord;
struct ComponentItem;
struct DrawingItem;
struct ModelRecord;

inline constexpr int kMsgNoFittingBin = 10901;
inline constexpr int kMsgThermalMosModel = 14078;

inline constexpr const char* kMosfetTemplate =
    "<[M=%g][L=%t][W=%t][AD=%t][AS=%t][PD=%t][PS=%t][NRD=%t][NRS=%t][NRB=%g][NRG=%g][OFF%d][TEMP=%t]"
    "[IC=%t[,%t[,%t]]]>";
inline constexpr const char* kBsim3Template =
    "<[M=%g][L=%t][W=%t][AD=%t][AS=%t][PD=%t][PS=%t][NRD=%t][NRS=%t][NRB=%g][NRG=%g][OFF%d][NQSMOD=%t]"
    "[ACNQSMOD=%t][TEMP=%t][IC=%t[,%t[,%t]]]>";
inline constexpr const char* kBsim4Template =
    "<[L=%t][W=%t][NF=%t][SA=%t][SB=%t][SD=%t][SCA=%t][SCB=%t][SCC=%t][SC=%t][MIN=%t][AD=%t][AS=%t][PD=%t]"
    "[PS=%t][NRD=%t][NRS=%t][OFF%d][TEMP=%t][RBDB=%t][RBSB=%t][RBPB=%t][RBPS=%t][RBPD=%t][DELVTO=%t][XGW=%t]"
    "[NGCON=%t][TRNQSMOD=%t][ACNQSMOD=%t][RBODYMOD=%t][RGATEMOD=%t][GEOMOD=%t][RGEOMOD=%t][IC=%t[,%t[,%t]]]>";
inline constexpr const char* kEkvTemplate =
    "<[L=%t][W=%t][AD=%t][AS=%t][PD=%t][PS=%t][NRD=%t][NRS=%t][NRB=%t][NRG=%t][NP=%t][M=%t][NS=%t][N=%t]"
    "[SCALE=%t][GEO=%t][TEMP=%t][IC=%t[,%t[,%t]]][OFF%d]>";

// The model slot that holds a MOSFET model's polarity (+1 N-channel, -1
// P-channel), written by generation from the part type; -1 for model types
// that keep none.
int MosfetPolaritySlot(int modelType);

// Creators of the compact-model kit's MOS models (MOS 11, 20, 31, 40, PSP
// and PSP NQS); the kit binding registers them. pins: drain, gate, source,
// bulk.
enum class KitMosModel : int { kMos11, kMos20, kMos31, kMos40, kPsp, kPspNqs, kCount };
using KitMosfetCreator = int (*)(CThread& context, ComponentItem& part, ModelRecord* model, const int pins[4],
                                 const std::string& value);
void SetKitMosfetCreator(KitMosModel model, KitMosfetCreator creator);

// What the BSIM4 and EKV models do to a new device (geometry and internal
// nodes; the model's missing parameters); registered by those models, each
// its own.
using NewMosfetSetup = int (*)(CThread& context, CDevice* device);
void SetNewBsim4Setup(NewMosfetSetup setup);
void SetNewEkvSetup(NewMosfetSetup setup);
// The one of the two above that belongs to the family (others: nothing).
void SetNewDeviceSetup(int family, NewMosfetSetup setup);

// CThread::DefaultMosGeometry: NRD, NRS, PD and PS of a new SPICE-level or
// BSIM1 to BSIM3 device that its line did not give take the options
// DEFNRD, DEFNRS, DEFPD and DEFPS.
void DefaultMosGeometry(CThread& context, CMosfetRecord& device);

// Length (bit 1) and width (bit 2) of the part: a stepping or Monte Carlo
// run's current values, else "L=" and "W=" of the value text.
int MosfetGeometry(CThread& context, DrawingItem* part, std::string_view value, double* length,
                   double* width);

// The callback of the MOSFET part types.
int GenerateMosfet(CThread& context, ComponentItem& part);

}  // namespace orvx
