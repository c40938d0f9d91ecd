// One record per device family: everything the engine asks a family, in
// one place. The engine owns the shape; each family folder of the device
// layer fills one (or one per family number it holds) and the device
// layer's install registers the list. An empty member leaves the family
// out of that question (the base header's behaviour, no AC stamp, no
// noise, no step limit, ...).
#pragma once

#include <vector>

#include "catalog/component_type.h"
#include "engine/devices/device.h"

namespace orvx {

class CThread;
struct LoadContext;
struct SmallSignalContext;
struct TransientContext;
class OperatingPointListing;
struct InfoDataFiles;

// Model check steps, in the order they run. Steps marked "may fail" stop
// the check with their code; the others' codes are ignored.
enum class CheckStep : int {
  Opamps,          // may fail
  MosfetProcessN,  // may fail
  MosfetProcessP,  // may fail
  DiodeClamps,
  BipolarClampsNpn,
  BipolarClampsPnp,
  BipolarClampsLpnp,
  JfetClampsNjf,
  JfetClampsPjf,
  GaAsFetClamps,
  MosfetClampsN,
  MosfetClampsP,
  BipolarMultiplesNpn,
  BipolarMultiplesPnp,
  BipolarMultiplesLpnp,
  DiodeCoefficients,
  BipolarConductancesNpn,
  BipolarConductancesPnp,
  BipolarConductancesLpnp,
  JfetConductancesNjf,
  JfetConductancesPjf,
  PulseModels,  // may fail
  SpicePulses,
  GaAsFetConductances,
  MosfetConversionsN,
  MosfetConversionsP,
  MosfetInstanceDefaults,
  Bsim1Defaults,
  Bsim2Defaults,
  Bsim3Defaults,
  Bsim4Checks,  // may fail
  EkvPreparation,
  SwitchResistances,  // may fail
  TransmissionLines,  // may fail; its code is the check's
  Count
};

// Temperature update steps, in order.
enum class TemperatureStep : int {
  Capacitors,
  Inductors,
  Resistors,
  Diodes,
  Juncap4,
  Juncap200,
  BipolarModelsNpn,
  BipolarModelsPnp,
  BipolarModelsLpnp,
  BipolarDevices,
  Mextram,
  Modella,
  JfetModelsNjf,
  JfetModelsPjf,
  JfetDevices,
  GaAsFets,
  MosfetMultipliers,
  MosfetSpiceLevels,  // may fail
  Bsim1,
  Bsim2,
  Bsim3,
  Bsim4,
  Ekv,  // each may fail
  KitMos11,
  KitMos20,
  KitMos31,
  KitMos40,
  KitPsp,
  KitPspNqs,
  LossyLines,
  SwitchTerms,
  Igbt,
  KitInstances,
  Count
};

using PreparationStep = int (*)(LoadContext& context, double T);

// How the end of a run brings a display family's objects on the schematic
// up to the run's values.
enum class DisplayRefresh : int {
  None,        // not a display family
  MakeAgain,   // the object is deleted and made again from the record
  ResetAngle,  // an existing object turns back to angle 0, then takes the values
  Update,      // the object, made where missing, takes the record's values
};

// A family's model-check or temperature-update work and the step (the
// position in the fixed walk) it runs at.
struct FamilyCheckStep {
  CheckStep step;
  PreparationStep run;
};
struct FamilyTemperatureStep {
  TemperatureStep step;
  PreparationStep run;
};

// The values a failed load of the family reports for its failure kinds
// firstKind to lastKind (values null: the family reports none).
struct FamilyFailureValues {
  int firstKind = 0, lastKind = -1;
  void (*values)(const CDevice* device, int kind, double values[4]) = nullptr;
};

// A part operation of netlist generation the family handles itself.
struct FamilyGeneration {
  GenerateOp op = GenerateOp::kNone;
  int (*generate)(CThread& context, ComponentItem& part) = nullptr;
};

// The transient run's services a family provides, each filling the run's
// hook of the same name (each has one provider; empty members leave the
// hook as it is).
struct FamilyRunServices {
  int (*updateSourceValues)(TransientContext&) = nullptr;  // source values at T
  int (*prepareSources)(TransientContext&) = nullptr;      // sources for the run (rewound)
  double (*maxSourceStep)(const TransientContext&) = nullptr;
  int (*lineAccept)(TransientContext&) = nullptr;
  int (*lineTruncate)(TransientContext&, double* step) = nullptr;
  void (*lineFree)(TransientContext&) = nullptr;
  double (*switchStepLimit)(LoadContext&) = nullptr;
  bool (*switchesChanged)(LoadContext&) = nullptr;
  void (*acceptTimers)(LoadContext&) = nullptr;
  void (*resetTimers)(LoadContext&) = nullptr;
  // The lossless lines' history routines (registered together).
  int (*lineStartTransient)(CDeviceHeader& lines, double* maxStep) = nullptr;
  int (*lineAcceptTimePoint)(CDeviceHeader& lines) = nullptr;
  void (*lineShiftHistory)(CDeviceHeader& lines) = nullptr;
  // The sources that play stored waveforms: load their files, rewind them
  // and follow an accepted point (the file-source hooks' load, reset and
  // accept).
  int (*loadFileSources)(TransientContext&) = nullptr;
  void (*resetFileSources)(TransientContext&) = nullptr;
  void (*acceptFileSources)(TransientContext&) = nullptr;
  // The solve's hooks of the same names: the load's per-pass flags,
  // cleared before each pass of a family with records, and the sources
  // whose value reads the circuit, following every Newton iteration of a
  // static solution.
  void (*clearSampleHoldFlags)(LoadContext&) = nullptr;
  int (*reevaluateSources)(TransientContext&) = nullptr;
  // The transient run's hooks of the same names: the convolution devices'
  // sample count and smallest interval, and the sample-and-holds' held
  // values started just before them.
  double (*setConvolutionSamples)(TransientContext&, int count, double halfRate) = nullptr;
  void (*restartSampleHolds)(TransientContext&) = nullptr;
};

struct FamilyDescriptor {
  int family = -1;             // index into the family table
  const char* name = nullptr;  // the family table's display name
  // The four header operations, in slot order: state exchange, node links,
  // load, set-up.
  FamilyOperations header{};
  std::vector<FamilyCheckStep> modelChecks{};
  std::vector<FamilyTemperatureStep> temperatureUpdates{};
  // The small-signal stamp of every record (flag as the AC system passes it)
  // and the noise sources at frequency f.
  int (*acStamp)(SmallSignalContext& context, int flag) = nullptr;
  int (*noise)(SmallSignalContext& context, double f) = nullptr;
  // The kinds of noise source each record adds, named in the order of its
  // noise values (null-terminated); null for a family without noise.
  const char* const* noiseSourceNames = nullptr;
  // The step the family's integrated states allow (running: the smallest so
  // far) and the shift of its state history after an accepted point.
  double (*truncation)(LoadContext& context, CDeviceHeader& header, double running) = nullptr;
  void (*historyShift)(LoadContext& context, CDeviceHeader& header) = nullptr;
  // The run-wide histories the family keeps beside its states: what an
  // accepted time point keeps, what a rejected step takes back, and what a
  // case that starts afresh clears. Each runs over every family in the
  // order of the install list.
  void (*acceptPoint)(LoadContext& context) = nullptr;
  void (*stepBack)(LoadContext& context) = nullptr;
  void (*resetHistory)(LoadContext& context) = nullptr;
  // What the family's records without initial values of their own take
  // from the solution the operating point left, before a transient run's
  // first step (run over every family in the order of the install list).
  void (*initialConditions)(LoadContext& context) = nullptr;
  // The family's blocks of the operating-point listing: every model type it
  // lists, in report order, or in single-device mode that device's only.
  void (*opListing)(LoadContext& context, OperatingPointListing& listing) = nullptr;
  // The family's entries of the information listing's data files, added
  // after the entries before them.
  void (*listDataFiles)(CThread& context, InfoDataFiles& files) = nullptr;
  // A compact-model kit family's kit type codes in report order (its
  // listing's, model tables' and noise tables' order); empty for others.
  std::vector<int> kitCodes{};
  // What the end of a run does with the display objects of the family's
  // parts.
  DisplayRefresh displayRefresh = DisplayRefresh::None;
  FamilyFailureValues failureValues{};
  // The sources of the transient run's breakpoints the family adds, in
  // order (a source already registered keeps its place).
  std::vector<int (*)(TransientContext& context)> breakpointSources{};
  FamilyGeneration generation{};
  FamilyRunServices run{};
  // What generation does to a new record of the family (geometry, internal
  // nodes, the model's missing parameters), for the families generation
  // asks; 0 or a code.
  int (*prepareNewDevice)(CThread& context, CDevice* device) = nullptr;
  // How the small-signal system reads the coupling coefficient of one of
  // the family's records into *k; 0 or a code.
  int (*coupling)(LoadContext& context, CDevice* record, double* k) = nullptr;
  // The run statistics follow every record's first two value blocks (a
  // current and a power); these families' records follow their third too.
  bool followsThirdBlock = false;
  // The value block whose RMS the run statistics rewrite as a value word
  // times the fourth block's RMS (the passives' first, the sources' third),
  // or -1 for none.
  int powerScaledBlock = -1;
  // The terminal currents the AC value pass keeps as phasors in the
  // small-signal fields, named in their slot order (null-terminated), or
  // null for none.
  const char* const* acCurrentNames = nullptr;
};

// The descriptor registered for a family, or null. Recording a family
// again replaces its descriptor in its place of the install order.
void RecordFamilyDescriptor(const FamilyDescriptor& descriptor);
const FamilyDescriptor* GetFamilyDescriptor(int family);

// The history slots of every recorded family, in install order.
void AcceptFamilyHistories(LoadContext& context);
void StepBackFamilyHistories(LoadContext& context);
void ResetFamilyHistories(LoadContext& context);
// The initial-condition slots of every recorded family, in install order.
void TakeFamilyInitialConditions(LoadContext& context);

}  // namespace orvx
