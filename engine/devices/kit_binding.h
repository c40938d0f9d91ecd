// What the engine needs of the compact-model kit: the kit instance a kit
// device record holds, the kit's operation table, the simulator-interface
// record of a context, and the binding's services behind one seam. This
// build links no kit: without a registered binding every kit family that
// holds records refuses to run with a clear message.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvx {

class CDevice;
class CDeviceHeader;
class CThread;
struct ModelRecord;
struct KitInstance;

// Set by the engine before each set-up and load pass of a kit family.
struct KitSimulatorInterface {
  CThread* context = nullptr;
  std::int32_t iteration = 0;                      // ITER + 1 during a load pass
  std::vector<double*>* elementList = nullptr;     // the element handles of the set-up in use
};

// What the kit binding needs of the present analysis of one simulation
// context. The evaluation pair (temperature, then time or frequency) is
// written just before each call into the kit; each context has its own, so
// contexts running at the same time never see each other's values.
struct KitAnalysisContext {
  std::int32_t mode = 3;
  std::uint8_t flag = 1;
  std::int32_t iteration = 0;
  double temperature = 27.0;
  double minimumConductance = 1e-12;
  double timeOrFrequency = 0;
  double evaluationPair[2] = {27.0, 0};
  // The model parameters (model record, parameter position) whose refused
  // values were already told in the netlist of refusedSerial (the context's
  // netlist serial); a new netlist starts an empty list.
  std::vector<std::pair<const ModelRecord*, int>> refusedParameters;
  std::uint32_t refusedSerial = 0;
};

// The operations of a kit device definition the engine calls directly.
struct KitOperationTable {
  // Start of a case; non-zero refuses.
  int (*caseStart)(KitInstance& instance) = nullptr;
  // The mode operation (the engine passes 240 after a case start).
  int (*setMode)(KitInstance& instance, int mode) = nullptr;
  // Noise from the terminal small-signal voltages (real and imaginary part
  // per terminal): new noise data (owned by the caller afterwards) and the
  // noise power.
  int (*noise)(KitInstance& instance, const double* real, const double* imag, KitSimulatorInterface& sim,
               void** noiseData, double* noisePower) = nullptr;
  // Frees noise data the noise operation made.
  void (*freeNoise)(void* noiseData) = nullptr;
};

// A value group member: its value slot and the two terminals it lies between.
struct KitValueMember {
  std::int32_t terminal1 = 0;
  std::int32_t terminal2 = 0;
  std::int32_t value = 0;  // index into KitInstance::values
};
struct KitValueGroup {
  std::string name;
  std::vector<KitValueMember> members;
};
struct KitSingleValue {
  std::string name;
  std::int32_t value = 0;
};

// An operating-point variable of a definition: its name and the
// identifier its value is asked by.
struct KitOperatingPointVariable {
  std::string name;
  std::int32_t id = 0;
};

struct KitDefinition {
  std::string name;
  // The kit type code of the devices made from this definition (201 ...).
  std::int32_t typeCode = 0;
  KitOperationTable operations;
  std::vector<std::string> terminalNames;
  std::vector<KitValueGroup> valueGroups;
  std::vector<KitSingleValue> singleValues;
  std::vector<KitOperatingPointVariable> operatingPointVariables;
  std::vector<std::string> noiseSources;  // names of a device's noise sources, in source order
};

// State slots of an instance: groups (a base slot and the offsets of its
// values from it), then single slots; indexes into KitInstance::states.
struct KitStateGroup {
  std::int32_t base = 0;
  std::vector<std::int32_t> offsets;
};
struct KitStateDescription {
  std::vector<KitStateGroup> groups;
  std::vector<std::int32_t> singles;
};

struct KitInstance {
  const KitDefinition* definition = nullptr;
  std::int32_t terminalCount = 0;
  std::vector<std::int32_t> terminalNodes;
  void* noiseData = nullptr;  // of the last noise evaluation; freed by the definition's freeNoise
  std::vector<double> values;
  std::vector<double> states;
  KitStateDescription stateDescription;
};

// The instance of a kit device record (the word after its model), or null.
KitInstance* KitInstanceOf(const CDevice* record);
void SetKitInstance(CDevice* record, KitInstance* instance);

inline constexpr int kKitValueCurrent = 0;
inline constexpr int kKitValuePower = 1;

// The binding's services. Load, terminal voltages and parameter refresh may
// throw (kit errors are exceptions); the engine turns them into run errors.
class IKitBinding {
 public:
  virtual ~IKitBinding() = default;
  // Set-up pass (the context's load flag 0): allocate the instance's matrix
  // elements from sim.elementList; load pass: evaluate and stamp.
  virtual void LoadInstance(KitInstance& instance, KitSimulatorInterface& sim) = 0;
  // Terminal voltages of every instance of the family from the context's
  // solution; 0, or non-zero at the first instance that refuses.
  virtual int SetTerminalVoltages(CDeviceHeader& family) = 0;
  // Largest relative change of the instance's internal quantities since its
  // last evaluation.
  virtual double ConvergenceMeasure(const KitInstance& instance) = 0;
  virtual void SetInstanceParameters(KitInstance& instance, ModelRecord* model) = 0;
  // Called for each record after its instance was loaded.
  virtual void RecordHook(CDevice& /*record*/) {}
  // The per-record forms the family passes call; a binding whose records
  // keep an instance of their own overrides them. The defaults go through
  // the record's engine-side instance and skip a record without one.
  virtual void LoadRecord(CDevice& record, KitSimulatorInterface& sim) {
    if (KitInstance* instance = KitInstanceOf(&record)) LoadInstance(*instance, sim);
  }
  // Where an expression reads a kit record's result: kKitValueCurrent with
  // a terminal-current name ("I", "IB", "ID" ...), kKitValuePower with "D",
  // "S" or "G" (a complex value: real power with a zero imaginary part, or
  // with complex the AC accumulator). Null for a record or name it has none of.
  virtual void* RecordValue(CDevice& /*record*/, int /*what*/, const std::string& /*name*/, bool /*complex*/) {
    return nullptr;
  }
  // Noise of a record that keeps its own instance, from the context's
  // small-signal values at its nodes and the present frequency: true with
  // its noise power, false for a record the binding does not hold.
  virtual bool RecordNoise(CDevice& /*record*/, double /*frequency*/, double* /*power*/) { return false; }
  // The parameter refresh of a record that keeps its own instance: the
  // model values that changed since they were last handed over go to the
  // kit, then the record is scaled again; 0 or a result code.
  virtual int RefreshRecordParameters(CDevice& /*record*/) { return 0; }
  // After a refresh: the kit's model values back into the model records.
  virtual void ReadBackModels(CThread& /*context*/) {}
  // The context's KitAnalysisContext as a new netlist or run case finds it.
  virtual void ResetAnalysisContext(CThread& /*context*/) {}
  // A record's case start (start values of the case); 0 or the kit's code.
  virtual int RecordStartCase(CDevice& /*record*/) { return 0; }
  // Calls fn for every state value a record that keeps its own instance
  // holds beside its record's words, in a fixed order.
  virtual void ForEachRecordState(CDevice& /*record*/, void (* /*fn*/)(double&, void*), void* /*data*/) {}
  // The named output value of such a record (case ignored), or null.
  virtual double* RecordValueNamed(CDevice& /*record*/, const char* /*name*/) { return nullptr; }
  virtual double RecordConvergenceMeasure(const CDevice& record) {
    const KitInstance* instance = KitInstanceOf(&record);
    return instance ? ConvergenceMeasure(*instance) : 0;
  }
  // What the operating-point listings read. The device definition of a kit
  // type code (null when the kit has none).
  virtual const KitDefinition* DefinitionOfCode(int /*code*/) { return nullptr; }
  // One operating-point value of an instance by the variable's identifier;
  // false when the instance has no such value.
  virtual bool OperatingPointValue(KitInstance& /*instance*/, int /*id*/, double* /*value*/) { return false; }
  // Squared output noise voltage of noise source k of an instance at the
  // present frequency.
  virtual double NoiseSourceValue(KitInstance& /*instance*/, int /*source*/) { return 0; }
  // The same for a record that keeps its own instance: its kit type code
  // (0 for a record the binding does not hold) and one operating-point value.
  virtual int RecordTypeCode(const CDevice& /*record*/) { return 0; }
  virtual bool RecordOperatingPointValue(CDevice& /*record*/, int /*id*/, double* /*value*/) { return false; }
};

// The kit type code of a kit device record (its instance's definition's),
// 0 for a record without one.
int KitTypeCodeOf(const CDevice* record);

// Non-owning; null: no kit (the default).
void RegisterKitBinding(IKitBinding* binding);
IKitBinding* GetKitBinding();

}  // namespace orvx
