/*
 * Works out the names that parts and nodes are written with in SPICE text, and rewrites
 * expressions to match. MakeSpiceName settles one part's name and stores a made-up one as an
 * attribute; AssignSpiceNames runs it over the component list, and expressions need that pass
 * first to find the stored names. Node names come from ExportNodeName, which, when asked to use
 * labels, prefers a label's alias or text to the number. The aliases sit in one map shared by all
 * contexts, guarded by a mutex, until FreeNodeLabelAliases drops a context's entry.
 */
#include "circuit/spice_part_names.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "core/files/spice_dialect.h"
#include "core/text/token_line.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

constexpr int kTypeNfi = 35;
constexpr int kTypeNfv = 37;
constexpr int kTypeGaAsFet = 48;
// Short, ground, jumper and tie: no device of their own, never named.
constexpr int kSchemeNoDevice = 1;

// The cast keeps isdigit defined for negative char values; null counts as no digit.
bool StartsWithDigit(const char* t) { return t && std::isdigit(static_cast<unsigned char>(t[0])); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An empty prefix matches every text; a text that ends before the prefix does not match.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (!*text || std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix)))
      return false;
  return true;
}

// The aliases per context; keyed by label, looked up only for labels that
// are in the context's list.
std::mutex g_aliasLock;
// Both keys are bare addresses, so a context's entry has to be freed before its address can be
// reused, or the next context there would inherit the aliases.
std::map<const CCirThread*, std::map<const GridTextItem*, std::string>> g_aliases;

// Uses find instead of indexing so that a lookup adds no empty entries, and returns a copy because
// the stored string may change once the lock is released. The mutex is not recursive, so callers
// must not hold it.
std::string AliasOf(const CCirThread& context, const GridTextItem* label) {
  std::lock_guard<std::mutex> guard(g_aliasLock);
  auto c = g_aliases.find(&context);
  if (c == g_aliases.end()) return {};
  auto a = c->second.find(label);
  return a == c->second.end() ? std::string() : a->second;
}

bool EndsWithNoCase(const char* text, const char* tail) {
  std::size_t n = std::strlen(text), k = std::strlen(tail);
  return n >= k && EqualNoCase(text + n - k, tail);
}

// Callers dereference the result without a null test, so a missing attribute has to read as an
// empty string.
const char* SpiceNameText(const DrawingItem* item) { return GetAttributeText(item, kAttrIdSpiceName); }

}  // namespace

// A name already on the item wins. Otherwise a candidate is tested against the enabled devices of
// the same macro instance and, on a clash, replaced by the prefix plus a counter until it is free.
// With prefix R, text "5" gives "R5"; if that is taken, "R1", "R2" and so on are tried. Type 0
// stands for plain text, such as an expression token, which gets no prefix and no counter.
std::string MakeSpiceName(CCirThread& context, const char* text, ComponentItem* item, int type, int group,
                          int dialect) {
  if (!text || !*text) return {};
  if (item && *SpiceNameText(item)) return SpiceNameText(item);
  // Returned before the walk, so a constant in an expression is not taken for a part of that name.
  if (type == 0 && StartsWithDigit(text)) return text;

  std::string prefix = ComponentTypeRow(type).prefix;
  // SPICE3 uses the letter B for arbitrary sources and Z for MESFETs, so the catalog prefix is
  // overridden for these types.
  if (dialect == kSpice3 && (type == kTypeNfi || type == kTypeNfv)) prefix = "B";
  if (dialect == kSpice3 && type == kTypeGaAsFet) prefix = "Z";
  // Text that already starts with the prefix does not get it twice: "r7" with prefix R becomes
  // "R7".
  std::string candidate = Upper(type == 0 || StartsWithNoCase(text, prefix.c_str()) ? text : prefix + text);

  const int section = context.GetCurrentSection();
  // Without an item, text such as "5" goes on to get a prefix instead of taking over the SPICE
  // name of a part called "5".
  const bool shareByPart = item || !StartsWithDigit(text);
  bool firstWalk = true;
  for (int counter = 1;; ++counter) {
    bool clash = false;
    for (CNode* n = context.items.head; n && !clash; n = n->next) {
      auto* other = static_cast<DrawingItem*>(n);
      if (other->kind != kItemComponent || other == item || other->place.macroInstance != group) continue;
      if (!context.IsComponentEnabled(other, section)) continue;
      int otherType = context.GetEffectiveType(static_cast<ComponentItem*>(other));
      // Items that produce no device take up no name, so they cannot force a counter onto a real
      // one.
      if (otherType == 0 || ComponentTypeRow(otherType).pinScheme == kSchemeNoDevice) continue;
      const char* part = GetAttributeText(other, kAttrIdPart);
      const char* spiceName = SpiceNameText(other);
      if (firstWalk && shareByPart && *spiceName && EqualNoCase(part, text)) return spiceName;
      // Part names count as taken too, because a device not yet named may end up with its own part
      // text as its SPICE name.
      clash = EqualNoCase(part, candidate.c_str()) || EqualNoCase(spiceName, candidate.c_str());
    }
    if (!clash) break;
    // For plain text a clash means that the candidate itself names a part, so the text goes back
    // in its own case.
    if (type == 0) return text;
    candidate = Upper(prefix + std::to_string(counter));
    firstWalk = false;
  }
  if (item) {
    // A null node only skips the flag; the name is still returned.
    if (AttributeNode* node = SetAttribute(item, kAttrIdSpiceName, candidate.c_str()))
      node->displayFlags |= kAttrTransient;
  }
  return candidate;
}

// List order decides who gets a contested name, since each call sees the names stored by the calls
// before it. Names already present are kept.
void AssignSpiceNames(CCirThread& context, int dialect) {
  const int section = context.GetCurrentSection();
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) continue;
    const char* part = GetAttributeText(item, kAttrIdPart);
    if (!*part) continue;
    auto* component = static_cast<ComponentItem*>(item);
    MakeSpiceName(context, part, component, context.GetEffectiveType(component), item->place.macroInstance,
                  dialect);
  }
}

std::string SpiceNameOfItem(const ComponentItem* item) {
  if (!item) return {};
  const char* spiceName = SpiceNameText(item);
  return *spiceName ? spiceName : GetAttributeText(item, kAttrIdPart);
}

// "2N2222" gives true under kSpice2G; a null name gives false through StartsWithDigit.
bool NeedsModelNamePrefix(int dialect, const char* modelName) {
  return dialect == kSpice2G && StartsWithDigit(modelName);
}

// Labels whose labelNode is below 0 are passed over, so -1 can also mean that the label exists but
// has no number. The first match in list order wins.
int FindNodeLabelNumber(const CCirThread& context, const char* text, int instance) {
  if (!text) return -1;
  for (CNode* n = context.gridTexts.head; n; n = n->next) {
    auto* label = static_cast<const GridTextItem*>(n);
    if (!(label->flags & kGridTextNodeLabel) || label->labelNode < 0 || label->place.macroInstance != instance)
      continue;
    if (label->block.text && EqualNoCase(label->block.text, text)) return label->labelNode;
  }
  return -1;
}

void SetNodeLabelAlias(const CCirThread& context, const GridTextItem* label, std::string alias) {
  std::lock_guard<std::mutex> guard(g_aliasLock);
  g_aliases[&context][label] = std::move(alias);
}

// Unlike FindNodeLabelNumber, this accepts labels without a node number. The first label with the
// text decides, even when it has no alias and a later namesake has one.
std::string FindNodeLabelAlias(const CCirThread& context, const char* text, int instance) {
  if (!text) return {};
  for (CNode* n = context.gridTexts.head; n; n = n->next) {
    auto* label = static_cast<const GridTextItem*>(n);
    if (!(label->flags & kGridTextNodeLabel) || label->place.macroInstance != instance || !label->block.text)
      continue;
    if (EqualNoCase(label->block.text, text)) return AliasOf(context, label);
  }
  return {};
}

void FreeNodeLabelAliases(const CCirThread& context) {
  std::lock_guard<std::mutex> guard(g_aliasLock);
  g_aliases.erase(&context);
}

// Say node 7 has the labels N1 and OUT, in that order. In a macro instance whose definition has a
// pin OUT it is written as OUT or that label's alias; in the main circuit N1 is taken, being first
// in the list.
std::string ExportNodeName(const CCirThread& context, int number, int instance, int dialect, bool useLabels,
                           int nodeClass) {
  const char* tableName = context.GetNodeNameByNumber(number, instance, nodeClass, false);
  if (!useLabels) return *tableName ? tableName : std::to_string(number);
  if (number == 0) return "0";
  if (dialect != kSpice2G) {
    const int section = context.GetCurrentSection();
    const ComponentDef* macro = nullptr;
    // The range test has to precede the array access. Without a component as owner, macro stays
    // null and pin matching is skipped.
    if (instance > 1 && instance < context.instanceCount && context.instances[instance].owner &&
        context.instances[instance].owner->kind == kItemComponent)
      macro = static_cast<const ComponentItem*>(context.instances[instance].owner)->definition;
    const GridTextItem* byPin = nullptr;
    const GridTextItem* any = nullptr;
    for (CNode* n = context.gridTexts.head; n && !byPin; n = n->next) {
      auto* label = static_cast<const GridTextItem*>(n);
      if (!(label->flags & kGridTextNodeLabel) || label->labelNode != number || !label->block.text ||
          label->place.macroInstance != instance || (label->style.flags & kStyleExcluded))
        continue;
      // Marker labels count whether or not they are enabled in the current section.
      if (!(label->flags & kGridTextFlagMarker) && !context.IsGridTextEnabled(label, section)) continue;
      if (macro)
        for (int pin = 0; pin < macro->PinCount() && !byPin; ++pin)
          if (EqualNoCase(macro->GetPinName(pin).c_str(), label->block.text)) byPin = label;
      if (!any) any = label;
    }
    if (const GridTextItem* label = byPin ? byPin : any) {
      // A label whose name the node table ties to ground (a global ground
      // name) is ground in the main circuit.
      if (instance == 1 && context.FindNodeNumber(label->block.text, 1, kNodeClassAny) == 0) return "0";
      std::string alias = AliasOf(context, label);
      return alias.empty() ? label->block.text : alias;
    }
  }
  // SPICE2G comes here for its nonzero nodes without looking at labels, so bridge nodes keep their
  // names there too.
  if (EndsWithNoCase(tableName, "$ATOD") || EndsWithNoCase(tableName, "$DTOA")) return tableName;
  return std::to_string(number);
}

// If node OUT has number 3, "v(out)" becomes "V(3)" in SPICE2G; other dialects write the table
// name, so with the bracket flag and table name OUT it becomes "V([OUT])".
void RewriteExpressionNodes(const CCirThread& context, std::string& text, int instance, int dialect, bool bracket) {
  auto nameChar = [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '$' || ch == '_';
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (!nameChar(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && nameChar(text[j])) ++j;
    const std::string name = text.substr(i, j - i);
    std::size_t after = j;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
    int number = -1, nodeClass = kNodeClassAnalog;
    // A name followed by "(", even after blanks, is a call and is not looked up, so a node called
    // V leaves the V of "V (A)" alone.
    if (after >= text.size() || text[after] != '(') {
      // The order matters when a name exists in several classes: analog wins over digital, and the
      // class that hit selects the table and the bracket rule below.
      for (int tried : {kNodeClassAnalog, kNodeClassDigital, kNodeClassAny}) {
        number = context.FindNodeNumber(name.c_str(), instance, tried);
        if (number >= 0) {
          nodeClass = tried;
          break;
        }
      }
    }
    if (number < 0) {
      out += name;
    } else if (dialect == kSpice2G) {
      out += std::to_string(number);
    } else {
      const int tableClass = nodeClass == kNodeClassDigital ? kNodeClassDigital : kNodeClassAnalog;
      std::string tableName = context.GetNodeNameByNumber(number, instance, tableClass, false);
      if (tableName.empty()) tableName = name;
      if (bracket && !std::isdigit(static_cast<unsigned char>(tableName[0])) && nodeClass != kNodeClassDigital)
        out += "[" + tableName + "]";
      else
        out += tableName;
    }
    i = j;
  }
  text = Upper(std::move(out));
}

void RewriteExpressionTokens(CCirThread& context, std::string& text, int group, int dialect) {
  TokenLine tokens;
  // A line that cannot be split leaves the text untouched.
  if (SplitLine(tokens, text.c_str(), 0) != 0) return;
  const int count = tokens.Count();
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  bool changed = false;
  bool argumentsNext = false;
  int argumentDepth = 0;
  for (int i = 0; i < count; ++i) {
    const std::string token = tokens[i];
    const std::string next = tokens[i + 1];
    bool inArguments = false;
    if (token == "(" && argumentsNext) {
      argumentsNext = false;
      argumentDepth = 1;
    } else if (argumentDepth > 0) {
      if (token == "(") ++argumentDepth;
      if (token == ")") --argumentDepth;
      // Inside such a list a number can be a label's text. With V as a node list function, the
      // first 3 of "V(3)+3" is looked up as a label and the second stays a constant.
      inArguments = argumentDepth > 0 && token != "(";
    }
    // Without an item this is a pure lookup that stores nothing. Its result feeds the label search
    // below, so part names are resolved before node labels.
    std::string replaced = MakeSpiceName(context, token.c_str(), nullptr, 0, group, dialect);
    if (replaced.empty()) replaced = token;
    if (next == "(" && IsNodeListFunction(Upper(token))) argumentsNext = true;
    const bool nameLike = std::isalpha(static_cast<unsigned char>(replaced[0])) || replaced[0] == '_';
    if (nameLike || inArguments) {
      int node = FindNodeLabelNumber(context, replaced.c_str(), group);
      if (node >= 0) replaced = ExportNodeName(context, node, group, dialect, true);
    }
    // Case is ignored, so upper-casing alone is no change and the text then keeps its original
    // form.
    if (!EqualNoCase(replaced.c_str(), token.c_str())) changed = true;
    out.push_back(std::move(replaced));
  }
  if (!changed) return;
  auto wordChar = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
  std::string joined;
  for (int i = 0; i < count; ++i) {
    const std::string& token = out[static_cast<std::size_t>(i)];
    if (!joined.empty() && !token.empty() && wordChar(joined.back()) && wordChar(token[0])) joined += ' ';
    joined += token;
    if (i + 1 >= count) break;
    const std::string& next = out[static_cast<std::size_t>(i + 1)];
    // The rebuilt text gets its own spacing: the tokens of "2*(a+b)" join as "2 *(A + B)", since
    // "(" takes no blank on either side.
    const bool tightAfter = token == "(" || token == "=" || token == "," || token == "{";
    const bool tightBefore = next == ")" || next == "=" || next == "(" || next == "," || next == "}";
    if (!tightAfter && !tightBefore) joined += ' ';
  }
  text = std::move(joined);
}

// For name A this tries "Pin_A", then "Pin_A_1" and "Pin_A_2". Labels without a node number do not
// block a name, as FindNodeLabelNumber skips them.
std::string MakeUniquePinName(const CCirThread& context, int instance, std::string_view name) {
  const std::string base = "Pin_" + std::string(name);
  std::string candidate = base;
  for (int k = 1; FindNodeLabelNumber(context, candidate.c_str(), instance) >= 0; ++k)
    candidate = base + "_" + std::to_string(k);
  return candidate;
}

}  // namespace orvx
