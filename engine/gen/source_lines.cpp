// Controlled and behavioural source lines: E, F, G and H in their linear,
// POLY, VALUE, TABLE, LAPLACE and FREQ forms, the B source of SPICE3-like
// text (a GaAsFET elsewhere) and the two-port form of A lines.
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "core/text/token_line.h"
#include "engine/context/thread.h"
#include "engine/gen/device_line_text.h"
#include "engine/gen/device_lines.h"
#include "engine/gen/node_table.h"
#include "engine/gen/part_kinds.h"
#include "engine/spice/line_services.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/text_place.h"

namespace orvx {

using namespace device_line_text;

namespace {

constexpr int kTypeNfv = 37, kTypeNfi = 35, kTypeGaAsFet = 48;
constexpr int kTypeNtVofV = 41, kTypeNtIofV = 39, kTypeNtVofI = 42, kTypeNtIofI = 40;

// The keyword after the output nodes decides the form. kLinear doubles as "no keyword known here",
// so the text after the nodes is then kept whole as the value.
enum class SourceForm { kLinear, kValue, kTable, kLaplace, kFreq, kChebyshev };

// Matching ignores case. A word not listed, an empty word and POLY included, yields kLinear, so a
// plain gain after the nodes is no error at this point.
SourceForm FormOfWord(const std::string& word) {
  if (str_equal_nocase(word, "VALUE") || str_equal_nocase(word, "CUR") || str_equal_nocase(word, "VOL"))
    return SourceForm::kValue;
  if (str_equal_nocase(word, "TABLE")) return SourceForm::kTable;
  if (str_equal_nocase(word, "LAPLACE")) return SourceForm::kLaplace;
  if (str_equal_nocase(word, "FREQ")) return SourceForm::kFreq;
  if (str_equal_nocase(word, "CHEBYSHEV")) return SourceForm::kChebyshev;
  return SourceForm::kLinear;
}

// The name is taken by value so that alias mapping works on a copy and the caller's text stays as
// written. Alias and node are both looked up in the item's own macro instance; the result is
// AddNode's code, with the node number handed back through the last argument.
int NodeOf(CThread& context, ComponentItem& item, std::string name, int& node) {
  MapNodeAlias(context, item.place.macroInstance, name);
  return AddNode(context, &item, name, node, item.place.macroInstance, -1, 0);
}

// A control group that is exactly a voltage "V(a)" or "V(a,b)" (leading
// "(" and "{" and blanks passed): its node names.
bool IsPlainVoltage(std::string_view group, std::string& a, std::string& b) {
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < group.size() && IsBlankChar(group[i])) ++i;
  };
  while (i < group.size() && (group[i] == '(' || group[i] == '{' || IsBlankChar(group[i]))) ++i;
  // The V is stepped over if present. Without it the loop above has already eaten the opening
  // bracket, so "{(a,b)}" stops at a, fails the bracket test below and is not taken for a plain
  // voltage.
  if (i < group.size() && (group[i] == 'V' || group[i] == 'v')) ++i;
  blanks();
  if (i >= group.size() || group[i] != '(') return false;
  ++i;
  // Reads one run of word characters with blanks allowed on both sides. An empty name fails, which
  // turns down "V()" and "V(a,)".
  auto name = [&](std::string& out) {
    blanks();
    const std::size_t start = i;
    while (i < group.size() && IsWordChar(group[i])) ++i;
    out.assign(group.substr(start, i - start));
    blanks();
    return !out.empty();
  };
  if (!name(a)) return false;
  // An empty second name is the sign for ConnectControl that the voltage is measured against
  // ground, so it must not keep text from the caller.
  b.clear();
  if (i < group.size() && group[i] == ',') {
    ++i;
    if (!name(b)) return false;
  }
  if (i >= group.size() || group[i] != ')') return false;
  while (i < group.size() && (group[i] == ')' || IsBlankChar(group[i]))) ++i;
  // The closing brace has to be the last character. "{V(a,b)}" passes, while "{V(a)*2}" stops at
  // the asterisk and is left to a control source that computes it.
  return i < group.size() && group[i] == '}' && i + 1 == group.size();
}

// The control value of a TABLE, LAPLACE or FREQ source: pins 3 and 4 on the
// nodes of a plain voltage, else on the node of an NFV control source that
// computes the group.
int ConnectControl(CThread& context, ComponentItem& item, const std::string& group) {
  // Pins 3 and 4 are indices 2 and 3, so an item with fewer than four nodes is left as it is and
  // counts as success.
  if (!item.nodes || item.nodeCount < 4) return 0;
  std::string a, b;
  int node = 0;
  if (IsPlainVoltage(group, a, b)) {
    if (const int r = NodeOf(context, item, a, node)) return r;
    item.nodes[2] = node;
    if (b.empty()) {
      item.nodes[3] = 0;
      return 0;
    }
    if (const int r = NodeOf(context, item, b, node)) return r;
    item.nodes[3] = node;
    return 0;
  }
  const std::string partName = GetAttributeText(&item, kAttrIdPart);
  int code = 0;
  // The names derive from the part: for E1 the helper is "E_$$E1$$" and its output node "E1_NFV".
  // Pins 3 and 4 of E1 then read that node against node 0.
  ComponentItem* control = CreateSpiceItem(context, "E_$$" + partName + "$$", kTypeNfv, code);
  if (!control) return code;
  // The helper takes over the place, macro instance included, and the dialect of the source it
  // serves, so that its text is read under the same conditions as the line it came from.
  control->place = item.place;
  control->spiceDialect = item.spiceDialect;
  if (const int r = SetItemText(*control, kAttrIdValue, group)) return r;
  // The leading blank belongs to the attribute name being looked up. The attribute ties the helper
  // to the source that needed it.
  if (const int r = SetItemText(*control, LookupAttributeIndex(" WHOADDEDME"), partName)) return r;
  if (const int r = NodeOf(context, item, partName + "_NFV", node)) return r;
  if (control->nodes && control->nodeCount >= 2) {
    control->nodes[0] = node;
    control->nodes[1] = 0;
  }
  item.nodes[2] = node;
  item.nodes[3] = 0;
  return 0;
}

}  // namespace

// The types array is indexed by form: 0 linear, 1 VALUE, 2 TABLE, 3 LAPLACE, 4 FREQ. The item is
// created and its two output pins are connected before the form's own text is read, because the
// messages further down are reported against the item.
int ReadControlledSourceLine(CThread& context, std::string_view line, const int (&types)[5]) {
  Cursor cur{std::string(line), 0};
  const std::vector<std::string> fields = ReadLineHead(cur, 2);
  // Remembered before the keyword is consumed, since the linear form needs everything after the
  // nodes. For "E1 1 0 POLY(2) ..." the word read next is POLY, yet the value must still begin
  // with it.
  const std::size_t afterNodes = cur.pos;
  const std::string word = cur.Word();
  SourceForm form = FormOfWord(word);
  int type = types[0];
  switch (form) {
    case SourceForm::kValue:
      type = types[1];
      break;
    case SourceForm::kTable:
      type = types[2];
      break;
    case SourceForm::kLaplace:
      type = types[3];
      break;
    case SourceForm::kFreq:
      type = types[4];
      break;
    default:
      break;
  }
  // F and H keep their linear type, and the whole text, for every keyword
  // form but VALUE.
  if (form != SourceForm::kValue && form != SourceForm::kChebyshev && type == types[0]) form = SourceForm::kLinear;

  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, fields[0], type, code);
  if (!item) return code;
  for (int pin = 0; pin < 2; ++pin)
    if (const int r = AddPinNode(context, *item, fields[static_cast<std::size_t>(pin) + 1], pin)) return r;

  // Refused only here, after the item exists, because the report needs an item to point at.
  if (form == SourceForm::kChebyshev) return ReportLineItem(context, *item, kMsgChebyshevRefused);
  if (form == SourceForm::kLaplace || form == SourceForm::kFreq) {
    if (const int r = SetItemText(*item, LookupAttributeIndex("NUMBER_OF_DATAPOINTS"), "8192")) return r;
    if (const int r = SetItemText(*item, LookupAttributeIndex("TMAX_FOR_CONVOLUTION"), "")) return r;
  }
  // Keyword forms that were turned back to linear above also end here, with their keyword still
  // inside the value text.
  if (form == SourceForm::kLinear) return SetPartValueText(*item, std::string_view(cur.text).substr(afterNodes));

  // TABLE, LAPLACE and FREQ share one layout: a braced control group, an optional "=", then the
  // data. "TABLE {V(3)} = (0,0) (1,5)" gives the group "{V(3)}", which goes to ConnectControl, and
  // the points as the part's value.
  if (form != SourceForm::kValue) {
    cur.SkipBlanks();
    if (cur.Peek() == '=') ++cur.pos;
    cur.SkipBlanks();
    if (cur.Peek() != '{') return ReportLineItem(context, *item, kMsgMissingToken, "{");
    const std::size_t start = cur.pos;
    // Counts nested braces. The break leaves the cursor on the matching brace, so reaching the end
    // of the text afterwards means the group was never closed.
    int depth = 0;
    for (; cur.pos < cur.text.size(); ++cur.pos) {
      if (cur.text[cur.pos] == '{') ++depth;
      if (cur.text[cur.pos] == '}' && --depth == 0) break;
    }
    if (cur.AtEnd()) return ReportLineItem(context, *item, kMsgMissingToken, "}");
    ++cur.pos;
    // Both outer braces stay in the group, because IsPlainVoltage insists on the final one.
    const std::string group = cur.text.substr(start, cur.pos - start);
    if (const int r = ConnectControl(context, *item, group)) return r;
    cur.SkipBlanks();
    if (cur.Peek() == '=') ++cur.pos;
    if (form == SourceForm::kFreq) {
      std::string keywords;
      // Each word is tried on a copy of the cursor, and the real cursor moves only when the word
      // is a known format. The first other word therefore stays in the text as the start of the
      // value.
      for (;;) {
        Cursor probe = cur;
        const std::string w = probe.Word();
        if (w.empty() || AcFormatIndex(w) < 0) break;
        keywords += keywords.empty() ? w : " " + w;
        cur = probe;
      }
      if (!keywords.empty())
        if (const int r = SetItemText(*item, LookupAttributeIndex("KEYWORD"), keywords)) return r;
    }
    return SetPartValueText(*item, cur.Rest());
  }

  // VALUE: the expression is one field; keywords may follow it.
  cur.SkipBlanks();
  if (cur.Peek() == '=') ++cur.pos;
  cur.SkipBlanks();
  // No buffer is passed because only the length of the expression is wanted; the text itself is
  // cut from the cursor's copy below.
  const int length =
      GetNextField(&context, cur.text.c_str() + cur.pos, context.definitionsRow, nullptr, 0, kFieldExpression);
  if (const int r = SetPartValueText(*item, std::string_view(cur.text).substr(cur.pos, static_cast<std::size_t>(length))))
    return r;
  cur.pos += static_cast<std::size_t>(length);
  // The two trip keywords are accepted in every dialect. The frequency keyword needs the
  // kOrvxSpice dialect, and the noise expression needs both that dialect and the kTypeNfi type.
  unsigned selector = kKeyTripDv | kKeyTripDt;
  if (item->spiceDialect == kOrvxSpice) selector |= kKeyFreq | (type == kTypeNfi ? kKeyNoiseExpression : 0u);
  return ReadSourceKeywords(context, *item, cur.Rest(), selector);
}

int ReadBLine(CThread& context, std::string_view line) {
  CTextFile* source = context.CurrentSource();
  int dialect = CurrentDialect(context);
  if (dialect == kAmbiguousSpice) {
    // The first B line decides the text's dialect.
    Cursor cur{std::string(line), 0};
    const std::vector<std::string> fields = ReadLineHead(cur, 2);
    const std::string word = cur.Word();
    cur.SkipBlanks();
    // "B1 1 0 V=V(2)*2" has V followed by "=" after two nodes and is taken as SPICE3. In "B1 1 2 3
    // model" the word there is the third node, so the text becomes PSpice.
    dialect = ((word == "I" || word == "V") && cur.Peek() == '=') ? kSpice3 : kPSpice;
    // Kept with the source text if there is one, else with the thread, so the choice outlasts this
    // line.
    if (source)
      source->spiceType = dialect;
    else
      context.spiceDialect = dialect;
  }
  if (dialect != kSpice3 && dialect != kHSpice) return ReadGenericDeviceLine(context, line, kTypeGaAsFet, 3);

  Cursor cur{std::string(line), 0};
  const std::vector<std::string> fields = ReadLineHead(cur, 2);
  const std::string word = cur.Word();
  cur.SkipBlanks();
  if (cur.Peek() == '=') ++cur.pos;
  const std::string expression(TrimText(cur.Rest()));
  const std::string rewritten = fields[0] + " " + fields[1] + " " + fields[2] + " VALUE={" + expression + "}";
  const ElementLetterEntry* row = ElementLetterRow(!word.empty() && ToUpper(word[0]) == 'I' ? 'G' : 'E');
  return ReadControlledSourceLine(context, rewritten, row->args.types);
}

int ReadALine(CThread& context, std::string_view line) {
  const std::string text(line);
  TokenLine& tokens = context.tokenLine;
  if (const int r = tokens.Split(text.c_str(), kTokenAnyNameChar)) return r;
  auto token = [&](int i) { return std::string(tokens.Token(i)); };
  auto isPort = [&](int i) {
    const std::string t = token(i);
    return t.size() == 3 && t[0] == '%';
  };
  auto portKind = [&](int i) { return ToUpper(token(i)[1]); };
  // A line such as "A1 %vd(1,2) %id(3,4) m" splits into tokens 0 to 13: name, input port with its
  // two nodes, output port with its two nodes, model. The shape must be proved before portKind
  // looks at a port's second character.
  const bool shape = tokens.Count() == 14 && isPort(1) && token(2) == "(" && token(4) == "," && token(6) == ")" &&
                     isPort(7) && token(8) == "(" && token(10) == "," && token(12) == ")";
  auto illegal = [&](bool withPlace) {
    if (withPlace) {
      SourcePos place;
      CurrentLinePlace(context, place);
      ReportMessage(&context, 0, "WsF", static_cast<const SourcePos*>(&place), 'E', "Error Illegal command in %s.",
                    text.c_str());
    } else {
      ReportMessage(&context, 0, "sF", 'E', "Error Illegal command in %s.", text.c_str());
    }
    return kErrAlreadyReported;
  };
  if (!shape) return illegal(true);
  const char in = portKind(1), out = portKind(7);
  if ((in != 'V' && in != 'I') || (out != 'V' && out != 'I')) return illegal(false);
  // Input letter first, output letter second: "%vd" in and "%id" out select kTypeNtIofV. The third
  // character of a port is not looked at.
  const int type = in == 'V' ? (out == 'V' ? kTypeNtVofV : kTypeNtIofV) : (out == 'V' ? kTypeNtVofI : kTypeNtIofI);
  const std::string name = token(0), model = token(13);
  // The line names the input pair first, but pins 1 and 2 are the output, so the pairs swap
  // places. The example line above connects its pins to 3, 4, 1, 2.
  const std::string names[4] = {token(9), token(11), token(3), token(5)};
  int code = 0;
  ComponentItem* item = CreateSpiceItem(context, name, type, code);
  if (!item) return code;
  for (int pin = 0; pin < 4; ++pin)
    if (const int r = AddPinNode(context, *item, names[pin], pin)) return r;
  return SetItemText(*item, kAttrIdModel, model);
}

}  // namespace orvx
