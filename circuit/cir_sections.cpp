// Sections and pages as seen by the active view: the current section and
// page of each pane, remembered pages and the lookups.
#include <cstring>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/drawing_item.h"
#include "core/source_names/source_names.h"

namespace orvx {

int CCirThread::ShownInstance() const { return view ? view->level : 1; }

bool CCirThread::ShowsMacroInstance() const {
  int level = ShownInstance();
  return level != 1 && instanceCount > 0 && level >= 0 && level < instanceCount;
}

bool CCirThread::IsMacroChainFlagged(int instance, bool ownOnly) const {
  // Each step goes to the instance of the part that made the present one; the
  // step count bounds a chain that a damaged owner link turns into a loop.
  for (int steps = 0; steps <= instanceCount && instance >= 2 && instance < instanceCount; ++steps) {
    const MacroInstance& record = instances[instance];
    if (record.protectedMark || GetSourceFlag(record.sourceIndex) == 1) return true;
    if (ownOnly || !record.owner) return false;
    instance = record.owner->place.macroInstance;
  }
  return false;
}

int CCirThread::OutermostProtectedInstance(int instance) const {
  int outermost = 0;
  for (int steps = 0; steps <= instanceCount && instance >= 2 && instance < instanceCount; ++steps) {
    const MacroInstance& record = instances[instance];
    if (IsMacroChainFlagged(instance, true)) outermost = instance;
    if (!record.owner) break;
    instance = record.owner->place.macroInstance;
  }
  return outermost;
}

CircuitSection* CCirThread::GetSectionsOf(int instance, int* count) const {
  if (instance != 1 && instanceCount > 0 && instance >= 0 && instance < instanceCount) {
    if (count) *count = instances[instance].sectionCount;
    return instances[instance].sections;
  }
  if (count) *count = sectionCount;
  return sections;
}

CircuitSection* CCirThread::GetSections(int* count) const { return GetSectionsOf(ShownInstance(), count); }

CircuitSection* CCirThread::GetSection(int section) const {
  int count = 0;
  CircuitSection* array = GetSections(&count);
  return (section >= 0 && section < count) ? &array[section] : nullptr;
}

CircuitPage* CCirThread::GetSectionPagesOf(int instance, int section, int* count) const {
  int n = 0;
  CircuitSection* array = GetSectionsOf(instance, &n);
  if (section < 0 || section >= n) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = array[section].pageCount;
  return array[section].pages;
}

CircuitPage* CCirThread::GetSectionPages(int section, int* count) const {
  return GetSectionPagesOf(ShownInstance(), section, count);
}

CircuitPage* CCirThread::GetPage(int section, int page) const {
  int count = 0;
  CircuitPage* pages = GetSectionPages(section, &count);
  return (page >= 0 && page < count) ? &pages[page] : nullptr;
}

int CCirThread::GetSectionCount() const {
  int count = 0;
  GetSections(&count);
  return count;
}

int CCirThread::GetPageCount(int section) const {
  int count = 0;
  GetSectionPages(section, &count);
  return count;
}

const char* CCirThread::GetSectionName(int section) const {
  CircuitSection* s = GetSection(section);
  return (s && s->Name) ? s->Name : "";
}

int CCirThread::IsSectionEnabled(int section) const {
  CircuitSection* s = GetSection(section);
  return s ? s->Enable : 0;
}

int CCirThread::CountSchematicPages(int section) const {
  int count = 0, n = 0;
  CircuitPage* pages = GetSectionPages(section, &n);
  for (int i = 0; i < n; ++i) count += pages[i].Type == kPageSchematic;
  return count;
}

int CCirThread::CountTextPages(int section) const {
  int count = 0, n = 0;
  CircuitPage* pages = GetSectionPages(section, &n);
  for (int i = 0; i < n; ++i) count += pages[i].Type == kPageText;
  return count;
}

int CCirThread::GetCurrentPane() const {
  if (!view) return 0;
  int pane = view->currentPane;
  return (pane >= 0 && pane < kPaneCount) ? pane : 0;
}

bool CCirThread::HasMultipleSections() const {
  const CircuitEnvironment& env = CircuitServices::Environment();
  if (env.analysisRunning && !env.dynamicMode) return false;
  if (documentKind == kDocSpiceText) return false;
  return GetSectionCount() > 1;
}

int CCirThread::GetCurrentSectionOfView(int pane) const {
  if (ShowsMacroInstance()) return instances[ShownInstance()].shownSection;
  if (documentKind == kDocSpiceText) return 0;
  if (HasMultipleSections() && pane >= 0 && pane < kPaneCount) return currentSection[pane];
  return GetActiveSectionIndex();
}

CircuitSection* CCirThread::GetCurrentSectionRecordOfView(int pane) const {
  return GetSection(GetCurrentSectionOfView(pane));
}

int CCirThread::GetCurrentPageIndexOfView(int pane) const {
  CircuitSection* s = GetCurrentSectionRecordOfView(pane);
  if (!s || pane < 0 || pane >= kPaneCount) return -1;
  return s->CurrentPage[pane];
}

CircuitPage* CCirThread::GetCurrentPageOfView(int pane) const {
  return GetPage(GetCurrentSectionOfView(pane), GetCurrentPageIndexOfView(pane));
}

int CCirThread::GetCurrentPageTypeOfView(int pane) const {
  CircuitPage* page = GetCurrentPageOfView(pane);
  return page ? page->Type : -1;
}

int CCirThread::GetSectionPageIndex(int section, int pane) const {
  CircuitSection* s = GetSection(section);
  if (!s || pane < 0 || pane >= kPaneCount) return -1;
  return s->CurrentPage[pane];
}

void CCirThread::SetSectionPageIndex(int pane, int section, int page) {
  CircuitSection* s = GetSection(section);
  if (s && pane >= 0 && pane < kPaneCount && s->ValidPage(page)) s->CurrentPage[pane] = page;
}

int CCirThread::SetCurrentSectionOfView(int pane, int section) {
  if (ShowsMacroInstance()) return 0;
  if (section < 0 || section >= GetSectionCount() || pane < 0 || pane >= kPaneCount) return 0;
  int changed = 0;
  if (HasMultipleSections()) {
    changed = currentSection[pane] != section;
    currentSection[pane] = section;
  }
  activeSection = section;
  return changed;
}

void CCirThread::GetPageRef(PageRef* ref) const {
  ref->pane = GetCurrentPane();
  ref->section = GetCurrentSectionOfView(ref->pane);
  ref->pageIndex = GetCurrentPageIndexOfView(ref->pane);
  ref->page = GetPage(ref->section, ref->pageIndex);
}

int CCirThread::IsSectionInView(int section) const {
  if (HasMultipleSections()) return 1;
  CircuitSection* s = GetSection(section);
  return (s && s->Type == kSectionMain) ? 1 : 0;
}

int CCirThread::GetActiveSectionIndexOf(int instance) const {
  int count = 0;
  CircuitSection* array = GetSectionsOf(instance, &count);
  bool topLevel = array == sections;
  if (topLevel && activeSection != -1 && activeSection >= 0 && activeSection < count) return activeSection;
  for (int i = 0; i < count; ++i)
    if (array[i].Type == kSectionMain) return i;
  return -1;
}

CircuitSection* CCirThread::GetActiveSectionOf(int instance) const {
  int count = 0;
  CircuitSection* array = GetSectionsOf(instance, &count);
  int index = GetActiveSectionIndexOf(instance);
  if (index >= 0) return &array[index];
  return count > 0 ? array : nullptr;
}

int CCirThread::GetActiveSectionIndex() const { return GetActiveSectionIndexOf(ShownInstance()); }
CircuitSection* CCirThread::GetActiveSectionRecord() const { return GetActiveSectionOf(ShownInstance()); }

int CCirThread::GetCurrentSchematicPage(int section) const {
  CircuitSection* s = GetSection(section);
  if (!s) return -1;
  if (s->ValidPage(s->schematicPage) && s->pages[s->schematicPage].Type == kPageSchematic)
    return s->schematicPage;
  return FindFirstSchematicPage(section);
}

int CCirThread::GetCurrentTextPage(int section) const {
  CircuitSection* s = GetSection(section);
  if (!s) return -1;
  if (s->ValidPage(s->textPage) && IsTextPageType(s->pages[s->textPage].Type)) return s->textPage;
  return FindTextPageIndex(section);
}

void CCirThread::RememberPage(int section, int page) {
  CircuitSection* s = GetSection(section);
  if (!s || page < 0 || !s->ValidPage(page)) return;
  if (IsTextPageType(s->pages[page].Type))
    s->textPage = page;
  else
    s->schematicPage = page;
}

void CCirThread::RememberCurrentPage(int section) {
  RememberPage(section, GetSectionPageIndex(section, GetCurrentPane()));
}

void CCirThread::RepairRememberedPage(int section, std::int32_t* slot, int wantedKind) {
  CircuitSection* s = GetSection(section);
  if (!s || !slot) return;
  if (*slot < 0 || *slot >= s->pageCount) *slot = 0;
  auto fits = [&](int page) {
    if (!s->ValidPage(page)) return false;
    int type = s->pages[page].Type;
    return wantedKind == 0 ? type == kPageSchematic : IsTextPageType(type);
  };
  if (fits(*slot)) return;
  int current = s->CurrentPage[GetCurrentPane()];
  if (fits(current)) {
    *slot = current;
    return;
  }
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (fits(s->CurrentPage[pane])) {
      *slot = s->CurrentPage[pane];
      return;
    }
  for (int page = 0; page < s->pageCount; ++page)
    if (fits(page)) {
      *slot = page;
      return;
    }
}

void CCirThread::ReleaseTextPage(int section, int page) {
  CircuitPage* p = GetPage(section, page);
  if (!p || !IsTextPageType(p->Type)) return;
  CircuitSection* s = GetSection(section);
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (GetCurrentSectionOfView(pane) == section && s->CurrentPage[pane] == page) {
      s->CurrentPage[pane] = FindFirstSchematicPage(section);
      if (view && view->host) view->host->InvalidatePaneTabBars(pane);
    }
}

CTxtEdit* CCirThread::GetShownTextWindow() const {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (view && !view->IsPaneVisible(pane)) continue;
    if (!view && pane >= paneCount) continue;
    CircuitPage* page = GetCurrentPageOfView(pane);
    if (page && IsTextPageType(page->Type)) return page->textWindow;
  }
  return nullptr;
}

namespace {
int FindFirstOfType(const CircuitSection* s, int type) {
  if (!s) return -1;
  if (s->Enable)
    for (int i = 0; i < s->pageCount; ++i)
      if (s->pages[i].Enable && s->pages[i].Type == type) return i;
  for (int i = 0; i < s->pageCount; ++i)
    if (s->pages[i].Type == type) return i;
  return -1;
}

int FindTextPageNamed(const CircuitSection* s, const char* name) {
  if (!s) return -1;
  for (int i = 0; i < s->pageCount; ++i)
    if (s->pages[i].Type == kPageText && std::strcmp(s->pages[i].GetName(), name) == 0) return i;
  return -1;
}
}  // namespace

int CCirThread::FindFirstSchematicPage(int section) const {
  return FindFirstOfType(GetSection(section), kPageSchematic);
}

int CCirThread::FindTextPageIndex(int section) const {
  if (documentKind == kDocSpiceText) return 0;
  return FindFirstOfType(GetSection(section), kPageText);
}

int CCirThread::FindInfoPage(int instance, int section) const {
  int count = 0;
  CircuitPage* pages = GetSectionPagesOf(instance, section, &count);
  for (int i = 0; i < count; ++i)
    if (pages[i].Type == kPageInfo) return i;
  return -1;
}

int CCirThread::FindTextPageByName(int section, const char* name) const {
  if (documentKind == kDocSpiceText) return 0;
  return FindTextPageNamed(GetSection(section), name);
}

int CCirThread::FindTextPage(int section) const {
  CircuitSection* s = GetSection(section);
  if (!s || s->pageCount == 0) return -1;
  int page = FindTextPageNamed(s, "Text");
  return page >= 0 ? page : FindTextPageIndex(section);
}

int CCirThread::FindModelsPage(int section) const {
  int page = FindTextPageNamed(GetSection(section), "Models");
  return page >= 0 ? page : FindTextPage(section);
}

int CCirThread::FindSubcktPage(int section) const {
  int page = FindTextPageNamed(GetSection(section), "Subckt");
  return page >= 0 ? page : FindModelsPage(section);
}

CTxtEdit* CCirThread::GetTextPageWindow(int section) const {
  CircuitPage* page = GetPage(section, FindTextPage(section));
  return page ? page->textWindow : nullptr;
}

int CCirThread::FindSectionByName(const char* name, int all) const {
  for (int i = 0; i < sectionCount; ++i) {
    if (!all && sections[i].Type == kSectionMain) continue;
    if (EqualNoCase(sections[i].Name, name)) return i;
  }
  return -1;
}

bool CCirThread::SectionNameExists(const char* name) const { return FindSectionByName(name, 1) >= 0; }

int CCirThread::FindFirstVisibleSection() const {
  for (int i = 0; i < sectionCount; ++i)
    if (!sections[i].Hidden) return i;
  return -1;
}

int CCirThread::FindFirstMainSection() const {
  for (int i = 0; i < sectionCount; ++i)
    if (sections[i].Type == kSectionMain) return i;
  return -1;
}

int CCirThread::FindFirstMainSectionOfView() const {
  int count = 0;
  CircuitSection* array = GetSections(&count);
  for (int i = 0; i < count; ++i)
    if (array[i].Type == kSectionMain) return i;
  return -1;
}

}  // namespace orvx
