/*
 * Turns a statement of circuit text into the file, definition or instance it refers to, and finds
 * that file or definition on disk. InfoStatementTarget classifies the statement into a kind and a
 * name; FindMacroFile and FindLibraryFile then resolve file names through the search folders, and
 * FindSubcircuitDefinition resolves subcircuit names. That last search runs InfoStatementTarget
 * over the lines of the text to collect the libraries it has to scan. Nothing is remembered
 * between calls, and a miss comes back as an empty string, 0, false or kNone.
 */
#include "shell/main_window/help_links.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/text/spice_field.h"
#include "engine/spice/dot_keywords.h"

namespace orvx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A quoted name keeps its blanks and ends at the closing quote, or at the end of the text when
// that quote is absent; an unquoted one ends at the first blank, tab or semicolon. So "my
// parts.lib" ; old gives my parts.lib, and nom.lib;x gives nom.lib.
std::string Unquoted(std::string_view text) {
  text = TrimView(text);
  if (text.size() >= 2 && text.front() == '"') {
    const std::size_t end = text.find('"', 1);
    return std::string(text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
  }
  const std::size_t end = text.find_first_of(" \t;");
  return std::string(text.substr(0, end));
}

// Blank-separated words of a statement.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The S_ISREG test turns away folders, for which stat succeeds as well.
bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int MapHelpContext(int dialogId) {
  switch (dialogId) {
    case 13258:
      return 6124;
    case 10864:
      return 6132;
    case 10859:
      return 6015;
    default:
      return 0;
  }
}

std::string ExtractSubcircuitName(std::string_view line) {
  std::string text(line);
  // Capitals and blanks come first because the markers below are searched in upper case with a
  // leading blank. The line "x1 in out amp params: g=2" is cut to "X1 IN OUT AMP" and yields
  // "AMP".
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == '\t') c = ' ';
  }
  if (const std::size_t at = text.find(';'); at != std::string::npos) text.resize(at);
  if (const std::size_t at = text.find(" TEXT:"); at != std::string::npos) text.resize(at);
  if (const std::size_t at = text.find(" PARAMS:"); at != std::string::npos) text.resize(at);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  const std::size_t blank = text.find_last_of(' ');
  // A line of a single word holds just the instance, so there is no subcircuit name to return.
  if (blank == std::string::npos) return {};
  return text.substr(blank + 1);
}

InfoTarget InfoStatementTarget(std::string_view statement, bool xcall, bool running) {
  const std::string_view text = TrimView(statement);
  InfoTarget target;
  const bool xline = !text.empty() && (text.front() == 'X' || text.front() == 'x');
  if (!xcall || !xline) {
    // While an analysis runs, only an X statement taken from the caret has a target.
    if (running) return target;
    std::size_t n = 0;
    // n is the offset at which the statement's argument starts; 0 means no match and lets the
    // chain go on to the next keyword.
    if ((n = MatchDotKeyword(text, kDotLibrary)) || (n = MatchDotKeyword(text, kDotLib))) {
      target.kind = InfoTarget::kLibrary;
      target.name = Unquoted(text.substr(n));
      // A bare library statement stands for the default library, whereas an include without a name
      // has no target.
      if (target.name.empty()) target.name = "NOM.LIB";
    } else if ((n = MatchDotKeyword(text, kDotInclude)) || (n = MatchDotKeyword(text, kDotInc))) {
      target.kind = InfoTarget::kInclude;
      target.name = Unquoted(text.substr(n));
      if (target.name.empty()) target.kind = InfoTarget::kNone;
    } else if (MatchDotKeyword(text, kDotMacro)) {
      const std::vector<std::string> words = Words(text);
      // The macro's name is the third word, cut at an opening bracket: ".MACRO key amp(1)" gives
      // "amp".
      if (words.size() >= 3) {
        target.kind = InfoTarget::kMacro;
        target.name = words[2].substr(0, words[2].find('('));
      }
    }
    return target;
  }
  if (!running) {
    target.name = ExtractSubcircuitName(text);
    if (!target.name.empty()) target.kind = InfoTarget::kSubcircuit;
    return target;
  }
  const std::vector<std::string> words = Words(text);
  target.kind = InfoTarget::kInstance;
  // front() needs at least one word, which the leading X tested above guarantees.
  target.name = words.front();
  return target;
}

std::string FindMacroFile(std::string_view name, std::string* tried) {
  const std::string given(TrimView(name));
  if (given.empty()) return {};
  std::vector<std::string> candidates;
  const std::size_t dot = given.find_last_of('.');
  // A slash behind the last dot means that the dot belongs to a folder, so "v1.2/amp" counts as
  // having no extension.
  const bool hasExtension = dot != std::string::npos && given.find('/', dot) == std::string::npos;
  if (hasExtension) candidates.push_back(given);
  const std::string stem = hasExtension ? given.substr(0, dot) : given;
  candidates.push_back(stem + ".MAC");
  candidates.push_back(stem + ".CIR");
  if (tried) *tried = stem + ".MAC";
  // Both folder kinds are tried for one candidate before the next, so the order of names outranks
  // the order of folders. "amp.cir" tries amp.cir, amp.MAC and amp.CIR, each in the data and then
  // the library folders.
  for (const std::string& candidate : candidates)
    for (const int kind : {static_cast<int>(kPathData), static_cast<int>(kPathLibrary)}) {
      std::string found = candidate;
      if (FindFileInPaths(found, kind) == 0 && FileExists(found)) return found;
    }
  return {};
}

std::string FindLibraryFile(std::string_view name) {
  std::string found(TrimView(name));
  if (found.empty() || FindFileInPaths(found, kPathLibrary) != 0 || !FileExists(found)) return {};
  return found;
}

int DefinitionLineInText(std::string_view text, std::string_view name) {
  int line = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    const std::vector<std::string> words = Words(text.substr(start, end - start));
    // Equal lengths are required, so "AMP" does not stop at "AMP2"; the bounded comparison is
    // needed because a string_view need not end in a null.
    if (words.size() >= 2 &&
        (strcasecmp(words[0].c_str(), ".SUBCKT") == 0 || strcasecmp(words[0].c_str(), ".MODEL") == 0) &&
        words[1].size() == name.size() && strncasecmp(words[1].data(), name.data(), name.size()) == 0)
      return line;
    start = end + 1;
  }
  return 0;
}

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened leaves the text empty, and the search in it then reports no
  // definition.
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool FindSubcircuitDefinition(std::string_view text, const std::string& ownFile, std::string_view name,
                              DefinitionPlace& out) {
  if (name.empty()) return false;
  if (const int line = DefinitionLineInText(text, name)) {
    out = {ownFile, line};
    return true;
  }
  // The libraries the text names, then the default one; each read once.
  std::vector<std::string> libraries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Both flags are false so that the line is read as a dot statement even during a run; with
    // running set, each line would come back as kNone.
    const InfoTarget target = InfoStatementTarget(text.substr(start, end - start), false, false);
    if (target.kind == InfoTarget::kLibrary || target.kind == InfoTarget::kInclude)
      libraries.push_back(target.name);
    start = end + 1;
  }
  libraries.push_back("NOM.LIB");
  std::vector<std::string> seen;
  for (const std::string& library : libraries) {
    const std::string path = FindLibraryFile(library);
    // Found paths are compared rather than names, so the default library is scanned once even when
    // the text names it too.
    if (path.empty() || std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
    seen.push_back(path);
    if (const int line = DefinitionLineInText(ReadText(path), name)) {
      out = {path, line};
      return true;
    }
  }
  return false;
}

}  // namespace orvx
