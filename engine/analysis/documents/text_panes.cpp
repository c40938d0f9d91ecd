#include "engine/analysis/documents/text_panes.h"

#include <cstdint>
#include <ctime>
#include <string>

#include "circuit/circuit_services.h"
#include "core/files/file_system.h"
#include "core/source_names/source_names.h"
#include "engine/context/documents.h"
#include "engine/context/generation_state.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"

namespace orvx {

int GetAppendLine(CThread& context, int section, int page) {
  CircuitPage* record = context.GetPage(section, page);
  CTxtEdit* editor = record && IsTextPageType(record->Type) ? record->textWindow : nullptr;
  if (!editor) return -1;
  std::string text = editor->GetText();
  int lastLine = 0;
  for (char c : text)
    if (c == '\n') ++lastLine;
  const std::size_t lineStart = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
  if (text.empty() || lineStart == text.size()) return lastLine;
  // The last line holds text: an empty line goes after it, in the line
  // ending the page already uses, and the selection stays where it was.
  std::int64_t start = 0, end = 0;
  editor->GetSelection(&start, &end);
  const int firstLine = editor->FirstVisibleLine();
  text += text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  editor->SetText(text);
  editor->SetSelection(start, end);
  editor->ScrollToLine(firstLine);
  return lastLine + 1;
}

namespace {
// Calls f(editor) for each editor of a Text (or, with info, Info) page of
// the sections (-1: all) outside placeholder sections.
template <typename F>
void ForEachTextEditor(CThread& context, int onlySection, bool withInfo, F f) {
  for (int s = 0; s < context.sectionCount; ++s) {
    if (onlySection >= 0 && s != onlySection) continue;
    CircuitSection& section = context.sections[s];
    if (section.Type == kSectionPlaceholder) continue;
    for (int p = 0; p < section.pageCount; ++p) {
      CircuitPage& page = section.pages[p];
      const bool wanted = withInfo ? IsTextPageType(page.Type) : page.Type == kPageText;
      if (wanted && page.textWindow) f(*page.textWindow);
    }
  }
}
}  // namespace

void UpdateTextPaneWindows(CThread& context) {
  ForEachTextEditor(context, -1, false, [](CTxtEdit& editor) { editor.FlushPaint(); });
}

void CCTDoc::RefreshTextPanes(int section) {
  if (CThread* context = threads ? threads[0] : nullptr)
    ForEachTextEditor(*context, section, true, [](CTxtEdit& editor) { editor.Refresh(); });
}

void CCTDoc::RefreshShownTextPages() { RefreshTextPanes(-1); }

void CCTDoc::MarkFilesLoaded() { loadTime = static_cast<std::int64_t>(std::time(nullptr)); }

bool CCTDoc::CheckFilesChanged() {
  if (filesCheckPending) return false;
  if (FilesCheckMustWait()) {
    filesCheckPending = true;
    return false;
  }
  CThread* context = threads ? threads[0] : nullptr;
  if (!context) return false;
  const GenerationState& g = context->generation;
  std::int64_t newest = loadTime;
  if (g.programIncludeRead) {
    const std::int64_t time = FileModTime(ProgramIncludePath().c_str());
    if (time > newest) newest = time;
  }
  for (int index : g.includeList) {
    const std::int64_t time = FileModTime(GetSourceName(index));
    if (time > newest) newest = time;
  }
  if (newest <= loadTime) return false;
  // One change is acted on once: the newest time becomes the mark, so the
  // idle check does not regenerate and refresh again and again.
  loadTime = newest;
  if (kind == kKindCircuit) ++changeCount;
  RefreshView(66616);
  RefreshShownTextPages();
  return true;
}

void CCTDoc::RunPendingFilesCheck() {
  if (!filesCheckPending) return;
  filesCheckPending = false;
  CheckFilesChanged();
}

}  // namespace orvx
