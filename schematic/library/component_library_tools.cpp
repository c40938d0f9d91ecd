/*
 * Works on loaded component libraries: saves a copy under another name, sets cost and power in
 * bulk, exports a parts list and gathers alias names. The list export runs in steps around one
 * shared format object: its choices go into ListExportFormat, ComponentListText turns them into
 * text, and WriteComponentList puts that text into a file, for instance the one
 * ComponentListFileName gives. Copying and listing both alter the library while they run, the
 * first its header and the second its name index, so neither may overlap other use of that
 * library.
 */
#include "schematic/library/component_library_tools.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "circuit/component_library.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/library/component_find.h"
#include "schematic/library/component_lists.h"

namespace orvx {

namespace {

// The file is written as it is: a memo keeps its own line ends.
const std::string kLineEnd = "\r\n";

std::string Quoted(const std::string& text, char quote) {
  return quote ? std::string(1, quote) + text + quote : text;
}

// %g keeps six significant digits and drops trailing zeros: 0.250 becomes 0.25 and 1234567 becomes
// 1.23457e+06.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

int SaveComponentLibraryCopy(ComponentLibrary& library, const std::string& path, std::uint32_t version) {
  if (path.empty()) return 0;
  // The copy is written beside the target and takes its place in one
  // rename, so a failed write leaves what was there.
  const std::string temporary = path + ".tmp~";
  // Save gets no path and finds the file name in the header, so the header is borrowed for the
  // copy and put back whole, whether the save worked or not.
  const LibraryFileHeader kept = library.header;
  library.header.fileName = temporary;
  library.header.modTime = 0;
  UpdateWritableFlag(library.header, path.c_str());
  // The flag is tested here because the text writer returns 0 without writing when the library is
  // not writable; the rename below would then look for a file that was never made.
  int rc = library.header.writable ? ComponentLibraryFiles().Save(library, version) : kFileErrorBase + EACCES;
  library.header = kept;
  if (rc == 0) {
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) rc = kFileErrorBase + error.value();
  }
  if (rc != 0) {
    // The temporary file may not exist at this point, so a failed removal does not matter; rc
    // keeps the first error.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    ReportMessage(nullptr, 0, "E", rc, path.c_str());
  }
  return rc;
}

bool SetCostAndPower(int type, bool setCost, double cost, bool setPower, double power, bool onlyWhereZero) {
  bool changed = false;
  for (int l = 0; l < ComponentLibraryCount(); ++l)
    for (const auto& def : GetComponentLibrary(l)->definitions) {
      if (def->type != type) continue;
      // A value equal to the new one does not count as a change. With onlyWhereZero and a cost of
      // 5, a part at 0 becomes 5 and a part at 2 stays.
      if (setCost && !(onlyWhereZero && def->cost != 0) && def->cost != cost) {
        def->cost = cost;
        changed = true;
      }
      if (setPower && !(onlyWhereZero && def->power != 0) && def->power != power) {
        def->power = power;
        changed = true;
      }
    }
  return changed;
}

ComponentListFormat& ListExportFormat() {
  static ComponentListFormat format;
  return format;
}

std::string ComponentListText(ComponentLibrary& library, const ComponentGroup* start, const ComponentListFormat& f,
                              const ComponentListHeaders& headers) {
  const char quote = f.quote == kListDoubleQuote ? '"' : f.quote == kListSingleQuote ? '\'' : 0;
  const char* delimiter = f.delimiter == kListTab         ? "\t"
                          : f.delimiter == kListSemicolon ? ";"
                          : f.delimiter == kListComma     ? ","
                                                          : " ";
  // Same order as headers[1] to headers[5] and as the cells in row, so all three must change
  // together. With cost and memo on, the header line holds headers[0], headers[3] and headers[5].
  const bool columns[5] = {f.shape, f.definition, f.cost, f.power, f.memo};
  std::string text = Quoted(headers[0], quote);
  for (int c = 0; c < 5; ++c)
    if (columns[c]) text += delimiter + Quoted(headers[static_cast<std::size_t>(c + 1)], quote);
  text += kLineEnd;
  auto row = [&](const ComponentDef& def) {
    text += Quoted(def.name, quote);
    if (f.shape) {
      std::string shape = def.shape ? def.shape->name : "";
      if (!def.shape) shape = "Shape not Found";
      if (str_equal_nocase(shape, kAutoMacroShapeName)) shape = kAutoMacroDisplayName;
      text += delimiter + Quoted(shape, quote);
    }
    if (f.definition) text += delimiter + Quoted(DefinitionKeyword(def), quote);
    if (f.cost) text += delimiter + Number(def.cost);
    if (f.power) text += delimiter + Number(def.power);
    if (f.memo) text += delimiter + Quoted(def.memo, quote);
    text += kLineEnd;
  };
  if (f.order == kListAlphabetical) {
    library.RebuildIndex();
    for (const ComponentDef* def : library.nameIndex.Entries()) row(*def);
  } else {
    std::function<void(const ComponentGroup&)> group = [&](const ComponentGroup& g) {
      if (g.parent) {
        std::string path;
        // Builds the path from the leaf upwards and stops before the root: a group NPN inside BJT
        // gives "NPN", then "BJT\NPN".
        for (const ComponentGroup* p = &g; p && p->parent; p = p->parent)
          path = path.empty() ? p->text : p->text + "\\" + path;
        text += kLineEnd + Quoted(path, quote) + kLineEnd;
      }
      // Groups hold no parts themselves; a definition names its group by id, so the whole library
      // is scanned once per group.
      for (const auto& def : library.definitions)
        if (def->group == g.id) row(*def);
      for (const auto& child : g.children) group(*child);
    };
    group(start ? *start : library.root);
  }
  // Runs for both orders, so an index built before the call is gone afterwards even when the list
  // went group by group.
  library.FreeNameIndex();
  return text;
}

std::string ComponentListFileName(const ComponentLibrary& library) {
  std::string path = library.header.fileName;
  return SetFileExtension(path, "TXT");
}

int WriteComponentList(const std::string& path, const std::string& text) {
  CTextFile file;
  file.Init();
  // Binary mode keeps the line ends already in the text from being translated again, and the "%s"
  // keeps percent signs in a memo from being read as formats.
  const int rc = ReplaceFileWith(path, file, [&] { return file.Printf("%s", text.c_str()) < 0 ? kFileErrorBase + EIO : 0; }, "wbc+");
  if (rc != 0) ReportMessage(nullptr, 0, "E", rc, path.c_str());
  return rc;
}

std::string CleanAliasName(const std::string& text) {
  std::string name;
  for (char c : text)
    if (c != '"' && c != ',') name += c;
  // Trimming comes after the removal, so blanks inside the quotes go too: a quoted " B1 " ends as
  // B1. Text with nothing but quotes, commas and blanks gives an empty name.
  const auto first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

std::vector<std::pair<std::string, int>> AliasNameChoices(const ComponentDef* edited, const ComponentDef& working) {
  std::vector<std::pair<std::string, int>> names;
  auto add = [&](const ComponentDef& def) {
    for (std::size_t a = 0; a < def.aliases.size(); ++a) {
      const std::string& name = def.aliases[a].group;
      const bool held = std::any_of(names.begin(), names.end(),
                                    [&](const auto& n) { return str_equal_nocase(n.first, name); });
      // The index is the alias's position in the first definition that has the name; later
      // definitions do not change it.
      if (!held) names.emplace_back(name, static_cast<int>(a));
    }
  };
  bool seen = false;
  for (int l = 0; l < ComponentLibraryCount(); ++l)
    for (const auto& def : GetComponentLibrary(l)->definitions) {
      const bool isEdited = def.get() == edited;
      seen = seen || isEdited;
      add(isEdited ? working : *def);
    }
  // An edited definition that is null or in no loaded library was not met above, so its working
  // copy is added last.
  if (!seen) add(working);
  return names;
}

void AddAliasNamesToList(IListTarget& target, const ComponentDef& def) {
  for (std::size_t a = 0; a < def.aliases.size(); ++a)
    if (target.FindExact(def.aliases[a].group) < 0)
      target.Add(def.aliases[a].group, static_cast<std::uint64_t>(a));
}

}  // namespace orvx
