#include "desktop/gui/source_colouring.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <vector>

#include "desktop/gui/painter_dc.h"

namespace orvx {

std::vector<TextColourSpan> ParenthesisColouring(std::string_view text, bool colourComments,
                                                 ColorValue commentColour) {
  std::vector<TextColourSpan> runs;
  int position = 0, depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') continue;
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == ';' && colourComments) {
        int length = 0;
        for (std::size_t j = i; j < text.size(); ++j)
          if (text[j] != '\r') ++length;
        runs.push_back({position, length, commentColour, false});
        break;
      }
      if (c == '(') ++depth;
      // An unmatched ')' stays plain and the pairs after it count one
      // level lower, so a pair that starts at depth 0 stays plain too.
      if ((c == '(' || c == ')') && depth > 0) runs.push_back({position, 1, ProgramColor(depth % 12), true});
      if (c == ')') --depth;
    }
    ++position;
  }
  return runs;
}

void ClearSelectionColour(const QTextCursor& selection, bool foreground) {
  if (!selection.hasSelection()) return;
  const int from = selection.selectionStart(), to = selection.selectionEnd();
  QTextDocument* document = selection.document();
  // The fragments are listed first: setting a format merges and splits
  // fragments, which would send a walk over them round in circles.
  struct Run {
    int start, end;
    QTextCharFormat format;
  };
  std::vector<Run> runs;
  for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
       block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = std::max(from, fragment.position());
      const int end = std::min(to, fragment.position() + fragment.length());
      if (start >= end) continue;
      QTextCharFormat format = fragment.charFormat();
      if (foreground)
        format.clearForeground();
      else
        format.clearBackground();
      runs.push_back({start, end, format});
    }
  QTextCursor edit(document);
  edit.beginEditBlock();
  for (const Run& run : runs) {
    edit.setPosition(run.start);
    edit.setPosition(run.end, QTextCursor::KeepAnchor);
    edit.setCharFormat(run.format);
  }
  edit.endEditBlock();
}

namespace {
bool g_colouring = false;  // the box's change signal must not recolour again
}  // namespace

void ColorizeText(QTextEdit* box, bool colourComments, ColorValue commentColour) {
  if (!box || g_colouring) return;
  const std::string text = box->toPlainText().toLatin1().toStdString();
  if (text.empty()) return;
  const bool comments = colourComments && text.find(';') != std::string::npos;
  if (!comments && text.find_first_of("()") == std::string::npos) return;
  g_colouring = true;
  QTextDocument* document = box->document();
  QTextCursor cursor(document);
  // Colours are no edit of the user's: a read-only box keeps no history of
  // them, an editable one takes them as one step joined to the last edit.
  const bool undo = document->isUndoRedoEnabled();
  if (box->isReadOnly())
    document->setUndoRedoEnabled(false);
  else
    cursor.joinPreviousEditBlock();
  cursor.select(QTextCursor::Document);
  ClearSelectionColour(cursor, true);
  QTextCharFormat plain;
  plain.setFontWeight(QFont::Normal);
  plain.setFontItalic(false);
  plain.setFontUnderline(false);
  cursor.mergeCharFormat(plain);
  for (const TextColourSpan& run : ParenthesisColouring(text, comments, commentColour)) {
    QTextCharFormat format;
    format.setForeground(ToQColor(run.colour));
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    cursor.setPosition(run.start);
    cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
  }
  if (box->isReadOnly())
    document->setUndoRedoEnabled(undo);
  else
    cursor.endEditBlock();
  g_colouring = false;
}

}  // namespace orvx
