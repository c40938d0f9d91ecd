// User parts of the model program written into a part library.
#include "tools/model/user_part_files.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>

#include "catalog/model_types.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/spice_dialect.h"
#include "core/folders/folders.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/spice/model_text.h"
#include "tools/model/mdl_run_host.h"
#include "tools/models/library_text.h"

namespace orvx {
namespace {

MdlPartCircuitHost g_defaultHost;
MdlPartCircuitHost* g_host = nullptr;

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

int SlotLimit(const MdlGraph& g) { return std::min(g.paramCount, static_cast<int>(g.slots.size())); }

bool Fitted(const MdlSlot& slot) { return (slot.ref.flags & kRefFitted) != 0; }

// The text written for a fitted slot: its own text, else the next value of
// the graph's vector in the document's number format.
std::string SlotText(const CMDLDoc& doc, const MdlSlot& slot, const double* vector, int* position) {
  if (slot.hasFixedText) return Trim(slot.fixedText);
  // Only numeric slots advance the position, since a slot with its own text has no place in the
  // vector. For a number, a text and a number the slots give vector[0], the text and vector[1].
  const int k = (*position)++;
  const double v = k >= 0 && k < kMdlMaxSlots ? vector[k] : 0.0;
  return Trim(FormatNumber(v, doc.valueFormat.digits, doc.valueFormat.letter, doc.valueFormat.formatFlags));
}

// Each fitted slot of every graph with the text written for it and, for a
// numeric slot, its value (null for a slot's own text).
template <class Visit>
void ForEachFittedSlot(const CMDLDoc& doc, MdlPart& part, Visit visit) {
  // The value pointer handed to the visitor points into a vector local to this loop, so it must
  // not be kept after the call. An unchanged position is what tells a text slot from a numeric
  // one.
  for (int gi = 0; gi < part.graphCount && gi < static_cast<int>(part.graphs.size()); ++gi) {
    const MdlGraph& g = part.graphs[static_cast<std::size_t>(gi)];
    double vector[kMdlMaxSlots] = {};
    part.TransferParameters(gi, false, vector, part.values.data());
    int position = 0;
    for (int s = 0; s < SlotLimit(g); ++s) {
      const MdlSlot& slot = g.slots[static_cast<std::size_t>(s)];
      if (!Fitted(slot)) continue;
      const int before = position;
      const std::string text = SlotText(doc, slot, vector, &position);
      visit(gi, s, slot, text, position != before ? &vector[before] : nullptr);
    }
  }
}

// The bare parameter of a model slot's name: what the closing parentheses
// hold ("D DMOD(IS)"), else what follows the last "." and the last blank.
std::string ParameterOfSlotName(const std::string& name) {
  std::string p = Trim(name);
  const std::size_t open = p.rfind('(');
  // "D DMOD(IS)" has 10 characters with the parenthesis at index 6, so 10 - 6 - 2 = 2 characters
  // from index 7 give "IS". A name such as "M1.W" takes the path below and gives "W".
  if (!p.empty() && p.back() == ')' && open != std::string::npos)
    return Trim(p.substr(open + 1, p.size() - open - 2));
  const std::size_t cut = p.find_last_of(". ");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

// Blanks would split the name into separate words in the model statement.
std::string Underscored(std::string name) {
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

// Restores the document's current part and user graph on leaving.
struct CurrentKeeper {
  // Declare it ahead of a runner in the same scope: locals are destroyed in reverse order, so the
  // runner then goes while its part is still current.
  explicit CurrentKeeper(CMDLDoc& d) : doc(d), part(d.currentPart), graph(d.currentGraph[kMdlUser]) {}
  ~CurrentKeeper() {
    doc.currentPart = part;
    doc.currentGraph[kMdlUser] = graph;
  }
  CMDLDoc& doc;
  MdlPart* part;
  int graph;
};

}  // namespace

MdlPartCircuitHost& GetMdlPartCircuitHost() { return g_host ? *g_host : g_defaultHost; }
// The host is not owned here and must outlive its use. Passing null brings back the default host.
void SetMdlPartCircuitHost(MdlPartCircuitHost* host) { g_host = host; }

int MdlPartCircuitHost::CopyTestCircuit(const std::string& circuitFile, std::string* copyPath) {
  std::string path = circuitFile;
  if (const int code = FindFileInPaths(path, kPathData)) return code;
  const std::string copy = MakeNumberedCopyName(path);
  std::error_code error;
  // A failed copy returns 15950 plus the system's error number, so error 13 gives 15963. EEXIST
  // stands in when the copy reports failure without an error. copyPath is set on success only.
  if (!std::filesystem::copy_file(path, copy, std::filesystem::copy_options::none, error))
    return 15950 + (error.value() ? error.value() : EEXIST);
  *copyPath = copy;
  return 0;
}

void MdlPartCircuitHost::DiscardCopy(MdlCircuitDocument*, const std::string& copyPath) {
  std::error_code ignored;
  // Failure to remove the file is ignored, because the copy is temporary and the part's result is
  // already decided.
  std::filesystem::remove(copyPath, ignored);
}

ComponentDef* MdlPartCircuitHost::MakeMacroPartComponent(const std::string& group, const std::string& name,
                                                         const ComponentDef& source,
                                                         const std::string& memo) {
  return MakeModelProgramComponent(group, name, source, memo);
}

// One setting shared by the whole program run. CreatePartFiles offers it as the preset and stores
// the user's answer in it.
bool& MdlAddPartsToLibrary() {
  static bool on = false;
  return on;
}

// Decides whether the fitted slots of all graphs together describe one macro or one model. Returns
// false only when a graph cannot be bound to its circuit; true with both flags clear means that
// the part fits neither form. The caller's current part and user graph are restored on every way
// out.
bool ClassifyUserPart(CMDLDoc& doc, MdlPart& part, MdlUserPartClass* result) {
  *result = MdlUserPartClass{};
  CurrentKeeper keep(doc);
  doc.currentPart = &part;
  MdlPartCircuitHost& host = GetMdlPartCircuitHost();
  MdlUserPartRunner runner(doc);

  bool allInMacro = true, any = false, other = false;
  bool modelsAgree = true, partsAgree = true;
  std::string macroName, model, attributePart, attributeModel;
  int modelSlots = 0, attributeSlots = 0, componentsWithModel = 0;
  bool first = true;
  for (int gi = 0; gi < part.graphCount && gi < static_cast<int>(part.graphs.size()); ++gi) {
    doc.currentGraph[kMdlUser] = gi;
    const bool bound = runner.PrepareGraphRun(part, gi, false) == 0 && runner.target;
    if (!bound) {
      // EndUserRun is also called after a failed preparation, so each PrepareGraphRun has its
      // matching end.
      runner.EndUserRun(part);
      return false;
    }
    const MdlGraph& g = part.graphs[static_cast<std::size_t>(gi)];
    for (int s = 0; s < SlotLimit(g); ++s) {
      const MdlSlot& slot = g.slots[static_cast<std::size_t>(s)];
      if (!Fitted(slot)) continue;
      MdlSlotPlace place;
      if (!host.SlotPlace(*runner.target, slot, &place)) place = MdlSlotPlace{};
      // One slot with a macro index below 2, or in a macro of another name, rules out the single
      // macro form for the whole part. A slot whose place is not found falls back to the default
      // place.
      if (place.macroIndex < 2 || (any && !SameName(place.macroName, macroName))) allInMacro = false;
      if (!any) {
        macroName = place.macroName;
        result->macroIndex = place.macroIndex;
        result->macroComponentType = place.macroComponentType;
      }
      any = true;
      if (place.kind == MdlSlotPlace::kModelParameter) {
        if (modelSlots++ == 0) {
          model = place.modelName;
          componentsWithModel = place.componentsWithModel;
        } else if (!SameName(place.modelName, model)) {
          modelsAgree = false;
        }
      } else if (place.kind == MdlSlotPlace::kAttribute) {
        if (attributeSlots++ == 0) {
          attributePart = place.partName;
          attributeModel = place.modelName;
        } else if (!SameName(place.partName, attributePart)) {
          partsAgree = false;
        }
      } else {
        other = true;
      }
      // The first slot that is a model parameter or an attribute names the model for the result.
      // It also replaces the macro data taken from the very first slot, which may have been of the
      // other kind.
      if (first && place.kind != MdlSlotPlace::kOther) {
        first = false;
        result->modelName = place.modelName;
        result->modelType = place.modelType;
        result->macroIndex = place.macroIndex;
        result->macroComponentType = place.macroComponentType;
      }
    }
    runner.EndUserRun(part);
  }
  result->singleMacro = any && allInMacro;
  bool single = !other && modelsAgree && partsAgree && (modelSlots || attributeSlots);
  // Parameters and attributes mix only if they concern the same model and a single component uses
  // it. If slots fit IS of DMOD and an attribute of D1, but two components use DMOD, one model
  // statement cannot carry the attribute for D1 alone.
  if (single && modelSlots && attributeSlots)
    single = SameName(attributeModel, model) && componentsWithModel == 1;
  result->singleModel = single && !result->modelName.empty();
  return true;
}

MdlUserPartWriter::MdlUserPartWriter(CMDLDoc& doc, std::string documentPath, std::string outputPath,
                                     bool onePart, int dialect, bool addToLibrary)
    : doc_(doc),
      documentPath_(std::move(documentPath)),
      outputPath_(std::move(outputPath)),
      onePart_(onePart),
      dialect_(dialect < kSpice2G || dialect >= kAmbiguousSpice ? kPSpice : dialect),
      addToLibrary_(addToLibrary) {}

MdlPartFileHooks MdlUserPartWriter::Hooks() {
  MdlPartFileHooks hooks;
  // The hook captures this writer, so the writer must live as long as the hooks are in use.
  hooks.writeUserPart = [this](MdlPart& part, int number, bool toSpice, std::string& library) {
    return Write(part, number, toSpice, library);
  };
  return hooks;
}

MdlUserPartResult MdlUserPartWriter::Write(MdlPart& part, int /*number*/, bool toSpice,
                                           std::string& library) {
  MdlUserPartClass c;
  if (!ClassifyUserPart(doc_, part, &c)) return MdlUserPartResult::kNotClassified;
  // The macro form is tried first, so a part that meets both conditions is written as a macro.
  if (c.singleMacro) return WriteSingleMacro(part, c, toSpice, library);
  if (c.singleModel) return WriteSingleModel(part, c, library);
  return MdlUserPartResult::kNotClassified;
}

// Starts from the model as the test circuit holds it and lays the fitted slots over it, so
// parameters that were not fitted keep the circuit's values. Only graph 0 is bound for reading the
// model, but the slots of every graph are applied. When two graphs fit the same parameter, the
// later one wins.
MdlUserPartResult MdlUserPartWriter::WriteSingleModel(MdlPart& part, const MdlUserPartClass& c,
                                                      std::string& library) {
  CurrentKeeper keep(doc_);
  doc_.currentPart = &part;
  doc_.currentGraph[kMdlUser] = 0;
  MdlPartCircuitHost& host = GetMdlPartCircuitHost();
  MdlUserPartRunner runner(doc_);
  std::vector<double> values;
  std::vector<std::string> texts;
  const bool found = runner.PrepareGraphRun(part, 0, false) == 0 && runner.target &&
                     host.ReadCircuitModel(*runner.target, c.modelType, c.modelName, &values, &texts);
  if (!found || c.modelType < 0 || c.modelType >= kModelTypeCount) {
    runner.EndUserRun(part);
    return MdlUserPartResult::kNotClassified;
  }
  const auto size = static_cast<std::size_t>(std::max(0, ModelTypeRow(c.modelType).ValueCount));
  // Both vectors are brought to the length of the type's value list, which lets one index check
  // cover them. An empty texts vector stays empty and means that the model is purely numeric.
  values.resize(size, 0.0);
  if (!texts.empty()) texts.resize(size, "undefined");
  ForEachFittedSlot(
      doc_, part, [&](int gi, int s, const MdlSlot&, const std::string& text, const double* value) {
        const int index = ModelParamIndex(c.modelType, ParameterOfSlotName(part.GetParameterName(gi, s)));
        // A slot name that is no parameter of this model type, or lies beyond its value list, is
        // passed over.
        if (index < 0 || static_cast<std::size_t>(index) >= size) return;
        // A number is written from the value; only a slot's own text as text.
        const auto i = static_cast<std::size_t>(index);
        if (value) {
          values[i] = *value;
          // The old text at this place has to go, or it would compete with the new number.
          if (!texts.empty()) texts[i].clear();
        } else if (!texts.empty()) {
          texts[i] = text;
        } else {
          int error = 0;
          // Without a text vector a slot's own text can only count as a number. If it does not
          // parse, the circuit's value stays.
          const double v = ParseNumber(text.c_str(), &error);
          if (!error) values[i] = v;
        }
      });
  // An unnamed part takes the model's name before the statement is built, since the statement
  // carries that name. The document is marked modified because the part itself has changed.
  if (part.name.empty()) {
    part.name = c.modelName;
    doc_.modified = true;
  }
  part.writtenModelType = c.modelType;
  const std::string statement = FormatModelStatement(c.modelType, ModelTextWidth(), 0, values,
                                                     Underscored(Trim(part.name)), false, {}, texts);
  runner.EndUserRun(part);
  if (statement.empty()) return MdlUserPartResult::kNotClassified;
  std::string text = statement;
  std::erase(text, '\r');
  library += "\n";
  if (!part.memo.empty()) library += "*** " + part.memo + "\n";
  library += text + "\n";
  return MdlUserPartResult::kWritten;
}

// Works on a numbered copy of the test circuit, so the user's circuit file is never annotated. The
// circuit of graph 0 serves for the slots of all graphs. Once the copy exists, every return has to
// pass through DiscardCopy, or the temporary file stays on disk.
MdlUserPartResult MdlUserPartWriter::WriteSingleMacro(MdlPart& part, const MdlUserPartClass& c, bool toSpice,
                                                      std::string& library) {
  MdlPartCircuitHost& host = GetMdlPartCircuitHost();
  const MdlGraph* first = part.GetGraph(0);
  if (!first) return MdlUserPartResult::kNotClassified;
  std::string copyPath;
  if (host.CopyTestCircuit(first->circuitFile, &copyPath) != 0) return MdlUserPartResult::kEndRun;
  MdlCircuitDocument* copy = nullptr;
  if (host.OpenAndGenerateCopy(copyPath, *first, &copy) != 0 || !copy) {
    host.DiscardCopy(copy, copyPath);
    return MdlUserPartResult::kGenerateFailed;
  }
  ForEachFittedSlot(
      doc_, part, [&](int gi, int s, const MdlSlot& slot, const std::string& text, const double*) {
        std::string target = part.GetParameterName(gi, s);
        MdlSlotPlace place;
        if (host.SlotPlace(*copy, slot, &place) && place.kind == MdlSlotPlace::kModelParameter) {
          // A qualified parameter name is reduced to the bare parameter.
          const std::size_t blank = target.find(' ');
          if (blank != std::string::npos) {
            // "D1 X1.DMOD.IS" becomes "D1 IS": what precedes the blank stays, and of the rest only
            // the part after the last dot. A name without a blank, or without a dot after it, goes
            // through unchanged.
            const std::string rest = target.substr(blank + 1);
            const std::size_t dot = rest.rfind('.');
            if (dot != std::string::npos) target = target.substr(0, blank + 1) + rest.substr(dot + 1);
          }
        }
        host.BackAnnotate(*copy, target, text);
      });
  // The name is needed below for the macro file or for the subcircuit, so an empty one is filled
  // in first.
  if (part.name.empty()) {
    part.name = "Blank";
    doc_.modified = true;
  }
  // The copy was generated before the slots were annotated, so that state no longer matches its
  // contents.
  copy->generated = false;

  if (!toSpice && c.macroComponentType == kComponentTypeMacro) {
    std::string macroPath;
    // A single part goes to the path the user chose, with the extension forced to .mac. With
    // several parts each one gets a file named after itself, found through the library path.
    if (onePart_) {
      macroPath = outputPath_;
      SetFileExtension(macroPath, ".mac");
    } else {
      macroPath = MdlMacroFileNameOf(part.name);
      FindFileForKind(macroPath, kPathLibrary);
    }
    std::error_code ignored;
    // A macro that is open in the program counts as existing even if it has no file on disk yet.
    const bool exists = std::filesystem::exists(macroPath, ignored) || host.IsOpenDocument(macroPath);
    // The overwrite state belongs to the writer, so the same object is asked for each macro file
    // of a run. Refusing is not a failure: the file and the part's macroDef stay as they were and
    // the part still counts as written.
    const bool write = overwrite_.MayWrite(
        macroPath, exists, [&](const std::string& p, bool* all) { return host.AskOverwriteMacro(p, all); });
    if (write) {
      if (host.IsOpenDocument(macroPath)) host.CloseOpenDocument(macroPath);
      const ComponentDef* definition = nullptr;
      if (host.WriteMacroFile(*copy, c.macroIndex, macroPath, onePart_, &definition) != 0) {
        // Nothing was written: the part is reported, not passed over.
        host.DiscardCopy(copy, copyPath);
        return MdlUserPartResult::kGenerateFailed;
      }
      part.macroDef = definition;
      if (addToLibrary_ && definition) MakeMacroComponent(part, macroPath, definition);
    }
  } else {
    // The lines are collected apart from the library text, so a failed export adds nothing to it.
    // This branch also takes parts whose component is not a macro, even when the output is not
    // SPICE.
    std::vector<std::string> lines;
    const ComponentDef* definition = nullptr;
    if (host.ExportMacroSubckt(*copy, c.macroIndex, dialect_, &lines, &definition) != 0) {
      host.DiscardCopy(copy, copyPath);
      return MdlUserPartResult::kGenerateFailed;
    }
    library += "\n*\n";
    if (!part.memo.empty()) library += "\n*" + part.memo + "\n";
    part.macroDef = definition;
    // The exported subcircuit carries the macro's name from the circuit; the library must list it
    // under the part's name.
    RenameOutermostSubckt(lines, part.name);
    for (const std::string& line : lines) library += line + "\n";
  }
  host.DiscardCopy(copy, copyPath);
  return MdlUserPartResult::kWritten;
}

void MdlUserPartWriter::MakeMacroComponent(const MdlPart& part, const std::string& macroPath,
                                           const ComponentDef* source) {
  const std::string title = std::filesystem::path(macroPath).stem().string();
  // The component is named after the file, so "amp.mac" gives "amp". A component that already has
  // this name is left as it is.
  if (title.empty() || FindComponentDef(title.c_str())) return;
  const std::string group = std::filesystem::path(documentPath_).stem().string();
  if (GetMdlPartCircuitHost().MakeMacroPartComponent(group, title, *source, part.memo)) ++componentsMade;
}

// Saves the component library once after all parts instead of after each. If no component was
// made, the library is neither loaded nor written.
void MdlUserPartWriter::Finish() {
  if (!componentsMade) return;
  const int index = FindOrLoadLibrary(kMdlComponentLibrary);
  if (ComponentLibrary* library = index >= 0 ? GetComponentLibrary(index) : nullptr) {
    library->RebuildIndex();
    ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion);
  }
}

// A single user part that is a macro is offered its own macro file, the same kind of path
// WriteSingleMacro writes to. Everything else, SPICE output included, is offered the library path
// derived from the document.
std::string ProposedPartFilePath(CMDLDoc& doc, const std::string& documentPath, MdlPart* only, bool toSpice) {
  std::string path = MdlLibraryPathOf(documentPath);
  if (!only || !only->IsUser() || toSpice) return path;
  MdlUserPartClass c;
  if (ClassifyUserPart(doc, *only, &c) && c.singleMacro && c.macroComponentType == kComponentTypeMacro) {
    path = MdlMacroFileNameOf(only->name);
    FindFileForKind(path, kPathLibrary);
  }
  return path;
}

int CreatePartFiles(CMDLDoc& doc, const std::string& documentPath, MdlPart* only, bool toSpice, int dialect,
                    const MdlPartFileDialog& dialog, MdlPartFileHooks hooks) {
  const int title = only ? 2903 : toSpice ? 2904 : 2905;
  MdlPartFileChoice choice;
  choice.path = ProposedPartFilePath(doc, documentPath, only, toSpice);
  choice.addToLibrary = MdlAddPartsToLibrary();
  // Cancelling leaves before any file is written and before the library setting changes. Without a
  // dialog the proposed path and the stored setting are used as they are.
  if (dialog && !dialog(title, choice.path, &choice)) return kErrAlreadyReported;
  MdlAddPartsToLibrary() = choice.addToLibrary;
  MdlUserPartWriter writer(doc, documentPath, choice.path, only != nullptr, dialect, choice.addToLibrary);
  // Only the user part hook is replaced; the other hooks of the caller stay in force.
  hooks.writeUserPart = writer.Hooks().writeUserPart;
  const int rc = WriteModelProgramParts(doc, choice.path, only, toSpice, dialect, hooks);
  // Finish has to follow the writing of the parts, because that is when the components it saves
  // are counted.
  writer.Finish();
  if (choice.addToLibrary) MakeModelProgramComponents(doc, choice.path, only);
  GetMdlRunHost().ShowPart();
  return rc;
}

bool MdlPartFileCommandsEnabled(const CMDLDoc& doc, bool toolDialogCurrent, bool liveAnalysisShown,
                                bool analysisRunning) {
  return !MdlProgramBusy() && doc.currentPart && !toolDialogCurrent && !liveAnalysisShown && !analysisRunning;
}

}  // namespace orvx
