// Replacing a dot command in SPICE text.
#include "engine/spice_edits/netlist_command_writer.h"

#include <cstdint>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {
namespace {

// The result is a view into the caller's line, so it lives no longer than that text. A carriage
// return is stripped only at the end, where splitting may have left one.
std::string_view Trimmed(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::size_t end = line.size();
  while (end > start && (line[end - 1] == '\r' || line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return line.substr(start, end - start);
}

bool IsContinuation(std::string_view line) { return !Trimmed(line).empty() && Trimmed(line)[0] == '+'; }
bool IsStarComment(std::string_view line) { return !Trimmed(line).empty() && Trimmed(line)[0] == '*'; }

}  // namespace

std::string SensCommandLine(const std::vector<std::string>& outputs) {
  std::string line = ".sens";
  for (const std::string& output : outputs) line += " " + output;
  return line;
}

std::string TfCommandLine(const std::string& output, const std::string& inputSource) {
  return ".TF " + output + " " + inputSource;
}

std::string ReplaceNetlistCommand(std::string_view text, std::string_view command, const std::string& line) {
  // The text's line breaks are those of its first line (CR LF, the files'
  // own, when it has none); a carriage return anywhere else (a text of mixed
  // breaks, one ending without a break) is kept as it stands, so that a text
  // written back is read back the same.
  const std::size_t firstBreak = text.find('\n');
  // A text whose first character is a line feed counts as plain LF; testing firstBreak > 0 first
  // keeps the index from wrapping below zero.
  const bool crlf = firstBreak == std::string_view::npos || (firstBreak > 0 && text[firstBreak - 1] == '\r');
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string segment(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (crlf && end != std::string_view::npos && !segment.empty() && segment.back() == '\r') segment.pop_back();
    lines.push_back(segment);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A final break adds no empty entry to lines ("a\nb\n" splits into two), so it has to be
  // remembered here and put back after joining.
  const bool endedWithBreak = !text.empty() && text.back() == '\n';

  // depth counts the subcircuits open at the current line; insertAt is an index into lines, -1
  // while no place is known.
  int depth = 0, insertAt = -1;
  std::vector<int> collected;
  for (int i = 0; i < static_cast<int>(lines.size());) {
    // A comment line starts nothing (and is not scanned past again, so a
    // long comment block costs one pass).
    if (IsStarComment(lines[static_cast<std::size_t>(i)])) {
      ++i;
      continue;
    }
    // One logical line: the statement, its "+" lines and the "*" comments
    // between them.
    int last = i;
    // Only a "+" line moves last, so comments after the final continuation stay outside the
    // statement. With ".sens a" at 4, "* x" at 5, "+ b" at 6 and "* y" at 7, last is 6.
    for (int j = i + 1; j < static_cast<int>(lines.size()); ++j) {
      if (IsContinuation(lines[static_cast<std::size_t>(j)])) {
        last = j;
      } else if (!IsStarComment(lines[static_cast<std::size_t>(j)])) {
        break;
      }
    }
    const std::string_view statement = Trimmed(lines[static_cast<std::size_t>(i)]);
    if (IsSubcktLine(statement)) {
      ++depth;
    } else if (IsEndsLine(statement)) {
      if (depth > 0) --depth;
    } else if (depth == 0 && KeywordLength(statement, command) > 0) {
      // Comments inside the old command are not collected and so survive the replacement; the
      // first collected line fixes where the new one goes.
      for (int k = i; k <= last; ++k) {
        if (IsStarComment(lines[static_cast<std::size_t>(k)])) continue;
        if (static_cast<int>(collected.size()) >= kMaxCollectedCommandLines) break;
        if (collected.empty()) insertAt = k;
        collected.push_back(k);
      }
    } else if (KeywordLength(statement, ".END") > 0) {
      // The end line is only the fallback place: a command found earlier keeps its own. Text after
      // the end line is not scanned.
      if (insertAt < 0) insertAt = i;
      break;
    }
    i = last + 1;
  }
  // Erasing from the back keeps the smaller collected indices valid. With 3, 4 and 6 collected, 6
  // goes first, and the new line then lands at 3.
  for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
    lines.erase(lines.begin() + *it);
    if (*it < insertAt) --insertAt;
  }
  bool appended = false;
  if (insertAt >= 0 && insertAt <= static_cast<int>(lines.size())) {
    lines.insert(lines.begin() + insertAt, line);
  } else {
    lines.push_back(line);
    appended = true;
  }
  const char* breakText = crlf ? "\r\n" : "\n";
  std::string out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    out += lines[k];
    if (k + 1 < lines.size()) out += breakText;
  }
  // The join puts breaks only between lines. An appended line gets a closing break even if the
  // text had none, so an empty text becomes the line and CR LF.
  if (endedWithBreak || appended) out += breakText;
  return out;
}

void WriteNetlistCommand(CThread& context, int kind, const std::string& line, bool batchMode) {
  if (batchMode) return;
  CircuitPage* page = context.GetPage(0, 0);
  CTxtEdit* editor = page ? page->textWindow : nullptr;
  CCTDoc* document = context.ownerDocument;
  if (!editor || !document || !document->view) return;
  const bool sens = kind == kNetlistCommandSens;
  // Recorded while the editor still holds the old text; the replacement then runs with the grouped
  // flag set, and the flag's earlier value is put back at the end for a caller that had already
  // set it.
  document->SaveEditorUndo(sens ? kSensUndoLabel : kTfUndoLabel, 0, 0);
  const bool wasGrouped = editor->GroupedEdit();
  editor->SetGroupedEdit(true);
  std::int64_t selStart = 0, selEnd = 0;
  editor->GetSelection(&selStart, &selEnd);
  const int top = editor->FirstVisibleLine();
  editor->SetText(ReplaceNetlistCommand(editor->GetText(), sens ? ".sens" : ".TF", line));
  editor->SetSelection(selStart, selEnd);
  editor->ScrollToLine(top);
  editor->Refresh();
  editor->SetGroupedEdit(wasGrouped);
  document->SetChanged();
}

}  // namespace orvx
