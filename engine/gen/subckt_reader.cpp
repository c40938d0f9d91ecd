#include "circuit/file/password_protection.h"
#include "engine/gen/subckt_reader.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>

#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/node_table.h"
#include "engine/gen/node_ties.h"
#include "engine/gen/part_kinds.h"
#include "engine/spice/line_services.h"
#include "engine/spice/spice_line_reader.h"
#include "engine/spice/subckt_source.h"
#include "engine/spice/text_place.h"

namespace orvx {

namespace {

constexpr int kMsgSubcktNotFound = 10903;
constexpr int kMsgTooFewHeaderPins = 10909;
constexpr int kMsgEndsMissing = 10918;
constexpr int kMsgParamTwice = 10929;
constexpr int kMsgParamUnknown = 10930;
constexpr int kMsgProtectedNoEnd = 10956;
constexpr int kMsgMissing = 11900;
constexpr int kMsgMissingValue = 11901;
constexpr int kErrorBudget = 100;
constexpr int kDefinitionKindPassed = 35;

SubcktSourceHooks& Hooks() {
  static SubcktSourceHooks hooks;
  return hooks;
}

std::string Token(const CThread& context, int i) {
  const char* t = context.tokenLine.Token(i);
  return t ? t : "";
}

// The word after ".SUBCKT" (or "") of a statement.
std::string SubcktName(std::string_view line) {
  std::size_t i = KeywordLength(line, ".SUBCKT");
  if (!i) i = 7;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::size_t end = i;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '(') ++end;
  return std::string(line.substr(i, end - i));
}

bool IsEndLine(std::string_view line) { return str_equal_nocase(str_trim_blanks(line), ".END"); }

bool KeepGoingAfterError(const SubcktReaderState& state) {
  return DeliveredMessageCount() - state.deliveredAtStart <= kErrorBudget &&
         Services::ReportHost().IsErrorBarShown();
}

void ShowProgress(SubcktReaderState& state, int line, int count) {
  const int step = count / 100;
  if (!state.progressPrompts || count <= 1000 || step <= 0 || line % step != 0) return;
  char text[96];
  std::snprintf(text, sizeof text, "Processing SPICE Line %d of %d (%d%%)", line, count,
                static_cast<int>((line + 1) * 100.0 / count));
  if (state.lastPrompt == text) return;
  state.lastPrompt = text;
  Services::Status().SetPrompt(text);
}

AttributeNode* SetTransient(DrawingItem& part, const std::string& name, const char* value) {
  AttributeNode* node = SetAttribute(&part, AttrName(name.c_str()), value);
  if (node) node->displayFlags |= kAttrTransient;
  return node;
}

}  // namespace

SubcktInstanceRecord& SubcktReaderState::Instance(int index) {
  if (index < 0) index = 0;
  if (instances.size() <= static_cast<std::size_t>(index))
    instances.resize(static_cast<std::size_t>(index) + 1);
  return instances[static_cast<std::size_t>(index)];
}

namespace {

std::string DefinitionKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = ToUpperChar(c);
  return key;
}

}  // namespace

void SubcktReaderState::NoteHeaderFound(int index) {
  if (index < 2 || static_cast<std::size_t>(index) >= instances.size()) return;
  std::vector<int>& list = definitionsByName_[DefinitionKey(instances[static_cast<std::size_t>(index)].name)];
  // Kept sorted: a header is found in index order except when a header-only
  // lookup runs inside a definition.
  const auto at = std::lower_bound(list.begin(), list.end(), index);
  if (at == list.end() || *at != index) list.insert(at, index);
}

void SubcktReaderState::ClearInstances() {
  instances.clear();
  definitionsByName_.clear();
}

int SubcktReaderState::FindEarlierDefinition(std::string_view name, int before, int parentDepth) const {
  // A whole-text run with thousands of calls would otherwise scan every
  // earlier instance for each call.
  const auto found = definitionsByName_.find(DefinitionKey(name));
  if (found == definitionsByName_.end()) return -1;
  for (const int i : found->second) {
    if (i >= before || static_cast<std::size_t>(i) >= instances.size()) break;
    const SubcktInstanceRecord& earlier = instances[static_cast<std::size_t>(i)];
    if (earlier.headerPosition < 0 || earlier.definitionDepth > parentDepth) continue;
    if (!str_equal_nocase(earlier.name, name) || earlier.text != topLevelText) continue;
    return i;
  }
  return -1;
}

SubcktSourceHooks SetSubcktSourceHooks(SubcktSourceHooks hooks) {
  SubcktSourceHooks old = std::move(Hooks());
  Hooks() = std::move(hooks);
  return old;
}

std::optional<std::string> ReadBracedField(CThread& context, DrawingItem* part, int& field, char open,
                                           char close) {
  const int count = context.tokenLine.Count();
  std::string first = Token(context, field);
  if (first.empty() || first[0] != open) {
    ++field;
    return first;
  }
  std::string out;
  int depth = 0;
  for (int i = field; i < count; ++i) {
    const std::string token = Token(context, i);
    for (char c : token) {
      if (c == open) {
        ++depth;
        if (open == '{') c = depth == 1 ? '{' : '(';
      } else if (c == close) {
        --depth;
        if (open == '{') c = depth == 0 ? '}' : ')';
      }
      out += c;
    }
    if (depth == 0) {
      field = i + 1;
      return out;
    }
  }
  const char closeText[2] = {close, 0};
  if (part)
    ReportMessage(&context, 0, "EN", kMsgMissing, part, closeText);
  else
    ReportMessage(&context, 0, "E", kMsgMissing, closeText);
  return std::nullopt;
}

int DefineInstanceParam(CThread& context, DrawingItem& part, char scope, char kind, int& field,
                        const char* headerText) {
  const std::string name = Token(context, field);
  char attribute[160];
  std::snprintf(attribute, sizeof attribute, "$%c%c %s", scope, kind, name.c_str());
  ++field;
  if (Token(context, field) == "=") ++field;
  std::string value;
  if (!Token(context, field).empty()) {
    std::optional<std::string> read = ReadBracedField(context, &part, field, '{', '}');
    if (!read) return kErrAlreadyReported;
    value = std::move(*read);
  }
  if (value.empty() || value == ",") {
    if (scope == '.') {
      ReportAtTextLine(&context, context.CurrentSource(), kMsgMissingValue, name, {"<value>", name.c_str()});
      MarkSourceErrorPlace(context, context.includeDepth);
    } else {
      ReportMessage(&context, 0, "EN", kMsgMissingValue, &part, "<value>", name.c_str());
    }
    return kErrAlreadyReported;
  }
  // A document being exported keeps the values as written.
  if (scope == 'X' && context.definitions && !context.definitions->exportMode) {
    std::string substituted;
    if (context.definitions->Substitute(substituted, part.place.macroInstance, value, 0, kSubstEvaluate, 0,
                                        nullptr, -1) == 0 &&
        !substituted.empty())
      value = substituted;
  }
  if (FindAttribute(&part, AttrName(attribute))) {
    ReportMessage(&context, 0, "EN", kMsgParamTwice, &part, name.c_str(), value.c_str());
    return kErrAlreadyReported;
  }
  if (!SetTransient(part, attribute, value.c_str())) return kErrOutOfMemory;
  if (scope == '.' && !headerText) {
    char given[160];
    std::snprintf(given, sizeof given, "$X%c %s", kind, name.c_str());
    AttributeNode* passed = FindAttribute(&part, AttrName(given));
    if (passed) {
      if (passed->value) value = passed->value;
      passed->displayFlags |= kAttrDefaultUsed;
    }
    SourcePos place{};
    CurrentLinePlace(context, place);
    // A default written as an expression is worked out in the instance's
    // own scope, where the deck's parameters and the header's earlier ones
    // are known; kept as text it would be put into other braces later.
    if (!passed && kind == 'P' && value[0] == '{' && context.definitions &&
        !context.definitions->exportMode) {
      std::string substituted;
      if (context.definitions->Substitute(substituted, place.macroInstance, value, 0, kSubstEvaluate, 0,
                                          nullptr, -1) == 0 &&
          !substituted.empty())
        value = substituted;
    }
    if (context.definitions) {
      if (context.definitions->AddDefinition(name.c_str(), nullptr, value.c_str(), place,
                                             kDefinitionKindPassed, nullptr))
        return kErrAlreadyReported;
    }
  }
  return 0;
}

int ReadInstanceParameters(CThread& context, DrawingItem& part, AttributeId attribute, char kind,
                           bool noDefine) {
  const char* text = GetAttributeText(&part, attribute);
  if (noDefine || !text || !*text) return 0;
  const std::string upper = str_upper_copy(text);
  if (const int r = context.tokenLine.Split(upper.c_str(), kTokenAnyNameChar)) return r;
  for (int field = 0; !Token(context, field).empty();) {
    if (Token(context, field) == ",") {
      ++field;
      continue;
    }
    if (const int r = DefineInstanceParam(context, part, 'X', kind, field, nullptr)) return r;
  }
  return 0;
}

int BindSubcktHeader(CThread& context, ComponentItem& part, int instance) {
  SubcktReaderState& state = context.subcktReader;
  SubcktInstanceRecord& record = state.Instance(instance);
  const int pins = part.nodes ? part.nodeCount : 0;
  try {
    record.pinMap.assign(static_cast<std::size_t>(std::max(pins, 0)), -1);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  const std::string file = state.topLevelName;
  auto tooFew = [&]() {
    ReportMessage(&context, 0, "ENM", kMsgTooFewHeaderPins, static_cast<DrawingItem*>(&part),
                  "Macro File:", file.c_str());
    return kErrAlreadyReported;
  };
  // Header names already bound: a name written twice shorts the two pins of
  // the call, which becomes a tie of their nets.
  std::vector<std::pair<std::string, int>> bound;
  auto bindPin = [&](int formal, int pin, const std::string& name) -> int {
    if (pin < 0 || pin >= pins) return 0;
    record.pinMap[static_cast<std::size_t>(formal)] = pin;
    for (const auto& [earlierName, earlierPin] : bound)
      if (str_equal_nocase(earlierName, name))
        return AddNodeTie(context, &part.nodes[pin], &part.nodes[earlierPin]);
    bound.emplace_back(name, pin);
    const int outer = part.nodes[pin];
    const int group = outer >= 0 && outer < context.generatedNodes.used
                          ? context.generatedNodes.entries[static_cast<std::size_t>(outer)].netGroup
                          : -1;
    std::string nodeName = name;
    int node = -1;
    return AddNode(context, nullptr, nodeName, node, instance, group, kNodeGlobalsLocal | kNodeLinkGroups);
  };
  enum { kPins, kOptional, kParams, kTexts } section = kPins;
  int formal = 0, optionalUsed = 0;
  const std::string headerText;
  for (int field = 2; !Token(context, field).empty();) {
    const std::string token = Token(context, field);
    if (token == ",") {
      ++field;
      continue;
    }
    if (token == "OPTIONAL:") {
      section = kOptional;
      ++field;
      continue;
    }
    if (token == "PARAMS:") {
      section = kParams;
      ++field;
      continue;
    }
    if (token == "TEXT:") {
      section = kTexts;
      ++field;
      continue;
    }
    if (section == kPins && Token(context, field + 1) == "=") section = kParams;
    if (section == kPins || (section == kOptional && formal < pins)) {
      if (section == kOptional && Token(context, field + 1) == "=") {
        const int r = DefineInstanceParam(context, part, '.', 'O', field, nullptr);
        if (r) return r;
        ++optionalUsed;
        continue;
      }
      SetTransient(part, "$Param " + token, "");
      if (formal < pins && token != "0") {
        const int pin = PinIndexByName(context, part, token, formal);
        if (pin < 0) return kErrAlreadyReported;
        if (const int r = bindPin(formal, pin, token)) return r;
      } else if (formal < pins) {
        // A pin on the definition's ground puts the caller's net on ground.
        if (const int r = AddNodeTie(context, &part.nodes[formal], nullptr)) return r;
      }
      ++formal;
      ++field;
      if (section == kPins && formal > pins) return tooFew();
      continue;
    }
    const char kind = section == kTexts ? 'T' : section == kOptional ? 'O' : 'P';
    if (const int r = DefineInstanceParam(context, part, '.', kind, field, nullptr)) return r;
  }
  // Named pins "$.O <pin>" of the call supply the pins the header leaves.
  for (CNode* n = part.attributes.head; n;) {
    auto* attribute = static_cast<AttributeNode*>(n);
    const char* name = attribute->identity >= 256 ? GetAttributeName(attribute->identity) : nullptr;
    if (name && std::string_view(name).starts_with("$.O ") && formal < pins) {
      const std::string pinName = name + 4;
      const int pin = PinIndexByName(context, part, pinName, formal);
      if (pin < 0) return kErrAlreadyReported;
      if (const int r = bindPin(formal, pin, pinName)) return r;
      ++formal;
      n = part.attributes.RemoveAndFree(n);
      continue;
    }
    n = n->next;
  }
  if (formal < pins) return tooFew();
  const int type = part.definition ? part.definition->type : 0;
  if (type != 7) {
    for (CNode* n = part.attributes.head; n; n = n->next) {
      auto* attribute = static_cast<AttributeNode*>(n);
      const char* name = attribute->identity >= 256 ? GetAttributeName(attribute->identity) : nullptr;
      if (!name || !(attribute->displayFlags & kAttrTransient)) continue;
      const std::string_view text(name);
      if (!(text.starts_with("$XP ") || text.starts_with("$XT "))) continue;
      if (attribute->displayFlags & kAttrDefaultUsed) continue;
      ReportMessage(&context, 0, "EN", kMsgParamUnknown, static_cast<DrawingItem*>(&part),
                    std::string(text.substr(4)).c_str());
      return kErrAlreadyReported;
    }
  }
  (void)optionalUsed;
  return 0;
}

int CollectEncryptedBlock(CThread& context) {
  std::string block;
  for (;;) {
    CTextFile* source = context.CurrentSource();
    if (!source) break;
    if (!HasMoreLines(*source)) {
      if (context.includeDepth <= 0 || !PopFinishedIncludes(*source, context)) break;
      continue;
    }
    std::optional<std::string> line;
    const int r = ReadSpiceLine(*source, line, kReadRawBlock, nullptr);
    if (r) return r;
    if (!line) continue;
    if (IsEncryptedEndLine(*line)) {
      const std::string_view rest = std::string_view(*line).substr(14);
      if (rest.empty() || rest[0] == ' ' || rest[0] == ';' || rest[0] == '\n' || rest[0] == '\r') {
        std::string packed;
        for (char c : block)
          if (c != '\n' && c != ' ') packed += c;
        if (packed.empty()) return 0;
        std::string plain, mask;
        const auto& decipher = Hooks().decipher;
        if (decipher) {
          if (const int code = decipher(context, packed, plain, mask)) return code;
        } else {
          // The circuit file's own block cipher, read without a password.
          if (const int code = DecipherTextBlock(packed, nullptr, &plain)) {
            ReportAtTextLine(&context, source, code, kEncryptedStart);
            return kErrAlreadyReported;
          }
          mask.assign(plain.size(), '\0');
        }
        if (plain.empty()) return kErrOutOfMemory;
        return source->SetPendingBlock(std::move(plain), std::move(mask));
      }
    }
    block += *line;
    if (block.empty() || block.back() != '\n') block += '\n';
  }
  CTextFile* source = context.CurrentSource();
  ReportAtTextLine(&context, source, kMsgProtectedNoEnd, "$ENCRYPTED_START");
  return kErrAlreadyReported;
}

void LeaveSubcktScope(CThread& context, DrawingItem* part, int instance, int callDepth) {
  if (context.macroInstanceIndex > instance) context.macroInstanceIndex = std::max(instance, 1);
  while (instance >= 1 && context.instanceCount - 1 > instance && context.instanceCount > 2) {
    MacroInstance& last = context.instances[context.instanceCount - 1];
    FreeSectionArray(&last.sections, &last.sectionCount);
    str_free(&last.name);
    --context.instanceCount;
  }
  auto& records = context.subcktReader.instances;
  if (records.size() > static_cast<std::size_t>(std::max(context.instanceCount, 0)))
    records.resize(static_cast<std::size_t>(std::max(context.instanceCount, 0)));
  auto& stack = context.subcktReader.callStack;
  if (callDepth >= 0 && stack.size() > static_cast<std::size_t>(callDepth))
    stack.resize(static_cast<std::size_t>(callDepth));
  if (part) RemoveTransientAttributes(part);
}

namespace {

// Walks the definition at the start of the text to the .ENDS that closes it:
// the offset past that line's end and the offset where its text ends (before
// the line end); both the text's size when none closes it.
std::pair<std::size_t, std::size_t> ScanSubcktDefinition(std::string_view text, bool& enciphered) {
  enciphered = false;
  int depth = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (str_starts_nocase(line, ".SUBCKT")) {
      ++depth;
    } else if (str_starts_nocase(line, ".ENDS") && !str_starts_nocase(line, ".ENDSPICE")) {
      if (--depth <= 0) {
        std::size_t cut = text.find('\r', start);
        if (cut == std::string_view::npos || cut > end) cut = end;
        while (cut > start && text[cut - 1] == '\n') --cut;
        return {end, cut};
      }
    } else if (depth >= 1 && str_starts_nocase(line, "$ENCRYPTED_START")) {
      enciphered = true;
    }
    start = end;
  }
  return {text.size(), text.size()};
}

// The editor of a page of the context's own document; null without one.
CTxtEdit* PageEditor(CThread& context, int section, int page) {
  CircuitPage* record = context.GetPage(section, page);
  return record ? record->textWindow : nullptr;
}

// Line ends made CR LF, so a text finds itself in a page.
std::string WithPageLineEnds(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

// The definition a record found in the context's own document is replaced
// in its page by `text` (which, when not empty, gets its own line).
bool ReplaceDefinitionInPage(CThread& context, const SubcktInstanceRecord& record,
                             std::string_view replacement) {
  CTxtEdit* editor = PageEditor(context, record.section, record.page);
  if (!editor || record.headerPosition < 0) return false;
  std::string page = editor->GetText();
  const auto start = static_cast<std::size_t>(record.headerPosition);
  if (start > page.size()) return false;
  const std::size_t end = start + SubcktDefinitionEnd(std::string_view(page).substr(start));
  std::string text = WithPageLineEnds(replacement);
  if (!text.empty() && !text.ends_with('\n')) text += "\r\n";
  page.replace(start, end - start, text);
  editor->SetText(page);
  return true;
}

}  // namespace

std::size_t SubcktDefinitionEnd(std::string_view text) {
  bool enciphered = false;
  return ScanSubcktDefinition(text, enciphered).first;
}

std::string CutSubcktDefinition(std::string_view text, bool& enciphered) {
  return std::string(text.substr(0, ScanSubcktDefinition(text, enciphered).second));
}

std::optional<std::string> GetSubcktText(CThread& context, ComponentItem& part, AttributeId what,
                                         SubcktTextRequest* request) {
  SubcktReaderState& state = context.subcktReader;
  const int instance = std::max(context.instanceCount - 1, 1);
  const int callDepth = static_cast<int>(state.callStack.size());
  if (request) {
    request->instance = SubcktInstanceRecord{};
    request->section = request->page = -1;
  }
  auto inThisDocument = [&state](const SubcktInstanceRecord& record) {
    return state.topLevelFromDocument && record.text && record.text == state.topLevelText;
  };
  // A replacement that cannot go where the definition was goes to the
  // "Models" page of the part's section.
  if (request && request->replacement && context.documentKind == kDocSchematic)
    context.FindOrAddPage(part.place.section, kPageText, "Models");
  if (request && !request->modelNames.empty()) {
    const char* nameText = GetAttributeText(&part, kAttrIdName);
    const std::string savedName = nameText ? nameText : "";
    for (const std::string& model : request->modelNames) {
      SetAttribute(&part, kAttrIdName, model.c_str());
      std::string header;
      if (ProcessSubckt(context, 0, part, &header) == 0 && !header.empty() &&
          context.instanceCount - 1 >= 2) {
        const SubcktInstanceRecord& record = state.Instance(context.instanceCount - 1);
        if (inThisDocument(record) && ReplaceDefinitionInPage(context, record, {}) &&
            Hooks().forgetLibraryIndex)
          Hooks().forgetLibraryIndex(context);
      }
      LeaveSubcktScope(context, nullptr, instance, callDepth);
    }
    SetAttribute(&part, kAttrIdName, savedName.c_str());
  }

  std::string header;
  const int result = ProcessSubckt(context, 0, part, &header);
  std::optional<std::string> text;
  const int found = context.instanceCount - 1;
  const bool wasFound = result == 0 && !header.empty() && found >= 2;
  if (wasFound) {
    auto after = [&header](std::string_view keyword) {
      const std::size_t at = header.find(keyword);
      if (at == std::string::npos) return std::string();
      std::size_t stop = header.size();
      for (std::string_view other : {"PARAMS:", "TEXT:", "OPTIONAL:"})
        if (other != keyword)
          if (const std::size_t o = header.find(other, at); o != std::string::npos && o < stop) stop = o;
      return std::string(
          str_trim_blanks(std::string_view(header).substr(at + keyword.size(), stop - at - keyword.size())));
    };
    if (what == kAttrIdParams)
      text = after("PARAMS:");
    else if (what == kAttrIdText)
      text = after("TEXT:");
    else if (what == kAttrIdFile)
      text = state.topLevelName;
    else
      text = header;
  }
  if (request) {
    const SubcktInstanceRecord* record = wasFound ? &state.Instance(found) : nullptr;
    request->definition.clear();
    request->enciphered = false;
    if (record) {
      request->instance = *record;
      request->section = record->section;
      request->page = record->page;
    }
    if (!request->replacement) {
      if (record && record->text && record->headerPosition >= 0 &&
          static_cast<std::size_t>(record->headerPosition) <= record->text->size())
        request->definition = CutSubcktDefinition(
            std::string_view(*record->text).substr(static_cast<std::size_t>(record->headerPosition)),
            request->enciphered);
    } else if (record && inThisDocument(*record)) {
      ReplaceDefinitionInPage(context, *record, *request->replacement);
      if (!request->oldText.empty())
        if (CTxtEdit* editor = PageEditor(context, record->section, record->page)) {
          std::string page = editor->GetText();
          const std::string old = WithPageLineEnds(request->oldText);
          if (const std::size_t at = page.find(old); at != std::string::npos) {
            page.erase(at, old.size());
            editor->SetText(page);
          }
        }
    } else {
      // Not in this document (or not found): a new line at the end of the
      // part section's "Models" page, else of its first text page.
      const int section = part.place.section;
      int page = -1;
      if (const CircuitSection* s = context.GetSection(section)) {
        for (int i = 0; i < s->pageCount && page < 0; ++i)
          if (s->pages[i].Type == kPageText && EqualNoCase(s->pages[i].GetName(), "Models")) page = i;
        for (int i = 0; i < s->pageCount && page < 0; ++i)
          if (s->pages[i].Type == kPageText) page = i;
      }
      if (CTxtEdit* editor = page >= 0 ? PageEditor(context, section, page) : nullptr) {
        std::string pageText = editor->GetText();
        if (!pageText.empty() && !pageText.ends_with('\n')) pageText += "\r\n";
        pageText += WithPageLineEnds(*request->replacement);
        if (!pageText.ends_with('\n')) pageText += "\r\n";
        editor->SetText(pageText);
        request->section = section;
        request->page = page;
      }
    }
  }
  LeaveSubcktScope(context, nullptr, instance, callDepth);
  return text;
}

std::optional<std::string> GetSubcktDefinitionText(CThread& context, ComponentItem& part, bool& enciphered) {
  SubcktTextRequest request;
  enciphered = false;
  if (!GetSubcktText(context, part, 0, &request) || request.definition.empty()) return std::nullopt;
  enciphered = request.enciphered;
  return request.definition;
}

int OpenOwnDocumentText(CThread& context, CTextFile& source, int sourceIndex) {
  source.OpenThreadText(&context, sourceIndex, 0, 0, 0, 0);
  if (source.status || source.Buffer()) return source.status;
  // No open page was served: the context's own page holds the text. A run
  // context filled from context 0 holds a copy of it (no editor of its own).
  const CircuitPage* page = context.GetPage(0, 0);
  if (!page || (!page->textWindow && !page->savedText)) return 0;
  // An editor that keeps its text as one block lends it: the run reads
  // the page where it stands.
  std::shared_ptr<const std::string> shared = page->textWindow ? page->textWindow->SharedText() : nullptr;
  if (const int r = shared ? source.AdoptSharedText(std::move(shared))
                           : source.AdoptMemoryText(CCirThread::GetPageText(*page)))
    return r;
  source.document = &context;
  source.sourceIndex = sourceIndex;
  source.section = 0;
  source.page = 0;
  return 0;
}

int RunSpiceText(CThread& context, CTextFile& top, std::string_view name) {
  SubcktReaderState& state = context.subcktReader;
  state.topLevelName = std::string(name);
  state.topLevelSource = top.sourceIndex;
  // A text the file holds with its page is kept once, by both; any other
  // is copied, the file's buffer going with the file.
  state.topLevelText = top.SharedText();
  if (!state.topLevelText) {
    const auto length = static_cast<std::size_t>(std::max<std::int64_t>(top.bufferLength, 0));
    state.topLevelText =
        std::make_shared<const std::string>(top.Buffer() ? std::string(top.Buffer(), length) : std::string());
  }
  state.tranRead = state.opRead = 0;
  state.analysisStatements.Reset();
  state.modelKindPartRead = 0;
  state.lastPrompt.clear();
  state.deliveredAtStart = DeliveredMessageCount();
  const std::string& text = *state.topLevelText;

  ResetIncludeStackTo(context, top);
  SavedPrompt saved;
  bool promptSaved = false;
  int result = 0, firstError = 0;
  bool stopped = false;
  try {
    // The title line is never a statement.
    std::optional<std::string> line;
    if (HasMoreLines(top)) result = ReadNextSpiceLine(top, line, nullptr);
    if (result == kEndOfData) result = 0;
    top.spiceType = context.spiceDialect;
    // Lines counted from 1; a final line feed ends the last line, it starts none.
    const int lineCount = static_cast<int>(str_count_char(text, '\n')) +
                          (!text.empty() && text.back() != '\n' ? 1 : 0);
    if (state.progressPrompts && lineCount > 1000) {
      saved.Save();
      promptSaved = true;
    }
    IfBlockState conditions;
    InitIfState(conditions, 1, &context, 0, context.readerSection);
    int depth = 0;
    while (result == 0) {
      CTextFile* source = context.CurrentSource();
      if (!source || !PopFinishedIncludes(*source, context)) break;
      source = context.CurrentSource();
      if (context.includeDepth == 0) ShowProgress(state, top.lineNumber + 1, lineCount);
      line.reset();
      if (const int r = ReadNextSpiceLine(*source, line, &conditions)) {
        if (r != kEndOfData) result = r;
        if (r != kEndOfData) break;
        continue;
      }
      if (!line) continue;
      // The line stays as it was read until the next one is: the statement
      // is read from it in place.
      const std::string& statement = *line;
      if (IsEncryptedStartLine(statement)) {
        result = CollectEncryptedBlock(context);
        continue;
      }
      if (IsSubcktLine(statement)) {
        ++depth;
        continue;
      }
      if (IsEndsLine(statement)) {
        if (--depth < 0) {
          ReportSpiceLineError(&context, source, statement);
          result = kErrAlreadyReported;
          stopped = true;
        }
        continue;
      }
      if (IsEndLine(statement)) {
        if (context.includeDepth == 0) break;
        // ".END" in an included file ends only that file.
        PopIncludeFile(context);
      }
      if (depth > 0 || str_trim_blanks(statement).empty()) continue;
      const int r = DispatchSpiceLine(context, statement);
      if (r) {
        if (!firstError) firstError = r;
        if (!KeepGoingAfterError(state)) {
          result = r;
          stopped = true;
        }
      }
    }
    if (!stopped && result == 0 && state.modelKindPartRead)
      result = MatchPartKindsToModels(context, 1, nullptr, false);
  } catch (std::exception& e) {
    if (promptSaved) saved.Restore();
    CloseAllIncludes(context);
    AppendErrorStack(e, "CThread::genspice_processfile");
    throw;
  }
  if (promptSaved) saved.Restore();
  CloseAllIncludes(context);
  if (stopped) return result;
  return firstError ? firstError : result;
}

int ProcessSpiceText(CThread& context, std::string_view text, std::string_view name) {
  CTextFile top;
  if (const int r = top.OpenMemoryText(text)) return r;
  context.subcktReader.topLevelFromDocument = false;
  return RunSpiceText(context, top, name);
}

namespace {

// The circuit whose text pages a call at `instance` sees first: the macro
// circuit it stands in (through the subcircuit calls between), else the
// context's own document. *sourceIndex names its file.
const CCirThread* PageHolder(const CThread& context, int instance, int* sourceIndex) {
  for (int guard = 0; instance >= 2 && instance < context.instanceCount && guard < context.instanceCount;
       ++guard) {
    const MacroInstance& record = context.instances[instance];
    if (record.macroCircuit) {
      *sourceIndex = record.sourceIndex;
      return record.macroCircuit;
    }
    instance = record.owner ? record.owner->place.macroInstance : 1;
  }
  *sourceIndex = context.fileNameIndex;
  return &context;
}

struct PageDefinition {
  std::shared_ptr<const std::string> text;
  std::int64_t position = -1;
  int line = 0, section = 0, page = 0;
  std::string file;  // the included file that holds it; empty for a page
};

// A schematic call's definition: on the enabled text pages of the section
// (in page order), else in the files those pages include.
std::optional<PageDefinition> FindDefinitionOnPages(CThread& context, const CCirThread& holder, int section,
                                                    std::string_view name, int sourceIndex) {
  const CircuitSection* record = holder.GetSection(section);
  if (!record) return std::nullopt;
  std::vector<std::string> includes;
  for (int page = 0; page < record->pageCount; ++page) {
    const CircuitPage& p = record->pages[page];
    if (!p.Enable || p.Type != kPageText) continue;
    auto text = std::make_shared<const std::string>(CCirThread::GetPageText(p));
    if (text->empty()) continue;
    CTextFile source;
    if (source.OpenMemoryText(*text)) continue;
    int line = 0, error = 0;
    const std::int64_t at = ScanForSubckt(source, name, &line, &error, &includes);
    source.Close();
    if (at >= 0) return PageDefinition{text, at, line, section, page, {}};
  }
  if (includes.empty()) return std::nullopt;
  const char* own = sourceIndex >= 0 ? GetSourceName(sourceIndex) : nullptr;
  const std::string folder = own ? std::filesystem::path(own).parent_path().string() : std::string();
  SubcktPlace place;
  if (FindSubcktInIncludes(&context, includes, folder, name, place) != 0) return std::nullopt;
  std::string whole;
  if (ReadSubcktPlaceText(&context, place, whole) != 0) return std::nullopt;
  return PageDefinition{std::make_shared<const std::string>(std::move(whole)), place.position, place.line,
                        place.section, place.page, place.path};
}

int ReadSubckt(CThread& context, int flags, ComponentItem& part, std::string* header) {
  SubcktReaderState& state = context.subcktReader;
  const int parent = part.place.macroInstance > 0 ? part.place.macroInstance : 1;
  const int savedInstance = context.macroInstanceIndex;
  const int savedModelKinds = state.modelKindPartRead;
  const bool headerOnly = header != nullptr;

  const std::string instanceName = GetScopedPartName(&context, &part);
  const int index =
      context.AddMacroInstance(headerOnly ? 0 : kInstanceSpiceSubckt, instanceName.c_str(), nullptr);
  if (index < 0) return kErrOutOfMemory;
  context.instances[index].owner = &part;
  context.macroInstanceIndex = index;
  // A call inside a protected body is protected text as well.
  if (parent > 1 && parent < context.instanceCount && context.instances[parent].protectedMark)
    context.instances[index].protectedMark = 1;
  state.modelKindPartRead = 0;

  auto finish = [&](int result) {
    CloseAllIncludes(context);
    context.macroInstanceIndex = savedInstance;
    state.modelKindPartRead = savedModelKinds;
    return result;
  };

  if (!headerOnly) {
    static constexpr std::pair<AttributeId, char> kParameterAttributes[] = {
        {kAttrIdParams, 'P'}, {kAttrIdOptional, 'O'}, {kAttrIdText, 'T'}};
    for (const auto& [attribute, kind] : kParameterAttributes)
      if (const int r = ReadInstanceParameters(context, part, attribute, kind, false)) return finish(r);
  }
  const char* nameText = GetAttributeText(&part, kAttrIdName);
  std::string name = nameText ? std::string(str_trim_blanks(nameText)) : std::string();
  if (name.empty()) {
    name = state.topLevelName;
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
      name.erase(0, slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  }
  SubcktInstanceRecord& record = state.Instance(index);
  record = SubcktInstanceRecord{};
  record.name = name;

  if (!headerOnly)
    if (const int r = CheckMacroRecursion(context, index)) return finish(r);

  // Where an earlier expansion found the definition.
  std::shared_ptr<const std::string> text = state.topLevelText;
  std::int64_t start = 0;
  int startLine = 0;
  bool skipFirst = false;
  std::optional<IfBlockState> startConditions;
  // The text a nested definition is read from when it is not the top-level
  // text (a library's, a circuit page's) and where it came from.
  std::shared_ptr<const std::string> outerText;
  SubcktInstanceRecord outerPlace;
  int outerSource = -1;
  if (parent >= 2) {
    const SubcktInstanceRecord& outer = state.Instance(parent);
    for (const std::string& nested : outer.nestedNames)
      if (str_equal_nocase(nested, name) && outer.headerPosition >= 0) {
        start = outer.headerPosition;
        startLine = outer.positionLine;
        skipFirst = true;
        record.definitionDepth = outer.definitionDepth + 1;
        // Its offsets count in the parent's text, wherever that was found.
        if (outer.text && outer.text != state.topLevelText) {
          text = outerText = outer.text;
          outerPlace = outer;
          outerSource = context.instances[parent].sourceIndex;
        }
        break;
      }
  }
  if (!skipFirst) {
    const int parentDepth = parent >= 2 ? state.Instance(parent).definitionDepth : 0;
    if (const int i = state.FindEarlierDefinition(name, index, parentDepth); i >= 2) {
      const SubcktInstanceRecord& earlier = state.Instance(i);
      start = earlier.headerPosition;
      startLine = earlier.positionLine;
      startConditions = earlier.headerConditions;
      record.definitionDepth = earlier.definitionDepth;
    }
  }

  bool librariesTried = (flags & kSubcktNoSearch) != 0;
  std::shared_ptr<const std::string> libraryText;
  std::string libraryName;
  // A definition on a text page of a schematic: the circuit that holds it.
  std::shared_ptr<const std::string> pageText;
  const CCirThread* pageDocument = nullptr;
  int pageSource = -1, pageSection = 0, pageIndex = 0;
  CTextFile source;
  auto open = [&](const std::shared_ptr<const std::string>& what, std::int64_t at, int firstLine) {
    source.Close();
    if (!what) return false;
    if (what == state.topLevelText && state.topLevelFromDocument) {
      // The document's own page, so messages name its section, page and line.
      if (OpenOwnDocumentText(context, source, state.topLevelSource) || !source.Buffer()) return false;
      // The page changed since the run (an editor wrote it): its offsets are
      // the ones that count from now on.
      const std::string_view loaded(source.Buffer(), static_cast<std::size_t>(source.bufferLength));
      if (loaded != *state.topLevelText) {
        state.topLevelText = std::make_shared<const std::string>(loaded);
        text = state.topLevelText;
      }
    } else {
      if (source.OpenMemoryText(*what)) return false;
      if (what == state.topLevelText) source.sourceIndex = state.topLevelSource;
      // A page names the circuit, its section and page, like its own reading.
      else if (what == pageText) {
        source.document = pageDocument == &context ? &context : nullptr;
        source.sourceIndex = pageSource;
        source.section = pageSection;
        source.page = pageIndex;
      } else if (what == outerText) {
        source.sourceIndex = outerSource;
        source.section = outerPlace.section;
        source.page = outerPlace.page;
      }
      // A definition from a library names its file: its instance's source
      // and the messages about its lines.
      else if (what == libraryText && !libraryName.empty()) source.sourceIndex = AddSourceName(libraryName.c_str());
    }
    if (at > 0) source.Seek(at);
    source.lineNumber = firstLine;
    ResetIncludeStackTo(context, source);
    return true;
  };
  if (state.preferLibraryDefinitions && !skipFirst && !librariesTried && !(flags & kSubcktTopLevelFile) &&
      text == state.topLevelText) {
    SubcktSource found;
    if (Hooks().findInLibraries && Hooks().findInLibraries(context, part, name, found) && found.text) {
      librariesTried = true;
      libraryText = found.text;
      libraryName = found.name;
      text = libraryText;
      start = 0;
      startLine = 0;
    }
  }
  // A schematic's call: the text pages of the circuit that holds it come
  // before the libraries (a schematic run has no whole text of its own).
  if (context.documentKind == kDocSchematic && !state.topLevelText && !skipFirst && !libraryText &&
      !(flags & kSubcktNoSearch) && start == 0) {
    int holderSource = -1;
    const CCirThread* holder = PageHolder(context, parent, &holderSource);
    const int section = holder == &context || part.place.section < holder->sectionCount ? part.place.section : 0;
    if (std::optional<PageDefinition> found = FindDefinitionOnPages(context, *holder, section, name, holderSource)) {
      start = found->position;
      startLine = found->line;
      if (found->file.empty()) {
        text = pageText = found->text;
        pageDocument = holder;
        pageSource = holderSource;
        pageSection = found->section;
        pageIndex = found->page;
      } else {
        text = libraryText = found->text;
        libraryName = found->file;
      }
    }
  }
  bool opened = open(text, start, startLine);
  if (!opened && !(flags & kSubcktTopLevelFile) && !librariesTried) {
    librariesTried = true;
    SubcktSource found;
    if (Hooks().findInLibraries && Hooks().findInLibraries(context, part, name, found)) {
      libraryText = found.text;
      libraryName = found.name;
      text = libraryText;
      opened = open(text, 0, 0);
    }
  }

  IfBlockState conditions;
  InitIfState(conditions, index, &context, 0, context.readerSection);
  if (startConditions) conditions = *startConditions;
  int count = 0;
  bool headerFound = false, first = skipFirst;
  std::int64_t commentRun = -1;
  int commentRunLine = 0;
  while (opened) {
    CTextFile* current = context.CurrentSource();
    if (!current || !PopFinishedIncludes(*current, context)) {
      if (headerFound) {
        ReportAtTextLine(&context, &source, kMsgEndsMissing, name, {name.c_str()}, nullptr, {},
                         record.firstLine);
        return finish(kErrAlreadyReported);
      }
      if (librariesTried || (flags & kSubcktTopLevelFile)) break;
      librariesTried = true;
      SubcktSource found;
      if (!Hooks().findInLibraries || !Hooks().findInLibraries(context, part, name, found)) break;
      libraryText = found.text;
      libraryName = found.name;
      text = libraryText;
      count = 0;
      first = false;
      opened = open(text, 0, 0);
      continue;
    }
    current = context.CurrentSource();
    const std::int64_t position = current->Tell();
    std::optional<std::string> line;
    if (const int r = ReadNextSpiceLine(*current, line, &conditions)) {
      if (r == kEndOfData) continue;
      return finish(r);
    }
    if (!line) continue;
    if (first) {
      // The parent's own header (and the comments above it) is not examined.
      if (IsSubcktLine(*line)) first = false;
      continue;
    }
    const std::string statement = *line;
    // A run of comment lines right above a header belongs to it: a later
    // call starts reading there.
    if (!statement.empty() && (statement[0] == ';' || statement[0] == '*')) {
      if (commentRun < 0) {
        commentRun = position;
        commentRunLine = current->logicalFirstLine;
      }
      continue;
    }
    const std::int64_t runStart = commentRun;
    const int runLine = commentRunLine;
    commentRun = -1;
    if (IsEncryptedStartLine(statement)) {
      if (headerFound) {
        record.protectedFlags[0] = record.protectedFlags[1] = 1;
        context.instances[index].protectedMark = 1;
      }
      if (const int r = CollectEncryptedBlock(context)) return finish(r);
      continue;
    }
    if (IsSubcktLine(statement)) {
      ++count;
      if (headerFound) {
        if (count == 2 && !headerOnly) record.nestedNames.push_back(SubcktName(statement));
        continue;
      }
      if (count == 1 && str_equal_nocase(SubcktName(statement), name)) {
        headerFound = true;
        if (context.includeDepth == 0) {
          const bool withComments = !(flags & kSubcktNoSearch) && runStart >= 0;
          record.headerPosition = withComments ? runStart : position;
          record.positionLine = withComments ? runLine : current->logicalFirstLine;
          record.firstLine = current->logicalFirstLine;
          record.text = text;
          state.NoteHeaderFound(index);
        }
        record.section = current->section;
        record.page = current->page;
        record.headerConditions = conditions;
        context.instances[index].sourceIndex = current->sourceIndex;
        if (headerOnly) {
          *header = statement;
          return finish(0);
        }
        if (const int r = context.tokenLine.Split(statement.c_str(), kTokenAnyNameChar)) return finish(r);
        if (const int r = BindSubcktHeader(context, part, index)) return finish(r);
      }
      continue;
    }
    if (IsEndsLine(statement)) {
      if (headerFound && count == 1) {
        record.endPosition = current->Tell() - 1;
        if (state.modelKindPartRead) {
          if (const int r = MatchPartKindsToModels(context, index, nullptr, false)) return finish(r);
        }
        // The instance's level shows its definition on a Text page of its
        // own, the header at the top.
        context.instances[index].firstLine = record.firstLine;
        if (const int r = context.BuildMacroInstanceSections(index, 0)) return finish(r < 0 ? kErrAlreadyReported : r);
        return finish(0);
      }
      if (--count < 0) {
        ReportSpiceLineError(&context, current, statement);
        return finish(kErrAlreadyReported);
      }
      continue;
    }
    const bool inside = headerFound && count == 1;
    const bool include = count == 0 && KeywordLength(statement, ".INC") > 0;
    if (!inside && !include) continue;
    if (const int r = DispatchSpiceLine(context, statement)) return finish(r);
  }
  // Not found: the instance names the text that was searched, for the message.
  if (text == state.topLevelText) context.instances[index].sourceIndex = state.topLevelSource;
  if (!headerOnly)
    ReportMessage(&context, 0, "EN", kMsgSubcktNotFound, static_cast<DrawingItem*>(&part), name.c_str());
  return finish(kErrAlreadyReported);
}

}  // namespace

int ProcessSubckt(CThread& context, int flags, ComponentItem& part, std::string* header) {
  const int savedInstance = context.macroInstanceIndex;
  const int savedModelKinds = context.subcktReader.modelKindPartRead;
  try {
    return ReadSubckt(context, flags, part, header);
  } catch (std::exception& e) {
    CloseAllIncludes(context);
    context.macroInstanceIndex = savedInstance;
    context.subcktReader.modelKindPartRead = savedModelKinds;
    const char* partName = GetAttributeText(&part, kAttrIdPart);
    const char* file = GetAttributeText(&part, kAttrIdFile);
    const std::string stack = std::string("CThread::genspice_processsubckt") + "(" +
                              (partName ? partName : "") + "," + (file ? file : "") + ")";
    AppendErrorStack(e, stack.c_str());
    throw;
  }
}

}  // namespace orvx
