/*
 * Carries a list of changed values back into the circuit they came from: part values, .define and
 * .param definitions, and model parameters. BackAnnotate first resolves the enabled entries into
 * ValueTarget records, then sends each one still at Status 0 to the writer for its kind. The
 * writers cut a statement or attribute out as text, edit it through the item scanner and put it
 * back, after which ShiftTextPlaces corrects the recorded places of text further down the page.
 * Status 1 means that an entry needs no more work, whether it was written, refused or not found.
 * Resolving has to be complete before the first write, because the model writer also handles later
 * entries that name the same model.
 */
#include "engine/analysis/stepping/back_annotation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/device_quantities.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/name_tries.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/line_services.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"
#include "engine/spice_edits/model_insertion.h"

namespace orvx {
namespace {

constexpr int kTypeCoupling = 123;
constexpr int kMaxBaseName = 99;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$'; }
bool SameText(std::string_view a, std::string_view b) { return str_equal_nocase(a, b); }

// Brackets become tokens of their own even without blanks around them, so "RES RMOD(R)" gives RES,
// RMOD, "(", R and ")". Dots stay inside a token, which keeps scoped names and paths such as
// value.tc1 whole. Resolve and PathOf rely on these positions.
std::vector<std::string> TargetTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  const auto flush = [&] {
    if (!current.empty()) tokens.push_back(current);
    current.clear();
  };
  for (char c : text) {
    if (Blank(c)) {
      flush();
    } else if (c == '(' || c == ')') {
      flush();
      tokens.emplace_back(1, c);
    } else {
      current += c;
    }
  }
  flush();
  return tokens;
}

// One blank between tokens, none around the brackets, none after the first
// "(": RES RMOD ( R ) is RES RMOD(R).
std::string JoinTarget(const std::vector<std::string>& tokens) {
  std::string out;
  bool open = false;
  for (const std::string& token : tokens) {
    const bool bracket = token == "(" || token == ")";
    if (!out.empty() && !bracket && !open) out += ' ';
    out += token;
    if (token == "(") open = true;
  }
  return out;
}

// A target may begin with one of these words; callers step over it, so "DEC RES RMOD(R)" and "RES
// RMOD(R)" resolve alike.
bool IsMethodWord(std::string_view word) {
  return SameText(word, "DEC") || SameText(word, "OCT") || SameText(word, "LIN");
}

// An entry with a blank target, or one starting with "*", is neither resolved nor written, and its
// Status stays as it was.
bool Ignored(const ValueChange& change) {
  const std::string_view t = str_trim_blanks(change.Target);
  return t.empty() || t.front() == '*';
}

// ---- items of a value text: NAME=value[,value...] or positional fields

struct Item {
  // The members are offsets into the scanned text and go stale with the first edit. Code that
  // edits therefore makes one change and returns, or scans again.
  std::size_t start = 0, end = 0;            // the whole item
  std::size_t nameEnd = 0;                   // name is [start, nameEnd) when hasEquals
  std::size_t valueStart = 0, valueEnd = 0;  // the value (list) text
  bool hasEquals = false;
  // One span for each comma-separated value: IC=1,2 has two. An omitted value keeps its slot as an
  // empty span, so in IC=,2 the 2 is still element 1. A positional field has a single element
  // covering the whole item.
  std::vector<std::pair<std::size_t, std::size_t>> elements;
};

// Steps over line ends and continuation marks too, so an item may spread over several lines of a
// statement. The "+" has to follow the line feed directly; in "\n +5" it stays with the number as
// its sign.
std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && (Blank(text[i]) || text[i] == '+')) {
    // A "+" only counts as a blank where it begins a continuation line.
    if (text[i] == '+' && !(i > 0 && (text[i - 1] == '\n'))) break;
    ++i;
  }
  return i;
}

// One field: a bracketed group or a run up to a blank, comma or "=".
std::size_t FieldEnd(std::string_view text, std::size_t i) {
  // Inside brackets blanks, commas and "=" belong to the field, so "PULSE(0 5 1n)" and "{a, b}"
  // are one field each. A ")" without its opening bracket ends the field. When the character at i
  // is itself a separator the result equals i, which callers take to mean that there is no field
  // here.
  int depth = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '{' || c == '[') ++depth;
    else if ((c == ')' || c == '}' || c == ']') && depth > 0) --depth;
    else if (depth == 0 && (Blank(c) || c == ',' || c == '=' || c == ';' || c == ')')) break;
  }
  return i;
}

// Splits "10k TC=1,2 area=3" into the positional field 10k, TC with the elements 1 and 2, and
// area. A comma after a value continues that item's list, while a comma after a positional field
// merely separates it from the next. Scanning stops at the ";" of a trailing comment.
std::vector<Item> ScanItems(std::string_view text) {
  std::vector<Item> items;
  std::size_t i = SkipBlanks(text, 0);
  while (i < text.size() && text[i] != ';') {
    Item item;
    item.start = i;
    std::size_t end = FieldEnd(text, i);
    // An unmatched ")" also arrives here. Moving on by one character is what keeps the loop from
    // standing still.
    if (end == i) {  // a stray comma or "="
      ++i;
      i = SkipBlanks(text, i);
      continue;
    }
    const std::size_t after = SkipBlanks(text, end);
    // Blanks were skipped on the way to the "=", so "TC = 1" is the same item as "TC=1".
    if (after < text.size() && text[after] == '=') {
      item.hasEquals = true;
      item.nameEnd = end;
      std::size_t v = SkipBlanks(text, after + 1);
      item.valueStart = v;
      for (;;) {
        const std::size_t e = FieldEnd(text, v);
        item.elements.emplace_back(v, e);
        item.valueEnd = e;
        const std::size_t next = SkipBlanks(text, e);
        if (next < text.size() && text[next] == ',') {
          v = SkipBlanks(text, next + 1);
          continue;
        }
        break;
      }
      end = item.valueEnd;
    } else {
      item.valueStart = i;
      item.valueEnd = end;
      item.elements.emplace_back(i, end);
    }
    item.end = end;
    items.push_back(item);
    i = SkipBlanks(text, end);
    if (i < text.size() && text[i] == ',') i = SkipBlanks(text, i + 1);
  }
  return items;
}

// The view points into text and must not be used after an edit. A positional field yields an empty
// name, which keeps it from matching a real one.
std::string_view ItemName(std::string_view text, const Item& item) {
  return item.hasEquals ? str_trim_blanks(text.substr(item.start, item.nameEnd - item.start)) : std::string_view();
}

// PadInsertedText: a blank before the insertion unless it starts the text
// or follows a blank; after it unless the text ends there or goes on with
// ")", ";" or a blank.
void InsertPadded(std::string& text, std::size_t at, std::string inserted) {
  // Both neighbours are examined before the insertion, while at still refers to the old text.
  // Inserting IC=0 at position 3 of "10k;x" adds a blank in front and none behind, giving "10k
  // IC=0;x".
  if (at > 0 && !Blank(text[at - 1])) inserted.insert(inserted.begin(), ' ');
  if (at < text.size() && !Blank(text[at]) && text[at] != ')' && text[at] != ';') inserted += ' ';
  text.insert(at, inserted);
}

// The end of the value text's items (before a ";" comment and blanks).
std::size_t ItemsEnd(const std::string& text) {
  const std::vector<Item> items = ScanItems(text);
  // Without items this is the first character after the leading blanks, so an insertion still
  // lands ahead of a ";" comment.
  return items.empty() ? SkipBlanks(text, 0) : items.back().end;
}

// The first character alone decides. An expression in braces or round brackets counts as a number,
// while a keyword such as AC or PULSE does not.
bool LooksNumeric(std::string_view field) {
  if (field.empty()) return false;
  const char c = field.front();
  return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == '{' || c == '(';
}

// ---- where a part's value text lives

struct ValueSite {
  // OpenSite fills the record, the writers change text alone, and CommitSite stores the result.
  // With onPage set, the section, page, line and span members locate the value; otherwise
  // attribute does, and the page members keep their initial values.
  CThread* context = nullptr;
  DrawingItem* part = nullptr;
  bool onPage = false;
  AttributeId attribute = kAttrIdValue;
  int section = 0, page = 0, line = 0;
  std::string pageText;
  std::size_t start = 0, end = 0;  // the value's span in pageText
  std::string text;                // the value text being edited
  // The text as it was opened. CommitSite skips the write when nothing differs from it and
  // measures the line and position shifts against it.
  std::string original;
};

// Anything that is not a component with a definition gives -1. The kind test must come before the
// cast, since other drawing items share the same list.
int PartDefinition(const DrawingItem* part) {
  if (!part || part->kind != kItemComponent) return -1;
  const auto* component = static_cast<const ComponentItem*>(part);
  return component->definition ? component->definition->type : -1;
}

// Finds where the part's value is kept and copies it into the site; false means there is nothing
// to edit. On a page, the part's name and nodes are skipped and a ";" comment is left out: for "R1
// 1 0 10k TC=1 ;x" with two nodes, three fields are passed and text becomes "10k TC=1". The blank
// before the ";" stays outside the span and so survives the edit.
bool OpenSite(CThread& context, DrawingItem* part, ValueSite& site) {
  site.context = &context;
  site.part = part;
  if (part->place.placeKind == kModelPlaceText) {
    CircuitPage* page = context.GetPage(part->place.section, part->place.page);
    if (!page || !page->textWindow) return false;
    site.onPage = true;
    site.section = part->place.section;
    site.page = part->place.page;
    site.line = static_cast<int>(PlaceItemNumber(part->place));
    site.pageText = page->textWindow->GetText();
    const std::size_t start = LineStart(site.pageText, site.line);
    if (start == std::string::npos) return false;
    int spanned = 0;
    const std::size_t end = StatementEnd(site.pageText, start, &spanned);
    const std::string_view statement(site.pageText.data() + start, end - start);
    // After the part's name and its node fields.
    std::size_t i = SkipBlanks(statement, 0);
    const int fields = 1 + std::max(0, part->nodeCount);
    for (int f = 0; f < fields && i < statement.size(); ++f) i = SkipBlanks(statement, FieldEnd(statement, i));
    std::size_t stop = statement.size();
    for (std::size_t k = i; k < statement.size(); ++k)
      if (statement[k] == ';') {
        stop = k;
        break;
      }
    while (stop > i && Blank(statement[stop - 1])) --stop;
    site.start = start + i;
    site.end = start + stop;
    site.text = site.pageText.substr(site.start, site.end - site.start);
  } else {
    if (part->kind != kItemComponent) return false;
    const int index = GetValueAttributeIndex(static_cast<ComponentItem*>(part));
    // For a coupling the edited text comes from its own attribute instead of the one
    // GetValueAttributeIndex reports.
    site.attribute = PartDefinition(part) == kTypeCoupling ? kAttrIdCoupling : static_cast<AttributeId>(index);
    site.text = GetAttributeText(part, site.attribute);
  }
  site.original = site.text;
  return true;
}

int CountLines(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// ReplaceValueText for the whole value at once: the attribute stored
// again, or the page's span replaced and the places after it moved.
int CommitSite(ValueSite& site) {
  // An unchanged value leaves the page and the recorded places alone.
  if (site.text == site.original) return 0;
  CThread& context = *site.context;
  if (!site.onPage) {
    if (!context.SetAttribute(site.part, site.attribute, site.text.c_str(), false)) return kErrOutOfMemory;
    return 0;
  }
  CircuitPage* page = context.GetPage(site.section, site.page);
  if (!page || !page->textWindow) return 0;
  // The page is rebuilt from the copy taken in OpenSite, so no other edit of that page may come
  // between opening a site and committing it, or that edit would be lost.
  const std::string updated = site.pageText.substr(0, site.start) + site.text + site.pageText.substr(site.end);
  page->textWindow->SetText(updated);
  const int lineDelta = CountLines(site.text) - CountLines(site.original);
  // The sizes are unsigned, so they are converted before subtracting: replacing "10k" by "5" has
  // to give -2.
  const long long positionDelta =
      static_cast<long long>(site.text.size()) - static_cast<long long>(site.original.size());
  ShiftTextPlaces(context, site.part->place.fileIndex, site.section, site.page, site.line, lineDelta,
                  static_cast<long long>(site.start), positionDelta);
  return 0;
}

// The first field of the value text, replaced (appended when there is none).
void SetFirstField(std::string& text, std::string_view value, std::size_t from = 0) {
  // A separator or the end of the text at i leaves an empty field, and the value is then inserted
  // instead of replacing anything. Callers pass from to step over leading fields that must stay.
  const std::size_t i = SkipBlanks(text, from);
  const std::size_t end = FieldEnd(text, i);
  if (end > i)
    text.replace(i, end - i, value);
  else
    InsertPadded(text, i, std::string(value));
}

// ---- independent sources: DC, AC magnitude and phase, function parameters

// A transient-function parameter ("pulse.v2", "sin.freq" ...) by its index
// in the table of settable source parameters: replaced when present, else
// written after the last one present with a "0" for each one in between.
void SetSourceFunctionParameter(std::string& text, std::string_view path, std::string_view value) {
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) return;
  // Zero-based position among the function's arguments, taken from the table row whose name equals
  // the whole path. A path unknown to the table leaves the text unchanged.
  int slot = -1;
  for (const QuantityRow& row : QuantityTableRows(kQtSources))
    if (row.name && SameText(row.name, path)) slot = row.slot;
  if (slot < 0) return;
  const std::string_view function = path.substr(0, dot);
  // The function's keyword, then its arguments in brackets or after blanks.
  std::size_t at = 0;
  for (const Item& item : ScanItems(text)) {
    // With brackets the keyword and its arguments form one item, so the name is cut at the "("; in
    // "PULSE 0 5" the keyword is an item of its own and ends at item.end.
    const std::size_t nameEnd = std::min(text.find('(', item.start), item.end);
    if (!item.hasEquals && SameText(std::string_view(text).substr(item.start, nameEnd - item.start), function)) {
      at = nameEnd;
      break;
    }
  }
  // A keyword that was found ends at position 1 or later, which lets 0 stand for a function the
  // text does not use. Nothing is added in that case.
  if (at == 0) return;
  std::size_t i = SkipBlanks(text, at);
  const bool bracketed = i < text.size() && text[i] == '(';
  if (bracketed) ++i;
  std::vector<std::pair<std::size_t, std::size_t>> arguments;
  std::size_t last = i;
  for (;;) {
    // Arguments may be separated by blanks, a comma or both, and may run over continuation lines.
    i = SkipBlanks(text, i);
    if (i < text.size() && text[i] == ',') i = SkipBlanks(text, i + 1);
    if (i >= text.size() || text[i] == ')' || text[i] == ';') break;
    const std::size_t end = FieldEnd(text, i);
    if (end == i) break;
    // Without brackets the arguments are the numbers that follow.
    if (!bracketed && !LooksNumeric(std::string_view(text).substr(i))) break;
    arguments.emplace_back(i, end);
    last = end;
    i = end;
  }
  if (slot < static_cast<int>(arguments.size())) {
    const auto [from, to] = arguments[static_cast<std::size_t>(slot)];
    text.replace(from, to - from, value);
    return;
  }
  std::string inserted;
  // Slots between the last argument and the wanted one are filled so that the value lands in the
  // right position. Setting slot 3 of "PULSE(0 5)" to 1n finds two arguments, adds one filler and
  // gives "PULSE(0 5 0 1n)".
  for (int k = static_cast<int>(arguments.size()); k < slot; ++k) inserted += "0 ";
  inserted += value;
  if (arguments.empty() && bracketed) {
    text.insert(last, inserted);
    return;
  }
  text.insert(last, " " + inserted);
}

// An empty path, "value" and "dc.value" all address the DC value, "ac.magval" and "ac.phaseval"
// the two numbers after AC, and any other path is tried as a function parameter. Positional fields
// are collected first because position gives these numbers their meaning; NAME=value items are
// passed over.
void SetSourceField(std::string& text, std::string_view path, std::string_view value) {
  const std::vector<Item> items = ScanItems(text);
  std::vector<std::pair<std::size_t, std::size_t>> fields;
  for (const Item& item : items)
    if (!item.hasEquals) fields.emplace_back(item.start, item.end);
  // Returns an empty view past the last field, so the tests below need no bounds check of their
  // own. The views are valid until text is edited, which is why each branch edits once and then
  // leaves.
  const auto word = [&](std::size_t k) {
    return k < fields.size() ? std::string_view(text).substr(fields[k].first, fields[k].second - fields[k].first)
                             : std::string_view();
  };
  int ac = -1;
  for (std::size_t k = 0; k < fields.size(); ++k)
    if (SameText(word(k), "AC")) {
      ac = static_cast<int>(k);
      break;
    }
  if (SameText(path, "dc.value") || path.empty() || SameText(path, "value")) {
    std::size_t k = 0;
    if (SameText(word(0), "DC")) k = 1;
    // A source that starts with AC has no DC value yet, so the new one goes in front: "AC 1" with
    // the value 5 becomes "5 AC 1". In "DC 5 AC 1" the field after DC is replaced.
    if (k < fields.size() && static_cast<int>(k) != ac && LooksNumeric(word(k)))
      text.replace(fields[k].first, fields[k].second - fields[k].first, value);
    else
      InsertPadded(text, SkipBlanks(text, 0), std::string(value));
    return;
  }
  const bool magnitude = SameText(path, "ac.magval");
  if (!magnitude && !SameText(path, "ac.phaseval")) {
    SetSourceFunctionParameter(text, path, value);
    return;
  }
  if (ac < 0) {
    // The phase is the second number after AC, so without an AC part a zero magnitude has to be
    // written ahead of it: "5" with a phase of 90 becomes "5 AC 0 90".
    const std::string inserted = magnitude ? "AC " + std::string(value) : "AC 0 " + std::string(value);
    InsertPadded(text, ItemsEnd(text), inserted);
    return;
  }
  const std::size_t mag = static_cast<std::size_t>(ac) + 1;
  const bool hasMag = mag < fields.size() && LooksNumeric(word(mag));
  if (magnitude) {
    if (hasMag)
      text.replace(fields[mag].first, fields[mag].second - fields[mag].first, value);
    else
      InsertPadded(text, fields[static_cast<std::size_t>(ac)].second, std::string(value));
    return;
  }
  // AC stands there without a magnitude; the zero keeps the phase from being read as one.
  if (!hasMag) {
    InsertPadded(text, fields[static_cast<std::size_t>(ac)].second, "0 " + std::string(value));
    return;
  }
  const std::size_t phase = mag + 1;
  if (phase < fields.size() && LooksNumeric(word(phase)))
    text.replace(fields[phase].first, fields[phase].second - fields[phase].first, value);
  else
    InsertPadded(text, fields[mag].second, std::string(value));
}

// Component type numbers for which WritePartValue accepts nothing but a path starting with
// "value.". Types 5 and 15 have no row in IcIndexOf, so their names are written as plain
// NAME=value items instead of IC elements.
bool TakesIcPaths(int definition) {
  switch (definition) {
    case 5: case 6: case 7: case 8: case 9: case 15: case 24: case 25: case 36: case 38: case 48: case 147:
      return true;
    default: return false;
  }
}

// ---- scopes

bool ScopeAllows(CThread& context, const ValueChangeList& list, int instance) {
  // Instances up to 1 may be written freely. Inside a subcircuit, the list's own scope must be
  // that instance, or the list must be at scope 1 and the instance be the sole user of its text;
  // an edit to shared text would reach the other copies too.
  if (instance <= 1 || instance == list.Scope) return true;
  return list.Scope == 1 && IsLocalInstance(context, instance);
}

// A warning to the error window, with the part (when there is one) as its
// context; nothing is written for the change.
void ScopeWarning(CThread& context, std::string_view name, const DrawingItem* part = nullptr) {
  char text[512];
  std::snprintf(text, sizeof text, kBackAnnotateScopeWarning, std::string(name).c_str());
  Services::ReportHost().AddErrorMessage(text, &context, part, nullptr, nullptr, true, false);
}

// The instance whose scope path (case-blind) is the text before the last
// dot of a name, and the rest; -1 without one.
int InstanceOfScopedName(CThread& context, const std::string& name, std::string* rest) {
  // Splitting at the last dot makes "X1.X2.R5" the path X1.X2 and the rest R5. A name without a
  // dot, or with its sole dot in front, has no path. On -1 the rest string is left as it was.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return -1;
  const std::string path = name.substr(0, dot);
  for (int i = 2; i < context.instanceCount; ++i)
    if (context.instances[i].name && SameText(context.instances[i].name, path)) {
      *rest = name.substr(dot + 1);
      return i;
    }
  return -1;
}

// ---- resolving

void Resolve(CThread& context, ValueChangeList& list, int index) {
  // Decides what an entry addresses and records it in its ValueTarget. The first word is tried as
  // PARAM, then as a model type keyword, then as a part name, so a part named like a keyword is
  // not reached. Status becomes 1 when nothing matches; otherwise it is left alone for
  // BackAnnotate to act on. The target text is also put into its joined form for models and parts.
  ValueChange& change = list.Entries[index];
  ValueTarget& target = (*list.Targets)[static_cast<std::size_t>(index)];
  std::vector<std::string> tokens = TargetTokens(change.Target);
  std::size_t t = 0;
  if (t < tokens.size() && IsMethodWord(tokens[t])) ++t;
  if (t >= tokens.size()) {
    target.Status = 1;
    return;
  }
  if (SameText(tokens[t], "PARAM")) {
    target.Definition = 1;
    return;
  }
  const int modelType = ModelTypeIndex(tokens[t]);
  if (modelType >= 0) {
    tokens[t] = str_upper_copy(tokens[t]);
    if (t + 1 >= tokens.size()) {
      target.Status = 1;
      return;
    }
    std::string name = tokens[t + 1];
    ModelList& models = CurrentModelList(context);
    int found = models.Find(modelType, list.Scope, name);
    // A list at scope 1 may reach into a subcircuit by a dotted name. The plain lookup comes
    // first, so a model whose full name contains the dot takes precedence.
    if (found < 0 && list.Scope == 1) {
      std::string rest;
      const int instance = InstanceOfScopedName(context, name, &rest);
      if (instance >= 0) {
        found = models.Find(modelType, instance, rest);
        if (found >= 0) {
          target.Scope = instance;
          name = rest;
        }
      }
    }
    if (found < 0) {
      target.Status = 1;
      return;
    }
    // Type and name are copied from the entry that was found, because the model writer searches
    // and compares by them later.
    const ModelListEntry& entry = models.entries[static_cast<std::size_t>(found)];
    target.ModelType = entry.modelType;
    target.ByModelKeyword = 1;
    target.ModelName = entry.name;
    // In "RES RMOD(R)" the parameter is the token three places after the keyword. Without a
    // bracket the index is not set here.
    if (t + 3 < tokens.size() && tokens[t + 2] == "(")
      target.ParamIndex = ModelParamIndex(entry.modelType, tokens[t + 3]);
    change.Target = JoinTarget(tokens);
    return;
  }

  tokens[t] = str_upper_copy(tokens[t]);
  const std::string name = tokens[t];
  DrawingItem* part = nullptr;
  // In this mode the part must lie in the first enabled section and be enabled there; otherwise
  // FindPart decides.
  if (list.SearchSchematic) {
    int visible = 0;
    while (visible < context.sectionCount && !context.sections[visible].Enable) ++visible;
    for (CNode* n = context.items.head; n && !part; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && item->place.section == visible &&
          context.IsComponentEnabled(item, visible) && name == GetAttributeText(item, kAttrIdPart))
        part = item;
    }
  } else {
    part = FindPart(context, name, -1);
  }
  // A list scope above 1 searches that instance even if a part was found already, and a match
  // there replaces it. At scope 1 the instance search serves names that were not found directly.
  if (!part || (list.Scope > 1)) {
    std::string rest;
    const int instance = list.Scope > 1 ? list.Scope : InstanceOfScopedName(context, name, &rest);
    if (instance >= 2) {
      // With the scope given by the list, rest has not been filled. The piece after the last dot
      // is used, or the whole name if there is no dot: both "X1.R5" and "R5" search for R5.
      if (rest.empty()) rest = name.substr(name.rfind('.') == std::string::npos ? 0 : name.rfind('.') + 1);
      for (CNode* n = context.items.head; n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind == kItemComponent && item->place.macroInstance == instance &&
            SameText(GetAttributeText(item, kAttrIdPart), rest)) {
          part = item;
          target.Scope = instance;
          break;
        }
      }
    }
  }
  if (!part) {
    target.Status = 1;
    return;
  }
  target.Part = part;
  if (part->place.macroInstance > 1) target.Scope = part->place.macroInstance;
  change.Target = JoinTarget(tokens);
  // A bare part name asks for the part's main value, so ModelType is left unset and WritePartValue
  // takes the entry.
  if (t + 1 >= tokens.size()) return;
  // After the name, a single path in brackets is required, as in V1(ac.magval); any other form is
  // refused.
  if (!(tokens[t + 1] == "(" && t + 3 < tokens.size() && tokens[t + 3] == ")")) {
    target.Status = 1;
    return;
  }
  const std::string& path = tokens[t + 2];
  const char* model = GetAttributeText(part, kAttrIdModel);
  // On a part with a model, a path other than "value" or "value.something" names a model
  // parameter: Q1(BF) goes to the model, M1(value.vds) stays with the part. Parts without a model
  // keep their whole path, which is how V1(dc.value) reaches the source editor.
  if (*model && !SameText(path, "Value") && !(path.size() > 6 && SameText(path.substr(0, 6), "value."))) {
    const int definition = PartDefinition(part);
    const int type = definition >= 0 ? ComponentTypeRow(definition).modelType : -1;
    if (type < 0) {
      target.Status = 1;
      return;
    }
    target.ModelType = type;
    target.ParamIndex = ModelParamIndex(type, path);
    target.ModelName = model;
  }
}

// ---- writing

std::string PathOf(const ValueChange& change) {
  // Yields "ac.magval" for V1(ac.magval) and an empty string when there is no bracketed path,
  // which the writers treat as the main value.
  const std::vector<std::string> tokens = TargetTokens(change.Target);
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i)
    if (tokens[i] == "(" && tokens[i + 2] == ")") return tokens[i + 1];
  return {};
}

void WritePartValue(CThread& context, ValueChangeList& list, int index) {
  ValueChange& change = list.Entries[index];
  ValueTarget& target = (*list.Targets)[static_cast<std::size_t>(index)];
  // Set before anything else so that each way out, including success, marks the entry as finished.
  target.Status = 1;
  if (change.NewValue.empty() || !target.Part) return;
  if (!ScopeAllows(context, list, target.Part->place.macroInstance)) {
    ScopeWarning(context, GetAttributeText(target.Part, kAttrIdPart), target.Part);
    return;
  }
  ValueSite site;
  if (!OpenSite(context, target.Part, site)) return;
  const std::string path = PathOf(change);
  const std::string_view value = change.NewValue;
  const int definition = PartDefinition(target.Part);
  const bool valuePath = path.empty() || SameText(path, "value");
  if (TakesIcPaths(definition)) {
    if (path.size() <= 6 || !SameText(path.substr(0, 6), "value.")) return;
    const std::string name = path.substr(6);
    // The element is the name's position in the IC list. For type 8, value.vgs is element 1, so a
    // text without IC gains IC=0,value; names outside the table become items of their own.
    const int element = IcIndexOf(definition, name);
    if (element >= 0)
      SetValueListItem(site.text, "IC", element, value);
    else
      SetValueItem(site.text, name, value);
  } else if (definition == 2 || definition == 3 || definition == 4) {
    if (valuePath) {
      std::size_t from = 0;
      const char* model = GetAttributeText(target.Part, kAttrIdModel);
      const int dialect = context.spiceDialect;
      // In these dialects the model name may stand before the value, as in "R1 1 0 RMOD 10k".
      // Stepping past it keeps the model from being overwritten by the number.
      if (site.onPage && *model && dialect != kSpice3 && dialect != kHSpice) {
        const std::size_t i = SkipBlanks(site.text, 0);
        const std::size_t end = FieldEnd(site.text, i);
        if (SameText(std::string_view(site.text).substr(i, end - i), model)) from = end;
      }
      SetFirstField(site.text, value, from);
      if (list.RemoveLot) RemoveLotItem(site.text);
    } else if ((definition == 3 || definition == 4) && SameText(path, "value.ic")) {
      SetValueItem(site.text, "IC", value);
    } else if (definition == 2 && (SameText(path, "value.tc1") || SameText(path, "value.tc2"))) {
      const int element = SameText(path, "value.tc1") ? 0 : 1;
      // Keeps the form already in use: an existing TC=a,b list has its element changed, while a
      // text without one gets separate tc1 or tc2 items. Writing both forms would state the
      // coefficient twice.
      bool hasTc = false;
      for (const Item& item : ScanItems(site.text))
        if (SameText(ItemName(site.text, item), "TC")) hasTc = true;
      if (hasTc)
        SetValueListItem(site.text, "TC", element, value);
      else
        SetValueItem(site.text, element == 0 ? "tc1" : "tc2", value);
    } else {
      return;
    }
  } else if (definition == 11 || definition == 30) {
    SetSourceField(site.text, path, value);
  } else if (definition == kTypeCoupling) {
    // The fields starting with L name the coupled inductors, and the coefficient is the first
    // field after them: in "L1 L2 0.98" the number is replaced.
    std::size_t i = SkipBlanks(site.text, 0);
    while (i < site.text.size() && (site.text[i] == 'L' || site.text[i] == 'l'))
      i = SkipBlanks(site.text, FieldEnd(site.text, i));
    SetFirstField(site.text, value, i);
  } else {
    SetFirstField(site.text, value);
    if (list.RemoveLot) RemoveLotItem(site.text);
  }
  CommitSite(site);
  if (context.ownerDocument) context.ownerDocument->SetChanged();
}

// A definition's value in a .define or .param line.
bool ReplaceDefinitionInLine(std::string& line, std::string_view name, std::string_view value) {
  // A .define line holds one definition whose value is everything up to the comment, so ".define
  // VDD 5 ;supply" set to 3.3 becomes ".define VDD 3.3 ;supply", and the name is not compared. A
  // .param line can hold several, so there the item with the given name is looked for. False means
  // that the line was left unchanged.
  std::size_t i = SkipBlanks(line, 0);
  const std::size_t word = FieldEnd(line, i);
  const std::string_view keyword = std::string_view(line).substr(i, word - i);
  if (SameText(keyword, ".define")) {
    std::size_t n = SkipBlanks(line, word);
    std::size_t nameEnd = FieldEnd(line, n);
    // The "=" is optional here and may touch the name or stand apart from it.
    if (nameEnd < line.size() && line[nameEnd] == '=') ++nameEnd;
    std::size_t v = SkipBlanks(line, nameEnd);
    if (v < line.size() && line[v] == '=') v = SkipBlanks(line, v + 1);
    std::size_t end = line.find(';', v);
    if (end == std::string::npos) end = line.size();
    while (end > v && Blank(line[end - 1])) --end;
    line.replace(v, end - v, value);
    return true;
  }
  if (!SameText(keyword, ".param")) return false;
  // Items NAME=value separated by commas outside brackets.
  std::size_t i2 = word;
  while (i2 < line.size()) {
    std::size_t itemEnd = i2;
    // Depth is counted so that commas within an expression do not split it: "a=1,b={max(x,2)}" has
    // two items.
    int depth = 0;
    for (; itemEnd < line.size(); ++itemEnd) {
      const char c = line[itemEnd];
      if (c == '(' || c == '{' || c == '[') ++depth;
      else if ((c == ')' || c == '}' || c == ']') && depth > 0) --depth;
      else if (depth == 0 && (c == ',' || c == ';')) break;
    }
    // The search runs to the end of the line, so the position must be checked against itemEnd. In
    // "a,b=2" the item a would otherwise borrow the "=" of b.
    const std::size_t equals = line.find('=', i2);
    if (equals != std::string::npos && equals < itemEnd &&
        SameText(str_trim_blanks(std::string_view(line).substr(i2, equals - i2)), name)) {
      std::size_t v = SkipBlanks(line, equals + 1);
      std::size_t e = itemEnd;
      while (e > v && Blank(line[e - 1])) --e;
      line.replace(v, e - v, value);
      return true;
    }
    if (itemEnd >= line.size() || line[itemEnd] == ';') break;
    i2 = itemEnd + 1;
  }
  return false;
}


// Looks the definition up by its scoped name and edits the text it was read from, on a page or in
// a grid text. The name is the token after PARAM, with a leading method word skipped.
void WriteDefinitionValue(CThread& context, ValueChangeList& list, int index) {
  ValueChange& change = list.Entries[index];
  ValueTarget& target = (*list.Targets)[static_cast<std::size_t>(index)];
  target.Status = 1;
  if (!context.definitions) return;
  const std::vector<std::string> tokens = TargetTokens(change.Target);
  std::size_t t = 0;
  if (t < tokens.size() && IsMethodWord(tokens[t])) ++t;
  if (t + 1 >= tokens.size()) return;
  const std::string name = tokens[t + 1];
  DefineEntry* entry = FindGlobalDefinition(*context.definitions, MakeScopedName(&context, name, list.Scope));
  if (!entry) return;
  if (!ScopeAllows(context, list, entry->place.macroInstance)) {
    ScopeWarning(context, change.Target);
    return;
  }
  if (change.NewValue.empty()) return;
  // A definition of a text line is edited in its page; one of a grid text
  // in that text.
  GridTextItem* text =
      entry->place.placeKind != kModelPlaceText ? GridTextOfPlace(context, entry->place) : nullptr;
  if (text) {
    std::string line = text->block.text ? text->block.text : "";
    if (ReplaceDefinitionInLine(line, entry->name, change.NewValue)) {
      str_pcpy(&text->block.text, line.c_str());
      text->UpdateFlags();
    }
  } else if (entry->place.placeKind == kModelPlaceText) {
    CircuitPage* page = context.GetPage(entry->place.section, entry->place.page);
    if (!page || !page->textWindow) return;
    std::string all = page->textWindow->GetText();
    const int lineNumber = static_cast<int>(PlaceItemNumber(entry->place));
    const std::size_t start = LineStart(all, lineNumber);
    if (start == std::string::npos) return;
    int spanned = 0;
    // Covers the whole statement, so a definition continued on further lines is edited as one
    // piece.
    const std::size_t end = StatementEnd(all, start, &spanned);
    std::string line = all.substr(start, end - start);
    if (!ReplaceDefinitionInLine(line, entry->name, change.NewValue)) return;
    const std::string old = all.substr(start, end - start);
    page->textWindow->SetText(all.substr(0, start) + line + all.substr(end));
    // The page now has its new length, so the places recorded after this statement are moved by
    // the difference in lines and characters.
    ShiftTextPlaces(context, entry->place.fileIndex, entry->place.section, entry->place.page, lineNumber,
                    CountLines(line) - CountLines(old), static_cast<long long>(start),
                    static_cast<long long>(line.size()) - static_cast<long long>(old.size()));
  } else {
    return;
  }
  if (context.ownerDocument) context.ownerDocument->SetChanged();
}

// A parameter's text split into its value and its LOT and DEV parts.
struct ParamText {
  // From the value to the end of its last tolerance item, so that replacing this span replaces the
  // tolerances along with the value.
  std::size_t start = 0, end = 0;  // the value and its tolerance items
  std::string value, lot, dev;
  bool present = false;
};

// Tolerance items directly after a parameter belong to it. In "BF=100 LOT=5% DEV=2% IS=1e-15" the
// value of BF is 100, lot and dev hold the two tolerance items, and the span ends before IS. The
// first item that is not a tolerance ends the group, and the first parameter of that name is the
// one used.
ParamText FindParameter(const std::string& text, std::string_view name) {
  ParamText found;
  const std::vector<Item> items = ScanItems(text);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].hasEquals || !SameText(ItemName(text, items[i]), name)) continue;
    found.present = true;
    found.start = items[i].valueStart;
    found.end = items[i].valueEnd;
    found.value = text.substr(items[i].valueStart, items[i].valueEnd - items[i].valueStart);
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      ToleranceSpec spec;
      const std::string_view head = std::string_view(text).substr(items[j].start);
      if (!items[j].hasEquals || ParseToleranceSpec(head, spec) == 0) break;
      const std::string part = text.substr(items[j].start, items[j].end - items[j].start);
      (spec.dev ? found.dev : found.lot) = part;
      found.end = items[j].end;
    }
    break;
  }
  return found;
}

// Removes the number of an earlier run so that suffixes do not pile up: RMOD_OPT3 gives RMOD,
// while RMOD_OPT has no digits and stays. The length is cut first, so a suffix beyond 99
// characters is already gone when it is searched for.
std::string BaseModelName(std::string name) {
  if (name.size() > kMaxBaseName) name.resize(kMaxBaseName);
  const std::size_t opt = name.size() >= 5 ? str_upper_copy(name).rfind("_OPT") : std::string::npos;
  if (opt != std::string::npos && opt + 4 < name.size() &&
      std::all_of(name.begin() + static_cast<long>(opt) + 4, name.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    name.resize(opt);
  return name;
}

// Tells whether an enabled component other than own uses the same model name. WriteModelParameter
// then makes a copy, so that those parts keep their values.
bool ModelShared(CThread& context, const std::string& model, const DrawingItem* own) {
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item == own || item->kind != kItemComponent || !context.IsComponentEnabled(item, -1)) continue;
    if (SameText(GetAttributeText(item, kAttrIdModel), model)) return true;
  }
  return false;
}

// The part's line names the new model: the field after its nodes (after
// the value that comes first for R, L and C of SPICE3 and HSPICE).
void RewriteModelLine(CThread& context, DrawingItem* part, const std::string& model) {
  ValueSite site;
  // A part that is not on a text page has no line to rewrite; its model attribute, set by the
  // caller, is enough.
  if (!OpenSite(context, part, site) || !site.onPage) return;
  std::size_t i = SkipBlanks(site.text, 0);
  const int definition = PartDefinition(part);
  if ((definition == 2 || definition == 3 || definition == 4) &&
      (context.spiceDialect == kSpice3 || context.spiceDialect == kHSpice))
    i = SkipBlanks(site.text, FieldEnd(site.text, i));
  const std::size_t end = FieldEnd(site.text, i);
  site.text.replace(i, end - i, model);
  CommitSite(site);
}

// Adds a statement to the circuit's text and reads it into the list. It
// goes above the page's .END: a statement after it would never be read.
void AddModelStatement(CThread& context, int scope, const std::string& statement) {
  const int section = 0;
  const int page = context.FindTextPage(section);
  CircuitPage* record = page >= 0 ? context.GetPage(section, page) : nullptr;
  if (!record || !record->textWindow) return;
  const std::string body = record->textWindow->GetText();
  // Without a line end after the last line, the new statement would be joined to it.
  if (!body.empty() && body.back() != '\n') InsertTextLine(context, section, page, 1 << 30, "\r\n", 0);
  const int line = PageInsertionLine(context, section, page);
  InsertTextLine(context, section, page, line, statement, kInsertWithLineEnd);
  // The shift comes before the new statement is read, so that it cannot move the statement's own
  // place. A one-line statement moves what follows by one line, hence the + 1 for the line end
  // added on insertion.
  ShiftTextPlaces(context, context.fileNameIndex, section, page, line - 1, CountLines(statement) + 1, -1, 0);
  SourcePos place;
  InitTextPlace(&place, kModelPlaceText, scope, line, section, page, context.fileNameIndex);
  int entry = -1;
  ReadModelStatement(context, context.definitionsRow, statement, place, 0, &entry);
}

// Writes a model once for the entries that change it. Starting at index, it merges the parameters
// of each pending entry with the same model name into one text. Entries that address the model
// through a part are marked finished on the way, so BackAnnotate passes over them. The merged text
// then goes into the existing model or, when other parts share it, into a new one for this part.
void WriteModelParameter(CThread& context, ValueChangeList& list, int index) {
  ValueTarget& target = (*list.Targets)[static_cast<std::size_t>(index)];
  std::vector<ValueTarget>& targets = *list.Targets;
  const std::string base = BaseModelName(target.ModelName);
  // A model named by keyword is written once, by its first entry.
  if (target.ByModelKeyword)
    for (int k = 0; k < index; ++k) {
      // An entry addressed by keyword keeps Status 0 after it has been written, and that is how
      // later ones for the same model recognise that their change was merged already.
      const ValueTarget& earlier = targets[static_cast<std::size_t>(k)];
      if (earlier.ByModelKeyword && earlier.Status == 0 && list.Entries[k].Enabled &&
          SameText(earlier.ModelName, target.ModelName) && earlier.ModelType == target.ModelType) {
        target.NewModelName = earlier.NewModelName;
        target.Status = 1;
        return;
      }
    }
  ModelList& models = CurrentModelList(context);
  if (target.ByModelKeyword) {
    target.NewModelName = target.ModelName;
  } else {
    // Counts up until a name is free. Names given to earlier entries are checked as well as the
    // model list, because a model edited in place has reserved its new name without ever being
    // added to the list.
    for (int n = 1;; ++n) {
      char name[160];
      std::snprintf(name, sizeof name, kOptimizedModelName, base.c_str(), n);
      bool used = models.Find(target.ModelType, target.Scope, name) >= 0;
      for (int k = 0; k < index && !used; ++k) used = SameText(targets[static_cast<std::size_t>(k)].NewModelName, name);
      if (!used) {
        target.NewModelName = name;
        break;
      }
    }
  }
  int found = models.Find(target.ModelType, target.Scope, target.ModelName);
  // A kModelLpnp target may use a model stored as kModelPnp. From here on entry.modelType counts,
  // since it can differ from target.ModelType.
  if (found < 0 && target.ModelType == kModelLpnp) found = models.Find(kModelPnp, target.Scope, target.ModelName);
  if (found < 0) {
    target.Status = 1;
    return;
  }
  ModelListEntry& entry = models.entries[static_cast<std::size_t>(found)];
  if (!ScopeAllows(context, list, entry.place.macroInstance)) {
    ScopeWarning(context, entry.name);
    target.Status = 1;
    return;
  }
  // Naming the model itself asks for a change to every part that uses it, so no copy is made then.
  const bool shared = !target.ByModelKeyword && ModelShared(context, entry.name, target.Part);

  // Edited as a copy; the model entry stays untouched until it is known that something changed and
  // that the model is not shared.
  std::string parameters = entry.parameterText;
  bool changed = false;
  for (int j = index; j < list.Count; ++j) {
    ValueTarget& other = targets[static_cast<std::size_t>(j)];
    const ValueChange& change = list.Entries[j];
    if (!change.Enabled || other.Status != 0 || other.Definition || other.ModelType < 0 || other.ParamIndex < 0 ||
        !SameText(other.ModelName, target.ModelName))
      continue;
    const ModelParameter* record = ModelParamRecord(entry.modelType, other.ParamIndex);
    if (!record || !record->Name) continue;
    // Looked up again for each entry, since the previous replacement may have moved the offsets.
    ParamText present = FindParameter(parameters, record->Name);
    // An entry without a new value keeps the present one, and missing tolerance texts keep the
    // present tolerances, while an empty tolerance text removes it. With "BF=100 LOT=5%" and the
    // value 120 the result is "120 LOT=5%".
    std::string value = !change.NewValue.empty() ? change.NewValue : present.present ? present.value : "";
    std::string lot = change.LotText ? *change.LotText : present.lot;
    std::string dev = change.DevText ? *change.DevText : present.dev;
    // A tolerance cannot stand without a value. For a parameter that is not in the text this
    // leaves composed empty, so nothing is inserted.
    if (change.NewValue.empty() && !present.present) lot.clear(), dev.clear();
    std::string composed = std::string(str_trim_blanks(value));
    if (!lot.empty()) composed += " " + std::string(str_trim_blanks(lot));
    if (!dev.empty()) composed += " " + std::string(str_trim_blanks(dev));
    const std::string before =
        present.present ? parameters.substr(present.start, present.end - present.start) : std::string();
    if (!composed.empty() && composed != before) {
      if (present.present)
        parameters.replace(present.start, present.end - present.start, composed);
      else
        InsertPadded(parameters, ItemsEnd(parameters), std::string(record->Name) + "=" + composed);
      changed = true;
    }
    if (!other.ByModelKeyword) other.Status = 1;
    // Tells the later entries which model received their parameter.
    if (j != index) other.NewModelName = target.NewModelName;
  }
  if (target.ByModelKeyword) target.Status = 0;
  // Returning here also avoids creating a copy of a shared model that would equal the original.
  if (!changed) return;
  parameters = std::string(str_trim_blanks(parameters));

  const char* keyword = ModelTypeRow(entry.modelType).Keyword ? ModelTypeRow(entry.modelType).Keyword : "";
  if (!shared) {
    entry.parameterText = parameters;
    // Only a model from this circuit's own text is rewritten where it stands. One from a library
    // or another file is left alone there, and a full statement with the new parameters is added
    // to the circuit instead.
    const bool own = entry.place.placeKind != kModelPlaceLibrary &&
                     (entry.place.fileIndex < 0 || entry.place.fileIndex == context.fileNameIndex);
    if (own)
      WriteModelText(context, target.Scope, entry.modelType, found, found, false, true, false);
    else
      AddModelStatement(context, target.Scope,
                        FormatModelText(context, target.Scope, entry.modelType, entry.name, true, {}, nullptr));
  } else {
    DrawingItem* part = target.Part;
    const std::string statement = ".MODEL " + target.NewModelName + " " + keyword + " " + parameters;
    if (part) {
      // The part is pointed at the new model in its attribute and on its line before the statement
      // is added. Both steps read the page afresh, so neither overwrites the other's edit.
      context.SetAttribute(part, kAttrIdModel, target.NewModelName.c_str(), false);
      RewriteModelLine(context, part, target.NewModelName);
    }
    AddModelStatement(context, target.Scope, statement);
  }
  if (context.ownerDocument) context.ownerDocument->SetChanged();
}

}  // namespace

// Tolerances are returned as LOT before DEV, whatever their order in the text, with one blank
// between the pieces. A parameter that is missing gives an empty string.
std::string ModelParameterText(const std::string& parameters, std::string_view name) {
  const ParamText found = FindParameter(parameters, name);
  if (!found.present) return {};
  std::string text(str_trim_blanks(found.value));
  if (!found.lot.empty()) text += " " + std::string(str_trim_blanks(found.lot));
  if (!found.dev.empty()) text += " " + std::string(str_trim_blanks(found.dev));
  return text;
}

// The column of a name is its position in the part's IC list: vgs is 1 for type 8 but 0 for type
// 147. Unknown names give -1. The definition must be a real type number, because -1 fills the
// unused places of the table; WritePartValue ensures this by testing TakesIcPaths first.
int IcIndexOf(int definition, std::string_view name) {
  static const struct {
    int definitions[4];
    const char* names[4];
  } kTable[] = {
      {{147, -1, -1, -1}, {"vgs", "vae", "vds", "veb"}},
      {{8, 9, -1, -1}, {"vds", "vgs", "vbs", nullptr}},
      {{24, 25, 48, -1}, {"vds", "vgs", nullptr, nullptr}},
      {{6, 7, 36, 38}, {"vbe", "vce", nullptr, nullptr}},
  };
  for (const auto& row : kTable)
    if (std::find(std::begin(row.definitions), std::end(row.definitions), definition) != std::end(row.definitions))
      for (int i = 0; i < 4; ++i)
        if (row.names[i] && SameText(row.names[i], name)) return i;
  return -1;
}

// Replaces the value of an existing NAME= item, including its whole list, or else appends a new
// item ahead of any ";" comment.
void SetValueItem(std::string& text, std::string_view name, std::string_view value) {
  const std::vector<Item> items = ScanItems(text);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.hasEquals && SameText(ItemName(text, item), name)) {
      text.replace(item.valueStart, item.valueEnd - item.valueStart, value);
      return;
    }
  }
  // The area may also be written as a bare number. The first item is passed over because it holds
  // the model name: "DMOD 2" with an area of 3 becomes "DMOD 3".
  if (SameText(name, "area"))
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!items[i].hasEquals && i > 0 && LooksNumeric(std::string_view(text).substr(items[i].start))) {
        text.replace(items[i].start, items[i].end - items[i].start, value);
        return;
      }
  InsertPadded(text, ItemsEnd(text), std::string(name) + "=" + std::string(value));
}

void SetValueListItem(std::string& text, std::string_view name, int element, std::string_view value) {
  for (const Item& item : ScanItems(text)) {
    if (!item.hasEquals || !SameText(ItemName(text, item), name)) continue;
    // Other elements keep their text. A list that is too short is filled with zeros: setting
    // element 2 of IC=1 to 5 gives IC=1,0,5.
    if (element < static_cast<int>(item.elements.size())) {
      const auto [from, to] = item.elements[static_cast<std::size_t>(element)];
      text.replace(from, to - from, value);
    } else {
      std::string tail;
      for (int k = static_cast<int>(item.elements.size()); k < element; ++k) tail += ",0";
      text.insert(item.valueEnd, tail + "," + std::string(value));
    }
    return;
  }
  // Without such an item a new one is appended, with zeros for the elements before the wanted one:
  // element 2 set to 5 gives IC=0,0,5.
  std::string list;
  for (int k = 0; k < element; ++k) list += "0,";
  InsertPadded(text, ItemsEnd(text), std::string(name) + "=" + list + std::string(value));
}

void RemoveLotItem(std::string& text) {
  // The search runs on an upper-case copy of equal length, so positions found in it apply to text
  // as well.
  const std::string upper = str_upper_copy(text);
  for (std::size_t at = upper.find("LOT"); at != std::string::npos; at = upper.find("LOT", at + 1)) {
    // Rejects a LOT that ends or sits inside a longer word, such as PLOT.
    if (at > 0 && NameChar(text[at - 1])) continue;
    ToleranceSpec spec;
    const std::size_t head = ParseToleranceSpec(std::string_view(text).substr(at), spec, false);
    if (head == 0) continue;
    std::size_t i = SkipBlanks(text, at + head);
    if (i >= text.size() || text[i] != '=') continue;
    i = FieldEnd(text, SkipBlanks(text, i + 1));
    if (i < text.size() && text[i] == '%') ++i;
    // Taking the following blank along keeps a single one between the neighbours: "10k LOT=5%
    // TC=1" becomes "10k TC=1".
    if (i < text.size()) ++i;  // the blank after it
    std::size_t from = at;
    // With nothing left after the item, the blanks before it go instead, so "10k LOT=5%" becomes
    // "10k".
    if (i >= text.size()) {
      while (from > 0 && Blank(text[from - 1])) --from;
      i = text.size();
    }
    text.erase(from, i - from);
    return;
  }
}

// Gives 1 when the instance comes from the same source as instance 1 and no other instance was
// made from the same subcircuit text. If X1 and X2 both call one subcircuit, the result is 0 for
// either; with a single call it is 1. Instance 1 itself counts as local, and numbers out of range
// do not.
int IsLocalInstance(CThread& context, int instance) {
  if (instance < 2 || instance >= context.instanceCount || context.instanceCount < 2) return instance == 1;
  const MacroInstance& me = context.instances[instance];
  if (me.sourceIndex != context.instances[1].sourceIndex) return 0;
  const std::vector<SubcktInstanceRecord>& records = context.subcktReader.instances;
  // The reader may hold fewer records than there are instances, so a missing one gives null and
  // the instance's own name is compared instead.
  const auto record = [&](int i) -> const SubcktInstanceRecord* {
    return i >= 0 && i < static_cast<int>(records.size()) ? &records[static_cast<std::size_t>(i)] : nullptr;
  };
  const SubcktInstanceRecord* mine = record(instance);
  for (int i = 2; i < context.instanceCount; ++i) {
    if (i == instance) continue;
    const MacroInstance& other = context.instances[i];
    if (other.kind != me.kind || other.sourceIndex != me.sourceIndex) continue;
    if (!other.name || !me.name) continue;
    const SubcktInstanceRecord* theirs = record(i);
    const std::string_view mineName = mine ? std::string_view(mine->name) : std::string_view(me.name);
    const std::string_view theirName = theirs ? std::string_view(theirs->name) : std::string_view(other.name);
    if (!SameText(mineName, theirName)) continue;
    // Equal names are not enough: subcircuits defined at different positions are different texts,
    // and editing one leaves the other alone.
    if (mine && theirs &&
        (mine->headerPosition != theirs->headerPosition || mine->page != theirs->page ||
         mine->section != theirs->section))
      continue;
    return 0;
  }
  return 1;
}

// Runs in two passes. WriteModelParameter looks ahead at the model names and parameter indexes of
// later entries, so these must be resolved before the first write. If the targets cannot be
// allocated, the list is left as it is.
void BackAnnotate(CThread& context, ValueChangeList& list) {
  const bool logging = VerboseLevel() >= 1;
  if (logging) VerboseLog("UnGen start\n");
  if (list.AllocTargets() == 0 && list.Entries) {
    for (int i = 0; i < list.Count; ++i)
      if (list.Entries[i].Enabled && !Ignored(list.Entries[i])) Resolve(context, list, i);
    std::vector<ValueTarget>& targets = *list.Targets;
    for (int i = 0; i < list.Count; ++i) {
      ValueChange& change = list.Entries[i];
      ValueTarget& target = targets[static_cast<std::size_t>(i)];
      // Skips what Resolve could not find as well as entries that an earlier model write has
      // already covered.
      if (!change.Enabled || target.Status != 0 || Ignored(change)) continue;
      if (target.Definition) {
        WriteDefinitionValue(context, list, i);
      } else if (target.ModelType < 0) {
        WritePartValue(context, list, i);
      } else if (target.ModelName.empty() || target.ParamIndex < 0) {
        target.Status = 1;
        continue;
      } else {
        WriteModelParameter(context, list, i);
        if (target.ByModelKeyword) {
          // The target names the model by its scoped name from now on.
          std::vector<std::string> tokens = TargetTokens(change.Target);
          // The model name follows the type keyword, one place later when a method word leads.
          // ModelName in the target stays unscoped, so later entries for the same model can still
          // be matched against it.
          std::size_t t = tokens.size() > 1 && IsMethodWord(tokens[0]) ? 1 : 0;
          const std::string scoped = MakeScopedName(&context, target.ModelName, target.Scope, true);
          if (t + 1 < tokens.size() && tokens[t + 1] != scoped && target.Scope > 1) tokens[t + 1] = scoped;
          change.Target = JoinTarget(tokens);
        }
      }
      change.Target = JoinTarget(TargetTokens(change.Target));
    }
  }
  if (logging) VerboseLog("UnGen exit\n");
}

// Does nothing when the document has no context; the targets are not even allocated then.
void BackAnnotate(CCTDoc* document, ValueChangeList& list) {
  if (CThread* context = GetDocThread(document)) BackAnnotate(*context, list);
}

}  // namespace orvx
