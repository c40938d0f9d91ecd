// The compact-model kit binding: the program's interface record, the table
// of the 66 kit type names, the device definitions built at start-up for every
// type whose kit model is present, and the registry they live in.
//
// The program's start-up only arms the binding (ArmKitBinding); the records
// are bound and the definitions built when the registry is first read, once,
// by whichever thread comes first. Shutdown runs after every simulation
// thread has ended; between the two the table, the registry and the
// definitions are only read, without a lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kit/kit_library.h"

namespace orvx::kit {

using kitlib::KitModelRecord;

// Result codes of the binding.
inline constexpr int kKitOk = 0;
inline constexpr int kKitOutOfMemory = 1;
inline constexpr int kKitNoDefinition = 3;
inline constexpr int kKitNotTaken = 8;
inline constexpr int kKitAllocated = 10;
inline constexpr int kKitNoInterface = 13;
inline constexpr int kKitBadVersion = 14;
inline constexpr int kKitRefused = 15;

inline constexpr int kSimulatorInterfaceVersion = 4;

// What the program hands the binding at start-up. The routines and values
// are the program's; the binding keeps a pointer to the record.
struct SimulatorInterface {
  std::int32_t version;
  void* (*calloc)(std::size_t bytes);
  void* (*realloc)(void* block, std::size_t bytes);
  void (*free)(void* block);
  void (*message)(const char* text);
  void (*report)(int code, const char* source, const char* const* args);
  const double* limitingSlope;        // 2.0
  const double* forwardThreshold;     // -1.0
  const double* reverseStep;          // 10.0
  const double* proportionalStep;     // 10.0
  const double* maximumVoltageStep;   // 5.0
  const double* reverseProportion;    // 0.19
  const double* minimumConductance;   // 1e-12
  const double* referenceCurrent;     // 2e-7
  const double* limitingConductance;  // 1e-4
};

// The program's record (version 4).
const SimulatorInterface& ProgramSimulatorInterface();
// The record kept by start-up, or null before start-up and after release.
const SimulatorInterface* KeptSimulatorInterface();

void* KitIfaceCalloc(std::size_t bytes);
void* KitIfaceRealloc(void* block, std::size_t bytes);
void KitIfaceFree(void* block);

struct KitTypeEntry {
  const char* typeName;
  const char* kitModelName;  // the kit model name text ("jc_1", "t_504" ...)
  KitModelRecord* record;    // bound at start-up
  const char* kindKey;
  std::int32_t typeId;
  std::int32_t level;
  std::int32_t polarity;  // 0 n-type, 1 p-type
  const std::int32_t* branchCodes;
  std::int32_t noiseGroupCount;
  const char* const* noiseGroupNames;
  const char* const* noiseSourceNames;  // each group closed by an empty entry
  const char* recordName;               // the kit model record that evaluates the type ("juncap" ...)
};

inline constexpr int kKitTypeCount = 66;
// The table in its stored order.
KitTypeEntry* KitTypeTable();

// Entry whose type name equals name byte for byte, or null.
KitTypeEntry* get_p_model_dependency(const char* name);

struct KitParamEntry {
  const char* name;
  std::int32_t hasDefault;  // 1 in every entry, 0 in the terminator
  double defaultValue;
  std::int32_t reserved[3];
};

struct KitOperations;

struct KitDeviceDef {
  std::int32_t version;
  KitTypeEntry* type;
  std::int32_t typeId;
  std::int32_t level;
  const char* kindKey;
  const char* kitModelName;
  std::int32_t nodeCount;
  std::int32_t terminalCount;
  const char** nodeNames;
  std::int32_t settableCount;
  KitParamEntry* settable;  // closed by a terminator
  std::int32_t unlistedCount;
  KitParamEntry* unlisted;
  std::int32_t listedCount;
  KitParamEntry* listed;
  std::int32_t outputCount;
  const char** outputNames;  // closed by an empty name
  const KitOperations* operations;
};

// Start-up: 0, 3, 13, 14, 15 or 1. A second call while started gives 0.
int InitKitBinding(const SimulatorInterface* iface);
// Deferred start-up: keeps the interface record and a routine to run right
// after the start-up (null for none); nothing is bound yet. The first call
// of EnsureKitBinding, or of a registry reader below, starts the binding.
void ArmKitBinding(const SimulatorInterface* iface, void (*afterStart)());
// Starts an armed binding once (thread-safe; a call from inside the start-up
// or its after-routine returns at once). The result of that start-up, or 0
// when nothing was armed.
int EnsureKitBinding();
void BindKitModels();
// The three lists of a record for a polarity (1 p-type); 1 when memory runs
// out (nothing is kept then).
int BuildKitParamLists(const KitModelRecord* record, int polarity, KitParamEntry** settable,
                       int* settableCount, KitParamEntry** listed, int* listedCount, KitParamEntry** unlisted,
                       int* unlistedCount);
// Registers a definition (null does nothing); 1 when the registry cannot grow.
int MUT_add_device_def(KitDeviceDef* definition);
int FindKitDeviceDef(int typeId, KitDeviceDef** definition);
KitModelRecord* GetKitModelOfType(int typeId);
const char* GetKitTypeName(int typeId);
const char* GetKitKindKey(const KitDeviceDef* definition);
// Frees the definitions and disarms a start-up that has not run yet.
int ReleaseKitBinding();

int KitRegistryCount();
int KitRegistryCapacity();
KitDeviceDef* KitRegistryAt(int index);

// Where the binding finds the kit's model records by name. The default is
// the project's stand-in kit; a test may put a library of its own in place
// (null restores the default).
using KitRecordFinder = KitModelRecord* (*)(const char* name);
void SetKitRecordFinder(KitRecordFinder finder);

}  // namespace orvx::kit
