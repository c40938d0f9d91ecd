// The binding's per-device record of a kit device: its kit model and
// instance objects, the values of its kit parameters, its controlling
// voltages and the maps from kit node numbers to device node positions; how
// it is made, set up, fed parameter values by name, rescaled and freed.
//
// A record is made in the thread that generates the circuit and afterwards
// used only by its simulation context's thread; nothing here takes a lock.
#pragma once

#include <cstdint>
#include <span>

#include "devices/kit/kit_registry.h"
#include "engine/devices/kit_binding.h"

namespace orvx {
class CDevice;
class CThread;
struct ModelRecord;
}  // namespace orvx

namespace orvx::kit {

using kitlib::KitInstanceObject;
using kitlib::KitModelObject;

// A parameter value equal to this (compared exactly) is not given.
inline constexpr double kKitNotGiven = 1.654321e38;

inline constexpr int kKitStartFirst = 240;
inline constexpr int kKitStartSecond = 241;
inline constexpr int kKitStartThird = 242;

// Device node positions a record can address (external nodes first).
inline constexpr int kKitMaxNodePositions = 20;

struct KitHandles {
  KitInstanceObject* instance;
  const char** noiseGroupNames;   // copy of the type's, closed by an empty name
  const char** noiseSourceNames;  // copy of the grouped names (groups closed by empty entries)
  std::int32_t* nodeMap;          // entry 0: kit node -1; entry 1 + n: kit node n
  std::int32_t nodeMapCount;
};

struct BranchDescription {
  std::int32_t number;
  std::int32_t code;
  const char* name;
  double start[3];
  std::int32_t posNode;
  std::int32_t negNode;  // 0 where the kit gives -1
};

// Kinds of a controlling voltage.
inline constexpr std::uint8_t kKitVoltageNode = 1;        // negative node is ground
inline constexpr std::uint8_t kKitVoltageDifference = 2;  // node difference

struct ControllingVoltage {
  double present;
  double previous;
  std::int32_t posPosition;
  std::int32_t negPosition;
  std::uint8_t forced;
  std::uint8_t kind;
};

struct KitInstance {
  std::int32_t version;
  KitDeviceDef* definition;
  KitModelObject* model;
  KitHandles* handles;
  void* kitPrivate;
  std::int32_t typeId;
  char* name;
  double* settableValues;
  double* listedValues;
  double* unlistedValues;
  double* operatingPointValues;
  std::int32_t branchCounts[3];
  BranchDescription* branches;  // closed by a terminator
  ControllingVoltage* voltages;
  std::int32_t terminalCount;
  double minimumConductance;
  std::uint8_t raisedConductance;
  std::int32_t noiseGroupCount;
  std::int32_t noiseSourceCount;
  std::int32_t nodePositionCount;
  // nodePositions[0] stays 0, so that position -1 (ground) gives equation 0;
  // position p is at nodePositions[1 + p].
  std::int32_t nodePositions[1 + kKitMaxNodePositions];
  CDevice* owner;
  double* noise;
  double* nodeValues;  // work array, one per node position plus one
  // The last load met a value that is not finite (nothing of it stamped);
  // the convergence measure keeps the family iterating.
  std::uint8_t nonFinite;
};

// One value of the device line: the value and whether it was given.
struct KitLineValue {
  double value;
  bool given;
};

// The operations table of a kit device definition, in slot order. The
// engine's evaluation, loading and noise slots are filled by the evaluation
// code; a null slot is not available yet.
struct KitOperations {
  int (*allocNodeMatrix)(KitInstance* instance);                                  // 0
  int (*freeNodeMatrix)(KitInstance* instance);                                   // 1
  int (*resetTopology)(KitInstance* instance);                                    // 2
  int (*scale)(KitInstance* instance, KitAnalysisContext* context);               // 3
  int (*prepare)(KitInstance* instance);                                          // 4
  int (*selectStartValues)(KitInstance* instance, int code);                      // 5
  int (*evaluate)(KitInstance* instance, KitAnalysisContext* context);            // 6
  int (*updateControllingVoltages)(KitInstance* instance, const double* values);  // 7
  int (*load)(KitInstance* instance, void* engine);                               // 8
  int (*noise)(KitInstance* instance, void* ignored, const double* real, const double* imag,
               KitAnalysisContext* context, double* total, double** values);  // 9
  double* (*noiseValues)(KitInstance* instance);                              // 10
  double* (*noiseDensities)(KitInstance* instance, const double* arguments);  // 11
  std::int32_t* (*noiseNodes)(KitInstance* instance);                         // 12
  const char** (*noiseGroupNames)(KitInstance* instance);                     // 13
  int (*setInstanceName)(KitInstance* instance, const char* name);            // 14
  int (*constant)(KitInstance* instance);                                     // 15
  int (*sumNoiseGroups)(KitInstance* instance, double* values);               // 16
  void* empty;                                                                // 17
  int (*outputNodeDerivative)(KitInstance* instance, const char* output, const char* node,
                              double* value);                                         // 18
  int (*operatingPointInfo)(KitInstance* instance, const char* name, double* value);  // 19
  void (*nothing)(KitInstance* instance);                                             // 20
  int (*setUpTopology)(KitInstance* instance);                                        // 21
  int (*connectTerminals)(KitInstance* instance, int terminals);                      // 22
};

// The one table every definition carries (the evaluation code fills its
// slots before any simulation thread starts).
KitOperations& KitOperationsTable();

// 10 and the new record, 3 without a definition of the type, 1 out of memory.
int AllocKitInstance(CThread* context, int typeId, const char* name, KitInstance** out);
// 0 and the record, or 3 (none made), 1 or 15.
int NewKitInstance(CDevice* owner, int typeId, const char* name, KitInstance** out);
// 0 when the kit took the value, 8 otherwise.
int SetKitParameter(KitInstance* instance, const char* name, double value, int firstDescriptor);
// Model values by name, then the given device-line values (one per record
// with the instance-parameter flag, in table order); index -1 for all.
// Refusals do not stop the push; with refused given, it is set when the
// kit refused a value of a parameter it knows.
int PushKitParameters(KitInstance* instance, const ModelRecord* model, std::span<const KitLineValue> line,
                      int index, bool* refused = nullptr);
void ReadBackKitModelValues(KitInstance* instance, ModelRecord* model);
int MIN_scale_device_parameters(KitInstance* instance, KitAnalysisContext* context);
int ConnectKitTerminals(KitInstance* instance, int terminals);
int SetUpKitTopology(KitInstance* instance);
int ResetKitTopology(KitInstance* instance);
int SelectKitStartValues(KitInstance* instance, int code);
int SetKitInstanceName(KitInstance* instance, const char* name);
void FreeKitInstance(CThread* context, KitInstance* instance);

KitModelRecord* GetKitModelOfInstance(const KitInstance* instance);
// The evaluation pair of a context (temperature, time or frequency).
double* GetKitEvalContext(KitAnalysisContext* context);

}  // namespace orvx::kit
