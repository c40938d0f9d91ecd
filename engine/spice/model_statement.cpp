/*
 * Reads .MODEL statements into per-row model lists and finds the list entry that a part or command
 * means. ReadModelStatement parses the header, refuses reserved, unknown or repeated names and
 * appends an entry whose LEVEL has already been evaluated. A lookup turns a part's attribute text
 * into a name, searches the current list and then asks the installed library hooks. Binned models
 * take a separate path that reads the limits of each candidate on demand and keeps them in its
 * entry. Lookup results index the list of the current definitions row, so they hold only while
 * that row stays current.
 */
#include "engine/spice/model_statement.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/reader_switches.h"
#include "engine/spice/spice_fields.h"
#include "expr/analysis_type.h"
#include "expr/eval/calculate_text.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {

bool IsModelNameChar(char c, bool first) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (std::isalnum(u)) return true;
  if (c == '.') return !first;
  return c == '$' || c == '%' || c == '*' || c == '+' || c == '-' || c == '/' || c == '_';
}

namespace {

bool IsHeaderBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsHeaderBlank(text[pos])) ++pos;
  return pos;
}

// Moves pos past the whole run of name characters even when it is longer than kModelHeaderField;
// only the returned copy is cut, so parsing goes on after the name and not inside it. A leading
// dot gives an empty name, and with allowDot false a later dot ends the name too.
std::string ReadModelName(std::string_view text, std::size_t& pos, bool allowDot) {
  const std::size_t start = pos;
  while (pos < text.size() && IsModelNameChar(text[pos], pos == start || !allowDot)) ++pos;
  return std::string(text.substr(start, std::min(pos - start, kModelHeaderField)));
}

std::mutex g_hooksLock;
// The hooks as one shared block: a search takes them by a reference count
// rather than by copying three function objects (a deck's every part asks).
std::shared_ptr<const ModelLibraryHooks>& HookSlot() {
  static std::shared_ptr<const ModelLibraryHooks> slot = std::make_shared<const ModelLibraryHooks>();
  return slot;
}

// The returned pointer keeps its hook block alive for the caller, so another thread can install
// new hooks during a search without freeing the functions being called.
std::shared_ptr<const ModelLibraryHooks> Hooks() {
  std::lock_guard<std::mutex> lock(g_hooksLock);
  return HookSlot();
}

bool Silent() { return ReaderSwitches().silentEvaluation != 0; }

// The section whose libraries a scope searches.
int SectionOfScope(const CThread& context, int scope) {
  if (scope >= 2 && scope < context.instanceCount) return context.instances[scope].shownSection;
  return context.definitionsRow;
}

// These are the same four types for which BinningParamIndices has indices, and the two must change
// together: a type added only here would pass the filter in FindBinnedModelEntry but get no
// limits.
bool IsBinnedLevelType(int type) { return type == 36 || type == 37 || type == 39 || type == 40; }

}  // namespace

std::string ModelLabel(const ModelListEntry& entry, int modelType) {
  const char* keyword = ModelTypeRow(modelType).Keyword;
  return std::string(keyword ? keyword : "") + " " + entry.name;
}

int& ModelTextSwitch() {
  // Set by the code that reworks model texts around its own reads; one per
  // thread, so a generation running elsewhere never sees it.
  thread_local int on = 0;
  return on;
}

int& UnclosedModelParenWarning() {
  static int on = 1;
  return on;
}

ModelLibraryHooks SetModelLibraryHooks(ModelLibraryHooks hooks) {
  auto next = std::make_shared<const ModelLibraryHooks>(std::move(hooks));
  std::lock_guard<std::mutex> lock(g_hooksLock);
  std::swap(HookSlot(), next);
  return *next;
}

// Asking for row 5 of an empty table makes rows 0 to 5, and a negative row means row 0.
ModelList& ModelListOfRow(CThread& context, int row) {
  if (row < 0) row = 0;
  if (context.modelStatementLists.size() <= static_cast<std::size_t>(row))
    context.modelStatementLists.resize(static_cast<std::size_t>(row) + 1);
  ModelList& list = context.modelStatementLists[static_cast<std::size_t>(row)];
  list.owner = &context;
  return list;
}

ModelList& CurrentModelList(CThread& context) { return ModelListOfRow(context, context.definitionsRow); }

// The families' model checks reach the list through their load context.
ModelList& ContextLoadServices::CurrentModels() { return CurrentModelList(context_); }

// The text " Q2 AKO:Q1 NPN (BF=50)" gives name Q2, parent Q1 and keyword NPN, and the returned
// position is that of the "(". Missing fields come back empty and not as an error, so the caller
// has to test for them.
std::size_t ParseModelHeader(std::string_view text, std::string& name, std::string& akoParent,
                             std::string& keyword, bool* isAko) {
  name.clear();
  akoParent.clear();
  keyword.clear();
  if (isAko) *isAko = false;
  std::size_t pos = SkipBlanks(text, 0);
  name = ReadModelName(text, pos, true);
  pos = SkipBlanks(text, pos);
  // AKO counts only when a colon follows, with or without blanks around it. Without the colon pos
  // stays at the word, which is then read as the type keyword.
  if (pos + 3 <= text.size() && str_starts_nocase(text.substr(pos), "AKO")) {
    std::size_t p = pos + 3;
    bool colon = false;
    while (p < text.size() && (IsHeaderBlank(text[p]) || text[p] == ':')) {
      colon = colon || text[p] == ':';
      ++p;
    }
    if (colon) {
      akoParent = ReadModelName(text, p, false);
      if (isAko) *isAko = true;
      pos = SkipBlanks(text, p);
    }
  }
  const std::size_t start = pos;
  while (pos < text.size() && !IsHeaderBlank(text[pos]) && text[pos] != '(') ++pos;
  keyword = std::string(text.substr(start, std::min(pos - start, kModelHeaderField)));
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) ++pos;
  return pos;
}

int ModelTypeOfText(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return -1;
  return ModelTypeIndex(text.substr(0, std::min<std::size_t>(blank, 49)));
}

int ModelParamIndexExact(int modelType, std::string_view name) {
  if (name.size() > 29) return -1;
  const std::string upper = str_upper_copy(name);
  for (int i = 0; i < ListedParamCount(modelType); ++i) {
    const ModelParameter* p = ModelParamRecord(modelType, i);
    if (p && p->Name && upper == p->Name) return i;
  }
  return -1;
}

int ModelLevelType(CThread* context, std::string_view parameterText, int modelType, int scope) {
  const std::string upper = str_upper_copy(parameterText);
  const std::size_t at = upper.find("LEVEL");
  if (at == std::string::npos) return modelType;
  // In "VTO=1 LEVEL=3 KP=2" the word is found at 6, pos moves over the "=" to 12 and end stops at
  // the blank at 13, so the value text is "3". The first LEVEL in the text is the one that counts.
  std::size_t pos = at + 5;
  while (pos < upper.size() && (IsHeaderBlank(upper[pos]) || upper[pos] == '=')) ++pos;
  std::size_t end = pos;
  while (end < upper.size() && !IsHeaderBlank(upper[end]) && end - pos < 49) ++end;
  std::string text(parameterText.substr(pos, end - pos));
  if (context && context->definitions) {
    std::string expanded;
    if (context->definitions->Substitute(expanded, scope, text, 0, kSubstEvaluate, 0, nullptr, -1) == 0)
      text = expanded;
  }
  const CalculatedValue value = CalculateText(text);
  if (value.code != 0) return modelType;
  const double v = value.value.re;
  // Casting a NaN or an out-of-range double to int is undefined in C++, so NaN becomes 0 and large
  // values stop at the int limits. Fractions are cut: 2.9 selects level 2.
  int level = 0;
  if (std::isnan(v))
    level = 0;
  else if (v >= static_cast<double>(INT_MAX))
    level = INT_MAX;
  else if (v <= static_cast<double>(INT_MIN))
    level = INT_MIN;
  else
    level = static_cast<int>(v);
  const int type = ModelTypeForLevel(modelType, level, true);
  return type < 0 ? modelType : type;
}

bool BinningParamIndices(int modelType, int* lmin, int* lmax, int* wmin, int* wmax) {
  // The numbers are positions in the parameter list of the type, and CheckBinLimits indexes
  // ModelValues with them, so a change in the order of those parameters must be made here too.
  // Other types get -1 in the outputs and false.
  int v[4] = {-1, -1, -1, -1};
  bool ok = true;
  if (modelType == 36 || modelType == 37) {
    v[0] = 40, v[1] = 41, v[2] = 42, v[3] = 43;
  } else if (modelType == 39 || modelType == 40) {
    v[0] = 670, v[1] = 671, v[2] = 681, v[3] = 682;
  } else {
    ok = false;
  }
  if (lmin) *lmin = v[0];
  if (lmax) *lmax = v[1];
  if (wmin) *wmin = v[2];
  if (wmax) *wmax = v[3];
  return ok;
}

void SetModelErrorLocation(CThread& context, const ModelListEntry& entry) {
  if (context.position.kind != 0) return;
  const SourcePos& p = entry.place;
  context.position.kind = p.placeKind;
  context.position.section = p.section;
  context.position.page = p.page;
  // For a text place the object field holds an item number packed as a pointer, not an object. It
  // is unpacked into line while document stays null; for the other kinds object is handed on and
  // line is 0.
  context.position.line = p.placeKind == kModelPlaceText ? static_cast<std::int32_t>(PlaceItemNumber(p)) : 0;
  context.position.document = p.placeKind == kModelPlaceText ? nullptr : p.object;
  if (p.placeKind == kModelPlaceLibrary)
    if (const auto hooks = Hooks(); hooks->showLibraryModel) hooks->showLibraryModel(context, entry);
}

int ReadModelStatement(CThread& context, int row, std::string_view text, const SourcePos& place,
                       int sourceFlag, int* entryIndex) {
  if (entryIndex) *entryIndex = -1;
  std::size_t start = SkipBlanks(text, 0);
  if (!str_starts_nocase(text.substr(start), ".MODEL")) return 0;
  // A longer word such as ".MODELS" is no .MODEL statement. A bare ".MODEL" passes this test and
  // fails later as a missing header.
  if (start + 6 < text.size() && !IsHeaderBlank(text[start + 6])) return 0;
  try {
    std::string copy(text.substr(start + 6));
    const bool lineLike = place.placeKind == kModelPlaceText;
    if (lineLike) BlankCommentsInText(copy.data(), true);
    const bool keepCase = ReaderSwitches().keepCase != 0;
    const bool modelText = ModelTextSwitch() != 0;
    if (!keepCase) copy = str_upper_copy(copy);
    // With case kept, line breaks become blanks except in a model-text read of a place other than
    // a part. Otherwise they do so only in a model-text read of a part.
    const bool breaksToBlanks = keepCase ? (!modelText || place.placeKind == kModelPlacePart)
                                         : (modelText && place.placeKind == kModelPlacePart);
    if (breaksToBlanks)
      for (char& c : copy)
        if (c == '\n' || c == '\r') c = ' ';

    ModelList& list = ModelListOfRow(context, row);
    // Filled locally and added to the list only after the checks, so an error return leaves no
    // half-read model behind.
    ModelListEntry entry;
    entry.place = place;
    entry.sourceFlag = sourceFlag;

    std::string name, parent, keyword;
    bool ako = false;
    std::size_t pos = ParseModelHeader(copy, name, parent, keyword, &ako);
    const std::string statement(text.substr(start));
    if (name.empty() || keyword.empty()) {
      ReportMessage(&context, 0, "EW", kMsgModelHeaderMissing, &place, statement.c_str());
      return kErrAlreadyReported;
    }
    if (IsReservedSymbolName(str_upper_copy(name), false, AnalysisBit(CurrentAnalysisType()))) {
      ReportMessage(&context, 0, "EW", kMsgReservedName, &place, name.c_str());
      return kErrAlreadyReported;
    }
    const int type = ModelTypeIndex(keyword);
    if (type < 0) {
      if (!Silent())
        ReportMessage(&context, 0, "EWt", kMsgUnknownModelType, &place, statement.c_str(), keyword.c_str());
      return kErrAlreadyReported;
    }
    entry.modelType = type;
    entry.sw = str_equal_nocase(keyword, "SW") ? 1 : 0;
    entry.name = name;
    // The test uses the type of the keyword, before LEVEL is evaluated, so two statements with the
    // same keyword, name and scope clash even when their levels differ.
    if (list.FindInScope(type, place.macroInstance, name) >= 0) {
      if (!Silent())
        ReportMessage(&context, 0, "EWt", kMsgModelTwice, &place, entry.Label().c_str(), name.c_str());
      return kErrAlreadyReported;
    }

    // ParseModelHeader stops at a line break after the keyword, so this second skip is needed to
    // find a "(" that stands on the next line.
    pos = SkipBlanks(copy, pos);
    bool opened = false;
    if (pos < copy.size() && copy[pos] == '(') {
      opened = true;
      ++pos;
    }
    std::string params = copy.substr(pos);
    // "BF=50, RB={F(1,2)})" becomes "BF=50  RB={F(1,2)} ": the comma at depth 0 separates
    // parameters and turns into a blank, the one inside F( ) stays, and the first ")" without a
    // partner closes the list. A model of kPwlModelType keeps its commas.
    int depth = 0;
    bool closed = !opened;
    for (char& c : params) {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) {
          if (opened && !closed) {
            c = ' ';
            closed = true;
          }
        } else {
          --depth;
        }
      } else if (c == ',' && depth == 0 && type != kPwlModelType) {
        c = ' ';
      }
    }
    if (ako) {
      entry.akoParentName = parent;
      entry.hasAkoParent = true;
    }
    entry.parameterText = std::move(params);
    // Has to come after the loop above has blanked the closing parenthesis: "LEVEL=3)" would
    // otherwise hand "3)" to the calculation.
    entry.levelType = ModelLevelType(&context, entry.parameterText, type, place.macroInstance);
    entry.akoParentIndex = -1;
    list.entries.push_back(std::move(entry));
    const int index = list.Count() - 1;
    if (entryIndex) *entryIndex = index;
    // A missing ")" is only worth a warning: the entry is already in the list and the result stays
    // 0. A statement without "(" counts as closed.
    if (!closed && UnclosedModelParenWarning())
      ReportMessage(&context, 0, "EWtC", kMsgModelParenOpen, &place, statement.c_str(),
                    &UnclosedModelParenWarning());
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

int FindModelEntry(CThread& context, int modelType, int scope, std::string_view name, std::string* note) {
  if (note) note->clear();
  if (name.empty()) return -1;
  ModelList& list = CurrentModelList(context);
  int found = list.Find(modelType, scope, name);
  if (found >= 0) return found;
  const std::shared_ptr<const ModelLibraryHooks> hooksHeld = Hooks();
  const ModelLibraryHooks& hooks = *hooksHeld;
  const int section = SectionOfScope(context, scope);
  std::string localNote;
  if (hooks.search) {
    found = hooks.search(context, section, modelType, name, &localNote);
    // A note from the library search is an error and not a miss, so the lookup ends here even if
    // an index came back with it.
    if (!localNote.empty()) {
      if (note) *note = localNote;
      return -1;
    }
    if (found >= 0) return found;
  }
  // The requested type has been tried in the list and in the libraries by now, so an exact library
  // match wins over the sibling type already in the list.
  if (modelType == kModelLpnp || modelType == kModelPnp) {
    const int other = modelType == kModelLpnp ? kModelPnp : kModelLpnp;
    found = list.Find(other, scope, name);
    if (found >= 0) return found;
    if (hooks.search) {
      found = hooks.search(context, section, kModelPnp, name, &localNote);
      if (!localNote.empty()) {
        if (note) *note = localNote;
        return -1;
      }
      if (found >= 0) return found;
    }
  }
  return -1;
}

int FindModelEntryForPart(CThread& context, DrawingItem* part, int modelType, int scope,
                          std::string_view name) {
  std::string note;
  const int found = FindModelEntry(context, modelType, scope, name, &note);
  if (found < 0 && note.empty() && !Silent()) {
    const std::string text(name);
    const std::string partName = CopyPartName(part);
    ReportMessage(&context, 0, "EN", modelType == kModelUio ? kMsgIoModelNotFound : kMsgModelNotFound, part,
                  text.c_str(), partName.c_str());
  }
  return found;
}

namespace {

// The attribute text of a part with its definitions expanded and its
// enclosing braces or parentheses removed; false after a reported error.
bool PartModelName(CThread& context, DrawingItem* part, int attribute, std::string& out) {
  int result = 0;
  if (context.definitions) {
    out = GetPartValue(*context.definitions, part, static_cast<std::uint64_t>(attribute), &result, false);
  } else {
    out = GetAttributeText(part, static_cast<AttributeId>(attribute));
  }
  if (result != 0) {
    ReportMessage(&context, 0, "EN", result, part);
    return false;
  }
  // Each pass trims blanks and takes off one matching pair, so "{ (Q1) }" becomes " (Q1) " and
  // then "Q1". The text gets shorter each time, which ends the loop. "{}" ends as an empty name,
  // for which FindModelEntry returns -1.
  for (;;) {
    const std::string_view t = str_trim_blanks(out);
    if (t.size() >= 2 && ((t.front() == '{' && t.back() == '}') || (t.front() == '(' && t.back() == ')'))) {
      out = std::string(t.substr(1, t.size() - 2));
      continue;
    }
    out = std::string(t);
    return true;
  }
}

int PartModelType(CThread& context, const DrawingItem* part, int attribute) {
  if (attribute == 7) return kModelUio;
  if (!part || part->kind != kItemComponent) return -1;
  const int type = context.GetEffectiveType(static_cast<const ComponentItem*>(part));
  return ComponentTypeRow(type).modelType;
}

}  // namespace

int AttachPartModel(CThread& context, DrawingItem* part, int attribute) {
  if (!part) return -1;
  std::string name;
  if (!PartModelName(context, part, attribute, name)) return -1;
  return FindModelEntryForPart(context, part, PartModelType(context, part, attribute),
                               part->place.macroInstance, name);
}

ModelRecord* FindPartModel(CThread& context, DrawingItem* part, int* result) {
  const int entry = AttachPartModel(context, part, kAttrIdModel);
  return FindModel(context, part, -1, entry, false, false, result);
}

int CheckBinLimits(CThread& context, int entryIndex, int modelType) {
  ModelList& list = CurrentModelList(context);
  if (entryIndex < 0 || entryIndex >= list.Count()) return kErrAlreadyReported;
  ModelListEntry& entry = list.entries[static_cast<std::size_t>(entryIndex)];
  if (entry.binsChecked) return 0;
  // Set before the bind, so an entry is read once even if that fails: a later call then returns 0
  // without having set hasBinLimits.
  entry.binsChecked = 1;
  int lmin, lmax, wmin, wmax;
  if (!BinningParamIndices(entry.levelType, &lmin, &lmax, &wmin, &wmax)) return 0;
  int result = 0;
  ModelRecord* model = BindTemporaryModel(context, entryIndex, &result);
  if (!model) return result != 0 ? result : kErrAlreadyReported;
  const auto given = [&](int i) {
    return i < static_cast<int>(model->ModelGiven.size()) &&
           model->ModelGiven[static_cast<std::size_t>(i)] != 0;
  };
  // A bin needs all four limits. With one missing the result is still 0, but hasBinLimits is not
  // set and FindBinnedModelEntry passes the entry over.
  if (given(lmin) && given(lmax) && given(wmin) && given(wmax)) {
    entry.lmin = model->ModelValues[static_cast<std::size_t>(lmin)];
    entry.lmax = model->ModelValues[static_cast<std::size_t>(lmax)];
    entry.wmin = model->ModelValues[static_cast<std::size_t>(wmin)];
    entry.wmax = model->ModelValues[static_cast<std::size_t>(wmax)];
    entry.hasBinLimits = 1;
  }
  FreeTemporaryModel(model);
  (void)modelType;
  return 0;
}

int FindBinnedModelEntry(CThread& context, int modelType, int scope, std::string_view baseName, double length,
                         double width) {
  // An entry keeps the type of its keyword in modelType and the choice of its LEVEL in levelType,
  // so the first is compared with the base type and the second is tested for binning.
  const int base = BaseModelType(modelType);
  // The dot is part of the prefix: base name NCH takes NCH.1 and NCH.2 but neither NCH nor NCHX.1.
  const std::string prefix = std::string(baseName) + ".";
  for (int s = scope; s >= 0; s = ParentScope(&context, s)) {
    ModelList& list = CurrentModelList(context);
    for (int i = 0; i < list.Count(); ++i) {
      const ModelListEntry& e = list.entries[static_cast<std::size_t>(i)];
      if (e.modelType != base || !IsBinnedLevelType(e.levelType) || e.place.macroInstance != s) continue;
      if (e.name.compare(0, prefix.size(), prefix) != 0) continue;
      if (CheckBinLimits(context, i, e.levelType) != 0) return -1;
      const ModelListEntry& checked = CurrentModelList(context).entries[static_cast<std::size_t>(i)];
      if (!checked.hasBinLimits) continue;
      // Both ends count, so neighbours that share an edge both fit: with limits of 1u to 2u and 2u
      // to 5u, a length of 2u takes the bin that stands first in the list.
      if (checked.lmin <= length && length <= checked.lmax && checked.wmin <= width && width <= checked.wmax)
        return i;
    }
  }
  return -1;
}

int FindBinnedModelForPart(CThread& context, DrawingItem* part, double length, double width,
                           std::string* note) {
  if (note) note->clear();
  if (!part) return -1;
  std::string name;
  if (!PartModelName(context, part, kAttrIdModel, name)) return -1;
  const int type = PartModelType(context, part, kAttrIdModel);
  const int scope = part->place.macroInstance;
  const int found = FindBinnedModelEntry(context, type, scope, name, length, width);
  if (found >= 0) return found;
  // A library search that left no note is remembered by scope, type and name, whether it found a
  // bin or not. Later parts with the same three rely on the current list alone until
  // ClearTriedBinnedNames runs.
  for (const CThread::TriedBinnedName& t : context.triedBinnedNames)
    if (t.scope == scope && t.modelType == type && t.name == name) return -1;
  const std::shared_ptr<const ModelLibraryHooks> hooksHeld = Hooks();
  const ModelLibraryHooks& hooks = *hooksHeld;
  std::string localNote;
  int result = -1;
  if (hooks.searchBinned)
    result =
        hooks.searchBinned(context, SectionOfScope(context, scope), type, name, length, width, &localNote);
  if (note) *note = localNote;
  if (localNote.empty()) context.triedBinnedNames.push_back({scope, type, name});
  return result;
}

void ClearTriedBinnedNames(CThread& context) { context.triedBinnedNames.clear(); }

}  // namespace orvx
