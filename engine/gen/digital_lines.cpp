// Digital device lines (U primitives, N and O interface lines), subcircuit
// calls (X lines) and the generated component definitions they use.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/token_line.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/device_line_text.h"
#include "engine/gen/device_lines.h"
#include "engine/gen/node_table.h"
#include "engine/gen/part_kinds.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/line_services.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/text_place.h"

namespace orvx {

using namespace device_line_text;

namespace {

// A parameter of a U line above this is refused like a non-number: counts
// multiply into node counts and item counts.
constexpr std::int64_t kMaxPrimitiveParameter = 100000;

AttributeId Attr(const char* name) { return LookupAttributeIndex(name); }

// "=" at the cursor, passed with the blanks after it.
int ExpectEquals(CThread& context, ComponentItem& item, Cursor& cur) {
  cur.SkipBlanks();
  if (cur.Peek() != '=') return ReportLineItem(context, item, kMsgMissingToken, "=");
  ++cur.pos;
  cur.SkipBlanks();
  return 0;
}

// The N and O lines: interface node and level nodes, model, DGTLNET = net,
// I/O model and (N only) IS = state.
int ReadInterfaceLine(CThread& context, std::string_view line, int type, int levelNodes) {
  // Reads N and O lines with one body. ReadNLine passes 3 level nodes, so fields[1] to fields[3]
  // wire pins 0 to 2 and the DGTLNET net becomes pin 3. ReadOLine passes 2, so the net becomes pin
  // 2. The net is always the last pin, although it stands after the model name on the line.
  Cursor cur{std::string(line), 0};
  const std::vector<std::string> fields = ReadLineHead(cur, levelNodes);
  const std::string model = cur.ModelWord();
  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, fields[0], type, code);
  if (!item) return code;
  for (int pin = 0; pin < levelNodes; ++pin)
    if (const int r = AddPinNode(context, *item, fields[static_cast<std::size_t>(pin) + 1], pin)) return r;
  if (const int r = SetItemText(*item, kAttrIdModel, model)) return r;
  const std::string keyword = cur.Word();
  if (keyword != "DGTLNET") return ReportLineItem(context, *item, kMsgExpectedKeyword, "DGTLNET", keyword.empty() ? "nothing" : keyword);
  if (const int r = ExpectEquals(context, *item, cur)) return r;
  if (const int r = AddPinNode(context, *item, cur.Word(), levelNodes)) return r;
  if (const int r = SetItemText(*item, Attr("I/O MODEL"), cur.ModelWord())) return r;
  if (type == kRowDigitalInput) {
    // The word is read through a copy of the cursor, so nothing is consumed unless it is IS. Any
    // other word stays in front of cur and is reported by the end-of-line check below. An IS on an
    // O line ends up there too, since this branch is for N lines only.
    Cursor probe = cur;
    if (probe.Word() == "IS") {
      probe.SkipBlanks();
      if (probe.Peek() != '=') return ReportLineItem(context, *item, kMsgMissingAfter, "=", "IS");
      ++probe.pos;
      if (const int r = SetItemText(*item, Attr("IS"), probe.Word())) return r;
      cur = probe;
    }
  }
  cur.SkipBlanks();
  if (!cur.AtEnd()) return ReportLineItem(context, *item, kMsgUnexpectedText, std::string(cur.Rest()));
  return 0;
}

// Accepts decimal digits alone: empty text, a sign or a decimal point gives false. The limit is
// tested after each digit, so value never exceeds 1000009 and cannot overflow however long the
// text is. 100000 passes and 100001 does not. After a false return, value may hold a partial
// number.
bool IsWholeNumber(const char* text, std::int64_t& value) {
  value = 0;
  if (!*text) return false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > kMaxPrimitiveParameter) return false;
  }
  return true;
}

// Compares the whole name, so "DFF" does not match "JKFF". The walk stops at the null entry, which
// is why each list below must end in nullptr.
bool NameIs(int row, const char* const* names) {
  const char* name = ComponentTypeRow(row).name;
  for (; *names; ++names)
    if (std::string_view(name) == *names) return true;
  return false;
}

const char* const kAndOr[] = {"AO", "OA", "AOI", "OAI", nullptr};
const char* const kOneInputArrays[] = {"BUFA", "INVA", nullptr};
const char* const kGateArrays[] = {"ANDA", "NANDA", "ORA", "NORA", nullptr};
const char* const kXorArrays[] = {"XORA", "NXORA", nullptr};
const char* const kOneInputTriArrays[] = {"BUF3A", "INV3A", nullptr};
const char* const kTriArrays[] = {"AND3A", "NAND3A", "OR3A", "NOR3A", nullptr};
const char* const kXorTriArrays[] = {"XOR3A", "NXOR3A", nullptr};
const char* const kFourPinFlipFlops[] = {"JKFF", "SRFF", nullptr};
const char* const kThreePinFlipFlops[] = {"DFF", "DLTCH", nullptr};
const char* const kPulls[] = {"PULLUP", "PULLDN", nullptr};

// How the node tokens of a U line reach the items' pins.
enum class PinLayout { kSingle, kGates, kTriGates, kFlipFlops, kPulls };

}  // namespace

// The cache in the thread context owns the definition and callers get a plain pointer to it.
// Growing the vector moves the unique_ptr but not the object, so earlier pointers stay valid. The
// counter rises before use, so prefix "X" with the counter at 4 gives "X5$". A null return has
// already been reported, and callers pass on kErrAlreadyReported without a second message.
ComponentDef* MakeAnonymousDefinition(CThread& context, int type) {
  TypeDefinitionCache& cache = context.typeDefinitions;
  try {
    auto definition = std::make_unique<ComponentDef>();
    definition->type = type;
    const char* prefix = ComponentTypeRow(type).prefix;
    definition->name = std::string(prefix ? prefix : "") + std::to_string(++cache.generatedCounter) + "$";
    // A netlist line's pins go by position: an X line's are bound to the
    // .SUBCKT header's in order, never by the names the line happens to use.
    definition->flags |= kMaskPinsByPosition;
    cache.generated.push_back(std::move(definition));
  } catch (const std::bad_alloc&) {
    ReportMessage(&context, 0, "E", kErrOutOfMemory);
    return nullptr;
  }
  return cache.generated.back().get();
}

int ReadNLine(CThread& context, std::string_view line) { return ReadInterfaceLine(context, line, kRowDigitalInput, 3); }
int ReadOLine(CThread& context, std::string_view line) { return ReadInterfaceLine(context, line, kRowDigitalOutput, 2); }

// Walks the tokens left to right with the index t: part name, primitive, parameters in
// parentheses, power and ground nodes, pin nodes, model names, keyword assignments, then the
// remaining text. An array primitive gives one item per gate. Attributes are collected on the
// first item alone and copied to the others at the very end, so an attribute set after that copy
// would reach only the first gate.
int ReadULine(CThread& context, std::string_view line) {
  // Split takes a C string and a string_view need not end in a null, hence the copy. ReadXLine
  // splits into the same context.tokenLine, so the tokens hold only until the next Split.
  const std::string text(line);
  TokenLine& tokens = context.tokenLine;
  if (const int r = tokens.Split(text.c_str(), kTokenSkipComments | kTokenAnyNameChar)) return r;
  const int count = tokens.Count();
  auto token = [&](int i) { return std::string(tokens.Token(i)); };
  const std::string primitive = token(1);
  const int row = FindPrimitiveByTypeWord(primitive);
  if (row < 0) {
    // There is no item yet to attach the message to, so it is reported against the text line, and
    // the place in the source is marked separately.
    ReportAtTextLine(&context, context.CurrentSource(), kMsgUnknownPrimitive, text, {primitive});
    MarkSourceErrorPlace(context, context.includeDepth);
    return kErrAlreadyReported;
  }
  const ComponentTypeEntry& entry = ComponentTypeRow(row);
  // Two rows are in use from here on. baseRow is the type given to the items and their definition,
  // while row and entry stay with the primitive as written, because its parameters and node order
  // differ from those of a single gate.
  const int baseRow = (entry.flags & kFlagArrayForm) ? ResolveArrayForm(row) : row;
  int code = 0;
  ComponentItem* first = CreateSpiceItem(context, token(0), baseRow, code);
  if (!first) return code;

  // Parameters in parentheses.
  const int paramCount = (entry.flags & kFlagThreeParams) ? 3 : (entry.flags & kFlagTwoParams) ? 2
                                                           : (entry.flags & kFlagOneParam) ? 1
                                                                                            : 0;
  // Parameters the primitive does not take stay 0, so later reads of params[1] or params[2] are
  // defined for every type.
  std::int64_t params[3] = {0, 0, 0};
  int t = 2;
  if (paramCount > 0) {
    if (token(t) != "(") return ReportLineItem(context, *first, kMsgMissingToken, "(");
    ++t;
    for (int i = 0; i < paramCount; ++i) {
      if (i > 0) {
        if (token(t) != ",") return ReportLineItem(context, *first, kMsgMissingToken, ",");
        ++t;
      }
      // Tested before the number check so that a list that ends early, such as "(2,)", is reported
      // as a missing value and not as a bad number.
      if (token(t) == ")") return ReportLineItem(context, *first, kMsgMissingToken, "value");
      if (!IsWholeNumber(tokens.Token(t), params[i])) return ReportLineItem(context, *first, kMsgParameterNotWhole, token(t));
      ++t;
    }
    if (token(t) != ")") return ReportLineItem(context, *first, kMsgMissingToken, ")");
    ++t;
  }
  const std::string_view name = entry.name;
  const bool isStim = name == "STIM" || name == "FSTIM";
  const bool andOr = NameIs(row, kAndOr);
  // The element count is the last parameter: with "(3,4)" it is 4, and the 3 is left for the
  // inputs. Types without such a count are treated as one gate.
  const std::int64_t gates = (entry.flags & kFlagElementCount) && paramCount > 0 ? params[paramCount - 1] : 1;
  std::int64_t inputs = 0, subKind = 0;
  if (isStim) {
    subKind = params[0];
  } else {
    // Array forms count inputs as their single-gate row does.
    const std::uint32_t flags = entry.flags | ComponentTypeRow(baseRow).flags;
    if (flags & (kFlagNInputs | kFlagData1Address | kFlagData1Bits)) inputs = params[0];
    if (entry.flags & kFlagMOutputs) subKind = params[1];
  }
  // Only 0 can be refused here, since IsWholeNumber takes no sign. Beyond this point gates is at
  // least 1, which the flip-flop mapping needs because it divides by it.
  if (gates < 1) return ReportLineItem(context, *first, kMsgGateCountBelowOne, std::to_string(gates));

  // The definition: shared by equal input count and sub-kind, except for the
  // and-or gates and the three-parameter types.
  const bool shared = !andOr && paramCount < 3;
  const ComponentDef* definition = nullptr;
  if (shared)
    for (const auto& d : context.typeDefinitions.generated)
      if (d->type == baseRow && d->data1 == inputs && d->data2 == subKind) definition = d.get();
  if (!definition) {
    ComponentDef* made = MakeAnonymousDefinition(context, baseRow);
    if (!made) return kErrAlreadyReported;
    made->data1 = static_cast<std::int32_t>(inputs);
    made->data2 = static_cast<std::int32_t>(subKind);
    // PINDLY counts each path twice, once as an input and once as an output. "(2,1,3)" gives 2*2 +
    // 1 + 3 = 8 pins, of which the last 2 are outputs, so inputPins becomes 6.
    std::int64_t pins = -1;
    if (andOr)
      pins = inputs * gates + 1;
    else if (name == "LOGICEXP")
      pins = inputs + params[1];
    else if (name == "PINDLY")
      pins = 2 * params[0] + params[1] + params[2];
    else if (name == "CONSTRAINT")
      pins = inputs;
    else
      pins = DefinitionPinCount(DefinitionPins{baseRow, made->data1, made->data2, {}});
    if (pins <= 0) return ReportLineItem(context, *first, kMsgNoPinCount, primitive);
    if (made->SetPinCount(static_cast<int>(pins))) return kErrOutOfMemory;
    // Outputs come last: the interface pass tells a driven node by them.
    std::int64_t outputs = 1;
    // Flip-flops and latches end in two output pins. A stimulus only drives, so all its pins are
    // outputs and inputPins is 0; CONSTRAINT drives nothing, so all its pins are inputs.
    if (NameIs(row, kFourPinFlipFlops) || NameIs(row, kThreePinFlipFlops)) outputs = 2;
    if (isStim) outputs = pins;
    if (name == "LOGICEXP") outputs = params[1];
    if (name == "PINDLY") outputs = params[0];
    if (name == "CONSTRAINT") outputs = 0;
    made->inputPins = static_cast<std::int32_t>(std::max<std::int64_t>(0, pins - outputs));
    definition = made;
  }
  const int defPins = definition->PinCount();

  // Node tokens after the power and ground nodes, and how they map to pins.
  std::int64_t perGate = 0, w = defPins;
  PinLayout layout = PinLayout::kSingle;
  if (NameIs(row, kOneInputArrays) || NameIs(row, kGateArrays) || NameIs(row, kXorArrays)) {
    perGate = NameIs(row, kOneInputArrays) ? 1 : NameIs(row, kXorArrays) ? 2 : params[0];
    w = gates * (perGate + 1);
    layout = PinLayout::kGates;
  } else if (NameIs(row, kOneInputTriArrays) || NameIs(row, kTriArrays) || NameIs(row, kXorTriArrays)) {
    perGate = NameIs(row, kOneInputTriArrays) ? 1 : NameIs(row, kXorTriArrays) ? 2 : params[0];
    // The extra token is the enable node, which is written once for the whole array.
    w = gates * (perGate + 1) + 1;
    layout = PinLayout::kTriGates;
  } else if (NameIs(row, kFourPinFlipFlops) || NameIs(row, kThreePinFlipFlops)) {
    // Three nodes are common to the whole array. Each flip-flop then adds 4 or 3 of its own, so a
    // three-pin type with 2 elements has 3*2 + 3 = 9 tokens.
    w = (NameIs(row, kFourPinFlipFlops) ? 4 : 3) * gates + 3;
    layout = PinLayout::kFlipFlops;
  } else if (NameIs(row, kPulls)) {
    w = gates * defPins;
    layout = PinLayout::kPulls;
  }
  // For and-or gates the gate count is the number of input groups inside one part and is already
  // in its pin count, so it must not multiply the items.
  const int itemCount = andOr ? 1 : static_cast<int>(gates);
  // Every node token must be on the line: counts from the line never make
  // more items than it can wire.
  if (t + 2 + w > count) return ReportLineItem(context, *first, kMsgNodeMissing);

  // Power and ground nodes, then the items.
  std::string power = token(t), ground = token(t + 1);
  // Power and ground are kept as attribute text and are not wired through AddPinNode, so their
  // aliases are resolved here for the current macro instance.
  MapNodeAlias(context, context.macroInstanceIndex, power);
  MapNodeAlias(context, context.macroInstanceIndex, ground);
  t += 2;
  std::vector<ComponentItem*> items{first};
  first->definition = definition;
  SizeNodeArray(first, defPins);
  for (int i = 1; i < itemCount; ++i) {
    ComponentItem* item = CreateSpiceItem(context, token(0), baseRow, code);
    if (!item) return code;
    item->definition = definition;
    if (!SizeNodeArray(item, defPins)) return kErrOutOfMemory;
    items.push_back(item);
  }
  for (ComponentItem* item : items)
    for (int p = 0; p < item->nodeCount; ++p) item->nodes[p] = 0;
  if (name == "STIM")
    if (const int r = SetItemText(*first, Attr("FORMAT"), std::to_string(params[1]))) return r;
  if (const int r = SetItemText(*first, Attr("POWER NODE"), power)) return r;
  if (const int r = SetItemText(*first, Attr("GROUND NODE"), ground)) return r;

  const bool namedPins = name == "LOGICEXP" || name == "PINDLY" || name == "CONSTRAINT";
  auto* namedDefinition = const_cast<ComponentDef*>(definition);
  for (std::int64_t m = 0; m < w; ++m, ++t) {
    std::string nodeName = token(t);
    // element is the index of the item the token belongs to; the value items.size() means every
    // item. The defaults, item 0 and pin m, are what the single layout uses unchanged.
    std::size_t element = 0;
    std::int64_t pin = m;
    const std::int64_t j = perGate;
    switch (layout) {
      case PinLayout::kGates:
        // All inputs come first, gate by gate, then one output per gate. With j = 2 and 3 gates, m
        // = 4 is pin 0 of gate 2, and m = 7 is past the 6 inputs, so it is pin 2, the output, of
        // gate 1.
        element = static_cast<std::size_t>(m < j * gates ? m / j : m - j * gates);
        pin = m < j * gates ? m % j : j;
        break;
      case PinLayout::kTriGates:
        // Like the plain gates, but with the enable between inputs and outputs. With j = 2 and 3
        // gates, m = 6 is the enable on pin 2 of all gates, and m = 8 is the output, pin 3, of
        // gate 1.
        if (m < j * gates) {
          element = static_cast<std::size_t>(m / j);
          pin = m % j;
        } else if (m == j * gates) {
          element = items.size();  // the common enable: every gate
          pin = j;
        } else {
          element = static_cast<std::size_t>(m - j * gates - 1);
          pin = j + 1;
        }
        break;
      case PinLayout::kFlipFlops:
        // The common nodes keep pins 0 to 2 on every item. The others are grouped by pin, not by
        // flip-flop: with 2 gates, m = 3 and 4 are pin 3 of items 0 and 1, and m = 5 and 6 are pin
        // 4 of the same two items.
        if (m < 3) {
          element = items.size();
        } else {
          element = static_cast<std::size_t>((m - 3) % gates);
          pin = (m - 3) / gates + 3;
        }
        break;
      case PinLayout::kPulls:
        element = static_cast<std::size_t>(m);
        pin = 0;
        break;
      case PinLayout::kSingle:
        break;
    }
    if (namedPins) {
      // The node's name becomes the pin's name in the definition, so ground, whose name is "0",
      // cannot be used here.
      if (nodeName == "0") return ReportLineItem(context, *first, kMsgGroundOnNamedPin, nodeName);
      char kind = 'i';
      if (name == "LOGICEXP") kind = m < inputs ? 'i' : 'o';
      if (name == "PINDLY") {
        const std::int64_t paths = params[0], enables = params[1], refs = params[2];
        // For "(2,1,3)" pins 0 and 1 are 'i', pin 2 is 'e', pins 3 to 5 are 'r' and pins 6 and 7
        // are 'o'. This order agrees with the outputs-last rule behind inputPins.
        kind = m < paths ? 'i' : m < paths + enables ? 'e' : m < paths + enables + refs ? 'r' : 'o';
      }
      namedDefinition->SetPin(static_cast<int>(m), kind, nodeName.c_str(), nullptr);
    }
    if (element == items.size()) {
      for (ComponentItem* item : items)
        if (const int r = AddPinNode(context, *item, nodeName, static_cast<int>(pin))) return r;
    } else if (element < items.size()) {
      if (const int r = AddPinNode(context, *items[element], nodeName, static_cast<int>(pin))) return r;
    }
  }

  // Both model names are bare words, so only modelType tells whether the next one is a timing
  // model. Types without one take that word as the I/O model. An opening parenthesis is not taken
  // as a timing model.
  if (entry.modelType >= 0 && !token(t).empty() && token(t) != "(")
    if (const int r = SetItemText(*first, Attr("TIMING MODEL"), token(t++))) return r;
  if (!token(t).empty())
    if (const int r = SetItemText(*first, Attr("I/O MODEL"), token(t++))) return r;

  // Keyword assignments, any order.
  auto value = [&](std::string& out) -> int {
    if (token(t) != "=") return ReportLineItem(context, *first, kMsgMissingToken, "=");
    ++t;
    if (token(t) != "{") {
      out = token(t++);
      return 0;
    }
    int depth = 0;
    out.clear();
    for (; t < count; ++t) {
      const std::string tk = token(t);
      if (tk == "{") {
        out += ++depth == 1 ? "{" : "(";
      } else if (tk == "}") {
        out += --depth == 0 ? "}" : ")";
        if (depth == 0) {
          ++t;
          return 0;
        }
      } else {
        out += tk;
      }
    }
    return ReportLineItem(context, *first, kMsgMissingToken, "}");
  };
  // Ends at the first token that is not a keyword valid for this primitive, including the end of
  // the line. That token is left for the code after the loop.
  for (;;) {
    const std::string key = token(t);
    std::string v;
    if (key == "IO_LEVEL" || key == "MNTYMXDLY" || (key == "TIMESTEP" && name == "STIM")) {
      ++t;
      if (const int r = value(v)) return r;
      if (const int r = SetItemText(*first, Attr(key.c_str()), v)) return r;
    } else if (key == "DATA" && (entry.flags & kFlagMOutputs) && name.starts_with("PL")) {
      ++t;
      if (token(t) != "=") return ReportLineItem(context, *first, kMsgMissingToken, "=");
      ++t;
      int dollars = 0;
      // The data runs until two tokens containing "$" have been taken, and opening brackets are
      // dropped. The tokens "B$", "01", "10", "$" are stored as "B$ 01 10 $ ", with a blank after
      // each to keep the groups apart.
      for (; t < count && dollars < 2; ++t) {
        const std::string tk = token(t);
        if (tk == "(" || tk == "{") continue;
        v += tk + " ";
        if (tk.find('$') != std::string::npos) ++dollars;
      }
      while (token(t) == ")" || token(t) == "}") ++t;
      if (const int r = SetItemText(*first, Attr("DATA"), v)) return r;
    } else if (key == "FILE" && name == "FSTIM") {
      ++t;
      if (token(t) != "=") return ReportLineItem(context, *first, kMsgMissingToken, "=");
      ++t;
      // A file name between bars is an expression: the tokens between them are joined without
      // blanks and put in braces, so "|", "DIR", "NAME", "|" gives "{DIRNAME}". Without bars the
      // name is a single token.
      if (token(t) == "|") {
        std::string joined;
        for (++t; t < count && token(t) != "|"; ++t) joined += token(t);
        if (token(t) != "|") return ReportLineItem(context, *first, kMsgMissingToken, "|");
        ++t;
        v = "{" + joined + "}";
      } else {
        v = token(t++);
      }
      if (const int r = SetItemText(*first, kAttrIdFile, v)) return r;
      if (const int r = SetItemText(*first, Attr("REPEAT"), "1")) return r;
    } else if (key == "SIGNAMES" && name == "FSTIM") {
      ++t;
      // The equals sign is optional here, while DATA and FILE report its absence.
      if (token(t) == "=") ++t;
      int error = 0;
      v = JoinFieldsAsExpression(context, t, error);
      if (error) return error;
      if (const int r = SetItemText(*first, Attr("SIGNAMES"), v)) return r;
    } else {
      break;
    }
  }
  // The rest of the line: the primitive's text, or nothing.
  int error = 0;
  int field = t;
  std::string rest = t < count ? JoinFieldsAsExpression(context, field, error) : std::string();
  if (error) return error;
  // Chooses where the remaining text goes. A primitive with no such attribute accepts no more
  // text, so an unknown keyword on a plain gate is reported as unexpected, while on a STIM line it
  // becomes part of COMMAND.
  const char* restAttribute = name == "LOGICEXP"     ? "LOGIC"
                              : name == "PINDLY"     ? "PINDELAY"
                              : name == "CONSTRAINT" ? "CONSTRAINT"
                              : name == "STIM"       ? "COMMAND"
                                                     : nullptr;
  if (restAttribute) {
    if (name == "LOGICEXP") StripOuterParens(rest);
    if (const int r = SetItemText(*first, Attr(restAttribute), rest)) return r;
  } else if (!TrimText(rest).empty()) {
    return ReportLineItem(context, *first, kMsgUnexpectedText, rest);
  }
  const std::string partName = GetAttributeText(first, kAttrIdPart);
  for (std::size_t i = 1; i < items.size(); ++i) {
    // The copy brings over the first item's part name as well, so the name must be set after it.
    // An array U1 of 3 gates becomes U1, U1__1 and U1__2, and each new name is checked once it is
    // in place.
    if (CopyAttributes(items[i], first)) return kErrOutOfMemory;
    items[i]->definition = definition;
    SetAttribute(items[i], kAttrIdPart, (partName + "__" + std::to_string(i)).c_str());
    CheckPartName(context, *items[i]);
  }
  return 0;
}

// Sorts the tokens into attribute sections and plain words. The plain words are the nodes in
// order, followed by the subcircuit name: "X1 A B AMP" gives pins A and B and the name AMP. Each
// call gets a definition of its own, because its pins are named after the nodes of this line.
int ReadXLine(CThread& context, std::string_view line) {
  const std::string text(line);
  TokenLine& tokens = context.tokenLine;
  if (const int r = tokens.Split(text.c_str(), kTokenSkipComments | kTokenAnyNameChar)) return r;
  const int count = tokens.Count();
  ComponentDef* definition = MakeAnonymousDefinition(context, kRowSubckt);
  if (!definition) return kErrAlreadyReported;
  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, tokens.Token(0), kRowSubckt, code);
  if (!item) return code;
  item->definition = definition;

  std::vector<std::string> counted;
  for (int i = 1; i < count;) {
    const std::string_view tk = tokens.Token(i);
    AttributeId section = 0;
    if (tk == "PARAMS:") section = kAttrIdParams;
    if (tk == "TEXT:") section = kAttrIdText;
    if (tk == "OPTIONAL:") section = kAttrIdOptional;
    if (section == 0 && std::string_view(tokens.Token(i + 1)) == "=") {
      section = kAttrIdParams;
      --i;  // the name is the section's first field
    }
    if (section != 0) {
      // The loop header does not step i, so it relies on JoinFieldsToAttribute to move i past the
      // section it has read.
      if (const int r = JoinFieldsToAttribute(context, item, section, i)) return r;
      continue;
    }
    counted.emplace_back(tk);
    ++i;
  }
  // Without a single plain word there is no subcircuit name, and the pin count below would be -1.
  // A name with no nodes is accepted and gives 0 pins.
  if (counted.empty()) {
    ReportMessage(&context, 0, "EN", kMsgMissingToken, static_cast<DrawingItem*>(item), "subckt name");
    return kErrAlreadyReported;
  }
  const int pins = static_cast<int>(counted.size()) - 1;
  if (definition->SetPinCount(pins)) return kErrOutOfMemory;
  SizeNodeArray(item, pins);
  for (int pin = 0; pin < pins; ++pin) {
    // The line does not tell the direction of a pin, so its kind is entered as '?'.
    definition->SetPin(pin, '?', counted[static_cast<std::size_t>(pin)].c_str(), nullptr);
    if (const int r = AddPinNode(context, *item, counted[static_cast<std::size_t>(pin)], pin)) return r;
  }
  if (const int r = SetItemText(*item, kAttrIdName, counted.back())) return r;
  // FILE: where the call's level was read from, when that is not the text
  // of the document itself.
  if (const CTextFile* source = context.CurrentSource(); source && source->sourceIndex >= 0 && context.includeDepth > 0)
    if (const char* file = GetSourceName(source->sourceIndex))
      if (const int r = SetItemText(*item, kAttrIdFile, file)) return r;
  return 0;
}

}  // namespace orvx
