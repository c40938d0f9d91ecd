// Part and macro creation of the model program.
#include "tools/model/mdl_part_files.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <span>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "tools/models/library_text.h"
#include "tools/spice_export/export_run.h"

namespace orvx {
namespace {

// The format must take a string and then an int, in that order. The result is cut at 599
// characters, and an unnamed part appears as "blank".
std::string Format(const char* format, const std::string& name, int number) {
  char buffer[600];
  std::snprintf(buffer, sizeof buffer, format, name.empty() ? "blank" : name.c_str(), number);
  return buffer;
}

// Sets *end to the position just after the word, or to the line's length when no blank follows. A
// blank line gives an empty word.
std::string FirstWord(const std::string& line, std::size_t* end) {
  std::size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos) {
    *end = line.size();
    return {};
  }
  std::size_t e = line.find_first_of(" \t", b);
  if (e == std::string::npos) e = line.size();
  *end = e;
  return line.substr(b, e - b);
}

}  // namespace

std::string MdlLibraryPathOf(const std::string& documentPath) {
  std::filesystem::path p(documentPath);
  // Swaps the last extension or adds one where there is none; the dot is supplied, so "parts.mdl"
  // becomes "parts.LIB".
  p.replace_extension("LIB");
  return p.string();
}

std::string MdlMacroFileNameOf(const std::string& partName) {
  std::string name = partName;
  for (char& c : name)
    if (c == '\\' || c == '/' || c == ':') c = '_';
  return name + ".mac";
}

bool MdlMacroOverwrite::MayWrite(const std::string& path, bool exists, const Ask& ask) {
  if (!exists || all_) return true;
  bool overwriteAll = false;
  // With no ask callback an existing file is not overwritten.
  const bool yes = ask ? ask(path, &overwriteAll) : false;
  // The choice for all files counts only together with a yes, and then holds for later calls on
  // the same object.
  if (yes && overwriteAll) all_ = true;
  return yes;
}

void RenameOutermostSubckt(std::vector<std::string>& lines, const std::string& partName) {
  std::string name = partName;
  // A blank would end the name and turn its remainder into the first node.
  for (char& c : name)
    if (c == ' ') c = '_';
  int depth = 0;
  for (std::string& line : lines) {
    std::size_t keywordEnd = 0;
    const std::string keyword = FirstWord(line, &keywordEnd);
    const bool opens = strcasecmp(keyword.c_str(), ".SUBCKT") == 0;
    const bool closes = strcasecmp(keyword.c_str(), ".ENDS") == 0;
    if (!opens && !closes) continue;
    // .ENDS lowers the depth before the test and .SUBCKT raises it after, so both lines of the
    // outermost pair are seen at depth 0 while nested pairs are at 1 or more and keep their names.
    if (closes) --depth;
    if (depth == 0) {
      // The rest of the line after the old name.
      std::size_t nameEnd = keywordEnd;
      const std::string rest = line.substr(keywordEnd);
      // nameEnd counts from the start of rest, not of line. For part "My Part", ".SUBCKT OLD 1 2"
      // becomes ".SUBCKT My_Part 1 2".
      FirstWord(rest, &nameEnd);
      std::string tail = rest.substr(nameEnd);
      const std::size_t b = tail.find_first_not_of(" \t");
      tail = b == std::string::npos ? std::string() : tail.substr(b);
      char buffer[1024];
      std::snprintf(buffer, sizeof buffer, "%s %s %s", keyword.c_str(), name.c_str(), tail.c_str());
      line = buffer;
    }
    if (opens) ++depth;
    // A stray .ENDS would otherwise leave the depth negative, and the next .SUBCKT would not be
    // taken as outermost.
    if (depth < 0) depth = 0;
  }
}

int WriteModelProgramParts(CMDLDoc& doc, const std::string& path, MdlPart* only, bool toSpice, int dialect,
                           const MdlPartFileHooks& hooks, MdlPartFileRun* run) {
  MdlPartFileRun local;
  MdlPartFileRun& r = run ? *run : local;
  // A dialect outside the known range falls back to PSpice; here the value only chooses the name
  // in the trailer line.
  if (dialect < kSpice2G || dialect >= kAmbiguousSpice) dialect = kPSpice;
  // Put back after the loop, since a hook receives a part and may change the current one.
  MdlPart* const savedCurrent = doc.currentPart;

  std::string library;
  bool opened = false, failed = false;
  // Runs before the first output, so a run that produces nothing neither asks nor writes a file. A
  // refusal is remembered in failed, so the question comes once; the run then goes on without
  // library text, and libraryWritten stays as it was.
  auto openLibrary = [&]() -> bool {
    if (opened) return true;
    if (failed) return false;
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored) && hooks.askOverwrite && !hooks.askOverwrite(path)) {
      failed = true;
      return false;
    }
    opened = true;
    WriteTextLibraryHeader(library, path, true);
    return true;
  };
  auto toErrorBar = [&](const std::string& text) {
    r.messages.push_back(text);
    if (hooks.errorBar)
      hooks.errorBar(text);
    else
      Services::ReportHost().AddErrorMessage(text, nullptr, nullptr, nullptr, nullptr, false, false);
  };
  auto messageToBoth = [&](const std::string& text) {
    toErrorBar(text);
    // The leading asterisk makes the message a comment in the library. A message alone also opens
    // the library, so a run of failures still writes a file.
    if (openLibrary()) library += "\n*" + text + "\n";
  };

  // Resets every part, including those that only leaves out, so MakeModelProgramComponents does
  // not pick up results of an earlier run.
  for (const auto& owned : doc.parts) {
    owned->macroDef = nullptr;
    owned->writtenModelType = -1;
  }
  int blanks = 0;
  for (int i = 0; i < doc.PartCount(); ++i) {
    MdlPart& part = *doc.Part(i);
    if (only && &part != only) continue;
    const int number = i + 1;
    if (!part.IsUser()) {
      const int type = ModelTypeOfPart(part.type, part.polarity);
      if (type < 0) continue;
      if (!openLibrary()) continue;
      // The vector has exactly the count the model type's row gives: missing part values stay 0
      // and surplus ones are left out.
      std::vector<double> values(static_cast<std::size_t>(std::max(0, ModelTypeRow(type).ValueCount)), 0.0);
      std::copy_n(part.values.begin(), std::min(values.size(), part.values.size()), values.begin());
      if (WriteModelAsText(library, type, part.name.c_str(), part.memo.c_str(), values, &blanks)) ++r.partsWritten;
      continue;
    }
    // This start value stands when there is no writeUserPart hook, so the part gets the message in
    // the last branch.
    MdlUserPartResult result = MdlUserPartResult::kNotClassified;
    std::string text;
    if (hooks.writeUserPart) result = hooks.writeUserPart(part, number, toSpice, text);
    // Ends only the loop; text gathered so far still gets its trailer and is written.
    if (result == MdlUserPartResult::kEndRun) break;
    if (result == MdlUserPartResult::kWritten) {
      if (!text.empty() && openLibrary()) library += text;
      ++r.partsWritten;
    } else if (result == MdlUserPartResult::kGenerateFailed) {
      messageToBoth(Format("Error in creating part %s number %d no spice code was generated.", part.name, number));
    } else {
      messageToBoth(Format("For part '%s' number %d no spice code was generated.\n"
                           "*This part is not a subckt or is not all of the same model.",
                           part.name, number));
    }
  }
  doc.currentPart = savedCurrent;

  // Every end of the run, an early one too, finishes the library.
  if (!opened) return 0;
  const char* dialectName = SpiceTypeName(dialect);
  char trailer[64];
  std::snprintf(trailer, sizeof trailer, ";$SpiceType=%s\n", dialectName ? dialectName : "PSPICE");
  library += trailer;
  CTextFile file;
  // The text was built in memory, so the target is replaced in one go at the end. On failure the
  // code is returned before libraryWritten is set or the document opened.
  const int code = ReplaceFileWith(path, file, [&] { return file.WriteText(library.c_str()); });
  if (code) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), code);
    return code;
  }
  r.libraryWritten = true;
  if (hooks.openDocument)
    hooks.openDocument(path);
  else
    Services::DocumentFiles().OpenDocumentByPath(path, 0x10);  // activated in its text window
  return 0;
}

namespace {

// The component of a component type to copy: one named as the type, else
// any with a shape of its own, over all loaded libraries.
const ComponentDef* ComponentTemplateOf(int componentType) {
  const char* typeName = ComponentTypeRow(componentType).name;
  const ComponentDef* anyWithShape = nullptr;
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    const ComponentLibrary* library = GetComponentLibrary(i);
    if (!library) continue;
    for (const auto& def : library->definitions) {
      if (def->type != componentType) continue;
      // A match by name wins at once, even after a shaped candidate has been noted. The result
      // still belongs to its library, and null means that no definition fits.
      if (typeName && strcasecmp(def->name.c_str(), typeName) == 0) return def.get();
      if (!anyWithShape && (def->shape || !def->shapeName.empty())) anyWithShape = def.get();
    }
  }
  return anyWithShape;
}

}  // namespace

// Adds the definition in memory only; the caller must rebuild the index and save the library, as
// MakeModelProgramComponents does. Null means that the library or the definition could not be had.
ComponentDef* MakeModelProgramComponent(const std::string& group, const std::string& name,
                                        const ComponentDef& source, const std::string& memo) {
  const int index = FindOrLoadLibrary(kMdlComponentLibrary);
  ComponentLibrary* library = index >= 0 ? GetComponentLibrary(index) : nullptr;
  if (!library) return nullptr;
  ComponentDef* def = MakeComponentDefinition(library->header.fileName.c_str(), group.c_str(), name.c_str(),
                                              source.type, 0, nullptr);
  if (!def) return nullptr;
  def->pins = source.pins;
  def->shape = source.shape;
  def->shapeName = source.shapeName;
  def->labelX1 = source.labelX1;
  def->labelY1 = source.labelY1;
  def->labelX2 = source.labelX2;
  def->labelY2 = source.labelY2;
  // An empty memo leaves the one the new definition already has.
  if (!memo.empty()) def->memo = memo;
  def->flags |= kMaskModelProgramPart;
  return def;
}

int MakeModelProgramComponents(CMDLDoc& doc, const std::string& outputPath, MdlPart* only) {
  // The written library becomes part of the master library either way.
  // The master library where the library folders hold it, else new in the
  // first of them.
  std::string master = "nom.lib";
  if (FindFileInPaths(master, kPathLibrary) != 0) {
    master = "nom.lib";
    FindFileForKind(master, kPathLibrary);
  }
  AddToMasterLibrary(master, outputPath);
  const int index = FindOrLoadLibrary(kMdlComponentLibrary);
  ComponentLibrary* library = index >= 0 ? GetComponentLibrary(index) : nullptr;
  if (!library) return -1;
  // The library's file name without folder and extension names the group, so "diodes.LIB" gives
  // "diodes".
  const std::string group = std::filesystem::path(outputPath).stem().string();
  int made = 0;
  for (const auto& owned : doc.parts) {
    MdlPart& part = *owned;
    // Names that FindComponentDef already knows are passed over, so existing components are not
    // replaced.
    if ((only && &part != only) || part.name.empty() || FindComponentDef(part.name.c_str())) continue;
    // For user parts this relies on WriteModelProgramParts having run first: it resets
    // writtenModelType and macroDef before its hook handles the part. A negative type leads to
    // macroDef as the source.
    const int modelType = part.IsUser() ? part.writtenModelType : ModelTypeOfPart(part.type, part.polarity);
    const ComponentDef* source = nullptr;
    if (modelType >= 0) {
      const int componentType = ModelTypeRow(modelType).DefinitionIndex;
      source = componentType > 0 ? ComponentTemplateOf(componentType) : nullptr;
    } else {
      source = part.macroDef;  // a user part written as a macro or subcircuit
    }
    if (!source) continue;
    if (!MakeModelProgramComponent(group, part.name, *source, part.memo)) return made;
    ++made;
  }
  // Index and file are brought up to date once after the loop, and not at all when nothing was
  // added. A result of 0 means no new component, while -1 means no library.
  if (made) {
    library->RebuildIndex();
    ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion);
  }
  return made;
}

}  // namespace orvx
