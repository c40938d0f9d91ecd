#include "shell/services/paths/dot_path_command.h"

#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/files/search_paths.h"
#include "core/lists/doc_list.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "shell/services/paths/path_lists.h"

namespace orvx {
namespace {

constexpr int kKinds[4] = {kPathData, kPathLibrary, kPathPicture, kPathDocument};

enum class Action { kLeave, kReplace, kDelete };

int SlotOfKind(int kind) {
  for (int i = 0; i < 4; ++i)
    if (kKinds[i] == kind) return i;
  return -1;
}

// The page's new text; an open editor shows it at once.
void PutPageText(CircuitPage& page, const std::string& text) {
  CCirThread::SetPageText(page, text);
  if (page.textWindow) page.textWindow->Refresh();
}

// Line feeds become CR LF, the line break texts keep.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The first statement of a kind takes the new statements, any later one
// goes; statements of kinds not chosen, or naming a group, stay.
Action Decide(std::string_view statement, const DotPathChoice& choice, bool placed[4], int* slotOut) {
  std::string folders, group;
  int kind = -1;
  if (ParseDotPath(statement, folders, kind, &group) != 0) return Action::kLeave;
  const int slot = SlotOfKind(kind);
  if (slot < 0 || !choice.chosen[slot] || !group.empty()) return Action::kLeave;
  *slotOut = slot;
  if (placed[slot]) return Action::kDelete;
  placed[slot] = true;
  return Action::kReplace;
}

bool IsCommentLine(std::string_view line) {
  std::size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  return p < line.size() && (line[p] == '*' || line[p] == ';');
}

bool IsBlankLine(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

bool IsContinuation(std::string_view line) {
  std::size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  return p < line.size() && line[p] == '+';
}

// The physical lines of a text, each with its line end.
std::vector<std::string> PhysicalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// Takes the old statements out of a text page: the first of a chosen kind
// is taken out too (its kind is then written at the end), so none of a
// chosen kind stays. The lines taken out, at most the cap.
int RemoveTextPageStatements(CircuitPage& page, const DotPathChoice& choice, bool placed[4]) {
  std::string text = CCirThread::GetPageText(page);
  if (text.empty()) return 0;
  if (text.back() != '\n' && text.back() != '\r') text += "\r\n";
  const std::vector<std::string> lines = PhysicalLines(text);
  std::vector<bool> drop(lines.size(), false);
  int dropped = 0;
  for (std::size_t i = 0; i < lines.size();) {
    if (IsCommentLine(lines[i]) || IsBlankLine(lines[i]) || IsContinuation(lines[i])) {
      ++i;
      continue;
    }
    // One logical statement: the line and its "+" lines, comment lines
    // between them left out.
    std::vector<std::size_t> spanned{i};
    std::string statement(WithoutLineEnd(lines[i]));
    std::size_t next = i + 1;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (IsCommentLine(lines[j])) continue;
      if (!IsContinuation(lines[j])) break;
      std::string_view rest = WithoutLineEnd(lines[j]);
      rest.remove_prefix(rest.find('+') + 1);
      statement += ' ';
      statement += rest;
      spanned.push_back(j);
      next = j + 1;
    }
    i = next;
    if (MatchDotPathKeyword(statement) == 0) continue;
    int slot = -1;
    const Action action = Decide(statement, choice, placed, &slot);
    if (action == Action::kLeave) continue;
    if (action == Action::kReplace) placed[slot] = false;  // written at the end instead
    for (std::size_t line : spanned) {
      if (dropped == kDotPathMaxDeletedLines) break;
      drop[line] = true;
      ++dropped;
    }
  }
  if (dropped == 0) return 0;
  std::string kept;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!drop[i]) kept += lines[i];
  PutPageText(page, kept);
  return dropped;
}

}  // namespace

bool WriteDotPathStatements(CDoc& doc, CCirThread& circuit, const DotPathChoice& choice,
                            DotPathResult* result) {
  DotPathResult local;
  DotPathResult& done = result ? *result : local;
  done = DotPathResult{};
  bool placed[4] = {};
  const int section = circuit.GetActiveSectionIndex();
  if (!circuit.GetSection(section)) return false;
  if (doc.SaveUndo(".Path") != 0) return false;

  // The grid texts netlist generation reads: switched on and on one of the
  // section's schematic pages, in list order.
  std::vector<GridTextItem*> texts;
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.section != section || !text->block.text || !circuit.IsGridTextEnabled(text, section))
      continue;
    const CircuitPage* page = circuit.GetPage(section, text->place.page);
    if (page && page->Type == kPageSchematic && MatchDotPathKeyword(text->block.text) > 0)
      texts.push_back(text);
  }
  for (GridTextItem* text : texts) {
    int slot = -1;
    const Action action = Decide(text->block.text, choice, placed, &slot);
    const std::string statements =
        action == Action::kReplace ? BuildDotPathStatements(kKinds[slot], choice.lists[slot]) : "";
    if (action == Action::kDelete || (action == Action::kReplace && statements.empty())) {
      // An empty list leaves no statement: the text would be empty.
      circuit.DeleteGridText(text);
      ++done.gridTextsDeleted;
    } else if (action == Action::kReplace) {
      char* copy = str_dup(WithCrLf(statements).c_str());
      if (!copy) continue;
      str_free(&text->block.text);
      str_free(&text->block.richText);  // the whole text is new: no styled runs carry over
      text->block.text = copy;
      text->UpdateFlags();
      ++done.gridTextsReplaced;
    }
  }

  int pageCount = 0;
  CircuitPage* pages = circuit.GetSectionPages(section, &pageCount);
  for (int p = 0; pages && p < pageCount; ++p)
    if (pages[p].Type == kPageText) done.linesDeleted += RemoveTextPageStatements(pages[p], choice, placed);

  const int first = circuit.FindTextPageIndex(section);
  CircuitPage* target = circuit.GetPage(section, first);
  std::string appended;
  for (int slot = 0; slot < 4; ++slot) {
    if (!choice.chosen[slot] || placed[slot]) continue;
    const std::string statements = BuildDotPathStatements(kKinds[slot], choice.lists[slot]);
    if (statements.empty()) continue;  // an empty list has no statement to write
    if (!target || target->Type != kPageText) {
      ++done.kindsWithoutPlace;
      continue;
    }
    appended += WithCrLf(statements) + "\r\n";
    ++done.kindsAppended;
  }
  if (!appended.empty()) {
    std::string text = CCirThread::GetPageText(*target);
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    PutPageText(*target, text + appended);
  }
  return true;
}

bool WriteDotPathStatements(CCTDoc& doc, const DotPathChoice& choice, DotPathResult* result) {
  CThread* context = CCTDoc::GetThread(&doc, 0);
  if (!context || !WriteDotPathStatements(doc, *context, choice, result)) return false;
  doc.SetChanged();
  return true;
}

}  // namespace orvx
