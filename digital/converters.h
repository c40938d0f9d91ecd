// The digital side of the converter primitives. An ADC quantizes an analog
// input against its reference on a rising edge of its convert input and
// schedules its status, data and over-range outputs with its model's
// delays; a DAC sums its digital inputs with binary weights (in half steps
// of the reference, an 'X' input counting half its bit), which the analog
// DAC load turns into a ramped output voltage.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/devices/device.h"

namespace orvx {

class CThread;
class CDacRecord;
class DigitalNetwork;

// Converters wider than this are refused: their codes and sums must fit
// the engine's integers.
inline constexpr int kMaxConverterBits = 30;

// One analog-to-digital converter ("ADC" family).
class AdcDevice : public CDevice {
 public:
  std::int32_t inputNode = 0, referenceNode = 0, groundNode = 0;  // analog
  std::int32_t statusNode = 0, overRangeNode = 0;                 // digital
  std::int32_t bitCount = 0;
  std::int32_t gate = 0;                // its first pin is the convert input
  std::vector<std::int32_t> dataNodes;  // entry i carries bit i of the code
  std::int32_t code = 0, previousCode = 0;
  std::int32_t selector = 2;  // delay selector: 1 minimum, 2 typical, 3 maximum
  // Set by a rising edge of the convert input; cleared when converted.
  std::int32_t convert = 0;
};

// The code of a conversion: the input voltage against the span, rounded,
// clamped to 0 .. 2^bits - 1 (*overRange set by a clamp); all ones when
// the span is 0.
std::int32_t AdcCode(double input, double span, int bits, bool* overRange);
// The convert flag of the ADC of `gate` from the settled levels of its
// convert input now and at the previous time point.
void AdcConvertEdge(CThread& t, int gate);
// Every ADC in the operating point, else those whose convert flag is set,
// converts; then the digital evaluation of the nodes written. 0 or its code.
int EvaluateAdc(CThread& t);
// A conversion's output changes (written at once in the operating point).
int ScheduleAdcOutputs(CThread& t, AdcDevice& adc, bool changed, bool overRange);
// Run start: on a fresh start every code is 0. 15055 for a converter
// wider than kMaxConverterBits.
int InitAdc(CThread& t, int freshStart);

// The DAC's input sum from its inputs' present levels.
std::int64_t DacInputSum(const DigitalNetwork& net, const CDacRecord& dac);
// After a digital-to-analog node changed (and in the operating point):
// marks InterfaceChanged when a sum moved; in the operating point the sums
// are taken at once. 0.
int DacInputsChanged(CThread& t);
// The code the analog load of a DAC takes in the operating point: its
// input sum (nothing without a digital network).
void RefreshDacCode(CThread& t, CDacRecord& dac);
// At an accepted point (and in the operating point): each DAC whose sum
// moved starts a new ramp, and a breakpoint is placed where the ramp ends.
// 0 or the breakpoint's failure code.
int EvaluateDac(CThread& t);
// A rejected point: every DAC change made after `time` is undone.
void UndoDac(CThread& t, double time);
// Run start: on a fresh start the sums are 0 and the change times the
// last accepted time; a run that continues moves later change times back
// by the run's end time. 15055 for a converter wider than the limit.
int InitDac(CThread& t, int freshStart);

}  // namespace orvx
