#include "engine/spice/model_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

ModelTextHooks& TextHooks() {
  static ModelTextHooks hooks;
  return hooks;
}

// First index of the second of two TRN parameter groups. FormatModelStatement writes one group or
// the other, so indexes 0 to 3 and those from 4 up never appear together.
constexpr int kTrnFirstLossy = 4;

bool IsUndefinedText(std::string_view text) { return str_equal_nocase(text, "undefined"); }

// A text parameter keeps the bits of its pointer in the double slot. bit_cast needs equal sizes,
// so this compiles only where uintptr_t is as wide as a double, and the string must outlive the
// slot.
const char* SlotText(double slot) {
  return reinterpret_cast<const char*>(std::bit_cast<std::uintptr_t>(slot));
}

bool DiffersFromDefault(int type, int index, const ModelParameter& p, double value) {
  if (p.ValueType == kValueNumber) return value != p.Default(ModelTypeRow(type).Polarity);
  if (p.ValueType == kValueStateChar)
    return StateCharOf(value) != StateCharOf(NewModelValue(type, index, true));
  const char* text = SlotText(value);
  const char* def = p.DefaultText ? p.DefaultText : "";
  return std::strcmp(text ? text : "", def) != 0;
}

}  // namespace

int& SortModelParametersSetting() {
  static int on = 0;
  return on;
}

int& ShowBinningSetting() {
  static int on = 0;
  return on;
}

int& ModelTextWidth() {
  static int width = 80;
  return width;
}

// Works item by item: a parameter has to pass the filters of the loop, takes its typed text or its
// formatted value, and goes on the current line or a new one. An empty result means that memory
// ran out, except with kModelTextListOnly, where it can also mean that no parameter was written.
std::string FormatModelStatement(int modelType, int lineWidth, int flags, std::span<const double> values,
                                 std::string_view modelName, bool writeAll,
                                 std::span<const std::uint8_t> selection,
                                 std::span<const std::string> texts) {
  try {
    std::string out;
    out.reserve(kModelTextCapacity);
    const char* keyword = ModelTypeRow(modelType).Keyword ? ModelTypeRow(modelType).Keyword : "";
    if (!(flags & kModelTextListOnly)) {
      out += ".MODEL ";
      out += modelName;
      out += " ";
      out += keyword;
      out += " (";
    }
    // Length of the current output line. After ".MODEL Q1 NPN (" it is 15, and "BF=50 " makes it
    // 21, so a width of 20 breaks before the item and the count restarts at 6 + 2 = 8, the 2 being
    // the "+ " of a continuation.
    std::size_t running = out.size();
    const int count = std::min(ListedParamCount(modelType), static_cast<int>(values.size()));
    const auto text = [&](int i) -> const std::string* {
      return static_cast<std::size_t>(i) < texts.size() ? &texts[static_cast<std::size_t>(i)] : nullptr;
    };
    const auto given = [&](int i) {
      if (const std::string* t = text(i)) return !t->empty() && !IsUndefinedText(*t);
      return !IsNotGiven(values[static_cast<std::size_t>(i)]);
    };
    const bool trn = std::strcmp(keyword, "TRN") == 0;
    // One given parameter from index 4 up switches the whole TRN model to that group, and those
    // below 4 are then left out. With none given, only indexes 0 to 3 can be written.
    bool lossy = false;
    if (trn)
      for (int i = kTrnFirstLossy; i < count; ++i) lossy = lossy || given(i);
    const bool all = writeAll && !(flags & kModelTextIgnoreAll);
    const bool sorted = SortModelParametersSetting() != 0;
    if (sorted) PrepareParameterOrder(modelType);
    const std::string lineBreak = (flags & kModelTextPlusBreak) ? "\r\n+ " : "\r\n";

    for (int k = 0; k < count; ++k) {
      int i = k;
      // The record at position k names the parameter to write there, not its own rank. A SortIndex
      // outside 0 to count - 1 falls back to k, which keeps the access to values in range.
      if (sorted) {
        const ModelParameter* first = ModelParamRecord(modelType, k);
        if (first && first->SortIndex >= 0 && first->SortIndex < count) i = first->SortIndex;
      }
      const ModelParameter* p = ModelParamRecord(modelType, i);
      if (!p || !p->Name) continue;
      if (trn && (i >= kTrnFirstLossy) != lossy) continue;
      const double value = values[static_cast<std::size_t>(i)];
      const std::string* t = text(i);
      const bool hasText = t && !t->empty();
      const bool always = (p->Flags & kParamAlwaysWritten) != 0;
      if (!(always || DiffersFromDefault(modelType, i, *p, value) || hasText || all)) continue;
      if ((flags & kModelTextSelected) && !selection.empty() &&
          (static_cast<std::size_t>(i) >= selection.size() || selection[static_cast<std::size_t>(i)] == 0))
        continue;
      // The word "undefined" drops even an always-written parameter. Without a text, a number that
      // is not given and an empty string leave nothing to write.
      if (hasText) {
        if (IsUndefinedText(*t)) continue;
      } else {
        if (p->ValueType == kValueNumber && IsNotGiven(value)) continue;
        if (p->ValueType == kValueText) {
          const char* s = SlotText(value);
          if (!s || !*s) continue;
        }
      }
      if (!(p->Flags & kParamWritten) && !hasText) continue;

      std::string formatted = FormatModelParamValue(value, i, modelType);
      if (hasText) {
        // A typed text that only repeats the formatted value is skipped unless forced.
        // FormatModelText passes default values, so if a default prints as 100, a typed 100 writes
        // no item.
        const bool forced = always || writeAll;
        if (!forced && str_equal_nocase(*t, formatted)) continue;
        formatted = *t;
      }
      std::string item = std::string(p->Name) + "=" + formatted;
      if (item.size() > kModelTextItemMax) item.resize(kModelTextItemMax);
      item += ' ';
      running += item.size();
      if (!(flags & kModelTextOneLine) && running > static_cast<std::size_t>(std::max(lineWidth, 0))) {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += lineBreak;
        running = item.size() + ((flags & kModelTextPlusBreak) ? 2 : 0);
      }
      out += item;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    // With no parameter written the text still ends in "(", and the blank makes it ".MODEL Q1 NPN
    // ( )".
    if (!out.empty() && out.back() == '(') out += ' ';
    if (!(flags & kModelTextListOnly)) out += ')';
    return out;
  } catch (const std::bad_alloc&) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return {};
  }
}

// A model in the current list comes back from its stored parts; otherwise the text is made from
// defaults and texts. The statement ".model q2 ako:q1 npn (bf=50)", read without keepCase, returns
// as ".MODEL Q2 AKO:Q1 NPN BF=50 " if no dialect hook is set, since the reader blanked the
// parentheses. A protected model gives empty text, so callers test isProtected before they take
// that for a memory error.
std::string FormatModelText(CThread& context, int scope, int modelType, std::string_view modelName,
                            bool continuation, std::span<const std::string> texts, ModelTextSource* source) {
  ModelTextSource local;
  if (!source) source = &local;
  *source = ModelTextSource{};
  ModelList& list = CurrentModelList(context);
  int found = list.Find(modelType, scope, modelName);
  if (found < 0 && modelType == kModelLpnp) found = list.Find(kModelPnp, scope, modelName);
  if (found >= 0) {
    const ModelListEntry& entry = list.entries[static_cast<std::size_t>(found)];
    source->index = found;
    if (GetRecordSourceFlag(entry)) {
      // The statement of a protected model is never shown.
      source->isProtected = 1;
      return {};
    }
    std::string out = ".MODEL " + entry.name + " ";
    if (entry.hasAkoParent) out += "AKO:" + entry.akoParentName + " ";
    out += ModelTypeRow(entry.modelType).Keyword ? ModelTypeRow(entry.modelType).Keyword : "";
    out += " ";
    // The parameters in the form of the context's SPICE dialect.
    out +=
        TextHooks().dialectText ? TextHooks().dialectText(context, entry.parameterText) : entry.parameterText;
    if (entry.place.fileIndex >= 0)
      if (const char* file = GetSourceName(entry.place.fileIndex)) source->fileName = file;
    source->comment = entry.comment;
    return out;
  }
  const int count = ListedParamCount(modelType);
  // The text slots in values point into the strings of defaults. That vector therefore gets its
  // full size at once and its strings stay untouched after c_str(), as a reallocation could leave
  // the pointers dangling. Both vectors live until the formatter returns.
  std::vector<double> values(static_cast<std::size_t>(count));
  std::vector<std::string> defaults(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const ModelParameter* p = ModelParamRecord(modelType, i);
    if (p && p->ValueType == kValueText) {
      defaults[static_cast<std::size_t>(i)] = p->DefaultText ? p->DefaultText : "";
      values[static_cast<std::size_t>(i)] = std::bit_cast<double>(
          reinterpret_cast<std::uintptr_t>(defaults[static_cast<std::size_t>(i)].c_str()));
    } else {
      values[static_cast<std::size_t>(i)] = NewModelValue(modelType, i, true);
    }
  }
  return FormatModelStatement(modelType, ModelTextWidth(), continuation ? kModelTextPlusBreak : 0, values,
                              modelName, false, {}, texts);
}

int RegenerateModelText(CThread& context, int modelIndex, int flags) {
  ModelList& list = CurrentModelList(context);
  if (modelIndex < 0 || modelIndex >= list.Count()) return kErrAlreadyReported;
  if (list.entries[static_cast<std::size_t>(modelIndex)].hasAkoParent) return 0;
  int result = 0;
  ModelRecord* model = BindTemporaryModel(context, modelIndex, &result, true);
  if (!model) return result;
  // Parameters the statement does not give are "undefined", so only the
  // written ones come back, each as typed.
  std::vector<std::string> texts(model->parameterTexts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i] = model->Given(static_cast<int>(i)) ? model->parameterTexts[i] : std::string("undefined");
  ModelListEntry& entry = CurrentModelList(context).entries[static_cast<std::size_t>(modelIndex)];
  std::string text = FormatModelStatement(entry.levelType, ModelTextWidth(), flags, model->ModelValues,
                                          entry.name, true, {}, texts);
  FreeTemporaryModel(model);
  if (text.empty()) return kErrOutOfMemory;
  entry.statementText = std::move(text);
  return 0;
}

namespace {

// The model-list entry a ".MODEL" line of the given place defines, or -1
// (not a model line, an AKO model, an unknown type or no such entry).
int ModelOfLine(CThread& context, const SourcePos& place, const std::string& line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  if (!str_starts_nocase(std::string_view(line).substr(start), ".MODEL")) return -1;
  std::string name, parent, keyword;
  bool ako = false;
  const std::string_view rest = std::string_view(line).substr(start + 6);
  const std::size_t after = ParseModelHeader(rest, name, parent, keyword, &ako);
  if (ako) return -1;
  const int type = ModelTypeIndex(keyword);
  if (type < 0) return -1;
  std::string params(rest.substr(after));
  if (!params.empty() && params.front() == '(') params.erase(0, 1);
  // Repeats the evaluation made when the statement was read, in the scope of the same place. The
  // entry is looked up by the resulting type, so the line matches only while its LEVEL still gives
  // what it gave then.
  const int level = ModelLevelType(&context, params, type, place.macroInstance);
  return CurrentModelList(context).FindLevelTypeInScope(level, place.macroInstance, name);
}

}  // namespace

// A line that defines no listed model is left as it is and gives 0, so the caller need not sort
// lines beforehand. For a match the statementText of the entry is renewed as well, and line
// becomes the statement with LF breaks and one LF at its end.
int NormalizeModelLine(CThread& context, const SourcePos& place, std::string& line) {
  const int index = ModelOfLine(context, place, line);
  if (index < 0) return 0;
  if (int rc = RegenerateModelText(context, index, kModelTextPlusBreak); rc != 0) return rc;
  std::string text = CurrentModelList(context).entries[static_cast<std::size_t>(index)].statementText;
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  line = text + "\n";
  return 0;
}

namespace {

// The statement of a model with every parameter: the given ones keep the
// text they were written with.
int FullModelStatement(CThread& context, int modelIndex, int flags, std::string& out) {
  int result = 0;
  ModelRecord* model = BindTemporaryModel(context, modelIndex, &result, true);
  if (!model) return result != 0 ? result : kErrAlreadyReported;
  // Parameters that are not given keep an empty text here, not "undefined" as in
  // RegenerateModelText, so the formatter falls back to their values and can write them too.
  std::vector<std::string> texts(model->parameterTexts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (model->Given(static_cast<int>(i))) texts[i] = model->parameterTexts[i];
  const ModelListEntry& entry = CurrentModelList(context).entries[static_cast<std::size_t>(modelIndex)];
  out = FormatModelStatement(entry.levelType, ModelTextWidth(), flags, model->ModelValues, entry.name, true, {},
                             texts);
  FreeTemporaryModel(model);
  return out.empty() && !(flags & kModelTextListOnly) ? kErrOutOfMemory : 0;
}

}  // namespace

// Replaces parameterText, which the reader filled with the bare list from inside the parentheses.
// The flag kModelTextListOnly gives that same form, without header and parentheses.
int BuildFullModelText(CThread& context, int modelIndex, int flags) {
  ModelList& list = CurrentModelList(context);
  if (modelIndex < 0 || modelIndex >= list.Count()) return kErrAlreadyReported;
  if (list.entries[static_cast<std::size_t>(modelIndex)].hasAkoParent) return 0;
  std::string text;
  if (const int rc = FullModelStatement(context, modelIndex, flags, text)) return rc;
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  CurrentModelList(context).entries[static_cast<std::size_t>(modelIndex)].parameterText = std::move(text);
  return 0;
}

// Unlike NormalizeModelLine this also writes parameters the statement does not give, and it
// changes only line, not the list entry.
int ExpandModelStatement(CThread& context, const SourcePos& place, std::string& line) {
  const int index = ModelOfLine(context, place, line);
  if (index < 0) return 0;
  std::string text;
  if (const int rc = FullModelStatement(context, index, kModelTextPlusBreak, text)) return rc;
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  line = text + "\n";
  return 0;
}

// Offset of the start of a line (0-based) in CR LF or LF text; npos past the end.
std::size_t LineStart(std::string_view text, int line) {
  std::size_t pos = 0;
  for (int i = 0; i < line; ++i) {
    const std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return std::string_view::npos;
    pos = lf + 1;
  }
  return pos;
}

// End of the statement that starts at `start`: the end of its last line
// (before the line break), continuation lines beginning with "+" included.
std::size_t StatementEnd(std::string_view text, std::size_t start, int* lines) {
  *lines = 1;
  // For ".MODEL A D\n+ (IS=1)\nR1" the first break is at 10, and the "+" after it carries the
  // search on to the break at 19. R1 starts no continuation, so 19 is returned with 2 lines.
  std::size_t end = text.find('\n', start);
  for (;;) {
    if (end == std::string_view::npos) return text.size();
    std::size_t next = end + 1;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
    if (next >= text.size() || text[next] != '+') break;
    ++*lines;
    end = text.find('\n', next);
  }
  // A CR before the final LF belongs to the line break, so it stays outside the statement and
  // survives the replacement in WriteModelText.
  return end > start && text[end - 1] == '\r' ? end - 1 : end;
}

namespace {

int CountLines(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// The grid text an entry's place names: the text itself, or the one whose
// place (a text bound to a part or a page object) is the entry's.
GridTextItem* GridTextOfPlace(CThread& context, const SourcePos& place) {
  for (CNode* node = context.gridTexts.head; node; node = node->next) {
    auto* text = static_cast<GridTextItem*>(node);
    if (place.object == text) return text;
    SourcePos own;
    PlaceOfGridText(&own, text);
    if (own.placeKind == place.placeKind && own.object == place.object && own.section == place.section &&
        own.page == place.page && own.macroInstance == place.macroInstance)
      return text;
  }
  return nullptr;
}

namespace {

// A part's text keeps plain lines: "+" continuations become line breaks.
std::string WithoutContinuationMarks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] != '\n') continue;
    // "D (\n+ IS=1)" becomes "D (\nIS=1)": the break stays, while the "+" and the spaces around it
    // go. A line without "+" keeps its leading spaces.
    std::size_t next = i + 1;
    while (next < text.size() && text[next] == ' ') ++next;
    if (next < text.size() && text[next] == '+') {
      i = next;
      while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    }
  }
  return out;
}

// The statement written into the grid text that holds it.
int WriteGridText(CThread& context, const SourcePos& place, const std::string& text, bool quiet) {
  GridTextItem* item = GridTextOfPlace(context, place);
  if (!item) return kErrAlreadyReported;
  const std::string written = place.placeKind == kModelPlacePart ? WithoutContinuationMarks(text) : text;
  // Copied before the old text is freed, so a failure here leaves the item as it was.
  char* copy = str_dup(written.c_str());
  if (!copy) {
    ReportMessage(&context, 0, "E", kErrOutOfMemory);
    return kErrOutOfMemory;
  }
  // Measured before the old text is freed, because ReplaceRichText needs the old length once the
  // new text is in place.
  const int oldLength = item->block.text ? static_cast<int>(std::strlen(item->block.text)) : 0;
  str_free(&item->block.text);
  item->block.text = copy;
  item->ReplaceRichText(0, oldLength);
  item->UpdateFlags();
  if (!quiet && TextHooks().redrawText) TextHooks().redrawText(context, item);
  return 0;
}

}  // namespace

const ModelTextHooks& CurrentModelTextHooks() { return TextHooks(); }

ModelTextHooks SetModelTextHooks(ModelTextHooks hooks) {
  ModelTextHooks previous = std::move(TextHooks());
  TextHooks() = std::move(hooks);
  return previous;
}

int& ShowModelPageSetting() {
  static int show = 1;
  return show;
}

// targetIndex says where the text goes and nameIndex whose name is looked up, so the statement of
// one model can be written over the place of another.
int WriteModelText(CThread& context, int scope, int modelType, int targetIndex, int nameIndex, bool select,
                   bool quiet, bool highlight) {
  ModelList& list = CurrentModelList(context);
  if (targetIndex < 0 || targetIndex >= list.Count() || nameIndex < 0 || nameIndex >= list.Count())
    return kErrAlreadyReported;
  ModelTextSource source;
  const std::string name = list.entries[static_cast<std::size_t>(nameIndex)].name;
  const std::string text = FormatModelText(context, scope, modelType, name, true, {}, &source);
  // Tested before the empty check: a protected model gives empty text too, and leaving its
  // statement alone counts as success.
  if (source.isProtected) return 0;
  if (text.empty()) return kErrOutOfMemory;
  const SourcePos place = CurrentModelList(context).entries[static_cast<std::size_t>(targetIndex)].place;
  // A schematic shows the page that holds the statement when asked to.
  if (highlight && ShowModelPageSetting() && IsSchematicContext(context) && TextHooks().showPage)
    TextHooks().showPage(context, place.section, place.page);
  if (place.placeKind == kModelPlacePart || place.placeKind == kModelPlaceGrid)
    return WriteGridText(context, place, text, quiet);
  if (place.placeKind != kModelPlaceText) return kErrAlreadyReported;
  CircuitPage* page = context.GetPage(place.section, place.page);
  CTxtEdit* editor = page ? page->textWindow : nullptr;
  if (!editor) return kErrAlreadyReported;
  try {
    const int line = static_cast<int>(PlaceItemNumber(place));
    const std::string old = editor->GetText();
    const std::size_t start = LineStart(old, line);
    if (start == std::string::npos) return kErrAlreadyReported;
    int oldLines = 0;
    const std::size_t end = StatementEnd(old, start, &oldLines);
    // Drawing is held off while the text is swapped. A quiet call puts the earlier state back;
    // otherwise drawing is turned on, even if it was off before.
    const bool redraw = editor->Redraw();
    editor->SetRedraw(false);
    editor->SetText(old.substr(0, start) + text + old.substr(end));
    if (select)
      editor->SetSelection(static_cast<std::int64_t>(start), static_cast<std::int64_t>(start + text.size()));
    editor->SetRedraw(quiet ? redraw : true);
    // Statements below the rewritten one move by the change in lines.
    const int shift = CountLines(text) - oldLines;
    if (shift != 0)
      for (ModelListEntry& e : CurrentModelList(context).entries) {
        SourcePos& p = e.place;
        if (p.placeKind == kModelPlaceText && p.section == place.section && p.page == place.page &&
            PlaceItemNumber(p) > line)
          p.object = PlaceItemWord(PlaceItemNumber(p) + shift);
      }
    return 0;
  } catch (const std::bad_alloc&) {
    ReportMessage(&context, 0, "E", kErrOutOfMemory);
    return kErrOutOfMemory;
  }
}

}  // namespace orvx
