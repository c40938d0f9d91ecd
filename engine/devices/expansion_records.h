// Records of the families component expansion creates that the device
// layer has not defined yet: resistor, capacitor, inductor, SPICE source
// and diode, with the fields generation writes. The device families extend
// them with their working fields; generation only relies on what is here.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "catalog/bsim4_rows.h"
#include "core/str/compact_text.h"
#include "engine/devices/convolution_records.h"
#include "engine/devices/core_records.h"
#include "engine/devices/device.h"
#include "engine/devices/device_cast.h"
#include "expr/eval/eval_context.h"
#include "engine/devices/ekv_fields.h"
#include "engine/devices/igbt_fields.h"
#include "engine/devices/junction_transistor_fields.h"
#include "engine/devices/record_bases.h"
#include "engine/devices/small_signal_fields.h"
#include "engine/devices/standard_value_snap.h"
#include "engine/devices/spice_mos_fields.h"
#include "engine/devices/tolerance_record.h"
#include "engine/devices/valued_device.h"

namespace orvx {

// Fields every generated record carries: the device it belongs to (for an
// auxiliary device), its short name shown as the owner's sub-device, and the
// POWER value of its part.
class CGeneratedFields {
 protected:
  // Records are deleted as a CDevice: a field class keeps no table
  // pointer of its own (each is 8 bytes of every record deriving from it).
  ~CGeneratedFields() = default;

 public:
  CDevice* owner = nullptr;
  CompactText name;
  double power = 0;
  // What a simulation-state record keeps of the device where the record has
  // no field of its own: the current, the dissipated and stored powers, the
  // two AC components of each in AC-type runs, and the family's own values
  // (with the AC components of the first).
  struct StateValues {
    double current = 0, currentAc[2] = {0, 0};
    double dissipated = 0, dissipatedAc[2] = {0, 0};
    double reactive = 0, reactiveAc[2] = {0, 0};
    double generatedAc[2] = {0, 0};
    double own[12] = {};
    double ownAc[2] = {0, 0};
  };
  // Allocated (zeroed) when first reached: only a few families write them
  // during a run, and the rest read them only for listings and state files.
  FirstUseBlock<StateValues> stateValues;
  // Makes the record the owner's sub-device `name` (none: "").
  void OwnedBy(CDevice* device, const char* subName) {
    owner = device;
    name = subName ? subName : "";
  }
};
inline CGeneratedFields* GeneratedFieldsOf(CDevice* device) { return DeviceCast<CGeneratedFields>(device); }
// The small-signal values (the phasor currents and powers) a semiconductor
// record keeps, null for other records.
inline SmallSignalFields* SmallSignalFieldsOf(CDevice* device) { return DeviceCast<SmallSignalFields>(device); }

// A new record of a family, its header set and appended to the family's
// list; null when memory runs out.
template <class Record>
Record* NewDeviceRecord(CDeviceHeader& header) {
  auto* record = new (std::nothrow) Record;
  if (!record) return nullptr;
  record->header = &header;
  header.AddDevice(record);
  return record;
}

// A device parameter that may hold a text: kind 1 a number, 2 a text.
inline constexpr std::int32_t kParameterNumber = 1;
inline constexpr std::int32_t kParameterText = 2;
struct TextParameter {
  std::int32_t kind = 0;
  double value = 0;
  std::string text;
};

// What the value reader keeps of a resistor, inductor or capacitor: the
// value text (its first field), whether it is an expression of circuit
// quantities, and the instance parameters.
struct PassiveInstance {
  CompactText valueText;
  // TC1, TC2, the temperature and the initial condition. Most parts of a
  // large circuit give none of them: they are kept with the rare values
  // below, made when one is first set to anything but +0, and until then
  // each reads 0.
  struct Values {
    double tc1 = 0, tc2 = 0, temperature = 0, initial = 0;
  };
  using Field = double Values::*;
  static constexpr Field kTc1 = &Values::tc1, kTc2 = &Values::tc2, kTemperature = &Values::temperature,
                         kInitial = &Values::initial;
  const Values& Read() const { return rare ? rare->values : NoValues(); }
  double Get(Field field) const { return Read().*field; }
  void Set(Field field, double value) {
    // Any value but +0 has a bit set (-0 and NaN too).
    if (rare || std::bit_cast<std::uint64_t>(value) != 0) SetKept(field, value);
  }
  // The field's room, made when absent (for a binding that keeps its address).
  double* Address(Field field) { return &(MakeRare().values.*field); }
  std::int32_t expressionValue = 0;
  // 1 where the part gives the parameter (a byte each: every passive of a
  // large circuit carries them).
  std::uint8_t tc1Given = 0, tc2Given = 0, temperatureGiven = 0, initialGiven = 0;
  // What few parts give, kept apart so that the others carry a pointer:
  // FREQ, the value over frequency (AC and stability analyses only); FSV,
  // the part's own standard-values file, and its values once loaded (the
  // value is the nearest of them); a capacitor's CHARGE; the four values
  // above once one is set.
  struct Rare {
    std::string frequencyValue;
    std::string standardValuesFile;
    std::shared_ptr<const StandardValueSnap> standardValues;
    std::string chargeText;
    Values values;
  };
  std::unique_ptr<Rare> rare;
  Rare& MakeRare() {
    if (!rare) rare = std::make_unique<Rare>();
    return *rare;
  }
  const std::string& FrequencyValue() const { return rare ? rare->frequencyValue : NoText(); }
  const std::string& StandardValuesFile() const { return rare ? rare->standardValuesFile : NoText(); }
  const StandardValueSnap* StandardValues() const { return rare ? rare->standardValues.get() : nullptr; }
  const std::string& ChargeText() const { return rare ? rare->chargeText : NoText(); }

 private:
  static const std::string& NoText() {
    static const std::string none;
    return none;
  }
  static const Values& NoValues() {
    static const Values none;
    return none;
  }
  // Set's rare path (out of line: every passive of a large circuit asks Set).
  void SetKept(Field field, double value);
};

// A lot tolerance given on the part's value ("LOT/1/GAUSS=5%"). Few parts
// give one: its record is made when one is read, and the others carry a
// pointer.
class CLotTolerance {
 protected:
  // Records are deleted as a CDevice: a field class keeps no table
  // pointer of its own (each is 8 bytes of every record deriving from it).
  ~CLotTolerance() = default;

 public:
  // The tolerance read (all zero when none was).
  const ToleranceRecord& LotTolerance() const { return lot_.Peek(); }
  // The record a tolerance is read into, made when first asked for.
  ToleranceRecord& MakeLotTolerance() { return lot_.Get(); }
  // The record read into; null when none was made.
  ToleranceRecord* LotToleranceRecord() { return lot_.Find(); }

 private:
  FirstUseBlock<ToleranceRecord> lot_;

 public:
  // Last, so that the narrow fields of a record deriving from it share its
  // word.
  std::uint8_t lotGiven = 0;
};
inline CLotTolerance* LotToleranceOf(CDevice* device) { return DeviceCast<CLotTolerance>(device); }

class CResistorRecord : public CTwoTerminalDevice,
                        public CPassiveValue,
                        public CGeneratedFields,
                        public ResistorFields,
                        public CLotTolerance {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  CPassiveValue* AsPassive() override { return this; }
  CResistorRecord* AsResistorRecord() override { return this; }
  CRPNHeader* HeldExpression(int place) const override { return ValueExpressionAt(place); }
  // The narrow fields first: they share the word of the lot tolerance's flag.
  std::uint8_t noise = 1;        // 0: a noiseless resistor (adds no thermal source)
  std::int32_t option = 0;
  std::int32_t noiseIndex = -1;  // its thermal source in the noise table, -1 for none
  double resistance = 0;
  // The DC and the AC resistance are set with the resistance wherever it is
  // set, so they are read from it rather than kept in two more words.
  double ResistanceDC() const { return resistance; }
  double ResistanceAC() const { return resistance; }
  PassiveInstance instance;
};

class CCapacitorRecord : public CTwoTerminalDevice,
                         public CPassiveValue,
                         public CGeneratedFields,
                         public CapacitorFields,
                         public CLotTolerance {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  CPassiveValue* AsPassive() override { return this; }
  CRPNHeader* HeldExpression(int place) const override { return ValueExpressionAt(place); }
  std::uint8_t linear = 1;
  std::uint8_t plainExpression = 0;
  std::uint8_t timeOnly = 0;
  // Carried: its current is a companion source's, it stamps nothing itself.
  bool Carried() const { return (expression.compiled && !plainExpression) || chargeExpression.Compiled(); }
  double capacitance = 0;
  PassiveInstance instance;  // with CHARGE, when given
};

class CInductorRecord : public CTwoTerminalDevice,
                        public CPassiveValue,
                        public CGeneratedFields,
                        public CBranchRecord,
                        public InductorFields,
                        public CLotTolerance {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  CPassiveValue* AsPassive() override { return this; }
  CInductorRecord* AsInductorRecord() override { return this; }
  CRPNHeader* HeldExpression(int place) const override { return ValueExpressionAt(place); }
  std::int32_t derivative = 0;  // the 1 H inductor that turns a current into its derivative
  double inductance = 0;
  CDevice* senseSource = nullptr;  // series zero-volt source that carries its current, when probed
  PassiveInstance instance;
  std::string fluxText;  // FLUX, when given
};

// A SPICE source: kind 30 voltage, 11 current.
class CSpiceSourceRecord : public CTwoTerminalDevice, public CGeneratedFields, public CBranchRecord {
 public:
  double* SweptCell(SweptSource source) override;
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  bool CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) override;
  CSpiceSourceRecord* AsSpiceSourceRecord() override { return this; }
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  std::int32_t sourceKind = 30;
  double value = 0;
  std::int32_t probePin = -1;  // a current probe: the pin of its owner whose current it carries
  std::int32_t injection = 0;  // an injection source of the active loop-gain probe
};

// Smoothing of the corners of function, table and frequency-table sources:
// mode 0 off, 1 on, 2 as the preferences say; the fraction (0.01 to 0.5)
// and whether it was given in percent.
struct SmoothingSettings {
  std::int32_t mode = 0;
  double fraction = 0.1;
  std::int32_t percent = 0;
};

// A nonlinear function source (NFI current, NFV voltage): the expression
// (its text in `expression`), the type number it acts as (35 or 37). A
// voltage source owns a branch ('%'); a current source does not ('#'),
// except a generated derivative source, whose branch its 1 H inductor
// shares. The noise and frequency expressions are kept for AC and
// stability analyses only.
class CFunctionSourceRecord : public CDevice,
                              public CValueExpressionRecord,
                              public CGeneratedFields,
                              public CBranchRecord {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  bool CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) override;
  // Its plus and minus nodes, so that V(part) reads the voltage across it.
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  CFunctionSourceRecord* AsFunctionSourceRecord() override { return this; }
  CRPNHeader* HeldExpression(int place) const override { return ValueExpressionAt(place); }
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  std::int32_t plus = 0, minus = 0;
  std::int32_t typeNumber = 35;
  std::int32_t derivative = 0;
  std::string noiseExpression, frequencyExpression;
  SmoothingSettings smoothing;
  // Compiled at generation: the frequency (AC) expression in AC-type
  // analyses, and the noise expression.
  RecordExpression acExpression, noiseCompiled;
  std::int32_t hasAcExpression = 0;
  // The partial derivatives of the transient expression: numeric (0),
  // algebraic (1) or none (2); one record per solution entry the expression
  // reads, with its compiled derivative in algebraic mode; and the entries
  // the AC expression reads.
  std::int32_t derivativeMode = 1;
  struct PartialDerivative {
    std::int32_t equation = 0;
    RecordExpression compiled;
    // The derivative stamped by the last load and the baseline of its
    // change test.
    double stamped = 0, previous = 0;
  };
  std::vector<std::unique_ptr<PartialDerivative>> partials;
  std::vector<std::int32_t> acEquations;
  double lastValue = 0;          // the expression's value at the last load
  std::int32_t noiseIndex = -1;  // its noise source in the noise table, -1 for none
  ControlledSourceReport reported;
};

// A table source: the input nodes are the base's node1 and node2, the
// output nodes follow; the type number (39 current output, 41 voltage
// output, or the part's own 39 to 42) is the record kind.
class CTableSourceRecord : public CTableSourceRecordBase, public CGeneratedFields, public CBranchRecord {
 public:
  CTableSourceRecord* AsTableSourceRecord() override { return this; }
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  bool CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) override;
  std::int32_t outputPlus = 0, outputMinus = 0;
  SmoothingSettings smoothing;
  // What the load leaves: the segment and input it used, the slope it
  // stamped and its output (the change test's baseline); the segment and
  // input at the last accepted time point.
  std::int32_t segment = 1, acceptedSegment = 1;
  double lastOutput = 0, lastInput = 0, acceptedInput = 0, slope = 0;
  ControlledSourceReport reported;
};

// Units of a frequency table.
inline constexpr int kMagnitudeMag = 0, kMagnitudeDb = 1, kMagnitudeRealImaginary = 4;
inline constexpr int kPhaseDeg = 2, kPhaseRad = 3;

// A frequency-table source (Table3): controlling nodes node1 and node2 of
// the base, then the output nodes; units, the table text and the number of
// data points of its impulse response.
class CTable3SourceRecord : public CTable3SourceRecordBase, public CGeneratedFields, public CBranchRecord {
 public:
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  std::int32_t outputPlus = 0, outputMinus = 0;
  bool CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) override;
  std::int32_t magnitudeUnit = kMagnitudeDb;
  std::int32_t phaseUnit = kPhaseDeg;
  std::string tableText;
  std::int32_t dataPoints = 0;
  ConvolutionSampling sampling;
  ConvolutionChannel channel;
  ControlledSourceReport reported;
};

// A Laplace source: controlling nodes node1 and node2 of the base, then the
// output nodes; the transfer expression's text in `expression`; the record
// kind is the type number (31 to 34). The number of data points is kept
// twice: as given and as the working value.
class CLaplaceSourceRecord : public CTableSourceRecordBase,
                             public CValueExpressionRecord,
                             public CGeneratedFields,
                             public CBranchRecord {
 public:
  std::int32_t outputPlus = 0, outputMinus = 0;
  bool CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) override;
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  CRPNHeader* HeldExpression(int place) const override { return ValueExpressionAt(place); }
  // The transfer expression of AC-type analyses, when the source has one of
  // its own (compiled only for those analyses).
  RecordExpression acExpression;
  std::int32_t dataPoints[2] = {0, 0};
  ConvolutionSampling sampling;
  ConvolutionChannel channel;
  ControlledSourceReport reported;
};

// The coupling of a transformer's two windings: each winding's inductor
// points to it through `related`, it points to both. The coupling is kept
// as text (an expression may need the run).
class CMutualInductorRecord : public CDevice, public CPassiveValue, public CGeneratedFields {
 public:
  CPassiveValue* AsPassive() override { return this; }
  CMutualInductorRecord* AsMutualInductorRecord() override { return this; }
  CDevice* primary = nullptr;
  CDevice* secondary = nullptr;
  std::string couplingText;
  // Working fields of the coupling: the constant or last evaluated K, its
  // expression (a core's couplings use the core's), the core of a coupling
  // part, and whether set-up reserved the two coupling handles.
  double couplingValue = 0;
  RecordExpression ownExpression;
  const RecordExpression* couplingExpression = nullptr;
  CDevice* core = nullptr;
  std::int32_t constant = 0;
  std::uint8_t reserved = 0;
};

// A magnetic core (K): the coupling text; the inductors it couples are
// found later from its part's INDUCTORS attribute.
class CCoreRecord : public CDevice, public CGeneratedFields {
 public:
  std::string couplingText;
  // Magnetic state, each with its value at the last accepted time point.
  double anhysteretic = 0, lastAnhysteretic = 0;
  double M = 0, lastM = 0;
  double H = 0, lastH = 0;
  double applied = 0, lastApplied = 0;
  double slope = 0, chord = 0, lastSlope = 0, lastChord = 0;
  double memoryM = 0, memoryH = 0;
  // Derived from the CORE model by the temperature update.
  double flexing = 0, pinning = 0, muAreaPerPath = 0, pathLength = 0, area = 0, muArea = 0;
  RecordExpression couplingExpression;
  double storedCoupling = 0;
  std::uint8_t solved = 0;
  // The state the expressions' field operands read, set by each solve.
  CoreState exprState;
};

// What every semiconductor instance line may give besides its own values:
// OFF, whether initial conditions were given, and an instance temperature.
struct CSemiconductorInstance {
  std::int32_t off = 0;
  std::int32_t initialGiven = 0;
  double temperature = 0;
  std::int32_t temperatureGiven = 0;
};

// The two-terminal junction base a diode shares with the compact-model
// kit's junction devices: display state, power values, the kept currents
// and their flags, the terminals and the junction current (the second
// current is 0 for diodes).
class CJunctionDevice : public CDevice {
 public:
  std::int32_t stateCode = 0;  // 2 forward, 3 reverse, 4 over power rating, 5 breakdown
  double powerDissipated = 0, powerStored = 0;
  double currents[2] = {0, 0};  // junction current and second current, when kept
  std::uint8_t keepCurrents = 0, keepPower = 0;
  std::int32_t anode = 0, cathode = 0;
  double junctionCurrent = 0, secondCurrent = 0;

  void KeepReportedValues() override { keepPower = keepCurrents = 1; }
};

// A junction diode: anode, cathode and the inner cathode (the cathode
// itself when the model has no series resistance); what the load keeps
// between evaluations (the power rating is the generated `power`).
class CDiodeRecord : public CJunctionDevice,
                     public CGeneratedFields,
                     public CSemiconductorInstance,
                     public SmallSignalFields {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  bool ProbePinFields(int pin, RecordPinFields& fields) override;
  double area = 1, multiplier = 1;
  double initialVoltage = 0;
  std::int32_t innerCathode = 0;
  double lastVoltage = 0, lastCurrent = 0, lastConductance = 0;
  double capacitance = 0;  // of the last charge evaluation (small-signal analyses)
};

// A bipolar transistor: pins, the internal terminals (the pin's node when
// the model has no series resistance there) and the polarity.
class CBipolarRecord : public CDevice,
                       public CGeneratedFields,
                       public CSemiconductorInstance,
                       public BipolarFields,
                       public SmallSignalFields {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  bool ProbePinFields(int pin, RecordPinFields& fields) override;
  std::int32_t serial = 0;  // the family's device count right after it was appended
  double area = 1;
  double initialVbe = 0, initialVce = 0;
  std::int32_t collector = 0, base = 0, emitter = 0, substrate = 0;
  std::int32_t innerBase = 0, innerEmitter = 0, innerCollector = 0, secondCollector = 0;
  std::int32_t polarity = 1;
};

// A JFET: pins, the internal drain and source (the pins' nodes when the
// model has no RD or RS) and the polarity.
class CJfetRecord : public CDevice,
                    public CGeneratedFields,
                    public CSemiconductorInstance,
                    public JfetFields,
                    public SmallSignalFields {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  bool ProbePinFields(int pin, RecordPinFields& fields) override;
  std::int32_t serial = 0;  // the family's device count right after it was appended
  double area = 1;
  double initialVds = 0, initialVgs = 0;
  std::int32_t drain = 0, gate = 0, source = 0, innerDrain = 0, innerSource = 0;
  std::int32_t polarity = 1;
};

// A GaAsFET: pins and the internal gate, drain and source.
class CGaAsFetRecord : public CDevice,
                       public CGeneratedFields,
                       public CSemiconductorInstance,
                       public GaAsFetFields,
                       public SmallSignalFields {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  std::int32_t serial = 0;
  double area = 1;
  double initialVds = 0, initialVgs = 0;
  std::int32_t drain = 0, gate = 0, source = 0, innerGate = 0, innerDrain = 0, innerSource = 0;
};

// An IGBT: its instance parameters, pins and the internal base and emitter.
class CIgbtRecord : public CDevice,
                    public CGeneratedFields,
                    public CSemiconductorInstance,
                    public IgbtFields,
                    public SmallSignalFields {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  double area = 0, wb = 0, agd = 0, kp = 0, tau = 0;
  std::int32_t given = 0;  // bit per parameter in template order (AREA, WB, AGD, KP, TAU)
  double initial[4] = {0, 0, 0, 0};
  std::int32_t pins[3] = {0, 0, 0};
  std::int32_t innerBase = 0, innerEmitter = 0;
};

// A MOSFET of the SPICE levels or of BSIM1 to BSIM3 (one record class for
// the Mosfet, BSIM 1, BSIM 2 and BSIM 3 families): instance parameters,
// pins and the internal terminals (the pin's node where the model has no
// resistance there).
class CMosfetRecord : public CDevice,
                      public CGeneratedFields,
                      public CSemiconductorInstance,
                      public SpiceMosFields,
                      public SmallSignalFields {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  bool DrawnSize(double* length, double* width) const override;
  double m = 1, l = 0, w = 0, ad = 0, as = 0, pd = 0, ps = 0, nrd = 0, nrs = 0, nrb = 0, nrg = 0;
  // Bit per value given on the instance, in the order L, W, AD, AS, PD, PS,
  // NRD, NRS.
  std::int32_t given = 0;
  double initial[3] = {0, 0, 0};  // VDS, VGS, VBS
  std::int32_t level = 1;
  std::int32_t drain = 0, gate = 0, source = 0, bulk = 0;
  std::int32_t innerDrain = 0, innerGate = 0, innerSource = 0, innerBody = 0;
  // BSIM3: the non-quasi-static charge node (0 when the mode is off), and
  // the modes given on the instance or taken from the model.
  std::int32_t chargeNode = 0;
  double nqsMode = 0, acNqsMode = 0;
  std::int32_t nqsGiven = 0;  // bit 1 NQSMOD, bit 2 ACNQSMOD given on the instance
  double scale = 1.0;
  std::int32_t mode = 1;
};

// Instance parameters of the BSIM4 template, in template order (OFF and
// IC aside).
enum Bsim4Instance : int {
  kB4L,
  kB4W,
  kB4NF,
  kB4SA,
  kB4SB,
  kB4SD,
  kB4SCA,
  kB4SCB,
  kB4SCC,
  kB4SC,
  kB4MIN,
  kB4AD,
  kB4AS,
  kB4PD,
  kB4PS,
  kB4NRD,
  kB4NRS,
  kB4TEMP,
  kB4RBDB,
  kB4RBSB,
  kB4RBPB,
  kB4RBPS,
  kB4RBPD,
  kB4DELVTO,
  kB4XGW,
  kB4NGCON,
  kB4TRNQSMOD,
  kB4ACNQSMOD,
  kB4RBODYMOD,
  kB4RGATEMOD,
  kB4GEOMOD,
  kB4RGEOMOD,
  kBsim4InstanceCount
};
// Instance parameters of the EKV template, in template order (OFF and IC
// aside).
enum EkvInstance : int {
  kEkvL,
  kEkvW,
  kEkvAD,
  kEkvAS,
  kEkvPD,
  kEkvPS,
  kEkvNRD,
  kEkvNRS,
  kEkvNRB,
  kEkvNRG,
  kEkvNP,
  kEkvM,
  kEkvNS,
  kEkvN,
  kEkvSCALE,
  kEkvGEO,
  kEkvTEMP,
  kEkvInstanceCount
};

// A BSIM4 or EKV MOSFET: the instance parameters of its template (a bit in
// `given` for each one given), the pins (drain, gate, source, bulk) and its
// serial number in the family. The model's own set-up adds what else it
// needs.
template <int Count>
class CInstanceMosfetRecord : public CDevice, public CGeneratedFields, public CSemiconductorInstance {
 public:
  std::int32_t serial = 0;  // the family's device count right after it was appended
  double values[Count] = {};
  std::uint64_t given = 0;
  double initial[3] = {0, 0, 0};
  std::int32_t pins[4] = {0, 0, 0, 0};
  double Value(int index, double fallback) const { return given >> index & 1 ? values[index] : fallback; }
};
// The operating point a BSIM4 evaluation leaves for display, by the names
// the device listing shows; the evaluation keeps them only while it loads,
// so they live in the record for the listings to read afterwards.
struct Bsim4OperatingPoint {
  double capbd = 0, capbs = 0;
  // Intrinsic capacitances: cXY is the charge at X by the voltage at Y.
  double cbb = 0, cbd = 0, cbg = 0, cbs = 0, cdb = 0, cdd = 0, cdg = 0, cds = 0, cgb = 0, cgd = 0, cgg = 0,
         cgs = 0, csb = 0, csd = 0, csg = 0, css = 0;
  double gds = 0, gm = 0, gmbs = 0;
  double ibd = 0, ibs = 0, id = 0, igb = 0, igcd = 0, igcs = 0, igd = 0, igidl = 0, igisl = 0, igs = 0,
         isub = 0;
  double qb = 0, gcrg = 0, qd = 0, qdef = 0, qg = 0, qs = 0, gtau = 0;
  double vbs = 0, vds = 0, vdsat = 0, vgs = 0, vth = 0;
};
// The terminal voltages of one BSIM4 evaluation in the n-channel sense,
// referred to the internal source, with the charge deficit of the
// non-quasi-static model. A device keeps three sets: the present one, the
// one at the last accepted solution and the one before it.
struct Bsim4Voltages {
  double vbd = 0, vbs = 0, vgs = 0, vds = 0, vdbs = 0, vdbd = 0, vsbs = 0, vges = 0, vgms = 0, vses = 0,
         vdes = 0, qdef = 0;
};
// What the last BSIM4 evaluation of a device leaves for the next load (its
// bypass prediction and limiting), the stamps and the small-signal pass.
struct Bsim4Evaluation {
  double Idtot = 0, ueff = 0, thetavth = 0, von = 0, vdsat = 0, qgdo = 0, qgso = 0;
  double Vgsteff = 0, vgs_eff = 0, vgd_eff = 0, dvgs_eff_dvg = 0, dvgd_eff_dvg = 0, Vdseff = 0, Abulk = 0,
         EsatL = 0, AbovVgst2Vtm = 0, qinv = 0;
  double cd = 0, cbs = 0, cbd = 0, csub = 0, Igidl = 0, Igisl = 0, gm = 0, gds = 0, gmbs = 0, gbd = 0, gbs = 0,
         noiGd0 = 0, Coxeff = 0, gbbs = 0, gbgs = 0, gbds = 0;
  double ggidld = 0, ggidlg = 0, ggidls = 0, ggidlb = 0, ggisld = 0, ggislg = 0, ggisls = 0, ggislb = 0;
  double Igcs = 0, gIgcsg = 0, gIgcsd = 0, gIgcss = 0, gIgcsb = 0, Igcd = 0, gIgcdg = 0, gIgcdd = 0, gIgcds = 0,
         gIgcdb = 0, Igs = 0, gIgsg = 0, gIgss = 0, Igd = 0, gIgdg = 0, gIgdd = 0, Igb = 0, gIgbg = 0, gIgbd = 0,
         gIgbs = 0, gIgbb = 0;
  double grdsw = 0, IdovVds = 0, gcrg = 0, gcrgd = 0, gcrgg = 0, gcrgs = 0, gcrgb = 0;
  double gstot = 0, gstotd = 0, gstotg = 0, gstots = 0, gstotb = 0, gdtot = 0, gdtotd = 0, gdtotg = 0,
         gdtots = 0, gdtotb = 0;
  double cggb = 0, cgdb = 0, cgsb = 0, cbgb = 0, cbdb = 0, cbsb = 0, cdgb = 0, cddb = 0, cdsb = 0, csgb = 0,
         csdb = 0, cssb = 0, cgbb = 0, cdbb = 0, csbb = 0, cbbb = 0, capbd = 0, capbs = 0;
  double cqgb = 0, cqdb = 0, cqsb = 0, cqbb = 0;
  double qgate = 0, qbulk = 0, qdrn = 0, qsrc = 0, qchqs = 0, taunet = 0, gtau = 0, gtg = 0, gtd = 0, gts = 0,
         gtb = 0;
  // Display values: dissipated power, the charge-storage sum, and the
  // status (4 when the power exceeds the rating).
  double dissipated = 0, stored = 0;
  std::int32_t status = 0;
};
// The size-dependent values the temperature update derives for one BSIM4
// device beyond its binned set, in the order the evaluation groups them.
// Recomputed whole on every update; never shared between devices.
struct Bsim4SizeValues {
  double wdrawn = 0, ldrawn = 0, nf = 0;
  double vbi = 0, litl = 0;  // junction built-in potential, drain-field length
  double sqrtPhi = 0, phis3 = 0, xdep0 = 0, sqrtXdep0 = 0;
  double rsw = 0, rdw = 0, rswmin = 0, rdwmin = 0;  // at temperature, per width
  double tfactor = 0;                               // source-end velocity factor
  // Layout stress: mobility factor, threshold factor, mobility factor at
  // temperature, reference ratio, inverse reference diffusion distance.
  double ku0 = 0, kvth0 = 0, ku0temp = 0, rhoRef = 0, invOdRef = 0;
  double dw = 0, dl = 0, dwc = 0, dlc = 0, dwj = 0, abulkCVfactor = 0;
  double cgso = 0, cgdo = 0, cgbo = 0, u0temp = 0;
  double theta0vb0 = 0, thetaRout = 0, mstar = 0, vgsteffVth = 0, mstarcv = 0, voffcbn = 0, voffcbncv = 0;
  double vfbsd = 0, cdep0 = 0, toxRatio = 0, aechvb = 0, bechvb = 0, toxRatioEdge = 0, aechvbEdgeS = 0,
         aechvbEdgeD = 0, bechvbEdge = 0, ldeb = 0, k1ox = 0, vfbzbfactor = 0, dvtp2factor = 0;
};
// One junction's limiting points: forward and reverse voltage, breakdown
// factor, forward and reverse slope, current at each point.
struct Bsim4JunctionLimits {
  double vjmFwd = 0, vjmRev = 0, xExpBV = 0, slopeFwd = 0, slopeRev = 0, ivjmFwd = 0, ivjmRev = 0;
};
// A BSIM4 MOSFET. Beyond the instance values of its template it keeps what
// the set-up and the temperature update derive for this one device, which
// the model check and the evaluation read. A new record is all zeros: no
// value given, every selector 0, no internal node.
class CBSim4Device : public CInstanceMosfetRecord<kBsim4InstanceCount> {
 public:
  bool DrawnSize(double* length, double* width) const override;
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  // The external nodes are the pins: drain, gate, source, bulk.
  std::int32_t& dNode() { return pins[0]; }
  std::int32_t& gNodeExt() { return pins[1]; }
  std::int32_t& sNode() { return pins[2]; }
  std::int32_t& bNode() { return pins[3]; }
  // Internal nodes made by the defaults of the build pass (0 until made);
  // one not needed holds its external node's number (the charge node 0).
  std::int32_t dNodePrime = 0, sNodePrime = 0, gNodePrime = 0, gNodeMid = 0, dbNode = 0, bNodePrime = 0,
               sbNode = 0, qNode = 0;
  // Series conductances of the source and drain diffusions.
  double sourceConductance = 0, drainConductance = 0;
  // Values the layout-stress model adjusts for this device: mobility and
  // saturation velocity at the device temperature, threshold and flat-band
  // terms, ETA0.
  double u0temp = 0, vsattemp = 0, vth0 = 0, vfb = 0, vfbzb = 0, k2 = 0, k2ox = 0, eta0 = 0;
  // The binned saturation velocity at the device temperature, before the
  // layout-stress factor.
  double binnedVsatTemp = 0;
  std::int32_t mode = 0;  // +1 normal, -1 drain and source exchanged
  // Selectors as the device uses them, and MIN.
  std::int32_t trnqsMod = 0, acnqsMod = 0, rbodyMod = 0, rgateMod = 0, geoMod = 0, rgeoMod = 0, min = 0;
  // Bit 0 TRNQSMOD, 1 ACNQSMOD, 2 RBODYMOD, 3 RGATEMOD, 4 GEOMOD, 5 RGEOMOD
  // given on the device line.
  std::uint32_t selectorGiven = 0;
  // The binned set: each binnable parameter at this device's size and
  // temperature (in the order of kBsim4BinnedRows), then the size values.
  double binned[kBsim4BinnedCount] = {};
  double leff = 0, weff = 0, leffCV = 0, weffCV = 0, weffCJ = 0;
  // Surface potential, the source/drain resistance at the device
  // temperature and its minimum, the working LC of the evaluation.
  double phi = 0, rds = 0, rdswmin = 0, lc = 0;
  // The thermal voltage of junction-voltage limiting (NFACTOR times kT/q).
  double vtmJunction = 0;
  double cgso = 0, cgdo = 0;
  // Body conductances: source-side body to bulk, drain-side body to bulk,
  // internal bulk to bulk, source-side and drain-side body to internal bulk.
  double grbsb = 0, grbdb = 0, grbpb = 0, grbps = 0, grbpd = 0;
  double gateConductance = 0;
  double pseff = 0, pdeff = 0, aseff = 0, adeff = 0;
  Bsim4JunctionLimits sourceLimits, drainLimits;
  // Threshold set after stress, well proximity and DELVTO.
  double vtfbphi1 = 0, vtfbphi2 = 0, vbsc = 0;
  double nstar = 0;  // inversion-charge constant of flicker noise
  // Trap-assisted tunnelling reverse saturation currents: source and drain
  // area, sidewall and gate-edge sidewall.
  double sjctTempRevSatCur = 0, djctTempRevSatCur = 0, sswTempRevSatCur = 0, dswTempRevSatCur = 0,
         sswgTempRevSatCur = 0, dswgTempRevSatCur = 0;
  Bsim4SizeValues size;
  // Noise-source indices, -1 until registered: drain, source and gate
  // resistances, the noise analysis' own slot, the five body resistances
  // (source-side and drain-side body to internal bulk, bulk to internal
  // bulk, source-side and drain-side body to bulk), the gate-source,
  // gate-drain and gate-bulk shot sources, channel thermal, flicker.
  std::int32_t noiseIndex[14] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  Bsim4OperatingPoint operatingPoint;
  // The load's working values and its voltage history.
  Bsim4Evaluation eval;
  Bsim4Voltages present, accepted, older;

  double& Binned(int row) { return binned[Bsim4BinnedSlot(row)]; }
  double Binned(int row) const { return binned[Bsim4BinnedSlot(row)]; }
};
// Its noise sources (drain, source, gate and bulk resistances, channel
// thermal, flicker) are kept with the small-signal fields, where the noise
// report finds them; the value pass writes none of the power fields.
class CEkvRecord : public CInstanceMosfetRecord<kEkvInstanceCount>,
                   public EkvPreparedFields,
                   public SmallSignalFields {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  void ExpressionTerminals(RecordTerminals& terminals) const override;
};

}  // namespace orvx
