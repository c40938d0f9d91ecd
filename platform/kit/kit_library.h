// The project's own compact-model kit: 38 model records behind the interface
// the kit binding (devices/kit) uses. Each record's model-parameter and
// instance descriptors are the rows of the program's parameter table of the
// model, in order; the physics are small surrogates (an ideal diode, an
// Ebers-Moll core, a square-law channel) chosen so that every path of the
// binding runs with finite, hand-checkable values and derivatives.
//
// Kit node numbers: terminals 0..T-1, then internal nodes T.., -1 is ground.
// Polarity words: 85 n-type, 170 p-type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx::kitlib {

inline constexpr int kKitPolarityN = 85;
inline constexpr int kKitPolarityP = 170;

// Device classes of a record.
inline constexpr int kKitClassMos = 0;
inline constexpr int kKitClassBipolar = 1;
inline constexpr int kKitClassPsp = 2;
inline constexpr int kKitClassJunction = 3;

// Results of the kit's operations.
inline constexpr int kKitOk = 0;
inline constexpr int kKitUnknown = 4;         // no such descriptor
inline constexpr int kKitTopologyChange = 8;  // the change alters the topology
inline constexpr int kKitReadOnly = 9;        // descriptor cannot be set
inline constexpr int kKitBadConnect = 6;      // terminal count refused
inline constexpr int kKitBadValue = 5;        // value out of the parameter's range

// Evaluation flag bits.
inline constexpr unsigned kKitEvalOperatingPoint = 0x10;
inline constexpr unsigned kKitEvalNoise = 0x20;

struct KitDescriptor {
  int index = 0;
  std::string name;
  bool settable = false;
  bool modelLevel = false;
  bool listed = false;
  double defaultN = 0;
  double defaultP = 0;
};

// One controlling branch: a kit node pair and its voltage.
struct KitBranch {
  int index = 0;
  int posNode = -1;
  int negNode = -1;
  double start[3] = {0, 0, 0};
  double value = 0;
  double previous = 0;
  bool changed = false;
};

// A computed quantity with one derivative per controlling branch.
struct KitOutput {
  std::string name;
  double value = 0;
  std::vector<double> derivatives;
};

// An entry of an output list: the output, its node pair, and the branches
// it has derivatives towards (indexes into the output's derivatives).
struct KitOutputEntry {
  int output = 0;
  int posNode = -1;
  int negNode = -1;
  std::vector<int> branches;
};

struct KitNodePair {
  int posNode = -1;
  int negNode = -1;
};

// Noise source kinds: 0..3 one node pair, 4 and 5 correlated (two pairs),
// negative: a fixed contribution.
struct KitNoiseSource {
  std::string name;
  int kind = 0;
  int nodes[4] = {-1, -1, -1, -1};
  double value = 0;            // evaluated value (set by a noise evaluation)
  double density = 0;          // last density asked
  double contribution = 0;     // its share of the output noise at the last noise pass
  std::vector<int> dependsOn;  // other sources whose evaluated values it needs
  bool flicker = false;
};

// Program callbacks the kit's junction code calls during evaluation; the
// binding installs them (in this order) at instance creation.
struct KitJunctionRecord {
  double referenceCurrent = 0;
  double saturationCurrent = 0;
  double k1 = 0;
  double inverseEmissionVoltage = 0;  // 1 / (N Vt)
  double k2 = 0;
  double criticalVoltage = -1.7e38;  // -1.7e38: not yet computed
};
struct KitExpCoefficients {
  double factor = 1;
  double coefficient = 0;
};
using KitJunctionLimitFn = void (*)(double is, double* v, double vprev, double c, double* offset, double* g,
                                    double vc, double gm, int disable, int limitFlag, int iteration,
                                    int* limited, double* current);
using KitExpFn = void (*)(double x, double ignored, double* value, double* derivative);
using KitCriticalVoltageFn = void (*)(double is, double ignored, double nvt, double* out);
using KitVoltageStepLimitFn = void (*)(double* v, double x, int disable, int iteration, int* limited);
using KitJunctionSetupFn = void (*)(double ignored, double is, double k1, double b, double k2,
                                    KitJunctionRecord* junction);
using KitExpLimFn = int (*)(double x, const KitExpCoefficients* coefficients, double* result);
using KitJunctionLimitChargeFn = void (*)(double* v, double vprev, double gm, int disable, int limitFlag,
                                          int iteration, int* limited, KitJunctionRecord* junction,
                                          double* result);

struct KitLimitingRecord {
  double scaledValue = 0;
  double referenceCurrent = 0;
  std::uint8_t raisedConductance = 0;
  std::uint8_t contextFlag = 0;
  std::int32_t iteration = 0;
  KitJunctionLimitFn junctionLimit = nullptr;
  KitExpFn exp = nullptr;
  KitCriticalVoltageFn criticalVoltage = nullptr;
  KitVoltageStepLimitFn voltageStepLimit = nullptr;
  KitJunctionSetupFn junctionSetup = nullptr;
  KitExpLimFn expLim = nullptr;
  KitJunctionLimitChargeFn junctionLimitCharge = nullptr;
};

struct KitModelRecord;
class KitInstanceObject;

// Routines of the program the kit calls: its report routine (code 0..11 and
// argument texts) and the Inf/NaN check after an evaluation. Installed by the
// binding; null ones are skipped.
struct KitHostCalls {
  void (*report)(int code, const char* const* args) = nullptr;
  void (*checkFinite)(KitInstanceObject* instance, const char* occurrence,
                      const char* instanceName) = nullptr;
};
void SetKitHostCalls(const KitHostCalls& calls);

class KitModelObject {
 public:
  KitModelObject(const KitModelRecord* record, std::string name, int polarity);
  virtual ~KitModelObject() = default;
  // 0, kKitUnknown, kKitReadOnly (not a model-level settable descriptor),
  // kKitTopologyChange (a parameter that decides internal nodes, once an
  // instance has its topology).
  int Set(int descriptor, double value);
  // Fills one value (model parameter); kKitUnknown for other descriptors.
  int Get(int descriptor, const double* context, double* value) const;
  // A new instance or null (the record's create-instance refusal).
  KitInstanceObject* CreateInstance(void* owner, const char* name, int flags, void** privateSlot);
  const KitModelRecord* record() const { return record_; }
  int polarity() const { return polarity_; }
  const std::string& name() const { return name_; }
  double Value(const char* name, double fallback) const;
  // Set once an instance of this model has its topology.
  void LockTopology() { topologyLocked_ = true; }

 private:
  bool topologyLocked_ = false;
  const KitModelRecord* record_;
  std::string name_;
  int polarity_;
  std::vector<double> values_;
};

class KitInstanceObject {
 public:
  KitInstanceObject(KitModelObject* model, void* owner, std::string name);
  virtual ~KitInstanceObject() = default;
  // Instance-level descriptors only; 0, kKitUnknown, kKitReadOnly,
  // kKitBadValue (a multiplier that is not positive) or kKitTopologyChange
  // (a parameter that decides internal nodes, after the topology was set up).
  int Set(int descriptor, double value);
  // Model parameters through the model, instance quantities and
  // operating-point outputs here.
  int Get(int descriptor, const double* context, double* value) const;
  // kKitBadConnect unless the count is the record's terminal count.
  int Connect(int terminals);
  int SetUpTopology();
  int ReleaseTopology();
  int Scale(const double* context, unsigned flags);
  int Evaluate(const double* context, unsigned flags, std::vector<KitBranch>* branches);
  // Spectral density factor of a source at |f|; the evaluated values of the
  // source and those it depends on come as (value, 0) pairs.
  double NoiseDensity(int source, double frequency, const double* pairs, int pairCount) const;

  const std::string& name() const { return name_; }
  KitModelObject* model() const { return model_; }
  void* owner() const { return owner_; }

  std::vector<int> externalNodes;
  std::vector<std::string> externalNodeNames;
  std::vector<int> internalNodes;
  std::vector<std::string> internalNodeNames;
  std::vector<KitBranch> branches;
  KitNodePair referenceBranch;
  std::vector<KitOutputEntry> currents, derivativeTerms, charges, singleCharges;
  std::vector<KitNodePair> minConductancePairs;
  std::vector<KitOutput> outputs;
  std::vector<KitNoiseSource> noiseSources;
  std::vector<double> operatingPoint;  // one per operating-point output descriptor
  KitLimitingRecord* limiting = nullptr;
  bool topologyReady = false;
  unsigned lastEvaluationFlags = 0;  // what the last evaluation was asked for

 private:
  double InstanceValue(const char* name, double fallback) const;
  void EvaluateJunction(double vt);
  void EvaluateBipolar(double vt);
  void EvaluateMos();
  void EvaluateTies();

  KitModelObject* model_;
  void* owner_;
  std::string name_;
  std::vector<double> values_;  // instance-level quantities
  double temperature_ = 300.15;
  int coreBranches_ = 0;
  int tieOutputStart_ = 0;
  KitLimitingRecord limitingRecord_;
  KitJunctionRecord junction_;
};

struct KitModelRecord {
  const char* name = "";
  int deviceClass = 0;
  int modelParamCount = 0;
  int instanceParamCount = 0;
  int outputCount = 0;
  std::vector<KitDescriptor> descriptors;  // model, instance, outputs
  int terminalCount = 0;
  std::vector<std::string> terminalNames;
  std::vector<std::string> internalNodeNames;
  double defaultMinConductance = 1e-15;
  KitModelObject* (*createModel)(const KitModelRecord* record, const char* name, int polarity) = nullptr;
  void (*release)(KitModelRecord* record, const void* definition) = nullptr;
  void* privateData = nullptr;
  void (*powerHook)(void* device) = nullptr;  // a program routine
  int level = 0;
  std::vector<std::string> noiseSourceNames;
  std::vector<bool> flickerNoise;
};

// The 38 records, in the kit's own order (juncap .. pspnqs102e), built on
// first use from the program's parameter tables (the catalog must be
// initialised first). Never freed; reading them is thread-safe once built.
std::vector<KitModelRecord*>& KitModelRecords();
// Record by exact name, or null.
KitModelRecord* FindKitModelRecord(const char* name);

}  // namespace orvx::kitlib
