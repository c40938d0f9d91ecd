/*
 * Builds the text that shows a component's model, along with the line to select and the line to
 * scroll to. ComputeComponentInfo picks the route from the definition's type: a macro is described
 * from its own file, while subcircuits and model parts go through the search hook to ShowFind.
 * ShowFind shows either a single model statement or a stretch of library text around the
 * definition, cut by WindowOf and laid out by PlaceWindow. The hooks live in one process-wide
 * object that has to be set first; without them the text says that there is no associated model.
 */
#include "schematic/library/component_info.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>

#include "catalog/component_type.h"
#include "core/files/bin_file.h"
#include "core/files/protected_file.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {

namespace {

constexpr std::int64_t kAttrModelIndex = 3;
constexpr std::int64_t kAttrTimingModelIndex = 6;
// Lines above the definition's line when it would stand lower than this.
constexpr int kLinesShownAbove = 3;
constexpr int kLastLineNotScrolled = 8;

ComponentInfoSources& Sources() {
  static ComponentInfoSources sources;
  return sources;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// ".PARAMETERS" followed by a separator (or the end).
bool IsParametersLine(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  static constexpr char kKeyword[] = ".PARAMETERS";
  constexpr std::size_t n = sizeof(kKeyword) - 1;
  if (!str_starts_nocase(line.substr(start), kKeyword)) return false;
  // '\0' stands for the end of the line. The test keeps a longer word such as ".PARAMETERSX" from
  // matching.
  const char after = start + n < line.size() ? line[start + n] : '\0';
  return after == '\0' || after == '(' || after == ' ' || after == '\t' || IsLineEnd(after);
}

// The first logical line of a page that is a parameters statement, read as
// every SPICE text is (continuations joined, comments gone).
bool FindParametersInPage(const std::string& page, std::string& found) {
  CTextFile source;
  if (source.OpenMemoryText(page) != 0) return false;
  while (HasMoreLines(source)) {
    std::optional<std::string> line;
    // A read error ends the search of this page, and found keeps its old value.
    if (ReadSpiceLine(source, line, kLineDropCR, nullptr) != 0) break;
    if (line && IsParametersLine(*line)) {
      found = *line;
      return true;
    }
  }
  return false;
}

void MacroFileInfo(const MacroFileTexts& file, const std::string& path, ComponentInfo& info) {
  std::string text = "File: " + path + "\r\n";
  std::string found;
  bool have = false;
  // Text pages take precedence over grid texts, and the first statement found is the one shown.
  for (const std::string& page : file.textPages)
    if ((have = FindParametersInPage(page, found))) break;
  if (!have)
    for (const MacroFileTexts::GridText& g : file.gridTexts)
      if (g.visible && IsParametersLine(g.text)) {
        found = g.text;
        have = true;
        break;
      }
  if (have) text += "\r\n" + found + "\r\n";
  bool first = true;
  for (const MacroFileTexts::GridText& g : file.gridTexts) {
    if (!g.visible || !g.pinText) continue;
    // The heading is written with the first pin text, so a file without visible pin texts gets no
    // empty section.
    if (first) text += "\r\nPossible Pins (Grid text):\r\n";
    first = false;
    text += "  " + g.text + "\r\n";
  }
  info.text = text;
  info.textSet = true;
}

bool HasModelAttribute(const ComponentDef& def) {
  // The index is checked before ComponentTypeRow is called with it below.
  if (!(def.flags & kMaskFromBuiltin) || !IsDefinitionIndex(def.type)) return false;
  for (std::int64_t a : ComponentTypeRow(def.type).defaultAttributes)
    if (a == kAttrModelIndex || a == kAttrTimingModelIndex) return true;
  return false;
}

bool ShowFind(const LibraryFind& found, ComponentInfo& info) {
  if (found.isModel) {
    // For a protected source the word "Protected" replaces the statement, and the memo is left out
    // as well.
    const std::string statement = found.protectedSource ? std::string("Protected")
                                  : found.statement.empty()
                                      ? Services::Strings().GetString(kStrEmptyModelText)
                                      : found.statement;
    info.caption = "Info: " + found.fileName;
    if (!found.protectedSource && !found.memo.empty())
      info.text = "File:" + found.fileName + "\r\n\r\nMemo:" + found.memo + "\r\n\r\n" + statement;
    else
      info.text = "File:" + found.fileName + "\r\n\r\n" + statement;
    info.textSet = true;
    return true;
  }
  std::FILE* stream = OpenBinaryInput(found.fileName.c_str());
  // False makes ComputeComponentInfo fall back to its "no associated model" text.
  if (!stream) return false;
  const bool protectedFile = IsEncryptedCircuitFile(stream) != 0;
  // This stream served just for the protection test; ReadLibraryTextWindow opens the file again
  // for itself.
  std::fclose(stream);
  info.caption = "Info: " + found.fileName;
  if (protectedFile) {
    info.text = "Protected";
    info.textSet = true;
    return true;
  }
  return ReadLibraryTextWindow(found.fileName, found.offset, info);
}

}  // namespace

void SetComponentInfoSources(ComponentInfoSources sources) { Sources() = std::move(sources); }
const ComponentInfoSources& GetComponentInfoSources() { return Sources(); }

namespace {
ComponentInfoWindowRunner g_infoWindow = nullptr;
}  // namespace

void SetComponentInfoWindowRunner(ComponentInfoWindowRunner runner) { g_infoWindow = runner; }
void ShowComponentInfoWindow(const ComponentDef* def) {
  // Without a runner the request does nothing.
  if (g_infoWindow) g_infoWindow(def);
}

namespace {

// Where the window of a file of `length` bytes starts around position p
// (clamped), and how far into it the definition lies.
void WindowOf(std::int64_t length, std::int64_t position, std::int64_t* start, std::int64_t* size,
              std::int64_t* k) {
  // A stale offset beyond the file's end reads its last window.
  const std::int64_t p = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(length, 0));
  const std::int64_t n = std::min<std::int64_t>(std::max<std::int64_t>(length, 0), kInfoTextWindow);
  // The definition lies in the middle of the window unless the file's start or end is near. With a
  // length of 1000 and a window of 100, position 500 gives start 450 and k 50. Position 980 raises
  // m to 80, so the window starts at 900 and ends with the file. Position 20 gives start 0 and k
  // 20.
  std::int64_t m = n / 2;
  if (n + p - length > m) m = n + p - length;
  *k = std::min(p, m);
  *start = p - *k;
  *size = n;
}

void PlaceWindow(std::string text, std::int64_t k, ComponentInfo& info) {
  // The window's first line is cut: it goes, through its line end, when the
  // line end lies before the definition.
  std::size_t drop = 0;
  if (!text.empty() && IsLineEnd(text[0])) {
    drop = (text.size() > 1 && text[0] == '\r' && text[1] == '\n') ? 2 : 1;
  } else {
    const std::size_t end = text.find('\n');
    if (end != std::string::npos && static_cast<std::int64_t>(end) < k) drop = end + 1;
  }
  // Keeps the cut from reaching past the definition, which would make the unsigned k - drop below
  // wrap around.
  drop = std::min<std::size_t>(drop, static_cast<std::size_t>(k));
  text.erase(0, drop);
  const std::size_t at = std::min(static_cast<std::size_t>(k) - drop, text.size());
  // The test for 0 avoids at - 1 wrapping. For "ab\n.SUBCKT X" with k 3, three bytes are dropped,
  // at is 0 and the selection runs from 0 to 9.
  const std::size_t before = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
  const std::size_t lineStart = before == std::string::npos ? 0 : before + 1;
  // Stops at the carriage return, so the selection leaves out the line end.
  std::size_t lineEnd = text.find_first_of("\r\n", at);
  if (lineEnd == std::string::npos) lineEnd = text.size();
  const int line =
      static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n'));
  info.text = std::move(text);
  info.textSet = true;
  info.selectStart = static_cast<int>(lineStart);
  info.selectEnd = static_cast<int>(lineEnd);
  info.topLine = line > kLastLineNotScrolled ? line - kLinesShownAbove : 0;
}

}  // namespace

void LibraryTextWindow(const std::string& bytes, std::int64_t position, ComponentInfo& info) {
  std::int64_t start = 0, size = 0, k = 0;
  WindowOf(static_cast<std::int64_t>(bytes.size()), position, &start, &size, &k);
  // The same two steps as for a file, applied to bytes already in memory.
  PlaceWindow(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(size)), k, info);
}

bool ReadLibraryTextWindow(const std::string& path, std::int64_t position, ComponentInfo& info) {
  std::FILE* stream = OpenBinaryInput(path.c_str());
  if (!stream) return false;
  std::int64_t start = 0, size = 0, k = 0;
  WindowOf(FileLength(stream), position, &start, &size, &k);
  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    std::fclose(stream);
    info.text = "Error: out of memory.";
    // The failure is itself the text to show, so true is returned and the caller does not
    // overwrite it.
    info.textSet = true;
    return true;
  }
  // After a failed seek the bytes at the old position would be the wrong ones, so an empty text is
  // shown instead.
  if (std::fseek(stream, static_cast<long>(start), SEEK_SET) != 0) bytes.clear();
  // Shrinks the text to what was really read, since the read may fall short.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream));
  std::fclose(stream);
  // A short read can end before the definition, so k is limited to the bytes there are. This has
  // to happen before bytes is moved away.
  const std::int64_t within = std::min<std::int64_t>(k, static_cast<std::int64_t>(bytes.size()));
  PlaceWindow(std::move(bytes), within, info);
  return true;
}

ComponentInfo ComputeComponentInfo(const ComponentDef* def) {
  ComponentInfo info;
  const ComponentInfoSources& sources = Sources();
  bool shown = false;
  int kind = 0;
  // Stays -1 for macro and subcircuit searches, which have no model type.
  int modelType = -1;
  const std::string name = def ? def->name : std::string();
  if (def && def->type == kRowMacro) {
    const std::string path = sources.findMacroFile ? sources.findMacroFile(name) : std::string();
    if (!path.empty()) {
      MacroFileTexts file;
      // Once a macro file is found the library search is skipped, even if the file cannot be read;
      // textSet then stays false.
      if (sources.readMacroFile && sources.readMacroFile(path, file)) MacroFileInfo(file, path, info);
      // A file that cannot be opened leaves the window's text as it was.
      return info;
    }
    // A macro without a file of its own is looked up by the search hook like the other kinds.
    kind = kInfoSearchMacro;
  } else if (def && def->type == kRowSubckt) {
    kind = kInfoSearchSubckt;
  } else if (def && HasModelAttribute(*def)) {
    kind = kInfoSearchModel;
    modelType = ComponentTypeRow(def->type).modelType;
  }
  if (kind && sources.search) {
    LibraryFind found;
    if (sources.search(str_upper_copy(name), kind, modelType, found)) shown = ShowFind(found, info);
  }
  if (!shown) {
    info.text = "The " + (def ? name : std::string("Component")) + " has no associated model.";
    info.textSet = true;
    // -1 stands for no selection, as this message has no definition line to point at.
    info.selectStart = info.selectEnd = -1;
    info.topLine = 0;
  }
  return info;
}

}  // namespace orvx
