/*
 * Brings circuits read from older files into the present form, step by step according to the
 * file's version. One path serves 4.0 circuits: each component's whole line waits in its PART
 * attribute until ConvertOldCircuit4 adds the default attributes, hands the line's values out,
 * settles name clashes and moves dot lines and couplings to their new places. The other path,
 * FixUpLoadedCircuit, patches pages, styles, stepping, attributes and macro calls behind version
 * tests. Both share the macro conversion, which opens the macro's own file for its parameter names
 * and matches them to the call's arguments by position.
 */
#include "circuit/file/old_conversions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "catalog/component_type.h"
#include "circuit/analog_led_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/old_circuit_format.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

namespace {

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty one is found at every
// position and the loop would not end. Case matters here: "tmin" is not found by "TMIN".
void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text->find(from, at)) != std::string::npos; at += to.size())
    text->replace(at, from.size(), to);
}

bool StartsNoCase(const std::string& text, const char* prefix) {
  return str_starts_nocase(text.c_str(), prefix) != 0;
}

// A missing part or one without a definition counts as type 0, so callers can compare types
// without a null check of their own.
int TypeOf(const ComponentItem* part) { return part && part->definition ? part->definition->type : 0; }

std::string Trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// Splits at top-level commas.
std::vector<std::string> SplitArguments(const std::string& text) {
  // Only a comma at depth 0 divides, so "a, f(b,c),d" gives "a", "f(b,c)" and "d". Positions are
  // kept for empty arguments: "1k," gives "1k" and an empty text, while a wholly blank text gives
  // an empty list instead of one empty argument.
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(Trimmed(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!Trimmed(current).empty() || !out.empty()) out.push_back(Trimmed(current));
  return out;
}

// Removes each match, not just the first. RemoveAndFree hands back the node to go on with, since
// the freed node's next pointer can no longer be read.
void RemoveNamedAttribute(DrawingItem* item, const char* name) {
  for (CNode* n = item->attributes.head; n;) {
    auto* node = static_cast<AttributeNode*>(n);
    const char* own = GetAttributeName(node->identity);
    if (own && str_equal_nocase(own, name))
      n = item->attributes.RemoveAndFree(n);
    else
      n = n->next;
  }
}

AttributeNode* FindNamedAttribute(DrawingItem* item, const char* name) {
  for (CNode* n = item->attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    const char* own = GetAttributeName(node->identity);
    if (own && str_equal_nocase(own, name)) return node;
  }
  return nullptr;
}

// Macro parameters are ordinary attributes told apart only by the "Param:" prefix of their name,
// in any case.
bool IsParamName(const AttributeNode* node) {
  const char* own = GetAttributeName(node->identity);
  return own && str_starts_nocase(own, "Param:");
}

// Moves node directly behind position.
void MoveBehind(DrawingItem* item, CNode* position, CNode* node) {
  // A node cannot be inserted behind itself once it is unlinked, so that case must leave early; a
  // node already in place is left alone too.
  if (position == node || position->next == node) return;
  item->attributes.Unlink(node);
  item->attributes.InsertAfter(position, node);
}

// The LED's five values with the fourth and fifth set to "1n" and "1m"
// (the older release gave these places other meanings).
void RewriteLedColour(CCirThread& cir, ComponentItem* part) {
  // The part's values are parsed, two of them replaced and the whole written back as one COLOR
  // text. A part without that attribute gets none, and the display flags are put back because the
  // text is set anew.
  AnalogLedType led = AnalogLedType::FromPart(part);
  led.resistance = "1n";
  led.capacitance = "1m";
  const std::string colour = led.ToText();
  if (AttributeNode* node = FindAttribute(part, kAttrIdColor)) {
    const std::uint16_t flags = node->displayFlags;
    if (AttributeNode* set = cir.SetAttribute(part, kAttrIdColor, colour.c_str(), false))
      set->displayFlags = flags;
  }
}

// Works on the neutral analysis records, not on the document, so the renamed variable is in place
// before the records are handed on. The renaming is skipped when the load takes no analysis
// windows; the line widths are brought into range for each version.
void FixAnalysisRecords(CircuitFileContext& file, OldAnalysisBlocks& a) {
  const bool upTo9 = file.version <= FileVersion(9, 0);
  if (upTo9 && !file.Has(kOpenNoAnalysisWindows)) {
    for (OldCurveRow& row : a.windows[0].rows) {
      ReplaceAll(&row.xRange, "TMIN", "TSTART");
      ReplaceAll(&row.yRange, "TMIN", "TSTART");
    }
    for (std::string& text : a.stepping) ReplaceAll(&text, "TMIN", "TSTART");
    // The DSP lower bound was written in the older name as well.
    ReplaceAll(&a.windows[0].dsp[1], "TMIN", "TSTART");
    if (file.version < FileVersion(10, 0))
      for (std::string& text : a.windows[0].limits) ReplaceAll(&text, "TMIN", "TSTART");
  }
  for (OldAnalysisWindow& window : a.windows) {
    std::vector<int> used;
    for (OldCurveRow& row : window.rows) {
      // Widths outside 1 to 10 move to the nearer end: 0 becomes 1 and 25 becomes 10.
      row.lineWidth = std::clamp(row.lineWidth, 1, 10);
      (void)used;
    }
  }
}

// The first library definition of a component type; a placeholder when
// none is loaded.
const ComponentDef* FindComponentDefinitionByType(int type) {
  // Libraries are searched in their order and the first match wins. The pointer belongs to the
  // library, so the caller must not free it.
  for (int l = 0; l < ComponentLibraryCount(); ++l)
    if (ComponentLibrary* library = GetComponentLibrary(l))
      for (const auto& def : library->definitions)
        if (def && def->type == type) return def.get();
  // The placeholder's name suits the one type this is called with, kComponentTypeMutual; another
  // type would need its own name here.
  return PlaceholderComponentDef("Mutual Inductance");
}

}  // namespace

void RewriteLedColoursForOldFile(CCirThread& cir) {
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemComponent && TypeOf(static_cast<ComponentItem*>(item)) == kComponentTypeAnalogLed)
      RewriteLedColour(cir, static_cast<ComponentItem*>(item));
  }
}

// Two kinds of grid text change, others stay as they are. ".pin 3" becomes "PinC", the third
// letter; ".define SQ(x) x^2" becomes ".define SQ(x) x**2".
void ConvertVersion4GridText(std::string* text) {
  if (StartsNoCase(*text, ".pin")) {
    const char* rest = text->c_str() + 4;
    while (*rest == ' ') ++rest;
    const long n = std::strtol(rest, nullptr, 10);
    // Only 1 to 26 have a letter. Text without a number gives 0 from strtol and is left unchanged,
    // as is a number beyond 26.
    if (n >= 1 && n <= 26) {
      char letter[8];
      std::snprintf(letter, sizeof letter, "Pin%c", static_cast<char>('A' + n - 1));
      *text = letter;
      return;
    }
  }
  if (StartsNoCase(*text, ".define")) ReplaceAll(text, "^", "**");
}

// The "@" marks become blanks in each text passed in, while the operator and function changes are
// made only when the text is an expression; a plain text that happens to hold "^" keeps it.
void ConvertVersion4CurveText(std::string* text, bool expression) {
  std::replace(text->begin(), text->end(), '@', ' ');
  if (!expression) return;
  ReplaceAll(text, "^", "**");
  std::string out;
  for (std::size_t k = 0; k < text->size(); ++k) {
    const char c = (*text)[k];
    out += c;
    // A letter or digit in front means the D ends a longer word, so "add(x)" keeps its name.
    const bool wordStart = k == 0 || !std::isalnum(static_cast<unsigned char>((*text)[k - 1]));
    if ((c == 'D' || c == 'd') && wordStart) {
      std::size_t j = k + 1;
      while (j < text->size() && (*text)[j] == ' ') ++j;
      // Blanks may stand before the parenthesis: "d(x)" becomes "del(x)" and "D (x)" becomes "Del
      // (x)". In "db(x)" the D is followed by a letter and nothing is added.
      if (j < text->size() && (*text)[j] == '(') out += "el";
    }
  }
  *text = out;
}

namespace {

bool IsNodeNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// A leading digit is allowed, so "12" and "1e3" pass as node names as well. Callers must tell
// numbers apart with IsNumberText.
bool IsNodeName(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsNodeNameChar);
}

// The number must fill the whole text: "1e3" counts, "3k" does not, and neither does an empty
// text.
bool IsNumberText(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && end != text.c_str() && *end == 0;
}

// Names the expressions of a plot row know without a circuit.
bool IsAnalysisVariable(const std::string& name) {
  for (const char* known :
       {"T", "F", "S", "TEMP", "TSTART", "TMAX", "TMIN", "DCINPUT1", "DCINPUT2", "PI", "E"})
    if (str_equal_nocase(name.c_str(), known)) return true;
  return false;
}

// Terms of "a+b-c" with their operators; false unless every term is a node name.
bool SplitNodeSum(const std::string& text, std::vector<std::string>* terms, std::string* ops) {
  // "a+b-c" gives the terms a, b, c and the operators "+-", so there is one operator fewer than
  // terms. A leading sign produces an empty first term, which is no node name and makes the result
  // false. The output lists are filled even when the result is false.
  std::string current;
  for (char c : text) {
    if (c == '+' || c == '-') {
      terms->push_back(Trimmed(current));
      ops->push_back(c);
      current.clear();
    } else {
      current += c;
    }
  }
  terms->push_back(Trimmed(current));
  return std::all_of(terms->begin(), terms->end(), IsNodeName);
}

}  // namespace

// Rewrites an expression made of bare node names into explicit voltages and leaves what it does
// not recognise unchanged. "db(a-b)" becomes "db(v(a,b))" and "out-in" becomes "v(out)-v(in)",
// while "v(out)" holds parentheses, is no sum of node names and stays.
void ConvertVersion4CurveExpression(std::string* text) {
  const std::string t = Trimmed(*text);
  // db(a) or db(a-b): the voltage of the node or between the two.
  if (t.size() > 4 && StartsNoCase(t, "db") && t.back() == ')') {
    std::size_t open = 2;
    while (open < t.size() && t[open] == ' ') ++open;
    if (open < t.size() && t[open] == '(') {
      std::vector<std::string> nodes;
      std::string ops;
      const std::string inner = t.substr(open + 1, t.size() - open - 2);
      // Only one node or a difference of two can be written as a single v(). A sum or a longer
      // chain inside db() stays as it stands, and the return below keeps it from being tried as a
      // plain node sum.
      if (SplitNodeSum(inner, &nodes, &ops) && nodes.size() <= 2 && ops.find('+') == std::string::npos) {
        const std::string pair = nodes.size() == 2 ? nodes[0] + "," + nodes[1] : nodes[0];
        *text = t.substr(0, 2) + "(v(" + pair + "))";
      }
      return;
    }
  }
  // Node names joined by + and - that mean nothing alone: each node gets
  // its own voltage.
  std::vector<std::string> nodes;
  std::string ops;
  if (!SplitNodeSum(t, &nodes, &ops)) return;
  // The text stays only when all its terms are numbers or known variables, as in "T" or "TMAX-1".
  // One other name is enough to turn every term into a voltage: "T-A" becomes "v(T)-v(A)".
  const bool valid = std::all_of(nodes.begin(), nodes.end(), [](const std::string& n) {
    return IsNumberText(n) || IsAnalysisVariable(n);
  });
  if (valid) return;
  std::string out = "v(" + nodes[0] + ")";
  // Operator k stands between terms k and k+1, which is why the first term is written before the
  // loop.
  for (std::size_t k = 0; k < ops.size(); ++k) out += ops[k] + ("v(" + nodes[k + 1] + ")");
  *text = out;
}

// Stores the line that ConvertOldCircuit4 later takes apart, with the power operator already in
// its new spelling: "R1 2^3" is kept as "R1 2**3". Three types and lines that begin with "^" keep
// the character.
void ApplyVersion4ComponentText(CCirThread& cir, ComponentItem* part, std::string text) {
  const int type = TypeOf(part);
  if (type != 14 && type != 18 && type != 20 && !(text.size() && text[0] == '^'))
    ReplaceAll(&text, "^", "**");
  // PART carries the whole line until the 4.0 conversion has added the
  // type's default attributes; it then hands the line's values out.
  cir.SetAttribute(part, kAttrIdPart, text.c_str(), false);
}

// Returns the names in the order the macro's file declares them, because callers match call
// arguments by position. ".PARAMETERS(R=1k,C=f(1,2))" gives "R" and "C". A file that cannot be
// opened, or one without such a line, gives an empty list and no error.
std::vector<std::string> GetMacroParameterList(CCirDoc* document, const std::string& macroFile) {
  std::vector<std::string> list;
  std::string path = macroFile;
  if (GetExtension(path).empty()) path += ".cir";
  // A relative name is taken from the folder of the calling circuit. A document without a path has
  // no such folder, and the name is then used as it stands.
  if (!path.empty() && path[0] != '/' && document && !document->pathName.empty())
    path = GetFolder(document->pathName) + "/" + path;
  // The file is tried first so that an absent macro ends here, before the circuit reader is
  // started for it.
  if (std::FILE* probe = std::fopen(path.c_str(), "rb"))
    std::fclose(probe);
  else
    return list;
  int rc = 0;
  std::unique_ptr<CCirDoc> macro(OpenCircuitDocument(path.c_str(), kOpenMacroParameters, &rc));
  if (!macro) return list;
  std::string line;
  CCirThread& cir = macro->circuit;
  // A negative current section falls back to the first; the loop below checks the index against
  // the section count before it touches a page.
  const int s = cir.GetCurrentSection() < 0 ? 0 : cir.GetCurrentSection();
  // Keeps the first matching line and does nothing once one is found, so text pages take
  // precedence over grid texts and earlier lines over later ones.
  auto search = [&line](const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size() && line.empty()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string candidate = Trimmed(text.substr(start, end - start));
      if (str_starts_nocase(candidate.c_str(), ".PARAMETERS")) line = candidate;
      start = end + 1;
    }
  };
  for (int p = 0; s < cir.sectionCount && p < cir.sections[s].pageCount && line.empty(); ++p)
    if (cir.sections[s].pages[p].Type == kPageText) search(CCirThread::GetPageText(cir.sections[s].pages[p]));
  for (CNode* n = cir.gridTexts.head; n && line.empty(); n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text) search(text->block.text);
  }
  const std::size_t open = line.find('(');
  if (open == std::string::npos) return list;
  std::string inside = line.substr(open + 1);
  // The last closing parenthesis ends the list, since default values may hold parentheses
  // themselves. When it is missing, everything to the end of the line is used.
  const std::size_t close = inside.rfind(')');
  if (close != std::string::npos) inside.resize(close);
  for (std::string& item : SplitArguments(inside)) {
    const std::size_t eq = item.find('=');
    // Only the name before "=" is kept; without "=" the find result makes substr take the whole
    // item.
    list.push_back(Trimmed(item.substr(0, eq)));
  }
  return list;
}

// Splits a call held in VALUE, such as "FILT(1k,2n)", into FILE "FILT" and one "Param:" attribute
// per name the macro declares. The cached pair belongs to the caller's loop and saves reopening
// the macro file while neighbouring parts use the same macro. A part without a VALUE text is left
// untouched.
void ConvertOldMacroValue(CCirDoc* document, ComponentItem* part, std::string* cachedName,
                          std::vector<std::string>* cachedList) {
  CCirThread& cir = document->circuit;
  AttributeNode* value = FindAttribute(part, kAttrIdValue);
  if (!value || !value->value) return;
  std::string call = Trimmed(value->value);
  if (!call.empty() && call.back() == ',') call.pop_back();
  const long opens = std::count(call.begin(), call.end(), '('),
             closes = std::count(call.begin(), call.end(), ')');
  // Missing closing parentheses are added so that the one stripped below is really the outer one:
  // "FILT(f(1),2" becomes "FILT(f(1),2)".
  for (long k = closes; k < opens; ++k) call += ')';
  const std::size_t open = call.find('(');
  const std::string name = Trimmed(call.substr(0, open));
  std::vector<std::string> arguments;
  if (open != std::string::npos) {
    std::string inside = call.substr(open + 1);
    if (!inside.empty() && inside.back() == ')') inside.pop_back();
    arguments = SplitArguments(inside);
  }
  // The look of the old value is saved before any attribute is set, then passed on to the file
  // name and the parameters that replace it.
  const std::uint16_t flags = value->displayFlags;
  const FontDesc font = value->font;
  AttributeNode* file = cir.SetAttribute(part, kAttrIdFile, name.c_str(), false);
  if (!file) return;
  file->displayFlags = flags;
  file->font = font;
  if (name != *cachedName) {
    *cachedName = name;
    *cachedList = GetMacroParameterList(document, name);
  }
  // Each parameter goes directly behind the one before, so the attributes end up as FILE followed
  // by the parameters in declared order, wherever SetAttribute placed them.
  CNode* behind = file;
  for (std::size_t k = 0; k < cachedList->size(); ++k) {
    const std::string key = "Param:" + (*cachedList)[k];
    // A call may give fewer arguments than the macro declares; the remaining parameters are
    // created with an empty value.
    const std::string argument = k < arguments.size() ? arguments[k] : std::string();
    AttributeNode* param = cir.SetAttribute(part, LookupAttributeIndex(key.c_str()), argument.c_str(), false);
    if (!param) continue;
    param->displayFlags = static_cast<std::uint16_t>(flags & ~0x3000);
    param->font = font;
    MoveBehind(part, behind, param);
    behind = param;
  }
  // VALUE goes last, after its content has been handed out, and is looked up afresh instead of
  // through the pointer taken before the list was changed.
  if (AttributeNode* old = FindAttribute(part, kAttrIdValue)) part->attributes.RemoveAndFree(old);
  part->attributesDirty = 1;
}

// Files before 7.0 hold the call as one text in VALUE and need the full split. Later ones have the
// parameters as attributes already, and only their place directly behind FILE is restored.
void ConvertOldMacroCalls(CCirDoc* document, CircuitFileContext& file) {
  if (file.Has(kOpenNoMacroConversion)) return;
  std::string cachedName;
  std::vector<std::string> cachedList;
  for (CNode* n = document->circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    auto* part = static_cast<ComponentItem*>(item);
    if (TypeOf(part) != kComponentTypeMacro) continue;
    if (file.version < FileVersion(7, 0)) {
      ConvertOldMacroValue(document, part, &cachedName, &cachedList);
      continue;
    }
    AttributeNode* fileAttr = FindAttribute(part, kAttrIdFile);
    if (!fileAttr) continue;
    CNode* behind = fileAttr;
    // The parameters are collected first, because moving nodes while walking the same list could
    // skip some or meet them again. Their relative order is kept.
    std::vector<CNode*> params;
    for (CNode* a = part->attributes.head; a; a = a->next)
      if (IsParamName(static_cast<AttributeNode*>(a))) params.push_back(a);
    for (CNode* a : params) {
      MoveBehind(part, behind, a);
      behind = a;
    }
  }
}

// The reverse of ConvertOldMacroValue: FILE and the parameter attributes become one call text. A
// parameter without a value still takes its place, so R=1k and an empty C give "FILT(1k,)", which
// SplitArguments reads back as two arguments. Without declared parameters the bare name is
// returned.
std::string MacroValueWithParameters(CCirDoc* document, ComponentItem* part) {
  const char* name = GetAttributeText(part, kAttrIdFile);
  std::string out = name;
  std::vector<std::string> values;
  for (const std::string& param : GetMacroParameterList(document, name)) {
    AttributeNode* node = FindNamedAttribute(part, ("Param:" + param).c_str());
    values.push_back(node && node->value ? node->value : "");
  }
  if (values.empty()) return out;
  out += "(";
  for (std::size_t k = 0; k < values.size(); ++k) out += (k ? "," : "") + values[k];
  return out + ")";
}

// Function sources get their EXPR text under the name INPUT EXPR as well, with the old attribute
// left in place; mutual inductances lose their Size attribute.
void ConvertFunctionSourceAttributes(CCirDoc* document) {
  CCirThread& cir = document->circuit;
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    auto* part = static_cast<ComponentItem*>(item);
    if (TypeOf(part) == kComponentTypeFunctionSource)
      if (AttributeNode* expr = FindNamedAttribute(part, "EXPR"))
        cir.SetAttribute(part, LookupAttributeIndex("INPUT EXPR"), expr->value ? expr->value : "", false);
    if (TypeOf(part) == kComponentTypeMutual) RemoveNamedAttribute(part, "Size");
  }
}

constexpr int kPictureType = 10;  // graphic-object type of pictures
// The display switches "Show Pin Connections" and "Show Connection Warnings".
constexpr int kShowPinConnections = 5;
constexpr int kShowConnectionWarnings = 6;

// Spreads the transient window's step records over the other windows. Null settings are passed
// over, and without transient settings nothing changes.
void CopyTransientStepping(CCirDoc* document) {
  const AnalysisSettings* transient = document ? document->Analysis(kAnalysisTransient) : nullptr;
  if (!transient) return;
  for (int kind = 0; kind < kAnalysisWindowKinds; ++kind) {
    AnalysisSettings* s = document->Analysis(kind);
    if (!s || s == transient) continue;
    s->simultaneous = transient->simultaneous;
    for (int i = 0; i < kStepFileRecords; ++i) {
      const StepRecord& from = transient->steps[i];
      StepRecord& to = s->steps[i];
      to.name = from.name;
      to.param = from.param;
      to.from = from.from;
      to.to = from.to;
      to.value = from.value;
      to.flags = from.flags;
    }
  }
}

// The steps are tied to the file's version, so a current file passes through nearly unchanged. The
// analysis records are optional: with null only the document itself is fixed. Macro calls come
// last and may open further files.
void FixUpLoadedCircuit(CCirDoc* document, CircuitFileContext& file, OldAnalysisBlocks* analysis) {
  if (!document) return;
  CCirThread& cir = document->circuit;
  const std::uint32_t v = file.version;
  // Files before 11.0 kept no switch of their own for the connection
  // warnings: they showed with the pin connections.
  CircuitFileSettings& shown = document->fileSettings;
  // The switch is only ever turned on here; a file that hides the pin connections keeps its
  // warning setting as read.
  if (v < FileVersion(11, 0) && shown.show[kShowPinConnections]) shown.show[kShowConnectionWarnings] = 1;
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject) continue;
    // Thin lines of files before 8.0 drew their four patterns with what are
    // now the patterns 6 to 9 (the writer for those releases names both
    // alike).
    ItemStyle& style = item->style;
    // The shift by 5 maps patterns 1 to 4 onto 6 to 9. Pattern 0 and heavier lines keep their
    // number, so running this twice on the same item changes nothing more.
    if (v < FileVersion(8, 0) && style.weight == 1 && style.pattern >= 1 && style.pattern <= 4)
      style.pattern = static_cast<std::uint8_t>(style.pattern + 5);
    // A picture whose corners coincide in x or y gets one grid step of width.
    if (static_cast<GraphicObjectItem*>(item)->objectType != kPictureType) continue;
    // The sum is formed in 64 bits and then limited, so a corner near the end of the coordinate
    // range cannot wrap to the other side. Each axis is tested on its own.
    if (item->x == item->endX) item->endX = SaturateToInt32(std::int64_t{item->endX} + 8);
    if (item->y == item->endY) item->endY = SaturateToInt32(std::int64_t{item->endY} + 8);
  }
  // Grid texts without text are shown as such.
  for (CNode* n = cir.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!text->block.text || !*text->block.text) {
      str_free(&text->block.text);
      text->block.text = str_dup(kBlankGridText);
    }
  }
  // Old layout: unnamed pages get names by their kind.
  if (v < kCircuitVersionFirstSectioned)
    for (int s = 0; s < cir.sectionCount; ++s) {
      // Named schematic pages are counted as well, so a number tells the page's place among the
      // schematics: an unnamed page behind two named ones becomes "Page 3".
      int schematic = 0;
      for (int p = 0; p < cir.sections[s].pageCount; ++p) {
        CircuitPage& page = cir.sections[s].pages[p];
        if (page.Type == kPageSchematic) ++schematic;
        if (page.Name && *page.Name) continue;
        char name[32];
        std::snprintf(name, sizeof name, "Page %d", schematic);
        const char* chosen = page.Type == kPageInfo ? "Info" : page.Type == kPageText ? "Text" : name;
        // The copy is made before the old name is freed, so a failed allocation leaves the page as
        // it was.
        if (char* copy = str_dup(chosen)) {
          str_free(&page.Name);
          page.Name = copy;
        }
      }
    }
  // Files before 8.0 kept analysis-window placements of another layout.
  if (v < FileVersion(8, 0))
    for (int kind = 0; kind < kAnalysisWindowKinds; ++kind) {
      document->fileSettings.analysisPlacements[kind] = WindowPlacement{};
      document->fileSettings.probePlacements[kind] = WindowPlacement{};
    }
  // Releases up to 5.20 kept one stepping for all analysis windows.
  if (v <= kCircuitVersionFirstSectioned) {
    // Skipped when the load takes no analysis windows, as there is then no stepping worth
    // spreading.
    if (!file.Has(kOpenNoAnalysisWindows)) CopyTransientStepping(document);
    ConvertFunctionSourceAttributes(document);
  }
  if (analysis) FixAnalysisRecords(file, *analysis);
  // Components: offsets not left of or above the origin, sliders of older
  // releases, LED values.
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* node = static_cast<AttributeNode*>(a);
      // Offsets are relative to the component, so the lowest allowed one is the negated position.
      // A part at x 40 with an offset of -60 gets -40, which puts the text at 0.
      if (node->offsetX < -item->x) node->offsetX = -item->x;
      if (node->offsetY < -item->y) node->offsetY = -item->y;
    }
    if (v < FileVersion(9, 0)) {
      RemoveNamedAttribute(item, "SLIDER_MIN");
      RemoveNamedAttribute(item, "SLIDER_MAX");
      auto* part = static_cast<ComponentItem*>(item);
      if (TypeOf(part) == kComponentTypeAnalogLed) RewriteLedColour(cir, part);
    }
  }
  ConvertOldMacroCalls(document, file);
}

// Moves tolerance data out of the value of a resistor, inductor or capacitor into a model of its
// own. "10k TC=0.001,2e-6 LOT=5%" leaves "10k" as the value and adds ".MODEL R1 R (R=1.0 LOT=5%
// TC1=0.001 TC2=2e-6)" to the models page. A value without TC or LOT returns before anything is
// changed, the counter included.
void ConvertOldModelText(CCirDoc* document, ComponentItem* part, int* counter) {
  const int type = TypeOf(part);
  if (!document || type < 2 || type > 4) return;
  const AttributeId id = type == 2 ? kAttrIdResistance : type == 3 ? kAttrIdInductance : kAttrIdCapacitance;
  AttributeNode* value = FindAttribute(part, id);
  if (!value || !value->value) return;
  std::vector<std::string> words;
  {
    std::string current;
    for (const char* c = value->value;; ++c) {
      // The end of the text is handled like a blank so that the last word is stored too; empty
      // runs between blanks give no word.
      if (*c == ' ' || *c == '\t' || *c == 0) {
        if (!current.empty()) words.push_back(current);
        current.clear();
        if (!*c) break;
      } else {
        current += *c;
      }
    }
  }
  // "TC=a,b", "TC a,b", "TC=a" and "LOT=x" / "LOT x" leave the value.
  std::string tc1, tc2, lot;
  bool hasTc = false, hasLot = false;
  std::vector<std::string> kept;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& w = words[k];
    // The keyword must stand alone or be followed by "=", so a word such as "TCX" stays part of
    // the value.
    const bool isTc = StartsNoCase(w, "TC") && (w.size() == 2 || w[2] == '=');
    const bool isLot = StartsNoCase(w, "LOT") && (w.size() == 3 || w[3] == '=');
    if (!isTc && !isLot) {
      kept.push_back(w);
      continue;
    }
    std::string rest = w.substr(isTc ? 2 : 3);
    if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
    // With a bare keyword the next word holds its value and is consumed here by stepping k,
    // otherwise it would also end up in the kept value. The second "=" test below covers the
    // spelling "TC =0.001".
    if (rest.empty() && k + 1 < words.size()) rest = words[++k];
    if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
    if (isLot) {
      hasLot = true;
      lot = rest;
    } else {
      hasTc = true;
      const std::size_t comma = rest.find(',');
      tc1 = rest.substr(0, comma);
      if (comma != std::string::npos) tc2 = rest.substr(comma + 1);
    }
  }
  if (!hasTc && !hasLot) return;
  if (type != 2 && !kept.empty() && str_equal_nocase(kept[0].c_str(), "POLY")) kept.erase(kept.begin());
  const char letter = type == 2 ? 'R' : type == 3 ? 'L' : 'C';
  std::string model;
  if (hasLot) model += std::string(1, letter) + "=1.0 LOT=" + lot + " ";
  if (hasTc) model += "TC1=" + tc1 + " ";
  if (!tc2.empty()) model += "TC2=" + tc2 + " ";
  while (!model.empty() && model.back() == ' ') model.pop_back();
  std::string kept_text;
  for (const std::string& w : kept) kept_text += (kept_text.empty() ? "" : " ") + w;
  CCirThread& cir = document->circuit;
  const std::uint16_t flags = value->displayFlags;
  if (AttributeNode* set = cir.SetAttribute(part, id, kept_text.c_str(), false)) set->displayFlags = flags;
  // A model named earlier is dropped first, since the part now refers to the generated one.
  if (AttributeNode* old = FindAttribute(part, kAttrIdModel)) part->attributes.RemoveAndFree(old);
  const std::string prefix(1, letter);
  // The counter is shared by the three types and raised for each model, so the numbers do not
  // repeat: a resistor's R1 may be followed by a capacitor's C2.
  const int number = (*counter)++;
  const std::string name = prefix + std::to_string(number);
  cir.SetAttribute(part, kAttrIdModel, name.c_str(), false);
  const int section = part->place.section;
  if (CircuitPage* page = cir.GetPage(section, cir.FindModelsPage(section))) {
    char line[512];
    std::snprintf(line, sizeof line, "\r\n.MODEL %s%d %s (%s)", prefix.c_str(), number, prefix.c_str(),
                  model.c_str());
    CCirThread::SetPageText(*page, CCirThread::GetPageText(*page) + line);
  }
}

namespace {

// Replaces the blank-separated word `from` (any case) by `to` in text.
bool ReplaceWord(std::string* text, const std::string& from, const std::string& to) {
  // Whole words only: replacing "L1" leaves "L10" alone. The scan goes on behind the inserted
  // name, so the new word is not examined again, and the result tells the caller whether the text
  // needs storing.
  bool changed = false;
  std::size_t at = 0;
  while (at < text->size()) {
    std::size_t end = text->find(' ', at);
    if (end == std::string::npos) end = text->size();
    if (str_equal_nocase(text->substr(at, end - at).c_str(), from.c_str())) {
      text->replace(at, end - at, to);
      end = at + to.size();
      changed = true;
    }
    at = end + 1;
  }
  return changed;
}

// An "IC" word of a value (at the start or after a blank, followed by a
// blank, "=" or the end) and what follows it go.
void CutInitialCondition(std::string* value) {
  for (std::size_t at = 0; (at = value->find("IC", at)) != std::string::npos; ++at) {
    // "1u IC=5" becomes "1u", and a value that starts with IC becomes empty. "BASIC" fails the
    // test in front and "ICE" the one behind. The search is for capital letters only.
    const bool starts = at == 0 || (*value)[at - 1] == ' ';
    const char next = at + 2 < value->size() ? (*value)[at + 2] : 0;
    if (starts && (next == 0 || next == ' ' || next == '=')) {
      *value = Trimmed(value->substr(0, at));
      return;
    }
  }
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The distinct words of a text (runs of name characters), lower case.
std::vector<std::string> LowerWords(const char* text) {
  std::vector<std::string> words;
  std::string current;
  for (const char* c = text;; ++c) {
    if (*c && IsWordChar(*c)) {
      current += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      continue;
    }
    if (!current.empty()) words.push_back(current);
    current.clear();
    if (!*c) break;
  }
  // Sorting brings equal words together so that unique can drop them. Each text then counts a word
  // once, however often it uses it.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A usable part name: printable, without blanks or the separators of a
// netlist line.
bool IsValidPartName(const std::string& name) {
  // An empty name is refused as well, which is how a line without any text leads to a fresh name.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isgraph(static_cast<unsigned char>(c)) && !std::strchr(",()=\"", c);
  });
}

// A 4.0 component and the one line the file gave for it.
struct Version4Part {
  ComponentItem* part;
  std::string text;
};

std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string AfterFirstWord(const std::string& text) {
  const std::size_t blank = text.find(' ');
  return blank == std::string::npos ? std::string() : Trimmed(text.substr(blank + 1));
}

// Replaces a value without changing how it is shown. An attribute that did not exist before keeps
// the flags it is created with.
void SetKeepingFlags(CCirThread& cir, ComponentItem* part, AttributeId id, const std::string& text) {
  const AttributeNode* old = FindAttribute(part, id);
  const std::uint16_t flags = old ? old->displayFlags : 0;
  if (AttributeNode* set = cir.SetAttribute(part, id, text.c_str(), false); set && old)
    set->displayFlags = flags;
}

// The type's default attributes are added without touching what the
// component already has (adding them rewrites existing values); type 47's
// new ones are hidden.
void AddDefaultsKeepingValues(CCirThread& cir, ComponentItem* part) {
  struct Kept {
    AttributeId id;
    std::string value;
    std::uint16_t flags;
  };
  // Identity, value and flags are copied out before the defaults are added, as the call may
  // rewrite the nodes themselves. Afterwards an attribute missing from this list is a new default,
  // and the rest are put back.
  std::vector<Kept> kept;
  for (CNode* n = part->attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    kept.push_back({node->identity, node->value ? node->value : "", node->displayFlags});
  }
  cir.AddMissingDefaultAttributes(part, 1);
  for (CNode* n = part->attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    const auto was =
        std::find_if(kept.begin(), kept.end(), [node](const Kept& k) { return k.id == node->identity; });
    if (was == kept.end()) {
      if (TypeOf(part) == kRowBlank)
        node->displayFlags &= static_cast<std::uint16_t>(~(kAttrShowName | kAttrShowValue));
      continue;
    }
    if (!node->value || was->value != node->value) SetValue(node, was->value.c_str());
    node->displayFlags = was->flags;
  }
}

// First the part names as read (the line's first word) are counted, then
// every component gets its type's default attributes and a usable name.
void AddVersion4Defaults(CCirThread& cir, std::vector<Version4Part>& parts) {
  // Blank and ground parts have no name to take from the line, so the carrier goes altogether. The
  // others keep just the first word, and this must be done for all parts before the counters are
  // reset from the names.
  for (Version4Part& p : parts) {
    if (TypeOf(p.part) == kRowBlank || TypeOf(p.part) == kRowGround) {
      if (AttributeNode* carrier = FindAttribute(p.part, kAttrIdPart))
        p.part->attributes.RemoveAndFree(carrier);
    } else {
      SetKeepingFlags(cir, p.part, kAttrIdPart, FirstWord(p.text));
    }
  }
  cir.ResetPartCounters(-1);
  for (Version4Part& p : parts) {
    AddDefaultsKeepingValues(cir, p.part);
    AttributeNode* name = FindAttribute(p.part, kAttrIdPart);
    if (!name || IsValidPartName(name->value ? name->value : "")) continue;
    char fresh[64];
    if (cir.MakePartName(p.part->place.section, fresh, sizeof fresh, TypeOf(p.part)) > 0)
      SetKeepingFlags(cir, p.part, kAttrIdPart, fresh);
  }
}

// The attribute that takes a component's value: its type's first default
// attribute that is not its model.
AttributeId Version4ValueAttribute(int type, AttributeId model) {
  for (std::int64_t slot : ComponentTypeRow(type).defaultAttributes)
    if (slot && static_cast<AttributeId>(slot) != model) return static_cast<AttributeId>(slot);
  return kAttrIdValue;
}

// Then the line's values: what follows the part name goes to the default
// attribute; a type with a model of its own takes the first word as MODEL;
// subcircuits split the line into the name and FILE; macro calls become
// FILE and "Param:" attributes.
void TakeVersion4Values(CCirDoc* document, CircuitFileContext& file, std::vector<Version4Part>& parts) {
  // Relies on the saved line, not on PART, which holds only the name by now. For "Q1 NPN1 OFF" on
  // a type with a model, MODEL gets "NPN1" and the value attribute "OFF".
  CCirThread& cir = document->circuit;
  std::string cachedName;
  std::vector<std::string> cachedList;
  for (Version4Part& p : parts) {
    const int type = TypeOf(p.part);
    if (type == kRowGround) continue;
    std::string rest = type == kRowBlank ? Trimmed(p.text) : AfterFirstWord(p.text);
    const ComponentTypeEntry& row = ComponentTypeRow(type);
    const AttributeId model = row.digitalKind == 1 ? LookupAttributeIndex("TIMING MODEL") : kAttrIdModel;
    const AttributeId value = Version4ValueAttribute(type, model);
    // The call is put into VALUE first, because that is where ConvertOldMacroValue reads it; when
    // macro conversion is switched off it simply stays there.
    if (type == kRowMacro) {
      if (rest.empty()) continue;
      SetKeepingFlags(cir, p.part, kAttrIdValue, rest);
      if (!file.Has(kOpenNoMacroConversion)) ConvertOldMacroValue(document, p.part, &cachedName, &cachedList);
      continue;
    }
    if (type == kRowSubckt) {
      const std::size_t comma = rest.find(',');
      SetKeepingFlags(cir, p.part, value, Trimmed(rest.substr(0, comma)));
      if (comma != std::string::npos)
        SetKeepingFlags(cir, p.part, kAttrIdFile, Trimmed(rest.substr(comma + 1)));
      continue;
    }
    if (row.digitalKind == 1) {
      // Digital primitives of that release had one timing model.
      SetKeepingFlags(cir, p.part, model, "D0_GATE");
    } else if (row.modelType != -1 && type != kRowResistor && type != kRowInductor && type != kRowCapacitor &&
               FindAttribute(p.part, model)) {
      // A model text holding a blank gives the rest to the value.
      SetKeepingFlags(cir, p.part, model, FirstWord(rest));
      rest = AfterFirstWord(rest);
    }
    if (type >= 50 && type <= 53) CutInitialCondition(&rest);
    // An empty rest does not overwrite a default value that is already there; it only creates the
    // attribute when it is missing.
    if (!rest.empty() || !FindAttribute(p.part, value)) SetKeepingFlags(cir, p.part, value, rest);
  }
}

// The names a part must not take: those of every macro's parameters, which
// become symbols of the same name where the macro is used.
std::unordered_set<std::string> MacroParameterNames(CCirThread& cir) {
  // Depends on the "Param:" attributes, so it must run after the macro calls are converted. The 6
  // skips that prefix, and names are kept in lower case for comparison in any case.
  std::unordered_set<std::string> names;
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || TypeOf(static_cast<ComponentItem*>(item)) != kComponentTypeMacro)
      continue;
    for (CNode* a = item->attributes.head; a; a = a->next)
      if (IsParamName(static_cast<AttributeNode*>(a)))
        names.insert(Lower(GetAttributeName(static_cast<AttributeNode*>(a)->identity) + 6));
  }
  return names;
}

// A part name used by an earlier part or by a macro parameter
// gets a new default name; the stepping row and the coupling lines follow.
void RenameClashingVersion4Parts(CCirThread& cir, std::vector<Version4Part>& parts,
                                 OldAnalysisBlocks* analysis) {
  // Parts are taken in list order: the first user of a name keeps it and later ones are renamed.
  // Two parts called "R1" and "r1" clash, since the comparison is made in lower case.
  const std::unordered_set<std::string> reserved = MacroParameterNames(cir);
  std::unordered_set<std::string> names;
  std::vector<GridTextItem*> mutuals;
  for (CNode* t = cir.gridTexts.head; t; t = t->next) {
    auto* grid = static_cast<GridTextItem*>(t);
    if (grid->block.text && StartsNoCase(Trimmed(grid->block.text), ".MUTUAL")) mutuals.push_back(grid);
  }
  const auto taken = [&](const std::string& name) {
    const std::string lower = Lower(name);
    return names.count(lower) != 0 || reserved.count(lower) != 0;
  };
  for (Version4Part& p : parts) {
    ComponentItem* part = p.part;
    if (TypeOf(part) == kRowGround || !FindAttribute(part, kAttrIdPart)) continue;
    std::string name = GetAttributeText(part, kAttrIdPart);
    if (taken(name)) {
      char fresh[64] = "";
      bool found = false;
      // The counters know every name read, so only a parameter can be in the way.
      for (int tries = 0; tries < 1000 && !found; ++tries) {
        if (cir.MakePartName(part->place.section, fresh, sizeof fresh, TypeOf(part)) <= 0) break;
        found = !taken(fresh);
      }
      // When no free name turns up, the part keeps the one it has, and that name is recorded like
      // the others.
      if (!found) {
        names.insert(Lower(name));
        continue;
      }
      if (analysis && str_equal_nocase(analysis->stepping[0].c_str(), name.c_str()))
        analysis->stepping[0] = fresh;
      for (GridTextItem* grid : mutuals) {
        std::string line = grid->block.text;
        if (ReplaceWord(&line, name, fresh))
          if (char* copy = str_dup(line.c_str())) {
            str_free(&grid->block.text);
            grid->block.text = copy;
          }
      }
      SetKeepingFlags(cir, part, kAttrIdPart, fresh);
      name = fresh;
    }
    names.insert(Lower(name));
  }
}

// The name a dot line defines: the word after the command.
std::string DefinedName(const std::string& line) {
  std::size_t at = line.find_first_of(" \t");
  if (at == std::string::npos) return {};
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos) return {};
  std::size_t end = at;
  while (end < line.size() && IsWordChar(line[end])) ++end;
  return line.substr(at, end - at);
}

// Dot lines that no other line refers to by their name, and every
// ".MODEL" line, go to the text page: the grid text becomes a comment and
// is marked. Lines another grid text uses stay where they are.
void MoveVersion4DotLines(CCirThread& cir, std::string* moved) {
  // How many texts use each word, so a line's references are counted once.
  std::unordered_map<std::string, int> users;
  std::vector<GridTextItem*> texts;
  for (CNode* n = cir.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    texts.push_back(text);
    if (text->block.text)
      for (const std::string& word : LowerWords(text->block.text)) ++users[word];
  }
  std::vector<GridTextItem*> going;
  for (GridTextItem* text : texts) {
    const std::string body = text->block.text ? Trimmed(text->block.text) : std::string();
    // Coupling lines are left out here because ConvertOldCircuit4 turns them into components
    // afterwards and needs them unmarked.
    if (body.empty() || body[0] != '.' || StartsNoCase(body, ".MUTUAL")) continue;
    const std::string name = Lower(DefinedName(body));
    // The line itself is one user of its name.
    const auto found = users.find(name);
    // A count of 1 is the defining line itself, so only 2 or more means that another grid text
    // uses the name. A line that defines no name counts as unreferenced and is moved.
    const bool referenced = !name.empty() && found != users.end() && found->second > 1;
    if (StartsNoCase(body, ".MODEL") || !referenced) going.push_back(text);
  }
  // The changes wait until each line has been judged. The text is copied out before its first dot
  // is overwritten by "*", so the page receives the working line and the schematic the comment of
  // equal length.
  for (GridTextItem* text : going) {
    *moved += Trimmed(text->block.text) + "\r\n";
    char* first = text->block.text;
    while (*first == ' ' || *first == '\t') ++first;
    *first = '*';
    text->flags |= 0x80;
  }
}

}  // namespace

// Runs the 4.0 steps in an order they depend on: defaults and names, values, name clashes, curve
// expressions, dot lines, couplings, and last the value texts that become models. Returns 0 or an
// out-of-memory code, in which case the document may be partly converted. The analysis records may
// be null.
int ConvertOldCircuit4(CCirDoc* document, CircuitFileContext& file, OldAnalysisBlocks* analysis) {
  CCirThread& cir = document->circuit;
  std::vector<Version4Part> parts;
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Only parts of the circuit itself are taken; the same test guards the last loop below.
    if (item->kind != kItemComponent || item->place.macroInstance != 1) continue;
    auto* part = static_cast<ComponentItem*>(item);
    const char* line = GetAttributeText(part, kAttrIdPart);
    parts.push_back({part, Trimmed(line)});
  }
  if (parts.empty()) return 0;
  AddVersion4Defaults(cir, parts);
  // The macro calls converted here create the parameter attributes whose names the next step
  // reserves, so these two cannot change places.
  TakeVersion4Values(document, file, parts);
  RenameClashingVersion4Parts(cir, parts, analysis);
  if (analysis)
    for (OldAnalysisWindow& window : analysis->windows)
      for (OldCurveRow& row : window.rows) {
        ConvertVersion4CurveExpression(&row.x);
        ConvertVersion4CurveExpression(&row.y);
      }
  std::string moved;
  MoveVersion4DotLines(cir, &moved);
  const bool textChanged = !moved.empty();
  int k = 0;
  std::vector<GridTextItem*> mutuals;
  for (CNode* n = cir.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text && StartsNoCase(Trimmed(text->block.text), ".MUTUAL")) mutuals.push_back(text);
  }
  for (GridTextItem* text : mutuals) {
    std::string body = Trimmed(text->block.text);
    // The 7 is the length of ".MUTUAL"; what remains is the list of coupled inductors, with the
    // "@" marks taken out. ".MUTUAL L1 L2 0.9" gives "L1 L2 0.9".
    std::string inductors = Trimmed(body.substr(7));
    inductors.erase(std::remove(inductors.begin(), inductors.end(), '@'), inductors.end());
    ComponentItem* part = cir.NewComponent();
    if (!part) return kErrOutOfMemory;
    // The new parts stand side by side near the top of the line's own page, the first at x 40, the
    // second at 120, the third at 200.
    part->x = 40 + 80 * k;
    part->y = 40;
    part->place.section = text->place.section;
    part->place.page = text->place.page;
    CircuitSection* section = cir.GetSection(text->place.section);
    // The section's counter of the letter K counts on.
    char name[32];
    std::snprintf(name, sizeof name, "K%d", section ? section->partCounters['K' - 'A']++ : k);
    cir.SetAttribute(part, kAttrIdPart, name, false);
    cir.SetAttribute(part, kAttrIdInductors, inductors.c_str(), false);
    part->definition = FindComponentDefinitionByType(kComponentTypeMutual);
    // The line stays visible as a comment, so the coupling is not defined a second time beside the
    // new component.
    text->block.text[0] = '*';
    ++k;
  }
  if (!moved.empty()) {
    const int s = 0;
    for (int p = 0; p < cir.sections[s].pageCount; ++p) {
      CircuitPage& page = cir.sections[s].pages[p];
      if (page.Type != kPageText) continue;
      std::string text = CCirThread::GetPageText(page);
      // A line break is added only when the page's last line lacks one, so the first moved line
      // does not run into it. The lines go to the first text page of section 0.
      if (!text.empty() && text.back() != '\n') text += "\r\n";
      if (CCirThread::SetPageText(page, text + moved)) return kErrOutOfMemory;
      break;
    }
  }
  // Every top-level component: value markers go, value texts with
  // temperature coefficients or a lot tolerance become models.
  int models = 1;
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || item->place.macroInstance != 1) continue;
    auto* part = static_cast<ComponentItem*>(item);
    const AttributeId own = Version4ValueAttribute(TypeOf(part), kAttrIdModel);
    // When both names mean the same attribute, the second pass finds no "@" left and does nothing.
    // The marks must go before ConvertOldModelText, which would otherwise carry them into the
    // words it splits.
    for (AttributeId id : {own, kAttrIdValue})
      if (AttributeNode* node = FindAttribute(part, id);
          node && node->value && std::strchr(node->value, '@')) {
        std::string v = node->value;
        v.erase(std::remove(v.begin(), v.end(), '@'), v.end());
        const std::uint16_t flags = node->displayFlags;
        if (AttributeNode* set = cir.SetAttribute(part, id, v.c_str(), false)) set->displayFlags = flags;
      }
    ConvertOldModelText(document, part, &models);
    part->attributesDirty = 1;
  }
  if (textChanged) {
    GridTextItem* note = cir.NewGridText();
    if (!note) return kErrOutOfMemory;
    note->x = 16;
    note->y = 16;
    note->place.section = 0;
    // Falls back to page 0 when the first section has no schematic page. The page must be set
    // before the font is asked for, because the font is chosen by page.
    note->place.page = cir.FindFirstSchematicPage(0) < 0 ? 0 : cir.FindFirstSchematicPage(0);
    note->font = PageGridTextFont(cir, 0, note->place.page);
    note->block.text = str_dup(kTextMovedNote);
    if (!note->block.text) return kErrOutOfMemory;
  }
  return 0;
}

}  // namespace orvx
