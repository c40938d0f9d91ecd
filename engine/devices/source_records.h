// Records of the independent sources, switches, lines, probes and display
// parts that component expansion creates, with the fields generation
// writes. Like expansion_records.h, the families extend them with their
// working fields; generation only relies on what is here.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/record_bases.h"
#include "engine/devices/source_point_table.h"
#include "engine/devices/tolerance_record.h"
#include "engine/devices/valued_device.h"  // CDeviceOutputs

namespace orvx {

struct LoadContext;

// Field indexes of a source value: the transient parameters 0 to 6 (for a
// piece-wise linear function 0 is its keyword), then DC, AC magnitude and
// AC phase.
inline constexpr int kSourceFieldDc = 7;
inline constexpr int kSourceFieldAcMagnitude = 8;
inline constexpr int kSourceFieldAcPhase = 9;
inline constexpr int kSourceFieldCount = 10;
inline constexpr int kSourceParameterSlots = 8;

// Kinds of a piece-wise linear entry.
inline constexpr std::int32_t kPwlRepeatStart = 1;
inline constexpr std::int32_t kPwlRepeatEnd = 2;
inline constexpr std::int32_t kPwlPoint = 3;
inline constexpr std::int32_t kPwlForever = -1;

// One entry of a piece-wise linear function: a point (its time and the
// value's text, evaluated by the run), or the start of a repeat block (its
// count, -1 for FOREVER) or its end.
struct PwlEntry {
  double time = 0;  // the point's time, or the repeat count
  std::string valueText;
  std::int32_t kind = kPwlPoint;
  std::int32_t repeatCount = 0;
};

// What a source's value text describes: DC, AC and one transient function
// (kinds in engine/run/source_value_text.h) with its parameters, the nominal
// copies a run restores, the piece-wise linear form and a tolerance per
// field.
struct SourceDescription {
  std::int32_t transientType = 0;
  double dc = 0;
  double dcCopy = 0;  // the DC value's second slot
  std::int32_t dcGiven = 0;
  double parameters[kSourceParameterSlots] = {};
  std::int32_t parameterCount = 0;
  double acMagnitude = 0, acPhase = 0;
  std::int32_t nominal = 0;  // the nominal copies below are set
  double nominalParameters[kSourceParameterSlots] = {};
  double nominalDc = 0, nominalAcMagnitude = 0, nominalAcPhase = 0;
  // Piece-wise linear.
  double timeScale = 1.0, valueScale = 1.0;
  std::int32_t noBreakpoints = 0;
  std::string trigger;
  std::vector<PwlEntry> points;
  std::int32_t repeatDepth = 0;  // the deepest nesting of repeat blocks
  std::vector<std::int32_t> repeatCounters, repeatStarts;
  std::vector<double> repeatTimes;
  ToleranceRecord tolerances[kSourceFieldCount];
};

// A SPICE source with its value description (auxiliary zero-volt sources
// are plain CSpiceSourceRecords).
class CIndependentSourceRecord : public CSpiceSourceRecord {
 public:
  double* SweptCell(SweptSource source) override;
  CIndependentSourceRecord* AsIndependentSource() override { return this; }
  SourceDescription description;
  // What a run builds of a PWL or NOISE function: the table (its times also
  // serve as breakpoints), the lookup cursor and the trigger state.
  SourcePointTable table;
  std::vector<double> tableValues;
  std::int32_t cursor = 0;
  double triggerTime = 0;
  std::int32_t triggerLatched = 0;
  double triggerLast = 0;  // the trigger's last value, for its convergence test
  // The PWL trigger compiled at generation; triggered when it has
  // sub-expressions the run evaluates.
  RecordExpression triggerExpression;
  std::int32_t triggered = 0;
};

// Pulse and sine sources of the schematic: their model gives the waveform.
// Both drive a branch: node1 is the plus node (for a sine source with RS its
// internal node), node2 the minus node.
class CPulseSourceRecord : public CTwoTerminalDevice, public CGeneratedFields, public CBranchRecord {
 public:
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  double* SweptCell(SweptSource source) override;
  double value = 0;
};
class CSineSourceRecord : public CTwoTerminalDevice, public CGeneratedFields, public CBranchRecord {
 public:
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  double* SweptCell(SweptSource source) override;
  CDevice* seriesResistor = nullptr;  // RS of the model, when not zero
  double value = 0;
};

// The analog output of a digital-to-analog converter: the digital side
// writes the codes (in half steps of the reference), the family ramps the
// output between them. Its model gives the minimum, typical and maximum
// switching times.
class CDacRecord : public CDevice, public CGeneratedFields, public CBranchRecord {
 public:
  std::int32_t output = 0, reference = 0, ground = 0;
  std::int32_t bitCount = 0;
  std::vector<std::int32_t> inputs;  // most significant first
  double lastChange = 0;             // time of the last code change
  double previousCode = 0, newCode = 0;
  std::int32_t selector = 2;  // 1 minimum, 2 typical, 3 maximum switching time
  double outputValue = 0;     // the output of the last load
  // The digital side: the DAC's gate (below 1: none) and what a rejected
  // time point restores (the codes and the change time before the last
  // change).
  std::int32_t gate = 0;
  double codeBeforeChange = 0, previousCodeBeforeChange = 0, previousChange = 0;
};

// The ENABLE_EXPR of a source that plays a file: the compiled expression
// (none: the source always plays), its value at the last test, and whether
// the run must test it inside Newton iterations too (generation sets it when
// the expression reads the circuit).
struct SourceEnableExpr {
  RecordExpression expression;
  double lastValue = 0;
  std::int32_t refresh = 0;
  // 3 and *value 0 when there is no expression or it fails; otherwise
  // *value and 1 when it is not 0, 0 when it is 0.
  int Evaluate(double* value) const;
  // In transient-type runs with an expression: 1 enabled, 0 disabled (a
  // failing expression counts as enabled, 3); 3 elsewhere. On the first
  // Newton iteration, and when the value moved by more than RELTOL times
  // the larger magnitude plus VNTOL (tolerance kind 30; other kinds ABSTOL),
  // one more device of the context has not converged.
  int CheckInIteration(LoadContext& context, int toleranceKind);
};

// A source that plays a file: a user file of points or a WAV file.
class CUserSourceRecord : public CTwoTerminalDevice, public CGeneratedFields {
 public:
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  std::string fileName;
  std::string expression;        // user source: the name (label) of the waveform in the file
  std::string enableExpression;  // "1" when the part gives none
  std::int32_t repeat = 0;       // -1 plays for ever
  std::int32_t channel = 0;      // WAV only
  double scale = 1.0;            // WAV only
  SourceEnableExpr enable;       // enableExpression compiled at generation
};

// The run's side of both file sources: the lookup position, repetitions
// and enable state of the stored waveform, and the value the load stamps.
// Their branch current is the unknown `branch`.
class CWaveUserSource : public CUserSourceRecord, public CBranchRecord {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  double* SweptCell(SweptSource source) override;
  std::int32_t pointCount = 0;
  std::int32_t searchIndex = 0;   // the segment where the next lookup starts
  std::int32_t segmentIndex = 0;  // the segment the last lookup found
  double periodOffset = 0;        // the periods already played
  double value = 0;               // what the load stamps
  double startValue = 0;          // the sweep value at which the waveform starts
  std::int32_t repetitions = 0;
  std::int32_t triggered = 0;
  double acValue[2] = {0, 0};  // the AC value of the latest small-signal pass
  double current = 0;          // the branch current, when it is kept
};

// A user source: one waveform of a user waveform file (main X, complex Y);
// against another main variable than the run's it holds a single value.
class CUserFileSource : public CWaveUserSource {
 public:
  std::vector<double> mainX;
  std::vector<double> y;  // real, imaginary per point
  std::int32_t singleValue = 0;
};

// A WAV source: one channel of a WAV file, in volts at full scale times
// `scale`, at the sample times.
class CWavFileSource : public CWaveUserSource {
 public:
  std::vector<double> times;
  std::vector<double> samples;
  // Sizes both arrays for n points; 0 or 15002 when they cannot be had.
  int AllocSamples(std::int64_t n);
};

// S (4 pins) and W (2 pins) switches: CSwitchSWRecord with a name for the
// relay that owns its contact switch.
class CSWSwitchRecord : public CSwitchSWRecord, public CGeneratedFields {};

// Sample and hold: the input and sample expressions (texts in the base's
// expressions 0 and 1), the period when one is given, the precision.
class CSampleHoldRecord : public CSampleHoldRecordBase, public CGeneratedFields, public CBranchRecord {
 public:
  double period = 0;
  std::int32_t periodGiven = 0;
  double precision = 1e-4;
  // The value driven now and at the last accepted time point; whether the
  // present load pass found the time inside a sampling window.
  double held = 0, acceptedHeld = 0;
  std::int32_t sampleNow = 0;
  ControlledSourceReport reported;
};

// A timer: four pins, its three reporting sources and the input expression
// (the text of the record's expression).
class CTimerRecord : public CDevice, public CValueExpressionRecord, public CGeneratedFields {
 public:
  CRPNHeader* HeldExpression(int place) const override { return ValueExpressionAt(place); }
  std::int32_t pins[4] = {};
  CDevice* elapsedTime = nullptr;
  CDevice* count = nullptr;
  CDevice* lastTime = nullptr;
  double elapsedScale = 0, increment = 0, initial = 0, minimum = 0, maximum = 0;
  // The present count; 1 after an event until the input falls back (the
  // last good input value decides when its evaluation fails).
  double countValue = 0;
  std::int32_t triggered = 0;
  double lastInput = 0;
};

// One point of an ideal line's wave history: the waves that left port 1
// and port 2 (port voltage plus Z times port current) at `time`.
struct WavePoint {
  double time = 0;
  double wave1 = 0;
  double wave2 = 0;
};

// An ideal line: the instance values (those given override the model's),
// pins in the order 2, 1, 4, 3 (port 1 plus and minus, port 2 plus and
// minus) and the two internal nodes. The branches (CBranchRecord::branch,
// branch2) are the currents of the two delayed-wave sources; the rest is
// the family's working state (devices/tline).
class CIdealLineRecord : public CLineRecordBase,
                         public CGeneratedFields,
                         public CBranchRecord,
                         public CDeviceOutputs {
 public:
  double zo = 0, td = 0, f = 0, nl = 0;
  std::int32_t zoGiven = 0, tdGiven = 0, fGiven = 0, nlGiven = 0;
  std::int32_t pins[4] = {};
  std::int32_t leftInner = 0, rightInner = 0;
  double delayed1 = 0, delayed2 = 0;  // source values of this time point
  std::deque<WavePoint> history;      // time-ordered
  double lastWave1 = 0, lastSlope1 = 0, lastWave2 = 0, lastSlope2 = 0;
  double current2 = 0;  // second port's current
};

// A lossy line: length; R, L, G and C each a value and, when the part gives
// one, an expression text (parameters[i].expression.text of the base); pins
// 1 to 4.
inline constexpr int kLineR = 0, kLineL = 1, kLineG = 2, kLineC = 3;
class CLossyLineRecord : public CLossyLineRecordBase, public CGeneratedFields, public CBranchRecord {
 public:
  double length = 0;
  std::int32_t lengthGiven = 0;
  double values[4] = {};
  std::int32_t pins[4] = {};
  // The lossy lines of one model in family order: the first of them, and
  // the next one.
  CLossyLineRecord* firstOnModel = nullptr;
  CLossyLineRecord* nextOnModel = nullptr;
  // The family's working state (devices/ltra): the history terms of the two
  // branch equations, the port values at the start of the transient run,
  // and port 1 voltage and current and port 2 voltage and current at every
  // stored time point (capacity + 1 entries each).
  double input1 = 0, input2 = 0;
  double initialV1 = 0, initialI1 = 0, initialV2 = 0, initialI2 = 0;
  std::vector<double> v1, i1, v2, i2;
  std::size_t historyCapacity = 0;
  // The element layout reserved in each matrix the line was set up in (its
  // handle list; DC layout or the line kind's own): a load walks what the
  // set-up reserved, whatever the analysis mode says by then.
  struct ReservedLayout {
    const void* handles = nullptr;
    bool dc = false;
  };
  ReservedLayout reserved[2];
};

// The loop-gain probe: pins 1 and 2, the injection node and its sources.
class CLoopGainProbeRecord : public CDevice, public CGeneratedFields {
 public:
  CLoopGainProbeRecord* AsLoopGainProbeRecord() override { return this; }
  std::int32_t pin1 = 0, pin2 = 0;
  std::int32_t injectionNode = 0;
  CDevice* voltageInjection = nullptr;
  CDevice* currentInjection = nullptr;
  CDevice* sense = nullptr;
  std::int32_t active = 0;
};

// Display parts: each keeps its pins, the values it is drawn from and the
// zero-volt sources whose currents it reads.
class CTrafficLightRecord;
class CAnalogLedRecord;
class CRelayRecord;

class CDisplayRecord : public CDevice, public CGeneratedFields {
 public:
  const CDisplayRecord* AsDisplayRecord() const override { return this; }
  // The display as one of the kinds whose own values its live state shows;
  // null for any other kind.
  virtual const CTrafficLightRecord* AsTrafficLight() const { return nullptr; }
  virtual const CAnalogLedRecord* AsAnalogLed() const { return nullptr; }
  virtual const CRelayRecord* AsRelay() const { return nullptr; }
  std::int32_t pins[7] = {};
  double low = 0, high = 0;
  CDevice* sense[3] = {};
};

class CRelayRecord : public CDisplayRecord {
 public:
  const CRelayRecord* AsRelay() const override { return this; }
  double lin = 0, ion = 0, ioff = 0, ron = 0, roff = 0, rin = 0;
  std::int32_t bidirectional = 0;
  CDevice* coil = nullptr;
  CDevice* contact = nullptr;
};

class CMotorRecord : public CDisplayRecord {
 public:
  CDevice* winding[2] = {};  // resistor, inductor
  CDevice* speed = nullptr;  // the function source "NFVVelocity"
};

// SPST, SPDT and DPST switches: contact resistors and shunts.
class CAnimatedSwitchRecord : public CDisplayRecord {
 public:
  CDevice* contacts[2] = {};
  CDevice* shunts[3] = {};
};

class CTrafficLightRecord : public CDisplayRecord {
 public:
  const CTrafficLightRecord* AsTrafficLight() const override { return this; }
  double turnOnVoltage = 0;
  CDevice* lamps[3] = {};
};

class CAnalogLedRecord : public CDisplayRecord {
 public:
  const CAnalogLedRecord* AsAnalogLed() const override { return this; }
  // Its diode carries at least the colour's turn-on current (false without
  // a diode).
  bool Lit() const;
  double litVoltage = 0, litCurrent = 0;
  CDevice* diode = nullptr;
  std::string colourName;
  std::string colourRef;
};

// Where a controlled source of the function, table, frequency-table,
// Laplace or sample-and-hold families keeps its current and generated
// power; null for other records.
ControlledSourceReport* SourceReportOf(CDevice* device);

}  // namespace orvx
