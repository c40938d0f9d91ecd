/*
 * Rewrites subcircuit names in a SPICE library and turns the library's entries into component
 * definitions. The two jobs read the file differently: the rewrite works on raw text so that
 * comments and continuation lines survive, while the scan takes cleaned statements from the SPICE
 * reader. Both track nesting with a depth counter, because the names declared at depth 0 are the
 * ones that matter. In a scan, HandleEntry looks for a part of the same name and then hands the
 * entry to AddUsingTemplate or AddGeneric. The log carries the template choices from Scan(0) to
 * Scan(1), so it has to stay unaltered between them.
 */
#include "schematic/library/component_import.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/files/file_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_line_reader.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/library_install.h"
#include "schematic/library/shape_library.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

// The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (tail.size() > text.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (Lower(text[text.size() - tail.size() + i]) != Lower(tail[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (head.size() > text.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (Lower(text[i]) != Lower(head[i])) return false;
  return true;
}

// These characters bound the span that receives a suffix; a name stops at the first character
// outside the set, such as '('.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("$%*+-/_.#'?").find(c) != std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A dot keyword at p (".SUBCKT", ".ENDS"): not followed by a letter.
bool KeywordAt(const std::string& line, std::size_t p, std::string_view keyword) {
  // p must not lie beyond the line's end, or substr throws. ".SUBCKT" matches ".SUBCKT AMP" but
  // not ".SUBCKTS AMP".
  if (!StartsWithNoCase(std::string_view(line).substr(p), keyword)) return false;
  const std::size_t after = p + keyword.size();
  return after >= line.size() || !std::isalpha(static_cast<unsigned char>(line[after]));
}

// The text of a message without its leading category marker.
std::string MessageText(int id) {
  std::string text(ProgramString(id));
  if (text.size() >= 2 && (text[0] == '%' || text[0] == '#') && text[1] == 'E') text.erase(0, 2);
  return text;
}

// "Error %s '%.50s'." for a line that could not be matched.
std::string UnmatchedEndsLine(const std::string& line) {
  // A raw logical line can hold continuation lines, so the message shows just the first physical
  // one.
  std::string shown = line.substr(0, line.find_first_of("\r\n"));
  if (shown.size() > 50) shown.resize(50);
  return "Error " + MessageText(kMsgUnreadableSpiceLine) + " '" + shown + "'.";
}

std::string ErrorTextWithPath(int code, const std::string& path) {
  std::string text;
  ReportMessage(nullptr, kReportNeverDialog | kReportNoErrorWindow, "KE", &text, code, path.c_str());
  return text;
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The singular or plural sentence, "%d" standing for the count and "%s" for
// the name (in either order).
std::string Plural(int n, const char* one, const char* many, const std::string& arg = {}) {
  // A count of 0 takes the plural form. Inserted text is not scanned again, so a file name
  // containing "%d" comes out unchanged.
  std::string out;
  for (const char* p = n == 1 ? one : many; *p; ++p) {
    if (p[0] == '%' && p[1] == 'd') {
      out += std::to_string(n);
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      out += arg;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Logical lines as stored: a physical line with the "+" continuation lines
// after it, line ends kept inside. `ends` gets the line end the file uses.
std::vector<std::string> RawLogicalLines(const std::string& text, std::string& ends) {
  // One CRLF anywhere selects CRLF for the whole file, so a file with mixed line ends is written
  // back with a single kind.
  ends = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::vector<std::string> physical;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t nl = text.find('\n', p);
    std::string line = text.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    physical.push_back(std::move(line));
    if (nl == std::string::npos) break;
    p = nl + 1;
  }
  std::vector<std::string> logical;
  for (std::string& line : physical) {
    const std::size_t first = line.find_first_not_of(" \t");
    // The first line has nothing to join, so a leading "+" line there stays a line of its own.
    if (!logical.empty() && first != std::string::npos && line[first] == '+') {
      logical.back() += ends + line;
    } else {
      logical.push_back(std::move(line));
    }
  }
  return logical;
}

// Tokens of an X line: [start, end) spans; ";" ends the scan of a token and
// the line; continuation marks are not tokens.
std::vector<std::pair<std::size_t, std::size_t>> XLineTokens(const std::string& line) {
  // Spans are returned instead of copies because the caller inserts text into the line at these
  // offsets.
  std::vector<std::pair<std::size_t, std::size_t>> tokens;
  std::size_t p = 0;
  bool lineStart = true;
  while (p < line.size()) {
    if (line[p] == '\n') {
      lineStart = true;
      ++p;
      continue;
    }
    if (IsBlank(line[p])) {
      ++p;
      continue;
    }
    if (line[p] == ';') break;
    // A "+" counts as a continuation mark only at the start of a physical line. "X1 a b",
    // continued by "+ AMP", gives the tokens X1, a, b and AMP.
    if (lineStart && line[p] == '+') {
      lineStart = false;
      ++p;
      continue;
    }
    lineStart = false;
    const std::size_t start = p;
    while (p < line.size() && !IsBlank(line[p]) && line[p] != ';') ++p;
    tokens.emplace_back(start, p);
    if (p < line.size() && line[p] == ';') break;
  }
  return tokens;
}

// The name after a dot keyword: [start, end) of its name characters.
std::pair<std::size_t, std::size_t> NameAfterKeyword(const std::string& line, std::size_t after) {
  // With no name after the keyword, as in a bare ".ENDS", both ends of the span are equal and
  // InsertSuffix leaves the line alone.
  std::size_t p = after;
  while (p < line.size() && IsBlank(line[p])) ++p;
  std::size_t e = p;
  while (e < line.size() && IsNameChar(line[e])) ++e;
  return {p, e};
}

// Inserts the suffix after [start, end) unless the name already ends with it.
bool InsertSuffix(std::string& line, std::size_t start, std::size_t end, const std::string& suffix) {
  if (end <= start) return false;
  // Makes the rewrite repeatable: AMP becomes AMP_X with the suffix "_X", and a second run leaves
  // AMP_X as it is.
  if (EndsWithNoCase(line.substr(start, end - start), suffix)) return false;
  line.insert(end, suffix);
  return true;
}

bool ReadWhole(const std::string& path, std::string& out) {
  // Binary mode keeps the carriage returns that RawLogicalLines looks for.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  // The input stream is tested, not s: inserting an empty file sets the fail bit of s, yet an
  // empty file is a valid result.
  if (in.bad()) return false;
  out = s.str();
  return true;
}

// Logical lines through the SPICE reader (comments removed, upper case).
// `dotOnly` keeps only dot commands. False when the file cannot be opened.
bool ReadSpiceStatements(const std::string& path, bool dotOnly, std::vector<std::string>& lines, int* error) {
  CTextFile file;
  const int rc = file.OpenInputText(path.c_str());
  if (rc != 0) {
    if (error) *error = rc;
    return false;
  }
  for (;;) {
    std::optional<std::string> line;
    const int r = ReadSpiceLine(file, line, kReadStatement, nullptr);
    // A nonzero result ends the reading, and the lines gathered so far still count. A false return
    // therefore means just that the file did not open.
    if (r != 0) break;
    if (!line) continue;
    std::size_t p = line->find_first_not_of(' ');
    if (p == std::string::npos) {
      if (!HasMoreLines(file)) break;
      continue;
    }
    // Stored lines start at their first character that is not a space, so none is empty and
    // callers may look at line[0] directly.
    if (!dotOnly || (*line)[p] == '.') lines.push_back(line->substr(p));
  }
  file.Close();
  return true;
}

std::vector<std::string> SplitTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::istringstream in(line);
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

// Shapes are compared by address. A part drawn with the placeholder or the built-in shape has
// nothing to offer as a template.
bool HasRealShape(const ComponentDef& def) {
  return def.shape && def.shape != &PlaceholderShape() && def.shape != BuiltinComponentDef().shape;
}

// The visitor returns false to stop the whole walk, not just the current library. The order is
// fixed, by library and then by definition, which decides what "first match" means.
template <class F>
void ForEachComponent(F&& visit) {
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    if (!library) continue;
    for (auto& def : library->definitions)
      if (!visit(*def)) return;
  }
}

}  // namespace

ImportSettings& ProcessImportSettings() {
  static ImportSettings settings;
  return settings;
}

// The path changes only on success, so callers that ignore the result carry on with the path they
// were given.
bool ResolveImportLibrary(std::string& path) {
  std::string found = path;
  if (FindFileInPaths(found, kPathLibrary) != 0) return false;
  std::error_code ec;
  if (!fs::is_regular_file(found, ec)) return false;
  path = found;
  return true;
}

int AppendSuffixToLibrary(const std::string& given, const std::string& suffix,
                          std::vector<std::string>& log) {
  log.clear();
  std::string path = given;
  ResolveImportLibrary(path);
  if (suffix.empty()) {
    log.push_back("Missing Suffix.");
    return kErrInvalidArgument;
  }
  std::error_code ec;
  std::string temp;
  // The temporary file shares the library's folder, so the rename at the end stays within one file
  // system.
  for (int n = 0; n < 1000; ++n) {
    temp = path + std::to_string(n);
    if (!fs::exists(temp, ec)) break;
  }
  std::string text;
  if (!ReadWhole(path, text)) {
    log.push_back(ErrorTextWithPath(kErrNoSuchFile, path));
    return kErrNoSuchFile;
  }
  std::string ends;
  std::vector<std::string> lines = RawLogicalLines(text, ends);
  int depth = 0, subckts = 0, suffixes = 0;
  bool unmatchedLogged = false;
  std::string out;
  for (std::string& line : lines) {
    const std::size_t p = line.find_first_not_of(" \t");
    if (p != std::string::npos) {
      if (KeywordAt(line, p, ".ENDS")) {
        // The depth is still 1 at the .ENDS that closes a top-level subcircuit, so its name gets
        // the same suffix as the .SUBCKT line. Names on nested pairs stay as they are.
        if (depth == 1) {
          auto [s, e] = NameAfterKeyword(line, p + 5);
          InsertSuffix(line, s, e, suffix);
        }
        if (depth == 0) {
          // Just the first unmatched .ENDS is logged, and the depth stays at 0 so that a later
          // .SUBCKT still counts as top-level.
          if (!unmatchedLogged) log.push_back(UnmatchedEndsLine(line));
          unmatchedLogged = true;
        } else {
          --depth;
        }
      } else if (line[p] == 'X' || line[p] == 'x') {
        auto tokens = XLineTokens(line);
        // The called name is the last token before the parameters, or the last token of the line
        // without them. In "X1 in out AMP PARAMS: G=2" nameIndex becomes 4, so the suffix goes
        // after token 3, AMP. Comparing the start of the token also catches "PARAMS:G=2" written
        // without a blank.
        std::size_t nameIndex = tokens.size();
        for (std::size_t i = 0; i < tokens.size(); ++i) {
          std::string_view t(line.data() + tokens[i].first, tokens[i].second - tokens[i].first);
          if (StartsWithNoCase(t, "PARAMS:") || StartsWithNoCase(t, "TEXT:")) {
            nameIndex = i;
            break;
          }
        }
        // The instance name itself is never the called name.
        if (nameIndex >= 2)
          InsertSuffix(line, tokens[nameIndex - 1].first, tokens[nameIndex - 1].second, suffix);
      } else if (KeywordAt(line, p, ".SUBCKT")) {
        if (depth == 0) {
          ++subckts;
          auto [s, e] = NameAfterKeyword(line, p + 7);
          // Counts the names that really changed, so a second run with the same suffix reports the
          // same subcircuits but 0 suffixes.
          if (InsertSuffix(line, s, e, suffix)) ++suffixes;
        }
        ++depth;
      }
    }
    out += line;
    // The last line gets a line end too, even where the file had none.
    out += ends;
  }
  if (depth > 0) log.push_back("Missing .Ends.");
  log.push_back(
      Plural(subckts, "Library %s contains 1 Subckt.", "Library %s contains %d Subckts.", FileNameOf(path)));
  log.push_back(Plural(suffixes, "1 suffix appended.", "%d suffixes appended."));
  {
    // Binary mode again, since the text already contains the line ends to be written.
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      const int code = ErrnoToCodeNonZero();
      log.push_back(ErrorTextWithPath(code, temp));
      return code;
    }
    file << out;
    // Flushing brings a write failure to light before the library is replaced. The enclosing block
    // then closes the stream ahead of the rename.
    file.flush();
    if (!file) {
      // The code is taken first, because closing and removing the file may change errno.
      const int code = ErrnoToCodeNonZero();
      file.close();
      fs::remove(temp, ec);
      log.push_back(ErrorTextWithPath(code, temp));
      return code;
    }
  }
  // One rename over the library: it is never deleted first, so a failure
  // leaves it as it was.
  fs::rename(temp, path, ec);
  if (ec) {
    // The code is taken before the removal, which overwrites ec.
    const int code = ErrnoToCodeNonZero(ec.value());
    fs::remove(temp, ec);
    log.push_back(ErrorTextWithPath(code, path));
    return code;
  }
  // A window showing the library as text shows the new text.
  ReloadOpenTextDocument(path);
  return 0;
}

std::vector<std::string> CollectCalledSubckts(const std::string& path) {
  std::vector<std::string> names;
  std::vector<std::string> lines;
  // An unreadable file gives an empty list and no message; Scan meets the same failure on its own
  // read and logs it.
  if (!ReadSpiceStatements(path, false, lines, nullptr)) return names;
  int depth = 0;
  for (const std::string& line : lines) {
    if (KeywordAt(line, 0, ".SUBCKT")) {
      ++depth;
    } else if (KeywordAt(line, 0, ".ENDS")) {
      --depth;
    } else if (line[0] == 'x' || (line[0] == 'X' && depth > 0)) {
      // A lowercase x line gets here at any depth, an uppercase X line only from within a
      // subcircuit.
      std::vector<std::string> tokens = SplitTokens(line);
      std::size_t end = tokens.size();
      for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i] == "OPTIONAL:" || tokens[i] == "PARAMS:" || tokens[i] == "TEXT:") {
          // The keywords are compared exactly, which relies on the reader's upper case. For "X1 A
          // B AMP PARAMS: G=2" end is 4 and the name is tokens[3].
          end = i;
          break;
        }
      // With fewer than two tokens there is just the instance name, which calls nothing.
      if (end >= 2) names.push_back(tokens[end - 1]);
    }
  }
  return names;
}

int PreselectTemplateRow(const std::vector<std::string>& names, const std::string& entryName) {
  int best = 0;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t n = 0;
    while (n < names[i].size() && n < entryName.size() && Lower(names[i][n]) == Lower(entryName[n])) ++n;
    // The >= gives a tie to the later row. For the entry OPA27 and the rows Unknown, OPAMP5 and
    // OPAMP7, the shared prefixes are 0, 3 and 3, so row 2 is returned.
    if (n >= 1 && n >= bestLength) {
      best = static_cast<int>(i);
      bestLength = n;
    }
  }
  return best;
}

void ImportScan::Scan(int add) {
  add_ = add;
  quit_ = false;
  counts = {};
  // The final pass keeps the log because AddUsingTemplate looks up the templates in it.
  if (add == 0) log.clear();
  if (!target_) return;
  std::string path = libraryPath;
  ResolveImportLibrary(path);
  std::vector<std::string> called;
  // Subcircuits called within the file are taken as building blocks of others and left out unless
  // importAll is set.
  if (!importAll) called = CollectCalledSubckts(path);
  std::vector<std::string> lines;
  int error = 0;
  if (!ReadSpiceStatements(path, true, lines, &error)) {
    if (add == 0) log.push_back(ErrorTextWithPath(error ? error : kErrNoSuchFile, path));
    return;
  }
  // The marks let a template chosen once serve later matching entries without another question.
  // They are cleared before and after the walk so that choices do not leak from one scan into the
  // next.
  ClearTemplateUsed();
  BuiltinComponentDef().templateUsed = 0;
  int depth = 0;
  bool unmatchedLogged = false;
  for (const std::string& line : lines) {
    if (KeywordAt(line, 0, ".ENDS")) {
      if (depth == 0) {
        if (add == 0 && !unmatchedLogged) log.push_back(UnmatchedEndsLine(line));
        unmatchedLogged = true;
      } else {
        --depth;
      }
      // After a quit no further entry is handled, and the walk ends at the next .ENDS.
      if (quit_) break;
    } else if (KeywordAt(line, 0, ".SUBCKT")) {
      // Taken before the increment, so it tells whether this .SUBCKT itself stands outside other
      // subcircuits.
      const bool top = depth == 0;
      ++depth;
      if (!top || quit_) continue;
      ComponentDef entry;
      entry.type = kRowSubckt;
      // A .SUBCKT line without a name, or one that cannot be parsed, ends the walk, not just this
      // entry. Entries handled before it stay counted.
      if (SplitTokens(line).size() < 2 || entry.SetFromSubcktLine(line.c_str()) != 0) break;
      bool isCalled = false;
      for (const std::string& name : called)
        isCalled = isCalled || EqualNoCase(name.c_str(), entry.name.c_str());
      // Skipped before the count, so the number of subcircuits in the log leaves out the called
      // ones.
      if (isCalled) continue;
      ++counts.subckts;
      HandleEntry(entry, true);
    } else if (KeywordAt(line, 0, ".MODEL") && depth == 0 && !quit_) {
      std::string name, ako, keyword;
      // 6 is the length of ".MODEL".
      ParseModelHeader(std::string_view(line).substr(6), name, ako, keyword);
      const int row = ModelTypeIndex(keyword);
      if (row < 0 || name.empty()) continue;
      const ModelTypeEntry& type = ModelTypeRow(row);
      // Digital models and model types without a component definition have no part to become, so
      // they are not counted either.
      if (type.DigitalKind != 0 || type.DefinitionIndex <= 0) continue;
      ComponentDef entry;
      entry.type = type.DefinitionIndex;
      entry.name = name;
      // A model statement lists no pins, so they have to come from the shape; an entry for which
      // this fails is dropped uncounted.
      if (entry.SetPinCountFromShape() != 0) continue;
      ++counts.models;
      HandleEntry(entry, false);
    }
  }
  ClearTemplateUsed();
  BuiltinComponentDef().templateUsed = 0;
  if (add == 0) {
    log.push_back("");
    // After a quit the depth can be above 0 simply because the walk stopped early, so the message
    // is held back.
    if (depth > 0 && !quit_) log.push_back("Missing .Ends.");
    const std::string file = FileNameOf(path);
    log.push_back(
        Plural(counts.subckts, "Library %s contains 1 Subckt.", "Library %s contains %d Subckts.", file));
    log.push_back(
        Plural(counts.models, "Library %s contains 1 Model.", "Library %s contains %d Models.", file));
    const std::string targetFile = FileNameOf(target_->header.fileName);
    log.push_back(Plural(counts.added, "1 component has been added to %s.",
                         "%d components have been added to %s.", targetFile));
    log.push_back(
        Plural(counts.already, "1 part is already in the library.", "%d parts are already in the library."));
    log.push_back(
        Plural(counts.skipped, "1 component has been skipped.", "%d components have been skipped."));
  } else {
    // Runs at the end of a final pass even when no part was added.
    InstallLibraryFile(path, copyFile, kPathLibrary);
  }
}

void ImportScan::HandleEntry(ComponentDef& entry, bool subckt) {
  // A name that already exists is just counted, so an import does not replace an existing part.
  if (FindComponentDef(entry.name.c_str(), nullptr, true)) {
    ++counts.already;
    return;
  }
  ComponentDef* firstMatch = nullptr;
  ForEachComponent([&](ComponentDef& c) {
    // A model needs only a part of the same type, while a subcircuit must also agree in pin count
    // and pins. ChooseTemplate repeats this filter, and the two have to stay alike.
    if (c.type != entry.type || !HasRealShape(c) || EqualNoCase(c.memo.c_str(), kCheckShapeMemo)) return true;
    if (subckt && (c.PinCount() != entry.PinCount() || !c.ComparePins(entry))) return true;
    firstMatch = &c;
    return false;
  });
  if (firstMatch) {
    if (AddUsingTemplate(entry, firstMatch) == kCmdQuitImport) quit_ = true;
    // An entry skipped by the user ends here too and does not fall back to a generic part.
    return;
  }
  AddGeneric(entry);
}

ComponentDef* ImportScan::ChooseTemplate(const ComponentDef& entry, ComponentDef* firstMatch, int& result) {
  // Stays 1 when nobody is asked, so the caller sees a quit only if the chooser returned one.
  result = 1;
  ClearCandidateMarks();
  std::set<const ComponentShape*> shapes;
  std::vector<ComponentDef*> candidates;
  ComponentDef* used = nullptr;
  const bool subckt = entry.type == kRowSubckt;
  ForEachComponent([&](ComponentDef& c) {
    if (c.type != entry.type || !HasRealShape(c) || EqualNoCase(c.memo.c_str(), kCheckShapeMemo)) return true;
    if (subckt && (c.PinCount() != entry.PinCount() || !c.ComparePins(entry))) return true;
    // A part already used as a template wins at once and ends the walk, whatever candidates were
    // found before it.
    if (c.templateUsed) {
      used = &c;
      return false;
    }
    // Parts sharing a shape would look the same to the user, so just the first with each shape
    // becomes a candidate.
    if (shapes.insert(c.shape).second) {
      c.candidateMark = 1;
      candidates.push_back(&c);
    }
    return true;
  });
  // The user is asked only when there are at least two different shapes and a chooser. Without a
  // chooser the first match is used.
  if (used || candidates.size() <= 1 || !chooser) {
    ClearCandidateMarks();
    if (used) return used;
    return candidates.size() == 1 ? candidates[0] : firstMatch;
  }
  firstMatch->candidateMark = 2;
  std::vector<ComponentDef*> rows{&BuiltinComponentDef()};
  rows.insert(rows.end(), candidates.begin(), candidates.end());
  // The walk order matches HandleEntry's, so firstMatch is the first candidate and stands in row
  // 1, after the built-in entry.
  int preselected = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == firstMatch) preselected = static_cast<int>(i);
  ComponentDef* chosen = nullptr;
  result = chooser->Choose(entry, rows, preselected, &chosen);
  ClearCandidateMarks();
  return result == kCmdQuitImport ? nullptr : chosen;
}

int ImportScan::AddUsingTemplate(ComponentDef& entry, ComponentDef* firstMatch) {
  ComponentDef* tmpl = nullptr;
  if (add_ == 0) {
    int result = 1;
    tmpl = ChooseTemplate(entry, firstMatch, result);
    if (result == kCmdQuitImport) {
      log.push_back("User quit import");
      return kCmdQuitImport;
    }
  } else {
    // Must match the line logged at the end of this method, character for character apart from
    // case. From " Added OPA27 using OPAMP5" the name OPAMP5 is read back.
    const std::string head = " Added " + entry.name + " using ";
    for (const std::string& line : log) {
      if (!StartsWithNoCase(line, head)) continue;
      const std::string name = line.substr(head.size());
      if (EqualNoCase(name.c_str(), BuiltinComponentDef().name.c_str()))
        tmpl = &BuiltinComponentDef();
      else
        tmpl = FindComponentDef(name.c_str(), nullptr, true);
      break;
    }
  }
  // No template means that the user chose none or, in the final pass, that the log names none that
  // can be found.
  if (!tmpl) {
    if (add_ == 0) log.push_back(" Skipped add for " + entry.name + ".");
    ++counts.skipped;
    return 2;
  }
  // The built-in entry is not marked, so choosing it for one entry does not settle the question
  // for the next.
  if (tmpl != &BuiltinComponentDef()) tmpl->templateUsed = 1;
  if (add_ == 1) {
    const ComponentDef source = *tmpl;  // the template may live in the target library
    ComponentDef* made = target_->AddDef();
    if (!made) return 2;
    made->CopyFrom(source);
    made->flags &= ~kMaskWrittenMark;
    // A mark left on the new part would make ChooseTemplate offer it as the template already in
    // use.
    made->templateUsed = 0;
    // True for the built-in template, which has no drawing of its own to lend; type and pins then
    // come from the entry. Otherwise the template's pins are kept, since they fit its shape.
    if (!HasRealShape(*made)) {
      made->type = entry.type;
      made->CopyPins(entry);
    }
    made->name = entry.name;
    made->memo = memo;
    made->link.clear();
    made->group = groupId_;
    // HasModelAttribute in component_info.cpp accepts only definitions with kMaskFromBuiltin, so
    // without it the info window would not search for this part's model.
    made->flags = (made->flags & ~kMaskPalette) | kMaskFromBuiltin;
    target_->header.changed = 1;
    anythingAdded = true;
  } else {
    log.push_back(" Added " + entry.name + " using " + tmpl->name);
  }
  ++counts.added;
  return 1;
}

void ImportScan::AddGeneric(const ComponentDef& entry) {
  if (add_ == 1) {
    ComponentDef* made = target_->AddDef();
    if (!made) return;
    made->templateUsed = 0;
    made->type = entry.type;
    if (made->SetPinCount(entry.PinCount()) != 0) {
      // Takes the new definition out again, so a failure leaves no half-built part in the target
      // library.
      target_->RemoveDef(made);
      return;
    }
    for (int i = 0; i < entry.PinCount(); ++i) {
      made->pins[i] = entry.pins[i];
      // The pins are stacked in one column, 2 units apart: pin 0 at y 0, pin 3 at y 6.
      made->pins[i].x = 0;
      made->pins[i].y = 2 * i;
    }
    made->name = entry.name;
    made->memo = memo;
    made->link.clear();
    made->group = groupId_;
    // HasRealShape rejects the placeholder, so a generic part does not become a template for later
    // entries.
    made->SetShape(&PlaceholderShape());
    target_->header.changed = 1;
    anythingAdded = true;
  } else {
    log.push_back(" Added " + entry.name + " using Generic Component [Needs Work]");
  }
  ++counts.added;
}

}  // namespace orvx
