// Stimulus generators: the command language of STIM parts, the stimulus
// files of FSTIM parts, the value encodings both share, and the playback
// that turns a generator's commands into the digital events of a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/live_states.h"

namespace orvx {

class CThread;
class DigitalNetwork;
struct DrawingItem;

// Component types of the parts that drive their outputs from a stimulus.
inline constexpr int kTypeStim = 117, kTypeFileStim = 124, kTypeDigitalState = 130;  // kTypeDigitalSwitch: live_states.h

// Flag bits of a command.
inline constexpr std::uint16_t kStimRelative = 0x0001;
inline constexpr std::uint16_t kStimAbsolute = 0x0002;
inline constexpr std::uint16_t kStimGoto = 0x0004;
inline constexpr std::uint16_t kStimUntilLe = 0x0008;
inline constexpr std::uint16_t kStimUntilLt = 0x0010;
inline constexpr std::uint16_t kStimUntilGt = 0x0020;
inline constexpr std::uint16_t kStimUntilGe = 0x0040;
inline constexpr std::uint16_t kStimDecr = 0x0080;
inline constexpr std::uint16_t kStimIncr = 0x0100;
inline constexpr std::uint16_t kStimRepeat = 0x0200;
inline constexpr std::uint16_t kStimEndRepeat = 0x0400;
inline constexpr std::uint16_t kStimUntilMask = kStimUntilLe | kStimUntilLt | kStimUntilGt | kStimUntilGe;

// Limits of the language and the files.
inline constexpr int kMaxStimLabels = 50;
inline constexpr int kMaxStimNesting = 20;
inline constexpr int kMaxStimWidth = 32;
inline constexpr int kMaxFileStimSignals = 256;
inline constexpr std::size_t kMaxStimValueCopy = 99;
inline constexpr int kMaxStimFileLine = 500;

struct StimulusCommand {
  double time = 0;     // seconds: a step after the previous command, or from the base
  double firedAt = 0;  // when playback last applied it
  std::string value;   // the expanded bit string; empty for none
  int count = 0;       // REPEAT and GOTO ... n TIMES; -1 forever
  int remaining = 0;
  std::uint16_t flags = 0;
  int target = 0;  // GOTO: the command after its label; REPEAT/ENDREPEAT: each other
  bool IsValueCommand() const {
    return !(flags & (kStimGoto | kStimRepeat | kStimEndRepeat | kStimIncr | kStimDecr));
  }
};

struct StimulusGenerator {
  std::string format;  // one digit '1', '3' or '4' per value character
  std::vector<StimulusCommand> commands;
  int width = 0;
  std::vector<int> pinBit;  // per output pin, its position in the bit string
  std::string fileName;     // the resolved stimulus file (file stimuli only)
  DrawingItem* component = nullptr;
};

// The stimulus generators of a context, in the order of their gates.
struct StimulusTable {
  std::vector<StimulusGenerator> generators;
};
StimulusTable& StimulusGeneratorsOf(CThread& context);
void FreeStimulusGenerators(CThread& context);

// ---- values
// The width of a format: the sum of its digits; -1 for an invalid digit,
// 0 for none.
int StimulusFormatWidth(std::string_view format);
// Whether each character of the value is allowed for its format digit and
// the lengths agree.
bool StimulusValueFits(std::string_view value, std::string_view format);
// The bit string of a value: octal and hexadecimal digits give their bits,
// most significant first; any other character is repeated over the digit.
std::string ExpandStimulusValue(std::string_view value, std::string_view format);
// "RND" becomes one '?' per format digit (and marks the context's stimulus
// random); 1 when the value then suits the generator, else message 13192
// is reported and the result is 0.
int CheckStimulusValue(CThread& context, std::string& value, int generator, DrawingItem* component);

// ---- building generators (0, 15002, or 15055 after a report)
// From command text, for STIM (COMMAND and FORMAT), DIGITAL SWITCH ("0 1",
// "1") and DIGITAL STATE ("0 value", "1"); `pinCount` outputs.
int GetStim(CThread& context, DrawingItem* component, int pinCount, std::string_view command,
            std::string_view format);
// From a stimulus file, for FSTIM: `pinNodeNames` are the names of the
// digital nodes at the part's output pins, in pin order.
int ReadStimulusFile(CThread& context, DrawingItem* component, const std::vector<std::string>& pinNodeNames,
                     std::string_view fileName, std::string_view signalNames);

// ---- playback
// The preference "Excessive Source Points Warning" is the breakpoints'.
// Plays every generator of the context into its event list (timed runs)
// or sets the initial node states (AC, DC sweep, stability). 0, 15056 when
// stopped, 15055 after a report, 15002, or AddBreakpoint's code.
int DoStim(CThread& context);
// A digital switch flipped during a run: its output node takes the level
// word from the context's present time on (rounded to the nearest digital
// step; the next step when that one is settled already), driven by the
// switch's gate at `strength` both ways; what the switch was still to drive
// from then on is dropped. False when
// the context's network has no gate for the part, the time lies outside
// the run, or the run keeps no events (AC, DC sweep, stability).
bool ScheduleDigitalSwitchEvent(CThread& context, const DrawingItem* part, int word, int strength);
// Bits of a text as a number: the leftmost character is bit width-1; '1'
// is a one, '?' a random bit, anything else zero.
std::uint32_t StimulusBitsValue(CThread& context, std::string_view bits, int width, bool draw);
// The low `width` bits of a number as '0'/'1', most significant first.
std::string StoreStimulusBits(std::uint32_t number, int width);
bool IsBinaryPattern(std::string_view text);

}  // namespace orvx
