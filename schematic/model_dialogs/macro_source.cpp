/*
 * Finds where a macro comes from, reads the parameters and help texts it declares, and brings a
 * part's attributes into line with them. FindMacroSource tries a section of the circuit first,
 * then the file, then a .MACRO statement in the circuit, then the libraries, and stops at the
 * first that fits. The statement readers share one walk over a section's grid texts and text
 * pages. The resulting MacroSource goes to SyncMacroParameters, which leaves the part's attributes
 * as they are when its read flag is false.
 */
#include "schematic/model_dialogs/macro_source.h"

#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/macro_process.h"
#include "schematic/model_dialogs/attribute_edit_session.h"
#include "schematic/model_dialogs/model_grid.h"

namespace orvx {

namespace {

// The list after ".PARAMETERS", when the text is such a statement.
bool ParametersList(std::string_view text, std::vector<std::string>* declared) {
  text = str_trim_blanks(text);
  constexpr std::string_view kKeyword = ".PARAMETERS";
  if (text.size() < kKeyword.size() || !str_equal_nocase(text.substr(0, kKeyword.size()), kKeyword))
    return false;
  std::string_view rest = str_trim_blanks(text.substr(kKeyword.size()));
  if (!rest.starts_with('(')) return false;
  std::vector<std::string> list;
  // The opening parenthesis is dropped before the split, so SplitArgumentList starts at the first
  // argument. The caller's list is replaced only once the split succeeds; a malformed statement
  // leaves it untouched and the search goes on to the next line.
  if (SplitArgumentList(list, rest.substr(1)) < 0) return false;
  *declared = std::move(list);
  return true;
}

// The parameter and text of a '.HELP NAME "text"' statement.
bool HelpStatement(std::string_view text, std::pair<std::string, std::string>* help) {
  text = str_trim_blanks(text);
  constexpr std::string_view kKeyword = ".HELP";
  if (text.size() <= kKeyword.size() || !str_equal_nocase(text.substr(0, kKeyword.size()), kKeyword) ||
      (text[kKeyword.size()] != ' ' && text[kKeyword.size()] != '\t'))
    return false;
  text = str_trim_blanks(text.substr(kKeyword.size()));
  const std::size_t end = text.find_first_of(" \t\"");
  // A name must come first and something must follow it: position 0 means the text starts with a
  // quote, npos means the name stands alone. For .HELP RL "load in ohms" the name ends at 2 and
  // the text loses its quotes; unquoted text is taken as it is.
  if (end == 0 || end == std::string_view::npos) return false;
  std::string_view said = str_trim_blanks(text.substr(end));
  if (said.size() >= 2 && said.front() == '"' && said.back() == '"') said = said.substr(1, said.size() - 2);
  *help = {std::string(text.substr(0, end)), std::string(said)};
  return true;
}

// Each line of the section's grid texts, then of its text pages, until the
// visitor answers true.
template <typename Visit>
void EachMacroLine(const CCirThread& macro, int section, Visit visit) {
  for (CNode* n = macro.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    // A grid text reaches the visitor whole, even with line breaks in it, whereas a page is cut
    // into lines below.
    if (text->block.text && text->place.section == section && visit(std::string_view(text->block.text)))
      return;
  }
  const CircuitSection* record = macro.GetSection(section);
  for (int p = 0; record && p < record->pageCount; ++p) {
    if (!IsTextPageType(record->pages[p].Type)) continue;
    const std::string page = CCirThread::GetPageText(record->pages[p]);
    std::size_t start = 0;
    while (start < page.size()) {
      std::size_t end = page.find('\n', start);
      if (end == std::string::npos) end = page.size();
      if (visit(std::string_view(page).substr(start, end - start))) return;
      start = end + 1;
    }
  }
}

std::string Title(const std::string& file) { return std::filesystem::path(file).stem().string(); }

int SectionNamed(const CCirThread& circuit, const std::string& name) {
  for (int s = 0; s < circuit.sectionCount; ++s) {
    const CircuitSection& section = circuit.sections[s];
    if (section.pageCount > 0 && section.Name && str_equal_nocase(section.Name, name)) return s;
  }
  return -1;
}

// A ".MACRO <name> ..." grid text of the circuit.
bool HoldsMacroStatement(const CCirThread& circuit, const std::string& name) {
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (!text->block.text) continue;
    std::string_view line = str_trim_blanks(text->block.text);
    // The keyword takes 6 characters and a blank must follow, so .MACROS is passed over. The name
    // then ends at a blank or a parenthesis: .MACRO AMP(GAIN) gives AMP.
    if (line.size() <= 7 || !str_equal_nocase(line.substr(0, 6), ".MACRO") ||
        (line[6] != ' ' && line[6] != '\t'))
      continue;
    line = str_trim_blanks(line.substr(7));
    const std::size_t end = line.find_first_of(" \t(");
    if (str_equal_nocase(line.substr(0, end), name)) return true;
  }
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // The error_code overload keeps a missing file from throwing; the comparison of names then
  // decides.
  return std::filesystem::equivalent(a, b, ec) || str_equal_nocase(a, b);
}

}  // namespace

std::vector<std::string> DeclaredMacroParameters(const CCirThread& macro, int section) {
  std::vector<std::string> declared;
  // The first well-formed .PARAMETERS statement ends the walk; later ones are ignored.
  EachMacroLine(macro, section, [&](std::string_view line) { return ParametersList(line, &declared); });
  return declared;
}

std::vector<std::pair<std::string, std::string>> MacroParameterHelp(const CCirThread& macro, int section) {
  std::vector<std::pair<std::string, std::string>> help;
  EachMacroLine(macro, section, [&](std::string_view line) {
    std::pair<std::string, std::string> one;
    if (HelpStatement(line, &one)) help.push_back(std::move(one));
    // Answering false keeps the walk going, so all help statements are gathered, repeated names
    // included.
    return false;
  });
  return help;
}

namespace {

// The parameters of a macro file (its active section), when it opens.
bool ReadMacroFile(const std::string& path, MacroSource* source) {
  int result = 0;
  std::unique_ptr<CCirDoc> macro(OpenCircuitDocument(path.c_str(), kOpenMacroFile, &result));
  if (!macro) return false;
  const int section = macro->circuit.GetActiveSectionIndex();
  source->declared = DeclaredMacroParameters(macro->circuit, section);
  source->help = MacroParameterHelp(macro->circuit, section);
  return true;
}

}  // namespace

MacroSource FindMacroSource(const CCirThread& circuit, const std::string& circuitPath,
                            const std::string& file, const LibraryMacroLookup& inLibraries) {
  MacroSource source;
  // Arguments after the name are cut off: AMP.CIR(GAIN=2) looks for AMP.CIR, and its title AMP is
  // what sections and .MACRO statements are compared with.
  std::string name(str_trim_blanks(file.substr(0, file.find('('))));
  if (name.empty()) return source;
  const std::string title = Title(name);
  // A section of the part's own circuit that holds the macro by its name.
  if (const int section = SectionNamed(circuit, title); section >= 0) {
    const char* sectionName = circuit.sections[section].Name;
    source.sourceLine =
        "Source: Local Macro located in Section " + std::string(sectionName ? sectionName : "");
    source.declared = DeclaredMacroParameters(circuit, section);
    source.help = MacroParameterHelp(circuit, section);
    source.read = true;
    return source;
  }
  ResolveMacroFileName(name);
  std::error_code ec;
  // A name that resolves to the circuit's own file counts as no macro file, so the search moves on
  // to .MACRO statements instead of opening the circuit as its own macro.
  if (!std::filesystem::is_regular_file(name, ec) || SameFile(name, circuitPath)) {
    if (HoldsMacroStatement(circuit, title)) {
      // The read flag stays false here: the statement is found but no parameters are taken from
      // it, so a later sync changes nothing.
      source.sourceLine = "Source: Local .Macro found in " + circuitPath;
      return source;
    }
    const std::string library = inLibraries ? inLibraries(title) : std::string();
    if (library.empty()) {
      source.sourceLine = "Source: Macro File not found";
      return source;
    }
    source.sourceLine = ("Source: Global .Macro located at " + library).substr(0, 360);
    source.read = ReadMacroFile(library, &source);
    return source;
  }
  const int index = GetSourceNameTable().Find(name.c_str());
  const bool isProtected = index >= 0 && GetSourceFlag(index) != 0;
  source.sourceLine = SourceLineText(name, "", circuitPath, isProtected);
  source.read = ReadMacroFile(name, &source);
  return source;
}

bool SyncMacroParameters(ComponentItem& part, const MacroSource& source, bool showNew) {
  if (!source.read) return true;
  try {
    // Mark and sweep: the part's parameters are flagged transient first, the declared ones are
    // cleared below, and what still carries the flag goes at the end.
    for (CNode* n = part.attributes.head; n; n = n->next) {
      auto* node = static_cast<AttributeNode*>(n);
      if (IsParam(node)) node->displayFlags |= kAttrTransient;
    }
    for (const std::string& declared : source.declared) {
      // Only the first equals sign splits: GAIN=10 gives the attribute Param:GAIN and the default
      // 10; a bare GAIN gives an empty default.
      const std::size_t equal = declared.find('=');
      const std::string name = declared.substr(0, equal);
      const std::string value = equal == std::string::npos ? std::string() : declared.substr(equal + 1);
      const std::string attribute = "Param:" + name;
      if (AttributeNode* node = FindAttribute(&part, AttrName(attribute.c_str()))) {
        // An attribute already there keeps its value; the declared default serves new ones only.
        node->displayFlags &= static_cast<std::uint16_t>(~kAttrTransient);
        continue;
      }
      AttributeNode* node = SetAttribute(&part, AttrName(attribute.c_str()), value.c_str());
      if (!node) return false;
      if (showNew) node->displayFlags |= kAttrShowName | kAttrShowValue;
    }
    if (!source.declared.empty())
      for (const AttributeId id : {kAttrIdPackage, kAttrIdCost, kAttrIdPower})
        if (AttributeNode* node = FindAttribute(&part, id)) {
          // Each is unlinked before it is appended, as a node's links serve one list position at a
          // time. Going in turn leaves them last in the order PACKAGE, COST, POWER.
          part.attributes.Unlink(node);
          part.attributes.AddTail(node);
        }
    RemoveTransientAttributes(&part);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace orvx
