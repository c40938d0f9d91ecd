// The ten kit families as the engine sees them: their descriptors, the
// binding behind the engine's kit seam, the netlist entries that make their
// device records (kit_devices.h), the node-pair declarations and the
// family operations the temperature update, the analyses and stepping call;
// the start and end of the binding.
#pragma once

#include <string>

#include "devices/kit/kit_devices.h"
#include "engine/devices/family_descriptor.h"

namespace orvx {
struct ComponentItem;
struct DrawingItem;
}  // namespace orvx

namespace orvx::kit {

// Start-up: the evaluation slots, the netlist entries and the engine seam,
// with the binding armed on the program's interface record; the binding
// itself, the power hooks and the listed definitions follow when a kit type
// is first needed (EnsureKitBinding gives that start-up's result). 0.
int InitModelKit();
void ShutdownModelKit();

// The descriptors of the ten families (one per family index).
const FamilyDescriptor& KitFamily(int family);
// The ten family indexes in the order the transient loop updates them.
const int* KitUpdateOrder();

void DeclareJuncapNodePairs(CDeviceHeader& family, int pass);
void DeclareMextramNodePairs(CDeviceHeader& family, int pass);
void DeclareModellaNodePairs(CDeviceHeader& family, int pass);
void DeclareKitMosNodePairs(CDeviceHeader& family, int pass);
void DeclarePspNodePairs(CDeviceHeader& family, int pass);

void ResetKitAnalysisContext(CThread& context);
void SetKitContextFrequency(KitAnalysisContext& kit, double value);
// 0 or 15055. A value the kit refuses is told once per model, parameter
// and netlist as a warning; the run goes on with the kit's old value.
int UpdateKitDeviceParameter(CDevice* device, int index);
// The parameter refresh of one kit device: every model value that changed
// since the kit last had it goes through UpdateKitDeviceParameter, then the
// device is scaled again; 0 or 15055.
int RefreshKitDeviceParameters(CDevice* device);
// The kit's model values back into the model records of every kit device
// of the context, which then count as handed over.
void ReadBackKitModels(CThread& context);
// Start values of a run case: the kit's preparation, then the first start
// values; 0 or the kit's code.
int StartKitDeviceCase(CDevice* device);
// 0, or the first non-zero result of the slot.
int UpdateKitControllingVoltages(CDeviceHeader& family);
void ScaleKitFamily(CDeviceHeader& family);

// The kit type id of a model type (0 for one outside the kit's tables).
// withSubstrate and selfHeating matter to Mextram and Modella only.
int KitTypeIdOfModelType(int modelType, bool withSubstrate, bool selfHeating);

// The netlist entries; 0, 15002, 15055 or the code of a step they call.
int GenerateJuncap4Device(CThread& context, DrawingItem* part, ModelRecord* model, int anode, int cathode);
int GenerateJuncap200Device(CThread& context, DrawingItem* part, ModelRecord* model, int anode, int cathode);
int GenerateMextramDevice(CThread& context, DrawingItem* part, ModelRecord* model, const int pins[4]);
int GenerateModellaDevice(CThread& context, DrawingItem* part, ModelRecord* model, const int pins[4]);
int GenerateKitMosDevice(CThread& context, ComponentItem& part, ModelRecord* model, const int pins[4],
                         int family);
int GeneratePspDevice(CThread& context, ComponentItem& part, ModelRecord* model, const int pins[4],
                      int family);

// The kit instance of a device of the part and type id, fed the model's and
// the device line's values and set up: 0, 15002 (no memory), 15055 (the
// kit refused, or no kit model of the type; reported) or a parse code.
int CreateKitInstance(CThread& context, CKitDevice* device, DrawingItem* part, int typeId,
                      ModelRecord* model);

// Entries of the device-line values; only the first 25 can be filled.
inline constexpr int kKitLineSlots = 28;
inline constexpr int kKitLineFillable = 25;
// The device-line template of a model type ("<[AB=%t][LS=%t]...>").
std::string KitDeviceLineTemplate(int modelType);
int ReadKitDeviceLineValues(CThread& context, CKitDevice* device, DrawingItem* part, KitLineValue* values,
                            int count);

// The per-device load of a record of a kit family in the present pass of
// its context (DC, transient or AC by the context's analysis).
void LoadKitRecord(CDevice& record, bool acPass);

}  // namespace orvx::kit
