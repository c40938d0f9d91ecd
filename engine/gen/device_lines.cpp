// Element lines: the common creation of an item, the part-name check, the
// generic semiconductor and source lines, R, L and C lines with their
// dialect forms, K, T and W lines, and the trailing keyword reader.
#include "engine/gen/device_lines.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/node_numbering.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/thread.h"
#include "engine/gen/couplings.h"
#include "engine/gen/device_line_text.h"
#include "engine/gen/node_table.h"
#include "engine/gen/part_kinds.h"
#include "engine/spice/line_services.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/text_place.h"

namespace orvx {

using namespace device_line_text;

namespace {

// Turns one element line of a netlist into a part. A reader cuts the name and nodes off with a
// Cursor, settles the part type, has CreateSpiceItem make the part with its pins at node 0, then
// connects the pins and stores model, value and keyword texts as attributes. The type must be
// final before creation, because the node array is sized from it. Readers return 0 or an error
// code that callers pass on unchanged. The thread supplies the current line's place and dialect,
// and the dialect decides how the tail of an R, L or C line is split.
constexpr int kTypeTline = 15, kTypeWSwitch = 116;

// Unlike IsWordChar this leaves out ".", so a part name can hold fewer characters than a word on
// the line.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '%' ||
         c == '_';
}

bool IsSpice3Like(int dialect) { return dialect == kSpice3 || dialect == kHSpice; }

// Connects pins first..first+count-1 to the names; an empty name is reported.
int ConnectPins(CThread& context, ComponentItem& item, const std::vector<std::string>& names, std::size_t from,
                int firstPin, int count) {
  // Stops at the first failing pin; pins after it keep the node number they had.
  for (int i = 0; i < count; ++i) {
    // A line with too few fields passes an empty name here instead of reading past the end of the
    // vector.
    const std::size_t slot = from + static_cast<std::size_t>(i);
    if (const int r = AddPinNode(context, item, slot < names.size() ? names[slot] : std::string(), firstPin + i))
      return r;
  }
  return 0;
}

// An optional fourth or fifth node of a Q or M line: "[name]" or digits only.
bool ReadOptionalNode(Cursor& cur, std::string& node) {
  // Works on a copy, so on false the caller's cursor still stands before the text, which is then
  // read as the model.
  Cursor probe = cur;
  probe.SkipBlanks();
  const std::string_view rest = probe.Rest();
  if (rest.empty()) return false;
  if (rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return false;
    node.assign(rest.substr(1, close - 1));
    probe.pos += close + 1;
  } else {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    // Digits count as a node only when a blank, ";" or the end follows. In "4 QMOD" the node is
    // "4", while "2N2222" stops at "N" after one digit and is left to be the model name.
    if (n == 0 || (n < rest.size() && !IsBlankChar(rest[n]) && rest[n] != ';')) return false;
    node.assign(rest.substr(0, n));
    probe.pos += n;
  }
  cur = probe;
  return true;
}

AttributeId Attr(const char* name) { return LookupAttributeIndex(name); }

// The ORVXSPICE passive value: value field, optional tolerance and the
// type's IC or TC groups; returns the length of the value text.
std::size_t OrvxPassiveValueLength(CThread& context, std::string_view text, int type) {
  // Works on offsets into its own copy of the text. It steps over the value, the tolerance and the
  // IC or TC groups in that order and moves `end` only after a part has been read whole, so text
  // that fits none of them stays for ReadSourceKeywords.
  static const char* const kLeadingKeywords[] = {"IC",   "TC",   "LOT",  "CHARGE", "FLUX", "FREQ", "NOISE_EXPRESSION",
                                                 "TRIPDV", "TRIPDT"};
  Cursor cur{std::string(text), 0};
  {
    // A text that opens with one of these keywords and "=" has no value field. Length 0 then
    // leaves the whole text to the keyword reader.
    Cursor probe = cur;
    const std::string word = probe.Word();
    probe.SkipBlanks();
    if (!word.empty() && probe.Peek() == '=')
      for (const char* k : kLeadingKeywords)
        if (str_equal_nocase(word, k)) return 0;
  }
  cur.SkipBlanks();
  // GetNextField is called without an output buffer, since only the length it returns is needed.
  cur.pos += static_cast<std::size_t>(
      GetNextField(&context, cur.text.c_str() + cur.pos, context.definitionsRow, nullptr, 0, kFieldExpression));
  std::size_t end = cur.pos;
  // Tolerance: LOT with its lot number and distribution, "=", a field, "%".
  {
    Cursor probe = cur;
    probe.SkipBlanks();
    const std::string_view rest = probe.Rest();
    if (rest.size() >= 3 && str_equal_nocase(rest.substr(0, 3), "LOT")) {
      probe.pos += 3;
      while (probe.Peek() && probe.Peek() != '=' && !IsBlankChar(probe.Peek())) ++probe.pos;
      // Whatever follows LOT up to "=" or a blank is passed over, so "LOT/2/x=5%" is taken as one
      // tolerance. Without "=" the probe is dropped and LOT stays outside the value.
      probe.SkipBlanks();
      if (probe.Peek() == '=') {
        ++probe.pos;
        probe.SkipBlanks();
        probe.pos += static_cast<std::size_t>(GetNextField(&context, probe.text.c_str() + probe.pos,
                                                           context.definitionsRow, nullptr, 0, kFieldExpression));
        if (probe.Peek() == '%') ++probe.pos;
        cur = probe;
        end = cur.pos;
      }
    }
  }
  const char letter = type == kRowResistor ? 'T' : 'I';
  const int groups = type == kRowResistor ? 2 : 1;
  for (int g = 0; g < groups; ++g) {
    Cursor probe = cur;
    const std::string word = probe.Word();
    if (word.empty() || (word[0] != letter && word[0] != letter - 'A' + 'a')) break;
    probe.SkipBlanks();
    if (probe.Peek() != '=') break;
    ++probe.pos;
    probe.SkipBlanks();
    probe.pos += static_cast<std::size_t>(GetNextField(&context, probe.text.c_str() + probe.pos,
                                                       context.definitionsRow, nullptr, 0, kFieldExpression));
    // The second value is looked for on a further copy. When no comma follows, the blanks just
    // skipped do not count towards the length.
    Cursor comma = probe;
    comma.SkipBlanks();
    if (comma.Peek() == ',') {
      ++comma.pos;
      comma.SkipBlanks();
      comma.pos += static_cast<std::size_t>(GetNextField(&context, comma.text.c_str() + comma.pos,
                                                         context.definitionsRow, nullptr, 0, kFieldExpression));
      probe = comma;
    }
    cur = probe;
    end = cur.pos;
  }
  return end;
}

}  // namespace

// ---------------------------------------------------------------------------

void CheckPartName(CThread& context, ComponentItem& item) {
  // Puts "_" in place of each character that is not a name character, so "R1.a" becomes "R1_a",
  // and tells the user either in the error bar or through the list kept in the generation state.
  const char* given = GetAttributeText(&item, kAttrIdPart);
  // Most names are made of name characters alone: they are not copied.
  const char* bad = given;
  while (*bad && IsNameChar(*bad)) ++bad;
  if (!*bad) return;
  // The old text is copied because the message below still needs it after SetAttribute has
  // replaced the part name.
  const std::string old = given;
  std::string name = old;
  for (char& c : name)
    if (!IsNameChar(c)) c = '_';
  if (name == old) return;
  SetAttribute(&item, kAttrIdPart, name.c_str());
  IReportHost& host = Services::ReportHost();
  if (host.IsErrorBarShown()) {
    host.AddErrorMessage(old + " changed to " + name + "\n", &context, &item, nullptr, nullptr, false, false);
    return;
  }
  // Reached only without an error bar. The count rises with each changed name, but the list gets
  // the first kChangedNamesListed entries and then a single "...", which keeps it short for large
  // circuits.
  GenerationState& g = context.generation;
  ++g.changedNameCount;
  if (g.changedNameCount <= kChangedNamesListed)
    g.changedNames.push_back(old + " changed to " + name);
  else if (g.changedNameCount == kChangedNamesListed + 1)
    g.changedNames.push_back("...");
}

// Returns null with `code` set on failure and a part with `code` 0 on success, so callers test the
// pointer and return `code`. The name must be stored before CheckPartName, which reads it back
// from the attribute.
ComponentItem* CreateSpiceItem(CThread& context, std::string_view name, int type, int& code) {
  code = 0;
  NoteModelDependentPart(context, type);
  ComponentItem* item =
      NewDevicePart(context, context.macroInstanceIndex, context.generatedNodes.gridTextDeviceMode != 0);
  if (!item) {
    code = kErrOutOfMemory;
    return nullptr;
  }
  SourcePos place;
  CurrentLinePlace(context, place);
  item->place = place;
  // Set after the whole place is copied; the other way round the copy would overwrite it.
  item->place.placeKind = kPlaceTextLine;
  item->spiceDialect = CurrentDialect(context);
  if (!SetAttribute(item, kAttrIdPart, std::string(name).c_str())) {
    code = kErrOutOfMemory;
    return nullptr;
  }
  CheckPartName(context, *item);
  SetPartType(context, *item, type);
  // The pin count of the part's own definition goes before the one in the type table. This needs
  // the type, so SetPartType has to run first.
  const int pins = item->definition ? item->definition->GetPinCount() : ComponentTypeRow(type).pinCount;
  if (pins > 0) {
    if (!SizeNodeArray(item, pins)) {
      code = kErrOutOfMemory;
      return nullptr;
    }
    // The pins start at node 0, so a reader that fails while connecting leaves no undefined node
    // numbers.
    for (int i = 0; i < pins; ++i) item->nodes[i] = 0;
  }
  return item;
}

// The constant result lets a reader report and leave in one return statement, and tells its
// callers that a message has already been given.
int ReportLineItem(CThread& context, ComponentItem& item, int message, const std::string& a, const std::string& b) {
  ReportMessage(&context, 0, "EN", message, static_cast<DrawingItem*>(&item), a.c_str(), b.c_str());
  return kErrAlreadyReported;
}

int SetItemText(DrawingItem& item, AttributeId id, const std::string& text) {
  return SetAttribute(&item, id, text.c_str()) ? 0 : kErrOutOfMemory;
}

// Leaves an empty attribute as a marker: the name "W" gives "$Param W". The transient flag is
// added to the flags already on the node.
int AddParamAttribute(CThread&, DrawingItem& item, std::string_view name) {
  const std::string attribute = "$Param " + std::string(name);
  AttributeNode* node = SetAttribute(&item, AttrName(attribute.c_str()), "");
  if (!node) return kErrOutOfMemory;
  node->displayFlags |= kAttrTransient;
  return 0;
}

// The attribute that holds the value depends on the part, so the part type must be set before this
// is called.
int SetPartValueText(ComponentItem& item, std::string_view text) {
  const auto id = static_cast<AttributeId>(GetValueAttributeIndex(&item));
  return SetItemText(item, id, std::string(TrimText(text)));
}

// Reads "WORD=value" pairs to the end of the text. `selector` says which keywords the part
// accepts; any other word ends the reading with a report. Each round consumes at least one word,
// so the loop comes to an end.
int ReadSourceKeywords(CThread& context, ComponentItem& item, std::string_view text, unsigned selector) {
  static const struct {
    const char* word;
    unsigned bit;
    const char* attribute;  // null: read and dropped
  } kKeywords[] = {{"FREQ", kKeyFreq, "FREQ"},
                   {"CHARGE", kKeyCharge, "CHARGE"},
                   {"FLUX", kKeyFlux, "FLUX"},
                   {"NOISE_EXPRESSION", kKeyNoiseExpression, "NOISE_EXPRESSION"},
                   {"TRIPDV", kKeyTripDv, nullptr},
                   {"TRIPDT", kKeyTripDt, nullptr}};
  Cursor cur{std::string(text), 0};
  while (!cur.AtEnd()) {
    cur.SkipBlanks();
    const std::size_t wordStart = cur.pos;
    const std::string word = cur.Word();
    // No word means either that only blanks or a comment were left, which is a normal end, or that
    // a character such as "," stands where a keyword should.
    if (word.empty()) {
      if (cur.AtEnd()) return 0;
      return ReportLineItem(context, item, kMsgUnexpectedText, std::string(cur.Rest()));
    }
    cur.SkipBlanks();
    // The "=" may be missing: "FREQ {x}" reads like "FREQ={x}".
    if (cur.Peek() == '=') ++cur.pos;
    cur.SkipBlanks();
    const std::string value = cur.ValueToken();
    bool known = false;
    for (const auto& k : kKeywords) {
      if (!(selector & k.bit) || word != k.word) continue;
      known = true;
      // A keyword without an attribute still has its value consumed, so that reading goes on at
      // the next keyword.
      if (k.attribute)
        if (const int r = SetItemText(item, Attr(k.attribute), value)) return r;
    }
    // The report quotes the line from the unknown word onwards, not just what follows its value.
    if (!known) return ReportLineItem(context, item, kMsgUnexpectedText, cur.text.substr(wordStart));
  }
  return 0;
}

int ReadGenericDeviceLine(CThread& context, std::string_view line, int type, int nodeCount) {
  Cursor cur{std::string(line), 0};
  std::vector<std::string> fields = ReadLineHead(cur, nodeCount);
  int extra = 0;
  // With nodeCount 3, "Q1 1 2 3 4 QMOD" gives the fields Q1, 1, 2, 3, 4 and extra = 1. The type
  // becomes kTypeNpn4 and four pins are connected. This happens before the part is created because
  // the type decides how many pins it gets.
  if (type == kTypeNpn || type == kTypeNmos) {
    const int allowed = type == kTypeNpn ? 2 : 1;
    std::string node;
    while (extra < allowed && ReadOptionalNode(cur, node)) {
      fields.push_back(node);
      ++extra;
    }
    if (type == kTypeNpn && extra == 1) type = kTypeNpn4;
    if (type == kTypeNpn && extra == 2) type = kTypeNpn4T;
    if (type == kTypeNmos && extra == 1) type = kTypeNmosT;
  }
  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, fields[0], type, code);
  if (!item) return code;
  if (const int r = ConnectPins(context, *item, fields, 1, 0, nodeCount + extra)) return r;
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  // A negative modelType means the type takes no model. Where the model is optional, no word is
  // split off and the value text keeps everything after the nodes.
  if (row.modelType >= 0 && !(row.flags & kFlagModelOptional)) {
    cur.SkipBlanks();
    if (const int r = SetItemText(*item, kAttrIdModel, cur.ModelToken())) return r;
  }
  return SetPartValueText(*item, cur.Rest());
}

int ReadPassiveLine(CThread& context, std::string_view line, int type) {
  Cursor cur{std::string(line), 0};
  const std::vector<std::string> fields = ReadLineHead(cur, 2);
  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, fields[0], type, code);
  if (!item) return code;
  if (const int r = ConnectPins(context, *item, fields, 1, 0, 2)) return r;
  // A line that ends after its nodes has neither value nor model: read as
  // an empty value it would have become a short of RMIN.
  if (TrimText(cur.Rest()).empty()) return ReportLineItem(context, *item, kErrMissingValueItem, "", "");

  // "R=value" (the device letter) or "=value". The cursor looks ahead and
  // comes back (a copy would copy the line).
  {
    const std::size_t start = cur.pos;
    cur.SkipBlanks();
    const char letter = static_cast<char>(ToUpper(fields[0].empty() ? ' ' : fields[0][0]));
    // Steps onto the "=", so "R=5k" on a resistor line and a bare "=5k" continue alike and both
    // store "5k". The letter comes from the part name and must stand directly before the "=".
    if (ToUpper(cur.Peek()) == letter && cur.PeekAt(1) == '=') cur.pos += 1;
    if (cur.Peek() == '=') {
      ++cur.pos;
      cur.SkipBlanks();
      // This form ends the reading in every dialect: all the text after "=" becomes the value,
      // with no model or keywords split off.
      return SetPartValueText(*item, cur.Rest());
    }
    cur.pos = start;
  }
  const int dialect = item->spiceDialect;
  // In these two dialects the whole tail, including a possible model name, is stored as the value.
  if (IsSpice3Like(dialect)) return SetPartValueText(*item, cur.Rest());

  // Other dialects: "model value" unless the second field is LOT or an
  // assignment, or either is missing.
  cur.SkipBlanks();
  {
    const std::size_t start = cur.pos;
    const std::string first = cur.ModelWord();
    cur.SkipBlanks();
    const std::string second = cur.ValueToken();
    cur.SkipBlanks();
    // "RMOD 10k" gives first = RMOD and second = 10k, so RMOD is the model. In "10k TC=0.01" an
    // "=" follows the second word, so 10k is the value. LOT needs its own test because "/" may
    // come between it and the "=". A value in braces gives an empty first word and so no model.
    const bool noModel =
        first.empty() || second.empty() || str_equal_nocase(second, "LOT") || cur.Peek() == '=';
    cur.pos = start;
    if (!noModel) {
      if (const int r = SetItemText(*item, kAttrIdModel, first)) return r;
      // Reads the model again only to move the cursor past it, since the look-ahead above was
      // undone.
      cur.ModelWord();
      cur.SkipBlanks();
    }
  }
  if (dialect != kOrvxSpice) return SetPartValueText(*item, cur.Rest());

  const std::string rest(cur.Rest());
  // The tail is cut in two here. For a capacitor, "1u IC=5 CHARGE={q}" stores "1u IC=5" as the
  // value, and the rest sets the CHARGE attribute to "{q}".
  const std::size_t length = OrvxPassiveValueLength(context, rest, type);
  if (const int r = SetPartValueText(*item, std::string_view(rest).substr(0, length))) return r;
  // FREQ is accepted for all three kinds, FLUX only for inductors and CHARGE only for capacitors;
  // the keyword reader reports others.
  const unsigned selector = type == kRowResistor ? kKeyFreq : type == kRowInductor ? (kKeyFreq | kKeyFlux)
                                                                                   : (kKeyFreq | kKeyCharge);
  return ReadSourceKeywords(context, *item, std::string_view(rest).substr(length), selector);
}

// A K line has no nodes, so the head is the name alone and no pins are connected. ReadCouplingText
// takes everything after the name.
int ReadKLine(CThread& context, std::string_view line) {
  Cursor cur{std::string(line), 0};
  const std::vector<std::string> fields = ReadLineHead(cur, 0);
  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, fields[0], kRowCouplingCore, code);
  if (!item) return code;
  return ReadCouplingText(context, item, cur.Rest());
}

int ReadTLine(CThread& context, std::string_view line) {
  Cursor cur{std::string(line), 0};
  const std::vector<std::string> fields = ReadLineHead(cur, 4);
  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, fields[0], kTypeTline, code);
  if (!item) return code;
  if (const int r = ConnectPins(context, *item, fields, 1, 0, 4)) return r;
  Cursor probe = cur;
  const std::string word = probe.ModelWord();
  Cursor after = probe;
  after.SkipBlanks();
  // A first word followed by "=" is a parameter, not a model: "Z0=50 TD=1n" goes whole into the
  // value, while "TMOD LEN=1" stores TMOD as the model and "LEN=1" as the value. Blanks before the
  // "=" are allowed because a separate copy skips them.
  if (!word.empty() && after.Peek() != '=') {
    if (const int r = SetItemText(*item, kAttrIdModel, word)) return r;
    cur = probe;
  }
  return SetPartValueText(*item, cur.Rest());
}

int ReadWLine(CThread& context, std::string_view line) {
  Cursor cur{std::string(line), 0};
  const std::vector<std::string> fields = ReadLineHead(cur, 2);
  // The controlling source comes before the model on the line, so the order of these two reads
  // matters.
  const std::string ref = cur.Word();
  const std::string model = cur.ModelWord();
  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, fields[0], kTypeWSwitch, code);
  if (!item) return code;
  if (const int r = ConnectPins(context, *item, fields, 1, 0, 2)) return r;
  // Only the name is kept here. BindWDevices looks the source up once all devices exist, so it may
  // stand further down in the netlist.
  if (const int r = SetItemText(*item, Attr("REF"), ref)) return r;
  if (const int r = SetItemText(*item, kAttrIdModel, model)) return r;
  cur.SkipBlanks();
  // A W line has no value field, so text after the model is an error rather than something to
  // store.
  if (!cur.AtEnd()) return ReportLineItem(context, *item, kMsgUnexpectedText, std::string(cur.Rest()));
  return 0;
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// The cast is not checked at run time: the readers registered below may only be called with a
// context that is a SpiceReadContext.
CThread& ThreadOf(SpiceStatementContext& context) { return static_cast<SpiceReadContext&>(context).Thread(); }

}  // namespace

// Ties each reader kind to its function. The lambdas bring the different parameter lists to one
// signature, taking the thread from the context and the types and node count from the arguments
// where a reader needs them.
void RegisterDeviceLineReaders() {
  using E = ElementReader;
  RegisterElementLineReader(E::kReject, [](SpiceStatementContext& c, std::string_view line,
                                           const ElementReaderArgs&) { return ReadALine(ThreadOf(c), line); });
  RegisterElementLineReader(E::kBLine, [](SpiceStatementContext& c, std::string_view line,
                                          const ElementReaderArgs&) { return ReadBLine(ThreadOf(c), line); });
  RegisterElementLineReader(E::kPassive,
                            [](SpiceStatementContext& c, std::string_view line, const ElementReaderArgs& args) {
                              // One reader serves R, L and C lines; the first entry of `types`
                              // tells it which, so that entry must be filled in for this kind.
                              return ReadPassiveLine(ThreadOf(c), line, args.types[0]);
                            });
  RegisterElementLineReader(E::kDevice,
                            [](SpiceStatementContext& c, std::string_view line, const ElementReaderArgs& args) {
                              return ReadGenericDeviceLine(ThreadOf(c), line, args.types[0], args.nodeCount);
                            });
  RegisterElementLineReader(E::kControlledSource,
                            [](SpiceStatementContext& c, std::string_view line, const ElementReaderArgs& args) {
                              // Gets the whole type list rather than its first entry, unlike the
                              // two readers above.
                              return ReadControlledSourceLine(ThreadOf(c), line, args.types);
                            });
  RegisterElementLineReader(E::kKLine, [](SpiceStatementContext& c, std::string_view line,
                                          const ElementReaderArgs&) { return ReadKLine(ThreadOf(c), line); });
  RegisterElementLineReader(E::kNLine, [](SpiceStatementContext& c, std::string_view line,
                                          const ElementReaderArgs&) { return ReadNLine(ThreadOf(c), line); });
  RegisterElementLineReader(E::kOLine, [](SpiceStatementContext& c, std::string_view line,
                                          const ElementReaderArgs&) { return ReadOLine(ThreadOf(c), line); });
  RegisterElementLineReader(E::kTLine, [](SpiceStatementContext& c, std::string_view line,
                                          const ElementReaderArgs&) { return ReadTLine(ThreadOf(c), line); });
  RegisterElementLineReader(E::kULine, [](SpiceStatementContext& c, std::string_view line,
                                          const ElementReaderArgs&) { return ReadULine(ThreadOf(c), line); });
  RegisterElementLineReader(E::kWLine, [](SpiceStatementContext& c, std::string_view line,
                                          const ElementReaderArgs&) { return ReadWLine(ThreadOf(c), line); });
  RegisterElementLineReader(E::kXLine, [](SpiceStatementContext& c, std::string_view line,
                                          const ElementReaderArgs&) { return ReadXLine(ThreadOf(c), line); });
}

}  // namespace orvx
