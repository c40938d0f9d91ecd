#include "engine/spice_edits/text_page_append.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "engine/context/thread.h"
#include "engine/spice/line_services.h"

namespace orvx {

int AppendTextLine(CThread& context, int section, int page, std::string_view text, bool keepGrouped) {
  CircuitPage* record = context.GetPage(section, page);
  CTxtEdit* editor = record ? record->textWindow : nullptr;
  if (!editor) return -1;
  const bool wasGrouped = editor->GroupedEdit();
  if (keepGrouped) editor->SetGroupedEdit(true);
  const bool wasReadOnly = editor->ReadOnly();
  editor->SetReadOnly(false);
  std::int64_t selStart = 0, selEnd = 0;
  editor->GetSelection(&selStart, &selEnd);

  // The line the text goes to is the empty last line: an empty page's line
  // 0, or the line after a final line break, made first when the text has
  // none so that nothing is joined to the last line.
  const std::string body = editor->GetText();
  if (!body.empty() && body.back() != '\n') InsertTextLine(context, section, page, 1 << 30, "\r\n", 0);
  const std::string now = editor->GetText();
  const int target = static_cast<int>(std::count(now.begin(), now.end(), '\n'));
  InsertTextLine(context, section, page, target, text, kInsertWithLineEnd);

  editor->SetSelection(selStart, selEnd);
  editor->SetReadOnly(wasReadOnly);
  if (keepGrouped) editor->SetGroupedEdit(wasGrouped);
  return target;
}

}  // namespace orvx
