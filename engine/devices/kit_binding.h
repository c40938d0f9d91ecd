// What the engine needs of the compact-model kit: the simulator-interface
// record of a context, what the listings read of a kit device definition,
// and the binding's services behind one seam. A kit device record keeps its
// kit instance in the binding's own record type; the engine reaches it
// only through the seam's per-record calls. Without a registered binding
// every kit family that holds records refuses to run with a clear message.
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

// An operating-point variable of a definition: its name and the
// identifier its value is asked by.
struct KitOperatingPointVariable {
  std::string name;
  std::int32_t id = 0;
};

// What the listings read of a kit device definition.
struct KitDefinition {
  std::string name;
  // The kit type code of the devices made from this definition (201 ...).
  std::int32_t typeCode = 0;
  std::vector<std::string> terminalNames;
  std::vector<KitOperatingPointVariable> operatingPointVariables;
  std::vector<std::string> noiseSources;  // names of a device's noise sources, in source order
};

inline constexpr int kKitValueCurrent = 0;
inline constexpr int kKitValuePower = 1;

// The binding's services. Load, terminal voltages and parameter refresh may
// throw (kit errors are exceptions); the engine turns them into run errors.
class IKitBinding {
 public:
  virtual ~IKitBinding() = default;
  // Terminal voltages of every record of the family from the context's
  // solution; 0, or non-zero at the first record that refuses.
  virtual int SetTerminalVoltages(CDeviceHeader& family) = 0;
  // Set-up pass (the context's load flag 0): allocate the record's matrix
  // elements from sim.elementList; load pass: evaluate and stamp.
  virtual void LoadRecord(CDevice& record, KitSimulatorInterface& sim) = 0;
  // Called for each record after it was loaded.
  virtual void RecordHook(CDevice& /*record*/) {}
  // Largest relative change of the record's internal quantities since its
  // last evaluation.
  virtual double RecordConvergenceMeasure(const CDevice& record) = 0;
  // Where an expression reads a kit record's result: kKitValueCurrent with
  // a terminal-current name ("I", "IB", "ID" ...), kKitValuePower with "D",
  // "S" or "G" (a complex value: real power with a zero imaginary part, or
  // with complex the AC accumulator). Null for a record or name it has none of.
  virtual void* RecordValue(CDevice& /*record*/, int /*what*/, const std::string& /*name*/, bool /*complex*/) {
    return nullptr;
  }
  // Noise of a record from the context's small-signal values at its nodes
  // and the present frequency: true with its noise power, false for a
  // record the binding does not hold.
  virtual bool RecordNoise(CDevice& /*record*/, double /*frequency*/, double* /*power*/) { return false; }
  // The parameter refresh of a record: the model values that changed since
  // they were last handed over go to the kit, then the record is scaled
  // again; 0 or a result code.
  virtual int RefreshRecordParameters(CDevice& /*record*/) { return 0; }
  // After a refresh: the kit's model values back into the model records.
  virtual void ReadBackModels(CThread& /*context*/) {}
  // The context's KitAnalysisContext as a new netlist or run case finds it.
  virtual void ResetAnalysisContext(CThread& /*context*/) {}
  // A record's case start (start values of the case); 0 or the kit's code.
  virtual int RecordStartCase(CDevice& /*record*/) { return 0; }
  // Calls fn for every state value a record holds beside its record's
  // words, in a fixed order.
  virtual void ForEachRecordState(CDevice& /*record*/, void (* /*fn*/)(double&, void*), void* /*data*/) {}
  // The named output value of a record (case ignored), or null.
  virtual double* RecordValueNamed(CDevice& /*record*/, const char* /*name*/) { return nullptr; }
  // What the operating-point listings read. The device definition of a kit
  // type code (null when the kit has none).
  virtual const KitDefinition* DefinitionOfCode(int /*code*/) { return nullptr; }
  // A record's kit type code (0 for a record the binding does not hold),
  // one of its operating-point values by the variable's identifier (false
  // when it has no such value), and the squared output noise voltage of its
  // noise source k (of the definition's noiseSources) at the present
  // frequency.
  virtual int RecordTypeCode(const CDevice& /*record*/) { return 0; }
  virtual bool RecordOperatingPointValue(CDevice& /*record*/, int /*id*/, double* /*value*/) { return false; }
  virtual double RecordNoiseSourceValue(CDevice& /*record*/, int /*source*/) { return 0; }
};

// The kit type code of a kit device record (its instance's definition's),
// 0 for a record without one.
int KitTypeCodeOf(const CDevice* record);

// Non-owning; null: no kit (the default).
void RegisterKitBinding(IKitBinding* binding);
IKitBinding* GetKitBinding();

}  // namespace orvx
