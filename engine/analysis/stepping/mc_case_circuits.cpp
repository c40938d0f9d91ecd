/*
 * Turns the text listing of a Monte Carlo run into plans for case circuits and supplies the names
 * and text those circuits are built from. ClassifyMcListingLine labels a line, and both
 * McListingCases and PlanMcCaseCircuits run a small state machine over those labels. The first
 * gives the headers to choose from, and the second finds the chosen ones again by comparing the
 * whole header text, so both must cut headers in the same way. The naming functions count upward
 * until a free name turns up.
 */
#include "engine/analysis/stepping/mc_case_circuits.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr std::string_view kOccurred = "occurred for the following parameters";
constexpr std::string_view kModelFor = "model for:";
constexpr std::string_view kComponentFor = "component for:";

bool Contains(std::string_view line, std::string_view word) {
  return str_upper_copy(line).find(str_upper_copy(word)) != std::string::npos;
}

bool BeginsWith(std::string_view line, std::string_view word) {
  return line.size() >= word.size() && str_equal_nocase(line.substr(0, word.size()), word);
}

// A keyword at the start of the line followed by a delimiter.
bool BeginsWithKeyword(std::string_view line, std::string_view word) {
  if (!BeginsWith(line, word)) return false;
  if (line.size() == word.size()) return true;
  char next = line[word.size()];
  return next == ' ' || next == '\t' || next == '(' || next == '\r' || next == '\n';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips leading blanks and takes characters up to a blank or "(", which stays in text for the next
// call. "NPN(BF=100)" gives "NPN" and leaves "(BF=100)". An empty token means the text has ended
// or a "(" comes next.
std::string_view NextToken(std::string_view& text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !IsBlank(text[end]) && text[end] != '(') ++end;
  std::string_view token = text.substr(start, end - start);
  text.remove_prefix(end);
  return token;
}

}  // namespace

// The two literals are kMcCaseCopyName split at its extension, so a change to one needs the same
// change to the other.
int CreateMcCaseCopyFile(std::string& path) {
  return CreateUniqueTempFile("T$$$$$$T", ".CIR", path);
}

McListingLine ClassifyMcListingLine(std::string_view line) {
  if (Contains(line, "Temperature") || Contains(line, "Case")) return McListingLine::Header;
  if (Contains(line, kOccurred)) return McListingLine::Occurred;
  if (BeginsWith(line, kModelFor)) return McListingLine::ModelFor;
  if (BeginsWithKeyword(line, ".MODEL")) return McListingLine::Model;
  if (BeginsWith(line, kComponentFor)) return McListingLine::Component;
  if (BeginsWithKeyword(line, ".DEFINE")) return McListingLine::Define;
  return McListingLine::Other;
}

std::string McListingLineRest(std::string_view line, McListingLine kind) {
  // The substr calls rely on kind coming from ClassifyMcListingLine for this same line: that
  // proves the prefix is there, while a shorter line would make substr throw. Blanks after the
  // colon are kept.
  if (kind == McListingLine::ModelFor) return std::string(line.substr(kModelFor.size()));
  if (kind == McListingLine::Component) return std::string(line.substr(kComponentFor.size()));
  return std::string(line);
}

std::vector<std::string> McListingCases(const std::vector<std::string>& lines) {
  std::vector<std::string> cases;
  std::string header;
  bool haveHeader = false;
  for (const std::string& line : lines) {
    McListingLine kind = ClassifyMcListingLine(line);
    if (kind == McListingLine::Header) {
      // A header is only a candidate until an Occurred line follows; another header before that
      // replaces it.
      header = line.substr(0, kMcCaseHeaderMax);
      haveHeader = true;
    } else if (kind == McListingLine::Occurred && haveHeader) {
      cases.push_back(header);
      // Using up the header means a second Occurred line without a new header adds no case.
      haveHeader = false;
    }
  }
  // Plain text order, so "Case 10" comes before "Case 2". Equal headers both stay in the list.
  std::sort(cases.begin(), cases.end());
  return cases;
}

bool ReadMcListing(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode may leave the CR of a CR LF pair at the end of the line; one is dropped here so
    // that both line endings give the same text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return true;
}

std::vector<std::string> BuildMcCaseList(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadMcListing(path, lines)) return {};
  std::vector<std::string> cases = McListingCases(lines);
  if (cases.empty()) ReportMessage(nullptr, 0, "sEf", 'E', kMsgMcNoCases, path.c_str());
  return cases;
}

// Plans come out in listing order, whatever the order of selected. An Occurred line opens or
// closes a case, and the change lines after it go to the plan opened last, so plans.back() is
// valid whenever inCase is true.
std::vector<McCasePlan> PlanMcCaseCircuits(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& selected) {
  std::vector<McCasePlan> plans;
  std::string header;
  bool haveHeader = false;
  bool inCase = false;
  std::vector<std::string> users;
  for (const std::string& line : lines) {
    McListingLine kind = ClassifyMcListingLine(line);
    switch (kind) {
      case McListingLine::Header:
        header = line.substr(0, kMcCaseHeaderMax);
        haveHeader = true;
        break;
      case McListingLine::Occurred:
        // An Occurred line without a fresh header ends the current case too, so the lines after it
        // are not added to the wrong plan.
        inCase = haveHeader && std::find(selected.begin(), selected.end(), header) != selected.end();
        if (inCase) plans.push_back({header, line, {}});
        haveHeader = false;
        // Users named in one case must not carry over to the models of the next.
        users.clear();
        break;
      case McListingLine::ModelFor:
        // The list holds until the next "model for:" line, so several .MODEL lines in a row get
        // the same users.
        if (inCase) users = McModelUsers(McListingLineRest(line, kind));
        break;
      case McListingLine::Model:
        if (inCase) plans.back().changes.push_back({kind, line, users});
        break;
      case McListingLine::Component:
      case McListingLine::Define:
        if (inCase) plans.back().changes.push_back({kind, McListingLineRest(line, kind), {}});
        break;
      case McListingLine::Other:
        break;
    }
  }
  return plans;
}

// ".MODEL Q1 AKO:QB NPN (BF=100)" gives name "Q1", akoBase "QB", type "NPN" and rest "(BF=100)".
// out is emptied first, but a false result for a missing type can leave the name filled in.
bool SplitMcModelStatement(std::string_view statement, McModelStatement& out) {
  out = {};
  std::string_view text = statement;
  std::string_view keyword = NextToken(text);
  if (!str_equal_nocase(keyword, ".MODEL")) return false;
  out.name = std::string(NextToken(text));
  std::string_view type = NextToken(text);
  if (BeginsWith(type, "AKO:")) {
    out.akoBase = std::string(type.substr(4));
    type = NextToken(text);
  }
  out.type = std::string(type);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  out.rest = std::string(text);
  return !out.name.empty() && !out.type.empty();
}

std::string McCaseModelLine(const std::string& newName, const McModelStatement& model) {
  std::string body = model.akoBase.empty() ? std::string() : "AKO:" + model.akoBase + " ";
  body += model.type + " " + model.rest;
  return ".MODEL " + newName + " " + body;
}

// "Q1" becomes "Q1_1", or "Q1_2" when that is taken. An empty taken function accepts the first
// name; otherwise the loop ends only when taken answers false.
std::string NextMcModelName(const std::string& oldName, const std::function<bool(const std::string&)>& taken) {
  for (int n = 1;; ++n) {
    std::string name = oldName + "_" + std::to_string(n);
    if (!taken || !taken(name)) return name;
  }
}

std::vector<std::string> McModelUsers(std::string_view rest) {
  std::string cleaned;
  for (char c : rest)
    if (c != '\r' && c != '\n' && c != '+') cleaned += c;
  std::vector<std::string> users;
  std::string_view text = cleaned;
  for (std::string_view token = NextToken(text); !token.empty(); token = NextToken(text))
    users.emplace_back(token);
  return users;
}

std::string McCaseCircuitName(const std::string& circuitPath, int& lastNumber,
                              const std::function<bool(const std::string&)>& taken) {
  std::filesystem::path path(circuitPath);
  std::string stem = (path.parent_path() / path.stem()).string();
  // Starting after lastNumber keeps the numbers rising from case to case. For "amp.cir" with
  // lastNumber 0 and an existing "amp1.CIR", the result is "amp2.CIR" and lastNumber becomes 2.
  for (int n = lastNumber + 1;; ++n) {
    std::string name = stem + std::to_string(n) + ".CIR";
    if (std::filesystem::exists(name) || (taken && taken(name))) continue;
    lastNumber = n;
    return name;
  }
}

std::string FindMcListingCircuit(const std::string& listingPath) {
  namespace fs = std::filesystem;
  fs::path path(listingPath);
  path.replace_extension(".CIR");
  std::error_code ec;
  if (fs::exists(path, ec)) return path.string();
  // A bare file name has no parent folder, so "." is searched, while the result is still built
  // from the empty parent and stays relative. If several names differ only in case, the
  // directory's order, which is unspecified, decides.
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::string wanted = path.filename().string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (str_equal_nocase(name, wanted) && it->is_regular_file(ec))
      return (path.parent_path() / name).string();
  }
  return {};
}

std::string McCaseCommentLines(const std::string& header, const std::string& occurred) {
  return "\r\n;****\r\n;**** " + header + "\r\n;**** " + occurred + "\r\n";
}

McCaseNote::McCaseNote(const std::string& header, const std::string& occurred)
    : text_("Monte Carlo generated file\r\n" + header + "\r\n" + occurred + "\r\n") {}

void McCaseNote::AddChange(std::string_view line) {
  ++changes_;
  if (changes_ > kMcNoteChangeLines + 1) return;
  if (changes_ == kMcNoteChangeLines + 1) {
    text_ += "...";
    return;
  }
  text_ += "   ";
  for (std::size_t i = 0; i < line.size(); ++i) {
    text_ += line[i];
    // A CR that already has its LF is left alone, so no line break is doubled; a CR at the very
    // end of the line gets its LF here.
    if (line[i] == '\r' && (i + 1 == line.size() || line[i + 1] != '\n')) text_ += '\n';
  }
  text_ += "\r\n";
}

// Integer division rounds up: 100 gives 107 / 8 = 13 and so 104, while 104 stays 104.
int McCaseNoteTop(int drawingBottom) { return (drawingBottom + 7) / 8 * 8; }

}  // namespace orvx
