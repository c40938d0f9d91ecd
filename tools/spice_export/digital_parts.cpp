/*
 * Turns one digital part into SPICE netlist text appended to the caller's line. The part's
 * effective type selects a layout: usually the name, the primitive with its sizes, the power,
 * ground and pin nodes, then "+" continuation lines with models, options and any body text. The
 * helpers append in the order they are called, so their sequence is the syntax of the statement. A
 * type without a layout returns false and appends nothing.
 */
#include "tools/spice_export/digital_parts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/spice_part_names.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/spice_names.h"

namespace orvx {

namespace {

// Standard attributes of digital parts.
constexpr AttributeId kTimingModel = 6, kIoModel = 7, kMinTypMaxDelay = 8, kIoLevel = 9, kPowerNode = 10,
                      kGroundNode = 11, kFormat = 12, kCommand = 13, kTimeStep = 14, kLogic = 15, kPinDelay = 16,
                      kConstraint = 17, kData = 18, kSigNames = 30, kInputSpec = 35;

// These are effective type numbers. The types between kDac and kPullUp have no names here and
// appear as plain numbers in Write, while kFirstPla to kLastPla is an inclusive range.
enum : int {
  kDigitalInput = 54, kDigitalOutput = 55, kAdc = 56, kDac = 57, kPullUp = 98, kPullDown = 99, kDelayLine = 100,
  kFirstPla = 101, kLastPla = 112, kStim = 117, kLogicExp = 120, kPinDly = 121, kConstraintRow = 122,
  kFileStim = 124, kDigitalSwitch = 128, kDigitalState = 130,
};

// Null and all-blank text both come back empty, so one empty test in the callers covers an
// attribute that is absent or blank.
std::string Trimmed(const char* text) {
  std::string value = text ? text : "";
  std::size_t a = 0, b = value.size();
  while (a < b && std::isspace(static_cast<unsigned char>(value[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(value[b - 1]))) --b;
  return value.substr(a, b - a);
}

std::string Attribute(const ComponentItem& part, AttributeId id) { return Trimmed(GetAttributeText(&part, id)); }

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::string PinNode(CThread& context, const ComponentItem& part, int pin, int group, int dialect) {
  // A pin without a node is written as node 0, the SPICE ground, which keeps the number of nodes
  // in the statement right.
  if (!part.nodes || pin < 0 || pin >= part.nodeCount) return "0";
  return ExportNodeName(context, part.nodes[pin], group, dialect, true);
}

std::string PinName(const ComponentItem& part, int pin) {
  return part.definition ? part.definition->GetPinName(pin) : std::string();
}

// The definition's count is preferred; without a definition the pin count falls back on the nodes,
// but the input count is 0.
int PinCount(const ComponentItem& part) { return part.definition ? part.definition->PinCount() : part.nodeCount; }
int InputCount(const ComponentItem& part) { return part.definition ? part.definition->inputPins : 0; }

// Pins whose names start with the letter (either case).
int PinsStartingWith(const ComponentItem& part, char letter) {
  int count = 0;
  for (int pin = 0; pin < PinCount(part); ++pin) {
    const std::string name = PinName(part, pin);
    // Only the pin name is folded, so the letter must be passed in lower case.
    if (!name.empty() && std::tolower(static_cast<unsigned char>(name[0])) == letter) ++count;
  }
  return count;
}

// Lives for one part and holds references only, so the line, the part and the context must outlive
// it.
class DigitalWriter {
 public:
  DigitalWriter(CThread& context, std::string& line, const ComponentItem& part, int group, int dialect)
      : context_(context), line_(line), part_(part), group_(group), dialect_(dialect) {}

  void Name() { line_ += SpiceNameOfItem(&part_) + " "; }

  // An empty attribute takes the fallback node, and a name that resolves to node number 0 is
  // written as "0" instead of by its name.
  void PowerNode(AttributeId id, const char* fallback) {
    const std::string node = Attribute(part_, id);
    if (node.empty()) line_ += std::string(fallback) + " ";
    else if (context_.FindNodeNumber(node.c_str(), group_, 0) == 0) line_ += "0 ";
    else line_ += node + " ";
  }

  void Nodes() {
    PowerNode(kPowerNode, "$G_DPWR");
    PowerNode(kGroundNode, "$G_DGND");
    for (int pin = 0; part_.nodes && pin < part_.nodeCount; ++pin)
      line_ += " " + PinNode(context_, part_, pin, group_, dialect_);
    // The node list ends its line, so whatever follows has to start with "+".
    line_ += '\n';
  }

  // Pass true after Nodes, which has ended the line; the digital input and output pass false
  // because their models stay on the statement's own line.
  void Models(bool continuation) {
    if (continuation) line_ += "+ ";
    const int type = context_.GetEffectiveType(&part_);
    const ComponentTypeEntry& row = ComponentTypeRow(type);
    bool timing = false;
    // A timing model is written only for types that have a model type and list the timing
    // attribute among their defaults.
    for (const std::int64_t id : row.defaultAttributes) timing = timing || id == static_cast<std::int64_t>(kTimingModel);
    if (row.modelType >= 0 && timing) {
      const std::string model = Attribute(part_, kTimingModel);
      line_ += (model.empty() ? std::string("Model") : model) + " ";
    }
    const std::string io = Attribute(part_, kIoModel);
    line_ += io.empty() ? std::string("IO_STD") : io;
  }

  // The attribute read through the section's definitions, when there are
  // any; its own text otherwise or when the definitions fail on it.
  std::string Defined(AttributeId id) {
    if (!context_.definitions) return Attribute(part_, id);
    int result = 0;
    std::string value = GetPartAttribute(context_, &part_, id, &result);
    return result == 0 ? Trimmed(value.c_str()) : Attribute(part_, id);
  }

  void IoLevel() {
    const std::string level = Defined(kIoLevel);
    if (!level.empty()) line_ += " IO_LEVEL=" + level;
  }

  // The model continuation always ends its line, so the next part starts on
  // a line of its own.
  void IoLevelAndDelay() {
    IoLevel();
    const std::string delay = Attribute(part_, kMinTypMaxDelay);
    if (!delay.empty()) line_ += " MNTYMXDLY=" + delay;
    line_ += '\n';
  }

  // The format must take the primitive as %s first and then at most three integers; those it does
  // not use are ignored. "%s(%d,1) " with 4 inputs gives the primitive followed by "(4,1) ". The
  // model line is left open for the caller to finish.
  void Sized(const char* primitive, const char* format, int a, int b = 0, int c = 0) {
    Name();
    char size[160];
    std::snprintf(size, sizeof size, format, primitive, a, b, c);
    line_ += size;
    Nodes();
    Models(true);
  }

  void Gate(const char* primitive) {
    Name();
    line_ += std::string(primitive) + " ";
    Nodes();
    Models(true);
    IoLevelAndDelay();
  }

  // "+ text" and a line end (or a blank) when the text is not empty.
  void Continued(const char* head, const std::string& text, char end) {
    // Empty text drops the head and the end character too, so no keyword is left without a value.
    if (!text.empty()) line_ += head + text + end;
  }

  // The body with the part's pin names written as the nodes they are on.
  void Body(AttributeId id) {
    const std::string text = Attribute(part_, id);
    if (text.empty()) return;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
      const unsigned char ch = static_cast<unsigned char>(text[at]);
      // Characters that cannot start a name are copied one at a time, which keeps the operators,
      // blanks and line breaks of the body.
      if (!(std::isalpha(ch) || ch == '_' || ch == '$')) {
        out += text[at++];
        continue;
      }
      std::size_t end = at;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                   text[end] == '$'))
        ++end;
      const std::string word = text.substr(at, end - at);
      int pin = -1;
      // Whole words are compared without regard to case and the first matching pin wins. With pin
      // A on node N5, "a & AB" becomes "N5 & AB" unless AB is a pin too.
      for (int i = 0; i < PinCount(part_) && pin < 0; ++i)
        if (str_equal_nocase(PinName(part_, i), word)) pin = i;
      out += pin >= 0 ? Upper(PinNode(context_, part_, pin, group_, dialect_)) : word;
      at = end;
    }
    // Only the start of the body gets a "+"; line breaks inside the text are passed through as
    // they are.
    Continued("+ ", out, '\n');
  }

  // Shared by the stimulus, which writes its commands, and the digital state, which writes one
  // value at time 0 in a 1-bit format.
  void Stimulus(const std::string& format, bool state) {
    Name();
    char head[200];
    // Format "1444" gives "STIM(13,1444) ", the width being the sum of its digits.
    std::snprintf(head, sizeof head, "STIM(%d,%s) ", StimFormatWidth(format), format.c_str());
    line_ += head;
    Nodes();
    Models(true);
    IoLevel();
    const std::string step = Attribute(part_, kTimeStep);
    // A time step that evaluates to 0 is left out. One that cannot be converted for the dialect is
    // written as its own text.
    if (!step.empty() && EvaluateTextValue(step.c_str(), &context_) != 0) {
      const std::string value = ConvertAttributeValue(context_, part_, kTimeStep, dialect_).value_or(step);
      line_ += " TIMESTEP=" + value;
    }
    line_ += '\n';
    if (state) {
      Continued("+ 0 ", Attribute(part_, kAttrIdValue), ' ');
    } else {
      // Commands are times and values, never one expression to brace.
      std::string commands = Defined(kCommand);
      SeparateLabelKeyword(commands);
      Continued("+ ", commands, ' ');
    }
    // The text above ends in a blank, not a line end, so the statement is closed here.
    line_ += '\n';
  }

  bool Write() {
    const int type = context_.GetEffectiveType(&part_);
    const char* primitive = ComponentTypeRow(type).name;
    switch (type) {
      case kDigitalInput: {
        Name();
        // The first three pins are ordinary nodes of the statement; the fourth is the digital net
        // and goes behind DGTLNET.
        for (int pin = 0; pin < 3; ++pin) line_ += PinNode(context_, part_, pin, group_, dialect_) + " ";
        AppendModel();
        line_ += " DGTLNET=" + PinNode(context_, part_, 3, group_, dialect_) + " ";
        Models(false);
        Continued(" IS=", Attribute(part_, kInputSpec), ' ');
        line_ += '\n';
        return true;
      }
      case kDigitalOutput:
        Name();
        // Here two pins come first and the third is the digital net.
        for (int pin = 0; pin < 2; ++pin) line_ += PinNode(context_, part_, pin, group_, dialect_) + " ";
        AppendModel();
        line_ += " DGTLNET=" + PinNode(context_, part_, 2, group_, dialect_) + " ";
        Models(false);
        line_ += '\n';
        return true;
      case 58: case 59: case 64: case 65: case 78: case 79: case 84: case 85: case kDelayLine:
        Gate(primitive);
        return true;
      case kAdc: case kDac: case 60: case 61: case 62: case 63: case 80: case 81: case 82: case 83:
        Sized(primitive, "%s(%d) ", InputCount(part_));
        IoLevelAndDelay();
        return true;
      case 66: case 67: case 72: case 73: case 86: case 87: case 92: case 93: case 94: case 95: case 96: case 97:
        Sized(primitive, "%s(1) ", 0);
        IoLevelAndDelay();
        return true;
      case 68: case 69: case 70: case 71: case 74: case 75: case 76: case 77: case 88: case 89: case 90: case 91:
        Sized(primitive, "%s(%d,1) ", InputCount(part_));
        IoLevelAndDelay();
        return true;
      case kPullUp: case kPullDown:
        // The size is the number of connected nodes, and no delay selection is written for these
        // types.
        Sized(primitive, "%s(%d) ", part_.nodeCount);
        IoLevel();
        line_ += '\n';
        return true;
      case kLogicExp:
        // Sizes come from pin names: pins I1, I2 and O1 give (2,1). Renaming a pin can therefore
        // change the statement.
        Sized(primitive, "%s(%d,%d) ", PinsStartingWith(part_, 'i'), PinsStartingWith(part_, 'o'));
        IoLevelAndDelay();
        Body(kLogic);
        return true;
      case kPinDly:
        Sized(primitive, "%s(%d,%d,%d) ", PinsStartingWith(part_, 'i'), PinsStartingWith(part_, 'e'),
              PinsStartingWith(part_, 'r'));
        IoLevelAndDelay();
        Body(kPinDelay);
        return true;
      case kConstraintRow:
        Sized(primitive, "%s(%d) ", PinCount(part_));
        IoLevelAndDelay();
        Body(kConstraint);
        return true;
      case kStim:
        Stimulus(Attribute(part_, kFormat), false);
        return true;
      case kDigitalState:
        Stimulus("1", true);
        return true;
      case kFileStim: {
        Sized(primitive, "%s(%d) ", part_.nodeCount);
        const std::string file = Attribute(part_, kAttrIdFile);
        // A missing file name is written as the word FILE so that the keyword keeps a value.
        Continued(" FILE=", file.empty() ? std::string("FILE") : file, ' ');
        IoLevel();
        Continued(" SIGNAMES=", Attribute(part_, kSigNames), ' ');
        line_ += '\n';
        return true;
      }
      case kDigitalSwitch:
        return false;
      default:
        if (type >= kFirstPla && type <= kLastPla) {
          const int inputs = InputCount(part_);
          // Pins that are not inputs count as outputs: 10 pins with 6 inputs give (6,4).
          Sized(primitive, "%s(%d,%d) ", inputs, PinCount(part_) - inputs);
          // The model line is closed first because FILE and DATA each take a continuation line of
          // their own.
          line_ += '\n';
          Continued("+ FILE=", Attribute(part_, kAttrIdFile), '\n');
          Continued("+ DATA=", Attribute(part_, kData), '\n');
          // Written even when no option follows, since IoLevelAndDelay adds only the options and
          // the line end.
          line_ += "+";
          IoLevelAndDelay();
          return true;
        }
        return false;
    }
  }

 private:
  void AppendModel() {
    const std::string model = Attribute(part_, kAttrIdModel);
    if (!model.empty()) line_ += " " + model;
  }

  CThread& context_;
  std::string& line_;
  const ComponentItem& part_;
  int group_;
  int dialect_;
};

}  // namespace

bool IsExportedDigitalType(int type) {
  // Has to stay in step with Write: these are the types for which it returns true. Every number
  // from 54 to 112 has a layout there, and kDigitalSwitch is left out because Write refuses it.
  return (type >= kDigitalInput && type <= kLastPla) || type == kStim || type == kLogicExp || type == kPinDly ||
         type == kConstraintRow || type == kFileStim || type == kDigitalState;
}

int StimFormatWidth(std::string_view format) {
  int width = 0;
  for (const char ch : format) {
    // Counting stops at the first character outside 1 to 4, so "44x1" gives 8 and an empty format
    // gives 0.
    if (ch < '1' || ch > '4') break;
    width += ch - '0';
  }
  return width;
}

// The text is added to what the line already holds; on false the line is unchanged.
bool WriteDigitalPart(CThread& context, std::string& line, const ComponentItem& part, int group, int dialect) {
  return DigitalWriter(context, line, part, group, dialect).Write();
}

}  // namespace orvx
