// Definition texts of a section: the reader that takes the dot lines of a
// text (a text page, an included file, the program's include file, the
// measurement library), the default model libraries, and the SPICE blocks a
// schematic's text page embeds between .SPICE and .ENDSPICE.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/if_block_state.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/include_stack.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/line_services.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {
namespace {

// ReadSpiceLine returns this at the end of a source. Both readers below take it as a normal stop,
// not as an error.
constexpr int kEndOfFile = 15007;
// The search-path kind of libraries and measurement files.
constexpr int kLibraryPathKind = 1;

// A program file read as a definition text when it exists; missing is no
// error, a file that cannot be opened is reported with its path.
int ReadProgramFile(CThread& context, const std::string& path, int definitionsOnly) {
  // An empty path, which ProgramIncludePath and MeasureLibraryPath return when they find nothing,
  // ends here too, so their callers pass it on unchecked.
  if (path.empty() || FileAccess(path.c_str(), 0) != 0) return 0;
  CTextFile file;
  if (const int code = file.OpenSourceDefault(path.c_str(), 0)) {
    ReportMessage(&context, 0, "fE", path.c_str(), code, path.c_str());
    return kErrAlreadyReported;
  }
  file.sourceIndex = AddSourceName(path.c_str());
  const int result = ReadTextSource(context, file, 0, definitionsOnly);
  file.Close();
  return result;
}

// The canonical form of a path, so one file is one name.
std::string CanonicalName(const std::string& path) {
  // The error_code overload reports a path that cannot be resolved without a filesystem exception.
  // The name is then used as given, and the cycle check in ReadEmbeddedSpiceBlock compares plain
  // spellings.
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(ResolveInputPath(path.c_str()), ec);
  return ec ? path : p.string();
}

}  // namespace

int ReadTextSource(CThread& context, CTextFile& source, int level, int definitionsOnly) {
  GenerationState& g = context.generation;
  const bool secondPass = g.includeOnly != 0;
  const bool collecting = Services::ReportHost().IsErrorWindowCollecting();
  g.textsRead = 1;
  IfBlockState conditions;
  InitIfState(conditions, level, &context, definitionsOnly, g.currentSection);
  context.measureBlockRow = -1;
  ResetIncludeStackTo(context, source);

  int first = 0, last = 0, subckt = 0, openBlocks = 0;
  SourcePos place;
  std::optional<std::string> read;
  while (context.CurrentSource() && PopFinishedIncludes(*context.CurrentSource(), context)) {
    // The source is fetched anew for each line because finished includes are popped between lines.
    // Places are taken from it and not from `source`, so a message points into the file being
    // read.
    CTextFile& current = *context.CurrentSource();
    // The definitions come from dot statements alone.
    const int code = ReadSpiceLine(current, read, kReadStatement | kLineDotStatementsOnly, &conditions);
    if (code == kEndOfFile) break;
    // A line that cannot be read ends the text even while the error window is collecting; only
    // statement errors let the loop go on.
    if (code != 0) {
      first = first ? first : code;
      break;
    }
    if (!read) continue;
    const std::string line = std::string(str_trim_blanks(*read));
    if (line.empty() || line[0] != '.') continue;
    InitTextPlace(&place, kPlaceTextLine, level, current.logicalFirstLine, current.section, current.page,
                  current.sourceIndex);
    int result = 0;
    bool handled = false;
    if (subckt == 0 && IsSpiceLine(line)) {
      g.embeddedSpice = 1;
      ++openBlocks;
      handled = true;
      if (secondPass) {
        // On a schematic the block reader consumes the lines through .ENDSPICE, so the count
        // raised above is taken back here. An .ENDSPICE that this loop itself meets in the second
        // pass is refused as standing alone.
        result = ReadEmbeddedSpiceBlock(context, current, level, 1, 0, conditions);
        --openBlocks;
      }
    } else if (subckt == 0 && IsEndSpiceLine(line)) {
      handled = true;
      if (secondPass || openBlocks == 0)
        result = kMsgEndSpiceAlone;
      else
        --openBlocks;
    } else if (IsEndsLine(line)) {
      handled = true;
      // A surplus .ENDS leaves the depth at 0. A negative depth would make the subckt == 0 tests
      // fail for the following lines.
      subckt = std::max(subckt - 1, 0);
    } else if (IsSubcktLine(line)) {
      handled = true;
      ++subckt;
    }
    if (!handled) {
      const bool measureLine = MatchDotKeyword(line, kDotMeasure) || MatchDotKeyword(line, kDotEndMeasure);
      // measureBlockRow is 0 or more while a measure block is open. Another dot line that reaches
      // this point is refused and ends the reading, even when errors are being collected.
      if (context.measureBlockRow >= 0 && !measureLine) {
        ReportMessage(&context, 0, "WE", &place, kMsgMeasureBlockLine, line.c_str());
        first = first ? first : kErrAlreadyReported;
        break;
      }
      const bool include = MatchDotKeyword(line, kDotInclude) != 0;
      if (!secondPass || include) {
        const int taken = DispatchDotLine(context, line, place, subckt, definitionsOnly, &result);
        // A line the dispatcher did not take becomes a text item, but only in the first pass, so
        // the second does not add it again. A definitions-only read adds none unless sections are
        // being regenerated.
        if (!taken && !secondPass && subckt == 0 && (!definitionsOnly || context.regeneratingSections))
          AddTextLineItem(context, line, current.sourceIndex, level, current.section, current.page,
                          current.logicalFirstLine, &result);
      }
    }
    last = result;
    if (result != 0) {
      first = first ? first : result;
      // While the window collects, reading goes on so that later errors are found too; `first`
      // still holds the code to return.
      if (!collecting) break;
    }
  }
  // A break can leave the loop in the middle of an include, so the stack is emptied here for every
  // way out.
  CloseAllIncludes(context);
  if (context.measureBlockRow >= 0) {
    context.measureBlockRow = -1;
    // After a line inside the block was refused, that report stands alone.
    if (first == 0) {
      ReportMessage(&context, 0, "WE", &place, kMsgMeasureBlockOpen);
      return kErrAlreadyReported;
    }
  }
  if (first == 0 && conditions.depth > 0) {
    // The quiet counter silences only the message; the error is returned either way.
    if (!Services::ReportHost().QuietCounter(0)) ReportMessage(&context, 0, "LE", level, kMsgIfBlockOpen);
    return kErrAlreadyReported;
  }
  return first ? first : last;
}

// Each enabled text page is read as a source of its own, with fresh condition and subcircuit
// state, so an .IF or .SUBCKT left open on one page does not carry over to the next. The first
// page that fails ends the section.
int ReadSectionTextPages(CThread& context, int level, int definitionsOnly) {
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  const int section = g.currentSection;
  const CircuitSection* record = context.GetSection(section);
  if (!record) return 0;
  for (int page = 0; page < record->pageCount; ++page) {
    const CircuitPage& p = record->pages[page];
    if (!p.Enable || p.Type != kPageText) continue;
    std::string text = CCirThread::GetPageText(p);
    // An empty page is passed over only at levels 0 and 1, with otherSection clear and no
    // attribute dialog open. In other cases it is still read and listed in pagesRead.
    if (text.empty() && level <= 1 && !Generation().otherSection && !services.AttributeDialogOpen()) continue;
    CTextFile source;
    if (const int code = source.AdoptMemoryText(std::move(text))) return code;
    source.document = &context;
    source.sourceIndex = context.fileNameIndex;
    source.section = section;
    source.page = page;
    int result = ReadTextSource(context, source, level, definitionsOnly);
    const int closed = source.Close();
    // The close code counts only when the reading succeeded. The page is noted before the error
    // check, so a page that failed is listed as well.
    if (result == 0) result = closed;
    g.pagesRead.emplace_back(section, page);
    if (result) return result;
  }
  return 0;
}

// Unlike in ReadProgramFile, a missing file is an error here: the search result is not examined,
// and the failing open reports the name. The index enters includeList before the reading, so it
// stays there when a statement fails.
int ReadIncludedDefinitions(CThread& context, const std::string& name, int level, int definitionsOnly) {
  std::string found = name;
  const std::string folder = SourceFolder(context, nullptr);
  FindFileInPaths(found, kLibraryPathKind, folder.empty() ? nullptr : folder.c_str());
  CTextFile file;
  if (const int code = file.OpenSourceDefault(ResolveInputPath(found.c_str()).c_str(), 0)) {
    ReportMessage(&context, 0, "fE", found.c_str(), code, found.c_str());
    return kErrAlreadyReported;
  }
  file.sourceIndex = AddSourceName(found.c_str());
  context.generation.includeList.push_back(file.sourceIndex);
  const int result = ReadTextSource(context, file, level, definitionsOnly);
  file.Close();
  return result;
}

std::string ProgramIncludePath() {
  const std::string folder = GenerationServices().ProgramFolder();
  return folder.empty() ? std::string() : folder + "/ORVX.INC";
}

std::string MeasureLibraryPath() {
  std::string name = "MEASURE.LIB";
  if (FindFileInPaths(name, kLibraryPathKind) != 0) return {};
  return name;
}

int ReadProgramInclude(CThread& context, int definitionsOnly) {
  const std::string path = ProgramIncludePath();
  // Set before the reading, so it tells that the file exists, not that it was read without errors.
  context.generation.programIncludeRead = !path.empty() && FileAccess(path.c_str(), 0) == 0;
  return ReadProgramFile(context, path, definitionsOnly);
}

int ReadMeasureLibrary(CThread& context) { return ReadProgramFile(context, MeasureLibraryPath(), 0); }

// A path is kept once per level, and a repeated call leaves the first entry's global flag
// unchanged. For example, NOM.LIB added at level 0 and again at level 1 gives two entries, while a
// second call at level 0 adds nothing. Paths are compared as text, so two spellings of one file
// count as two.
int AddLibrary(CThread& context, const std::string& path, int level, int global) {
  std::vector<ModelLibraryEntry>& list = context.generation.libraries;
  for (const ModelLibraryEntry& entry : list)
    if (entry.level == level && entry.path == path) return 0;
  list.push_back({path, level, global});
  return 0;
}

int AddDocumentLibrary(CThread& context) {
  IGenerationServices& services = GenerationServices();
  // The copied library replaces the document's own here. With none copied, the list stays as it is
  // and the result is still 0.
  if (context.generation.skipDocumentLibrary) {
    const std::string& copied = context.generation.copiedDocumentLibrary;
    return copied.empty() ? 0 : AddLibrary(context, copied, 0, 0);
  }
  if (services.AttributeDialogOpen() && !services.DocumentHasView(context)) return 0;
  const std::string path = services.DocumentPath(context);
  // A new circuit is named before it is first saved: with no file behind
  // the name there is nothing to read its models from, so it stands as a
  // document without a path rather than as a missing library.
  if (path.empty() || FileAccess(path.c_str(), 0) != 0) return AddLibrary(context, "NOM.LIB", 0, 1);
  return AddLibrary(context, path, 0, 0);
}

int AddDefaultLibrary(CThread& context) { return AddLibrary(context, "NOM.LIB", 0, 1); }

// Reads the statements of a block and calls itself for each file the block includes. endAllowed
// tells the two apart: a block (1) must be closed by .ENDSPICE, while an included file (0) must
// not contain one and ends with its last line. `conditions` is the caller's own state, shared
// through all nested calls.
int ReadEmbeddedSpiceBlock(CThread& context, CTextFile& source, int level, int endAllowed, int skipDevices,
                           IfBlockState& conditions) {
  if (context.documentKind != kDocSchematic) return 0;
  GenerationState& g = context.generation;
  const int itemsBefore = context.items.count;
  int result = 0, subckt = 0;
  bool ended = false;
  std::optional<std::string> read;
  while (result == 0 && HasMoreLines(source)) {
    const int code = ReadSpiceLine(source, read, kReadStatement, &conditions);
    if (code == kEndOfFile) break;
    if (code != 0) {
      result = code;
      break;
    }
    if (!read) continue;
    const std::string line = std::string(str_trim_blanks(*read));
    if (line.empty()) continue;
    if (line[0] == '.') {
      if (IsEndSpiceLine(line)) {
        result = subckt > 0 ? kMsgEndSpiceInSubckt : (endAllowed ? 0 : kMsgEndSpiceInInclude);
        ended = true;
        break;
      }
      if (IsEndsLine(line)) {
        subckt = std::max(subckt - 1, 0);
        continue;
      }
      if (IsSubcktLine(line)) {
        ++subckt;
        continue;
      }
      // Statements inside a subcircuit are passed over; only the depth is followed, so that an
      // .ENDSPICE inside an open .SUBCKT gets its own message.
      if (subckt > 0) continue;
      if (IsSpiceLine(line)) {
        result = kMsgSpiceInSpice;
        break;
      }
      if (MatchDotKeyword(line, kDotInclude)) {
        std::string name;
        if ((result = ResolveIncludeNameReported(context, name, nullptr, line, nullptr))) break;
        std::string found = name;
        FindFileInPaths(found, kLibraryPathKind);
        // Nested files are bounded by the include depth, and a file that is
        // already being read is refused, so a file including itself ends.
        const std::string canonical = CanonicalName(found);
        // The list holds only the files open at this moment. Including one file twice in a row is
        // therefore allowed, while A including B including A is refused.
        if (std::find(g.embeddedIncludes.begin(), g.embeddedIncludes.end(), canonical) !=
            g.embeddedIncludes.end()) {
          // A cycle would nest without end: reported as too deep.
          ReportMessage(&context, 0, "fE", found.c_str(), kMsgIncludeTooDeep);
          result = kErrAlreadyReported;
          break;
        }
        // At most kIncludeDepth - 1 included files can be open at once, because the file about to
        // be opened is counted in the test.
        if (static_cast<int>(g.embeddedIncludes.size()) + 1 >= kIncludeDepth) {
          ReportMessage(&context, 0, "E", kMsgIncludeTooDeep);
          result = kErrAlreadyReported;
          break;
        }
        const int index = AddSourceName(found.c_str());
        g.includeList.push_back(index);
        CTextFile file;
        if (const int open = file.OpenSourceDefault(ResolveInputPath(found.c_str()).c_str(), 0)) {
          ReportMessage(&context, 0, "fE", found.c_str(), open, found.c_str());
          result = kErrAlreadyReported;
          break;
        }
        file.sourceIndex = index;
        // Pushed only after the file has opened and popped whatever the result, so the list
        // matches the actual nesting.
        g.embeddedIncludes.push_back(canonical);
        result = ReadEmbeddedSpiceBlock(context, file, level, 0, skipDevices, conditions);
        g.embeddedIncludes.pop_back();
        file.Close();
        continue;
      }
      if (IsModelLine(line)) continue;
      SourcePos place;
      InitTextPlace(&place, kPlaceTextLine, level, source.logicalFirstLine, source.section, source.page,
                    source.sourceIndex);
      NoteSchematicAnalysisCommand(context, line, place);
      continue;
    }
    if (subckt > 0 || skipDevices) continue;
    g.embeddedDevices = 1;
    // The switch is on for this one dispatch only. The result is kept in a variable, so the switch
    // is cleared after an error too.
    Generation().deviceLineSwitch = 1;
    result = DispatchSpiceLine(context, line);
    Generation().deviceLineSwitch = 0;
  }
  if (endAllowed && result == 0 && !ended) return kMsgSpiceWithoutEnd;
  // The fix-up pass runs only if the block added items and no error occurred; the count taken at
  // entry is what shows this.
  if (result == 0 && context.items.count > itemsBefore)
    result = GenerationServices().RunPass(context, GenPass::kFixUpEmbeddedNodes, level);
  return result;
}

}  // namespace orvx
