// "Rename Defines": a .DEFINE whose name is also a node label of its section
// is renamed so that the label keeps naming the node.
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/rename_references.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {

namespace {

constexpr int kMaxDefineName = 500;

// Case-insensitive ".DEFINE" at the start of the text (after blanks);
// returns the text after it, or null.
const char* AfterDefineKeyword(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  static const char kKeyword[] = ".DEFINE";
  for (int i = 0; kKeyword[i]; ++i)
    if (ToUpperChar(text[i]) != kKeyword[i]) return nullptr;
  return text + 7;
}

// Logical lines of a page text: continuation lines ("+" first) joined.
std::vector<std::string> LogicalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '+' && !lines.empty())
      lines.back() += " " + line.substr(1);
    else
      lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

int CCirThread::RenameDefineIfClashing(int section, const char* statement) {
  const char* p = statement ? AfterDefineKeyword(statement) : nullptr;
  if (!p) return 0;
  while (*p == ' ' || *p == '\t') ++p;
  std::string name;
  while (*p && HasClass(*p, CC_NAME) && static_cast<int>(name.size()) < kMaxDefineName) name += *p++;
  if (name.empty() || static_cast<int>(name.size()) >= kMaxDefineName) return 0;
  if (!GridTextNameExists(section, name.c_str())) return 0;
  std::string renamed = "_" + name;
  while (GridTextNameExists(-1, renamed.c_str())) renamed.insert(0, "_");
  // Only the texts that refer to names are rewritten: the parts' attributes
  // (never their names) and the command lines and command grid texts. A
  // netlist line or a note that happens to hold the word keeps it, and so
  // do the labels.
  RenameRefsInComponentAttributes(*this, section, name.c_str(), renamed.c_str());
  RenameRefsInGridTexts(*this, section, name.c_str(), renamed.c_str());
  RenameRefsInTextPages(*this, section, name.c_str(), renamed.c_str());
  return 1;
}

void CCirThread::RenameClashingDefines() {
  if (document) document->SaveUndo("Rename Defines");
  // A grid text names a node only once the nodes are numbered, which
  // happens lazily.
  for (int s = 0; s < sectionCount; ++s)
    if (sections[s].Enable && sections[s].Type != kSectionPlaceholder) UpDateTheNodes(true, false, 1, s);
  for (int s = 0; s < sectionCount; ++s) {
    CircuitSection& section = sections[s];
    if (!section.Enable || section.Type == kSectionPlaceholder) continue;
    for (int p = 0; p < section.pageCount; ++p) {
      CircuitPage& page = section.pages[p];
      if (page.Type != kPageText || !page.Enable) continue;
      for (const std::string& line : LogicalLines(GetPageText(page)))
        if (AfterDefineKeyword(line.c_str())) RenameDefineIfClashing(s, line.c_str());
    }
  }
  std::vector<std::pair<int, std::string>> statements;
  for (CNode* n = gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text && IsGridTextEnabled(text, -1) && AfterDefineKeyword(text->block.text))
      statements.emplace_back(text->place.section, text->block.text);
  }
  for (const auto& [section, statement] : statements) RenameDefineIfClashing(section, statement.c_str());
  if (document) document->OnCircuitChanged();
}

}  // namespace orvx
