#include "circuit/cir_view.h"

#include "circuit/cir_thread.h"
#include "core/source_names/source_names.h"

namespace orvx {

namespace {
ICircuitViewHost g_quiet_host;
}

CCirView::CCirView(CCirThread* circuitIn, int kindIn) : circuit(circuitIn), windowKind(kindIn) {}

ICircuitViewHost& CCirView::Host() const { return host ? *host : g_quiet_host; }

bool CCirView::IsPaneVisible(int pane) const {
  if (pane < 0 || pane >= kPaneCount) return false;
  if (windowKind == 2 && pane == 0) return true;
  return paneInUse[pane];
}

int CCirView::GetFocusPane() const {
  if (IsPaneVisible(currentPane)) return currentPane;
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (IsPaneVisible(pane)) return pane;
  return 0;
}

int CCirView::FindPaneShowing(int section, int page, int* pane) const {
  for (int p = 0; p < kPaneCount; ++p)
    if (IsPaneVisible(p) && circuit->GetCurrentSectionOfView(p) == section &&
        circuit->GetCurrentPageIndexOfView(p) == page) {
      if (pane) *pane = p;
      return 1;
    }
  return 0;
}

void CCirView::ShowSectionPage(int pane, int section, int page, bool force) {
  if (pane < 0 || pane >= kPaneCount) return;
  if (section < 0 || section >= circuit->GetSectionCount()) return;
  if (page < 0 || page >= circuit->GetPageCount(section)) return;
  if (!force && circuit->GetCurrentSectionOfView(pane) == section &&
      circuit->GetSectionPageIndex(section, pane) == page)
    return;
  circuit->SetCurrentSectionOfView(pane, section);
  bool schematic = windowKind == 1;
  bool initialPageInstance = circuit->ShowsMacroInstance() &&
                             circuit->instances[circuit->ShownInstance()].kind == kInstanceInitialPage;
  if (schematic && !initialPageInstance) circuit->ReleaseTextPage(section, page);
  int current = circuit->GetCurrentSectionOfView(pane);
  if (CircuitSection* s = circuit->GetSection(current)) {
    if (s->ValidPage(page)) s->CurrentPage[pane] = page;
    if (schematic) circuit->RememberPage(current, page);
  }
  Host().LayoutPanes();
  Host().RepaintTabBars(pane);
  if (schematic) Host().UpdatePaneScrollBars(pane);
  Host().InvalidatePane(pane);
  CircuitPage* shown = circuit->GetPage(current, page);
  if (shown && IsTextPageType(shown->Type) && shown->textWindow) shown->textWindow->Focus();
}

void CCirView::SelectPage(int section, int page) {
  if (section < 0 || section >= circuit->GetSectionCount()) return;
  if (page < 0 || page >= circuit->GetPageCount(section)) return;
  int showing = 0;
  if (FindPaneShowing(section, page, &showing)) {
    currentPane = showing;
    return;
  }
  int pane = GetFocusPane();
  if (windowKind == 1) circuit->ReleaseTextPage(section, page);
  circuit->SetCurrentSectionOfView(pane, section);
  if (CircuitSection* s = circuit->GetSection(section)) s->CurrentPage[pane] = page;
  Host().ScrollTabToVisible(pane, page);
  Host().LayoutPanes();
  Host().RepaintTabBars(pane);
  Host().InvalidatePane(pane);
}

void CCirView::ScrollToItem(int pane, const void* item) {
  if (pane < 0 || pane >= kPaneCount) return;
  scrollTarget = {pane, item};
  Host().ScrollToItem(pane, item);
}

void CCirView::Repaint() {
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (IsPaneVisible(pane)) Host().InvalidatePane(pane);
}

void CCirView::RefreshView(int hints) { Host().RefreshView(hints); }

int CCirView::FindFocusedTextPage(int* section, int* page) const {
  *section = *page = -1;
  for (int s = 0; s < circuit->GetSectionCount(); ++s) {
    CircuitSection* record = circuit->GetSection(s);
    if (record->Type == kSectionPlaceholder) continue;
    for (int p = 0; p < record->pageCount; ++p) {
      CTxtEdit* window = record->pages[p].textWindow;
      if (window && window->HasFocus()) {
        *section = s;
        *page = p;
        return 1;
      }
    }
  }
  return 0;
}

CircuitPage* CCirView::GetFocusedTextPage() const {
  int section = -1, page = -1;
  if (!FindFocusedTextPage(&section, &page)) return nullptr;
  return circuit->GetPage(section, page);
}

CTxtEdit* GetViewTextWindow(const CCirView* view) {
  if (!view) return nullptr;
  CircuitPage* page = view->GetFocusedTextPage();
  return page ? page->textWindow : nullptr;
}

std::string CircuitLevelTitle(const std::string& title, const char* instanceName, const char* sourceName,
                              int sectionCount, const char* sectionName) {
  std::string text = title + " [" + (instanceName ? instanceName : "") + "] (" + (sourceName ? sourceName : "");
  if (sectionCount >= 2) text += std::string(":") + (sectionName ? sectionName : "");
  return text + ")";
}

std::string CCirView::LevelTitle(const std::string& documentTitle) const {
  if (level <= 1 || !circuit || level >= circuit->instanceCount || !circuit->instances) return documentTitle;
  const MacroInstance& instance = circuit->instances[level];
  const char* section = nullptr;
  if (instance.sections && instance.shownSection >= 0 && instance.shownSection < instance.sectionCount)
    section = instance.sections[instance.shownSection].Name;
  return CircuitLevelTitle(documentTitle, instance.name, GetSourceName(instance.sourceIndex), instance.sectionCount,
                           section);
}

}  // namespace orvx
