#include "engine/gen/macro_process.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "circuit/item_copy.h"
#include "circuit/sections.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/text_file.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/generation_state.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/macro_parameters.h"
#include "engine/gen/model_library_services.h"
#include "engine/gen/node_mapping.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/localize_selection.h"
#include "expr/analysis_type.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {

namespace {

constexpr int kMsgBuiltinName = 10889;
// A circuit reader's answer that is reported as it stands: no other place
// is searched for the macro.
constexpr int kErrMacroSearchSkipped = 15080;

// The state of a file on disk: a macro file saved again is read again.
struct FileStamp {
  std::filesystem::file_time_type time{};
  std::uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path) {
  std::error_code ec;
  FileStamp stamp;
  stamp.time = std::filesystem::last_write_time(path, ec);
  if (ec) return {};
  stamp.size = std::filesystem::file_size(path, ec);
  return ec ? FileStamp{} : stamp;
}

// Opened macro documents stay open: instances of generated circuits (of any
// context) refer to their circuits while their runs go on. A file changed
// since it was read is read afresh for the expansions that follow; the
// document read before stays for those that still refer to it. Generations
// run one at a time (the generation lock), so the cache needs no lock.
CCirThread* OpenMacroDocument(const std::string& path, std::uint32_t flags, int& result) {
  struct Opened {
    FileStamp stamp;
    std::unique_ptr<CCirDoc> document;
  };
  // Left open at the program's end, as a document the user keeps open is.
  static auto& open = *new std::map<std::string, Opened>;
  static auto& superseded = *new std::list<std::unique_ptr<CCirDoc>>;
  const FileStamp stamp = StampOf(path);
  auto it = open.find(path);
  if (it != open.end() && it->second.stamp == stamp) return &it->second.document->circuit;
  CCirDoc* document = OpenCircuitDocument(path.c_str(), flags, &result);
  if (!document) return nullptr;
  result = 0;
  if (it != open.end()) {
    superseded.push_back(std::move(it->second.document));
    open.erase(it);
  }
  Opened& entry = open[path];
  entry.stamp = stamp;
  entry.document.reset(document);
  return &document->circuit;
}

// Headless there are no measurement sets: nothing marks the document.
MacroExportMarker& MacroExportMarkerSlot() {
  static MacroExportMarker marker = [](CThread&, CCirThread&) {};
  return marker;
}
const MacroExportMarker& ExportMarker() { return MacroExportMarkerSlot(); }

MacroCircuitOpener& Opener() {
  static MacroCircuitOpener opener = OpenMacroDocument;
  return opener;
}

// An absolute path (drive or leading separator) that can be read.
bool IsDirectFile(const std::string& name) {
  const std::string head = name.substr(0, 2);
  if (head.find(':') == std::string::npos && head.find('\\') == std::string::npos && name.rfind('/', 0) != 0)
    return false;
  return ::access(name.c_str(), R_OK) == 0;
}

bool HasParamAttributes(const DrawingItem& part) {
  for (CNode* n = part.attributes.head; n; n = n->next)
    if (IsParam(static_cast<AttributeNode*>(n))) return true;
  return false;
}

std::string ScopePath(const CThread& context, const DrawingItem& part) {
  std::string path;
  const int parent = part.place.macroInstance;
  if (parent >= 2 && parent < context.instanceCount && context.instances[parent].name)
    path = context.instances[parent].name;
  if (!path.empty()) path += '.';
  const char* name = GetAttributeText(&part, kAttrIdPart);
  path += name ? name : "";
  return str_upper_copy(path);
}

// Whether the macro circuit's item takes part: its page is active in the
// macro circuit and in the instance's own copy of the section.
bool PlaceCopied(const CCirThread& macro, const MacroInstance& instance, const PlaceRecord& place,
                 int section) {
  if (place.macroInstance != 1 || place.section != section) return false;
  if (section < 0 || section >= instance.sectionCount) return false;
  const CircuitSection& own = instance.sections[section];
  if (place.page < 0 || place.page >= own.pageCount || !own.pages) return false;
  (void)macro;
  return true;
}

class MacroExpansion {
 public:
  MacroExpansion(CThread& context, ComponentItem& part, bool searchAllowed)
      : c_(context), part_(part), search_(searchAllowed) {}

  int Run() {
    try {
      return Steps();
    } catch (std::exception& e) {
      const char* name = GetAttributeText(&part_, kAttrIdPart);
      const char* file = GetAttributeText(&part_, kAttrIdFile);
      char line[600];
      std::snprintf(line, sizeof line, "%s(%s,%s,%d)", "CThread::processmacro", name ? name : "",
                    file ? file : "", stage_);
      AppendErrorStack(e, line);
      throw;
    }
  }

 private:
  int Steps() {
    stage_ = 10;
    localizeListed_ = IsLocalizeCollecting() && IsInLocalizeSelection(&part_);
    scope_ = c_.AddMacroInstance(kRowMacro, ScopePath(c_, part_).c_str(), nullptr);
    if (scope_ < 0) return kErrOutOfMemory;
    c_.instances[scope_].owner = &part_;
    int read = 0;
    const std::string fileText = FileText(read);
    if (read) return read == kErrOutOfMemory ? read : kErrAlreadyReported;
    std::string fileName, title;
    if (const int r = ResolveMacroFile(c_, fileText, fileName, title, nullptr, &part_)) return r;
    SetMacroName(title);

    stage_ = 20;
    const bool hasParams = HasParamAttributes(part_);
    c_.instances[scope_].sourceIndex = AddSourceName(fileName.c_str());

    stage_ = 30;
    CCirThread* macro = nullptr;
    int section = -1, result = 0;
    const bool direct = IsDirectFile(fileName);
    if (search_ || !direct) {
      section = FindMacroSection(c_, part_, fileText);
      if (section >= 0) {
        const int parent = part_.place.macroInstance;
        if (parent >= 1 && parent < c_.instanceCount) {
          c_.instances[scope_].sourceIndex = c_.instances[parent].sourceIndex;
          macro = parent >= 2 && c_.instances[parent].macroCircuit ? c_.instances[parent].macroCircuit : &c_;
        } else {
          macro = &c_;
        }
      }
    }
    if (!macro && direct) {
      macro = Opener()(fileName, kOpenMacroFile, result);
      if (macro) section = ActiveSection(*macro);
    } else if (!macro) {
      result = kErrNoSuchFile;
    }

    stage_ = 40;
    if (!macro && result != kErrOutOfMemory && result != kErrMacroSearchSkipped && !hasParams)
      if (const int r = FindMacroText(title, fileName, macro, section, result)) return r;

    stage_ = 50;
    if (!macro || result) {
      if (result == kErrOutOfMemory) return result;
      if (result == kErrNoSuchFile || result == 0) {
        ReportMacroFileNotFound(c_, &part_, fileName);
      } else {
        ReportMessage(&c_, 0, "EN", result, &part_, fileName.c_str());
      }
      return kErrAlreadyReported;
    }

    stage_ = 60;
    c_.instances[scope_].macroCircuit = macro;
    if (c_.definitions && c_.definitions->exportMode) ExportMarker()(c_, *macro);
    if (const int r = c_.BuildMacroInstanceSections(scope_, section)) return r < 0 ? kErrAlreadyReported : r;

    stage_ = 70;
    if (const int r = CheckMacroRecursion(c_, scope_)) return r;

    stage_ = 80;
    if (const int r = ReportSectionMessage(*macro, section)) return r;

    stage_ = 90;
    if (const int r = CopyParts(*macro, section)) return r;
    stage_ = 100;
    std::vector<int> pinMap(static_cast<std::size_t>(std::max(part_.nodeCount, 0)), -1);
    stage_ = 110;
    if (const int r = CopyTexts(*macro, section)) return r;

    stage_ = 120;
    if (const int r = ReadDefinitions(*macro, section)) return r;
    c_.renumberFlag = 1;
    if (const int r = c_.UpDateTheNodes(true, false, scope_, -1)) return r;
    // The copied node labels are names of the scope from now on.
    if (const int r = ValidateGridTextNames(c_, scope_, 0)) return r;
    GenerationServices().NoteInstancePages(c_, scope_);

    stage_ = 140;
    if (c_.definitions && c_.definitions->rawText && parameters_.found)
      SetMacroParamAttributes(c_, parameters_, part_, positional_);

    stage_ = 150;
    if (c_.definitions)
      if (const int r = c_.definitions->ResolveRow(0, scope_)) return r;

    stage_ = 160;
    for (CNode* n = c_.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (text->place.macroInstance != scope_ || !text->block.text || !IsTextActive(c_, *text, -1)) continue;
      const std::string whole = str_upper_copy(str_trim_blanks(text->block.text));
      // With no analysis running, a name of any analysis counts.
      const int analysis = CurrentAnalysisType();
      const std::int32_t mask = analysis == kAnalysisKindNone ? 0xFF | kAnalysisNone : AnalysisBit(analysis);
      if (IsReservedSymbolName(whole, false, mask)) {
        ReportMessage(&c_, 0, "EN", kMsgBuiltinName, text, whole.c_str());
        return kErrAlreadyReported;
      }
      const int node = (text->flags & kGridTextNodeLabel) ? text->labelNode : -1;
      MapPinNodeByName(part_, pinMap, text->block.text, node);
    }

    stage_ = 170;
    if (const int r = ReportUnconnectedPins(c_, part_, pinMap)) return r;
    stage_ = 180;
    if (const int r = ReadModelTexts()) return r;
    if (const int r = ReadMeasureTexts()) return r;
    stage_ = 190;
    if (const int r = RemapNodes(c_, scope_, pinMap)) return r;
    stage_ = 200;
    if (positional_)
      if (const int r = CheckSuppliedCount(c_, parameters_, part_)) return r;
    stage_ = 210;
    return 0;
  }

  // The FILE attribute with the definitions of the part's scope expanded
  // (never evaluated) and reduced to the text between double quotes; the
  // export mode is off for the time of the read, so that the name is the
  // one the user wrote.
  std::string FileText(int& result) {
    result = 0;
    CDefineTable* table = c_.definitions;
    if (!table) {
      const char* text = GetAttributeText(&part_, kAttrIdFile);
      return text ? text : "";
    }
    const int exporting = table->exportMode;
    table->exportMode = 0;
    std::string text = GetPartValue(*table, &part_, kAttrIdFile, &result, false);
    table->exportMode = exporting;
    return text;
  }

  // SetMacroInstanceNames' macro name: in export mode its blanks become "_"
  // (it names the exported subcircuit).
  void SetMacroName(std::string name) {
    if (c_.definitions && c_.definitions->exportMode) std::replace(name.begin(), name.end(), ' ', '_');
    c_.subcktReader.Instance(scope_).name = std::move(name);
  }

  // The macro's text from a ".MACRO" statement of the part's scope or from a
  // model library: a file name with values given by position. On success
  // `macro` and `section` are set and `result` is 0; without a text the
  // result found so far stays (the library's error when it could not be
  // read). A returned code ends the expansion (already reported).
  int FindMacroText(const std::string& title, std::string& fileName, CCirThread*& macro, int& section,
                    int& result) {
    std::string text;
    bool found = search_ && FindMacroStatement(c_, text, title, part_);
    if (!found) {
      const int searched = FindLibraryMacroText(c_, title, ScopeSection(), text);
      if (searched > 0) {
        result = searched;
        return 0;
      }
      found = searched == 0;
      if (!found && !search_) found = FindMacroStatement(c_, text, title, part_) != nullptr;
    }
    if (!found) return 0;
    std::string name;
    if (const int r = ResolveMacroFile(c_, text, fileName, name, &parameters_.supplied, &part_)) return r;
    SetMacroName(name);
    positional_ = true;
    if (!IsDirectFile(fileName)) {
      result = kErrNoSuchFile;
      return 0;
    }
    result = 0;
    macro = Opener()(fileName, kOpenMacroStatementFile, result);
    if (macro) section = ActiveSection(*macro);
    c_.instances[scope_].sourceIndex = AddSourceName(fileName.c_str());
    return 0;
  }

  // The section libraries are searched in: that of the part's scope.
  int ScopeSection() const {
    const int scope = part_.place.macroInstance;
    if (scope >= 2 && scope < c_.instanceCount) return c_.instances[scope].shownSection;
    return c_.generation.currentSection;
  }

  // A macro section whose numbering left a pin without its node carries
  // that as its message: the item it concerns is copied into the new scope
  // to be shown there.
  int ReportSectionMessage(const CCirThread& macro, int section) {
    const CircuitSection* record =
        section >= 0 && section < macro.sectionCount ? &macro.sections[section] : nullptr;
    if (!record || !record->unresolvedPinName) return 0;
    DrawingItem* place = nullptr;
    if (record->unresolvedPinPart) place = CopyDrawingItem(c_, *record->unresolvedPinPart, scope_);
    if (!place) place = &part_;
    const std::string name = GetScopedPartName(&c_, place);
    ReportMessage(&c_, 0, "NE", place, kMsgPendingNodeError, name.c_str(), record->unresolvedPinName);
    return kErrAlreadyReported;
  }

  static int ActiveSection(const CCirThread& circuit) {
    const int s = circuit.FindFirstMainSection();
    return s >= 0 ? s : 0;
  }

  int CopyParts(CCirThread& macro, int section) {
    // Copies are appended to the list being read when the macro is a section
    // of this circuit: the walk stops at the last original.
    CNode* last = macro.items.tail;
    for (CNode* n = macro.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (PlaceCopied(macro, c_.instances[scope_], item->place, section) &&
          macro.IsComponentEnabled(item, section)) {
        DrawingItem* copy = CopyDrawingItem(c_, *item, scope_);
        if (!copy) return kErrOutOfMemory;
        if (IsLocalizeCollecting()) {
          ReplaceInLocalizeSelection(item, copy);
          if (localizeListed_) AddToLocalizeSelection(copy);
        }
      }
      if (n == last) break;
    }
    return 0;
  }

  int CopyTexts(CCirThread& macro, int section) {
    CNode* last = macro.gridTexts.tail;
    for (CNode* n = macro.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (PlaceCopied(macro, c_.instances[scope_], text->place, section) &&
          macro.IsGridTextEnabled(text, section))
        if (!CopyGridText(c_, *text, scope_)) {
          ReportMessage(&c_, 0, "E", kErrOutOfMemory);
          return kErrAlreadyReported;
        }
      if (n == last) break;
    }
    return 0;
  }

  // The .MODEL statements written as texts inside the macro go to the
  // models of the section being generated, with their place in the scope.
  int ReadModelTexts() {
    for (CNode* n = c_.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (text->place.macroInstance != scope_ || !text->block.text || !IsTextActive(c_, *text, -1)) continue;
      const std::string_view line = str_trim_blanks(text->block.text);
      if (line.size() < 6 || !str_equal_nocase(line.substr(0, 6), ".MODEL")) continue;
      if (const int r = GenerationServices().ReadModelStatement(c_, line, text->place)) return r;
    }
    return 0;
  }

  // The .MEASURE statements written as grid texts inside the macro measure
  // in the instance: they are kept with the scope as their place, so that
  // the instance's name prefixes theirs (M1.PEAK) and their node names are
  // the instance's own. (Those of the macro's text pages were kept when the
  // pages were read.)
  int ReadMeasureTexts() {
    for (CNode* n = c_.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (text->place.macroInstance != scope_ || !text->block.text || !IsTextActive(c_, *text, -1)) continue;
      if (text->place.placeKind == kPlaceTextLine) continue;
      const std::string_view line = str_trim_blanks(text->block.text);
      if (!MatchDotKeyword(line, kDotMeasure)) continue;
      SourcePos place;
      PlaceOfGridText(&place, text);
      int result = 0;
      DispatchDotLine(c_, line, place, 0, 0, &result);
      if (result) return result;
    }
    return 0;
  }

  // The definition statements of the scope in three phases: the free grid
  // texts, the macro circuit's text pages, the texts bound to a drawing item
  // (node labels). The parameters are passed as soon as the .PARAMETERS
  // statement is found, so that the statements before and after it are in
  // the scope alike; a second statement in a later phase is still refused.
  int ReadDefinitions(CCirThread& macro, int section) {
    CDefineTable* table = c_.definitions;
    if (!table) return 0;
    IGenerationServices& services = GenerationServices();
    const bool schematic = IsSchematicContext(c_);
    if (schematic)
      if (const int r = services.RunPass(c_, GenPass::kEvaluateFormulaObjects, scope_)) return r;
    if (const int r = ReadScopeTexts(*table, false)) return r;
    if (const int r = FindAndPassParameters(kPlaceGridText)) return r;
    // Statements of the text pages become texts of the scope (a .MODEL
    // written there is read with the others at stage 180). They are read
    // once, here, with the mark of macro text pages set: a second reading
    // would define each of their names twice.
    stage_ = 130;
    if (const int r = ReadMacroTextPages(c_, macro, section, scope_)) return r;
    if (const int r = FindAndPassParameters(kPlaceTextLine)) return r;
    if (schematic)
      if (const int r = services.RunPass(c_, GenPass::kBindGridTexts, scope_)) return r;
    if (const int r = ReadScopeTexts(*table, true)) return r;
    return FindAndPassParameters(kPlaceDrawingItem);
  }

  // The definition statements of the scope's grid texts, those bound to a
  // drawing item or the others (text-page lines are read with their page).
  int ReadScopeTexts(CDefineTable& table, bool bound) {
    for (CNode* n = c_.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (text->place.macroInstance != scope_ || !text->block.text || !IsTextActive(c_, *text, -1)) continue;
      if (text->place.placeKind == kPlaceTextLine || (text->place.placeKind == kPlaceDrawingItem) != bound)
        continue;
      SourcePos place{};
      place.placeKind = kPlaceGridText;
      place.macroInstance = scope_;
      place.object = text;
      place.fileIndex = c_.instances[scope_].sourceIndex;
      if (const int r = ReadDefinitionStatement(table, text->block.text, place, 0)) return r;
    }
    return 0;
  }

  int FindAndPassParameters(int placeKind) {
    if (const int r = FindParametersStatement(c_, placeKind, scope_, parameters_, &part_)) return r;
    if (!parameters_.found || passed_) return 0;
    passed_ = true;
    return PassMacroParameters(c_, parameters_, positional_, part_, c_.instances[scope_].sourceIndex, scope_);
  }

  CThread& c_;
  ComponentItem& part_;
  bool search_;
  int stage_ = 0;
  int scope_ = -1;
  bool positional_ = false;
  bool passed_ = false;
  bool localizeListed_ = false;
  MacroParameters parameters_;
};

}  // namespace

MacroCircuitOpener SetMacroCircuitOpener(MacroCircuitOpener opener) {
  MacroCircuitOpener old = std::move(Opener());
  Opener() = opener ? std::move(opener) : MacroCircuitOpener(OpenMacroDocument);
  return old;
}

MacroExportMarker SetMacroExportMarker(MacroExportMarker marker) {
  MacroExportMarker old = std::move(MacroExportMarkerSlot());
  MacroExportMarkerSlot() = marker ? std::move(marker) : MacroExportMarker([](CThread&, CCirThread&) {});
  return old;
}

int ReadMacroTextPages(CThread& context, CCirThread& macro, int section, int scope) {
  if (section < 0 || section >= macro.sectionCount || scope < 2 || scope >= context.instanceCount) return 0;
  const MacroInstance& instance = context.instances[scope];
  const CircuitSection& record = macro.sections[section];
  const CircuitSection* own = section < instance.sectionCount ? &instance.sections[section] : nullptr;
  GenerationState& g = context.generation;
  struct Mark {
    int& flag;
    explicit Mark(int& f) : flag(f) { flag = 1; }
    ~Mark() { flag = 0; }
  } mark(g.macroTextPages);
  for (int page = 0; page < record.pageCount; ++page) {
    const CircuitPage& p = record.pages[page];
    if (!p.Enable || p.Type != kPageText) continue;
    if (own && (page >= own->pageCount || !own->pages[page].Enable)) continue;
    const std::string text = CCirThread::GetPageText(p);
    if (text.empty()) continue;
    CTextFile source;
    if (const int code = source.OpenMemoryText(text)) return code;
    source.sourceIndex = instance.sourceIndex;
    source.section = section;
    source.page = page;
    int result = ReadTextSource(context, source, scope, 0);
    const int closed = source.Close();
    if (result == 0) result = closed;
    if (result) return result;
  }
  return 0;
}

int ProcessMacro(CThread& context, ComponentItem& part, bool searchAllowed) {
  return MacroExpansion(context, part, searchAllowed).Run();
}

void InstallMacroProcessing() { SetMacroPartExpander(ProcessMacro); }

}  // namespace orvx

namespace orvx {

int DocumentSourceIndex(const CThread& context) {
  if (context.fileNameIndex >= 0) return context.fileNameIndex;
  const std::string path = GenerationServices().DocumentPath(const_cast<CThread&>(context));
  return path.empty() ? -1 : AddSourceName(path.c_str());
}

int InitTopLevelScopes(CThread& context, bool freeInstances) {
  const bool keep = !freeInstances && context.instanceCount > 2;
  if (context.instanceCount > 2 && !keep) FreeMacroInstances(context);
  if (context.instanceCount < 2) {
    const auto old = static_cast<std::uint64_t>(std::max(context.instanceCount, 0));
    if (!CRealloc(&context.instances, sizeof(MacroInstance) * 2, sizeof(MacroInstance) * old))
      return kErrOutOfMemory;
    for (std::uint64_t i = old; i < 2; ++i) {
      context.instances[i] = MacroInstance{};
      context.instances[i].sourceIndex = -1;
    }
  }
  for (int i = 0; i < 2; ++i) {
    MacroInstance& instance = context.instances[i];
    str_free(&instance.name);
    instance.owner = nullptr;
  }
  MacroInstance& global = context.instances[0];
  global.kind = kRowSubckt;
  global.macroCircuit = nullptr;
  global.name = str_dup("'GLOBAL'");
  const std::string include = ProgramIncludePath();
  global.sourceIndex = include.empty() ? -1 : AddSourceName(include.c_str());
  MacroInstance& top = context.instances[1];
  top.kind = IsSchematicContext(context) ? kRowMacro : kRowSubckt;
  top.name = str_dup("");  // the top level's scope path is empty
  top.macroCircuit = &context;
  top.sourceIndex = DocumentSourceIndex(context);
  top.shownSection = context.generation.currentSection;
  top.firstItem = context.items.head;
  top.firstGridText = context.gridTexts.head;
  if (!keep) context.instanceCount = 2;
  if (!global.name || !top.name) return kErrOutOfMemory;
  return 0;
}

}  // namespace orvx
