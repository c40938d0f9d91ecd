#include "circuit/cir_view.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "core/demo/demo_state.h"
#include "core/files/file_system.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"

namespace orvx {

namespace {
ICircuitViewHost g_quiet_host;

// Holds the demonstration player off while the window changes levels.
struct DemoBusyScope {
  DemoBusyScope() { EnterDemoBusy(); }
  ~DemoBusyScope() { LeaveDemoBusy(); }
  DemoBusyScope(const DemoBusyScope&) = delete;
  DemoBusyScope& operator=(const DemoBusyScope&) = delete;
};

bool IsFileOnDisk(const char* path) { return path && *path && FileAccess(path, 0) == 0; }

// Asks for the password of the instance's file; true when it matches the
// one its file was opened with.
bool UnlockInstance(MacroInstance& instance) {
  const char* file = GetSourceName(instance.sourceIndex);
  std::string answer;
  const auto& prompt = CircuitServices::Environment().promptFilePassword;
  const int confirmed = prompt ? prompt(file, &answer) : 0;
  ScrambledText stored;
  GetSourcePassword(stored, instance.sourceIndex);
  if (confirmed == 1 && !answer.empty() && ScrambledText(answer.c_str()).Equals(stored)) {
    instance.unlocked = 1;
    return true;
  }
  if (confirmed == 1) ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), kErrPasswordRefused, file);
  return false;
}

// The views that borrow a run's instance table, with the thread that lent
// it (the window's).
struct Lender {
  CCirView* view;
  std::thread::id thread;
};
std::mutex g_lent_mutex;
std::vector<Lender>& LentViews() {
  static std::vector<Lender> views;
  return views;
}

// How often each context has let go of its levels (under g_lent_mutex).
std::unordered_map<const CCirThread*, unsigned>& ReleaseCounts() {
  // Never freed: contexts made before it may still go at exit.
  static auto* counts = new std::unordered_map<const CCirThread*, unsigned>;
  return *counts;
}
std::atomic<LevelReleaseListener> g_release_listener{nullptr};

}  // namespace

unsigned LevelReleaseCount(const CCirThread* context) {
  std::lock_guard lock(g_lent_mutex);
  const auto found = ReleaseCounts().find(context);
  return found == ReleaseCounts().end() ? 0 : found->second;
}

void ForgetLevelReleases(const CCirThread& context) {
  std::lock_guard lock(g_lent_mutex);
  ReleaseCounts().erase(&context);
}

void SetLevelReleaseListener(LevelReleaseListener listener) {
  g_release_listener.store(listener, std::memory_order_release);
}

CCirView::CCirView(CCirThread* circuitIn, int kindIn) : circuit(circuitIn), windowKind(kindIn) {}

CCirView::~CCirView() {
  if (!levelSource_) return;
  level = 1;
  ReturnLentTable();
}

void CCirView::ReturnLentTable() {
  if (!levelSource_) return;
  if (circuit) {
    circuit->instances = ownInstances_;
    circuit->instanceCount = ownInstanceCount_;
  }
  ownInstances_ = nullptr;
  ownInstanceCount_ = 0;
  levelSource_ = nullptr;
  std::lock_guard lock(g_lent_mutex);
  std::erase_if(LentViews(), [this](const Lender& l) { return l.view == this; });
}

bool CCirView::ShowSourceLevel(CCirThread* source, int newLevel) {
  if (!circuit || !source) return false;
  if (source == circuit) return ShowLevel(newLevel, 1);
  if (levelSource_ != source) {
    if (level != 1 && !ShowLevel(1, 1)) return false;
    ReturnLentTable();
    if (newLevel <= 1 || newLevel >= source->instanceCount || !source->instances) return false;
    ownInstances_ = circuit->instances;
    ownInstanceCount_ = circuit->instanceCount;
    circuit->instances = source->instances;
    circuit->instanceCount = source->instanceCount;
    levelSource_ = source;
    std::lock_guard lock(g_lent_mutex);
    LentViews().push_back({this, std::this_thread::get_id()});
  }
  if (ShowLevel(newLevel, 1)) return true;
  if (level == 1) ReturnLentTable();
  return false;
}

int CCirView::ParentLevel() const {
  if (!circuit || level <= 1 || level >= circuit->instanceCount || !circuit->instances) return 0;
  const DrawingItem* owner = circuit->instances[level].owner;
  const int parent = owner ? owner->place.macroInstance : 1;
  return parent >= 1 && parent < level ? parent : 1;
}

int FindInstanceOwnedBy(const CCirThread& circuit, const void* owner) {
  if (!owner || !circuit.instances) return 0;
  for (int i = 2; i < circuit.instanceCount; ++i)
    if (circuit.instances[i].owner == owner) return i;
  return 0;
}

void ReleaseLentLevels(const CCirThread& context) {
  std::vector<Lender> hit;
  {
    std::lock_guard lock(g_lent_mutex);
    ++ReleaseCounts()[&context];
    for (const Lender& l : LentViews())
      if (l.view->levelSource_ == &context || l.view->circuit == &context) hit.push_back(l);
  }
  for (const Lender& l : hit) {
    CCirView& view = *l.view;
    if (l.thread == std::this_thread::get_id() && view.level != 1) view.ShowLevel(1, 1);
    view.level = 1;
    view.ReturnLentTable();
  }
  if (const LevelReleaseListener listener = g_release_listener.load(std::memory_order_acquire)) listener(&context);
}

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
  Host().InvalidatePaneTabBars(pane);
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
  Host().ScrollPageTabs(pane, page);
  Host().LayoutPanes();
  Host().InvalidatePaneTabBars(pane);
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

bool CCirView::ShowLevel(int newLevel, int keepPictures) {
  if (!circuit || newLevel < 1 || newLevel == level) return false;
  // An instance that does not exist (any more) is not shown.
  if (newLevel > 1 && (newLevel >= circuit->instanceCount || !circuit->instances)) return false;
  if (windowKind == 1) Host().CancelTracking();
  if (newLevel > 1) {
    MacroInstance& instance = circuit->instances[newLevel];
    const bool textShown = instance.kind == kInstanceInitialPage && instance.textContext;
    if (circuit->IsMacroChainFlagged(newLevel, true) && !instance.unlocked && !textShown &&
        !UnlockInstance(instance))
      return false;
  }
  Host().FocusView();
  DemoBusyScope busy;
  const bool schematicDocument = circuit->documentKind == kDocSchematic;

  // The editors of the instance being left go with it.
  if (level >= 2 && level < circuit->instanceCount && circuit->instances) {
    MacroInstance& left = circuit->instances[level];
    if (left.sections && left.shownSection >= 0 && left.shownSection < left.sectionCount) {
      CircuitSection& section = left.sections[left.shownSection];
      for (int p = 0; p < section.pageCount; ++p) {
        CircuitPage& page = section.pages[p];
        if (!IsTextPageType(page.Type) || !page.textWindow) continue;
        Host().ShowPageEditor(page, false);
        page.textWindow->DestroyWindow();
      }
    }
  }

  level = newLevel;
  const std::string documentTitle = circuit->document ? circuit->document->title : std::string();
  Host().SetViewTitle(LevelTitle(documentTitle));
  if (schematicDocument && keepPictures == 0) Host().ReloadPictures();

  if (level >= 2) {
    MacroInstance& instance = circuit->instances[level];
    const bool subcircuit = instance.kind == kInstanceInitialPage;
    const char* source = GetSourceName(instance.sourceIndex);
    const bool onDisk = IsFileOnDisk(source);
    if (subcircuit && !instance.textContext && !onDisk)
      instance.textContext = Host().NewInstanceTextDocument(level, source);
    const int sectionIndex = instance.shownSection;
    for (int p = 0; p < circuit->GetPageCount(sectionIndex); ++p) {
      CircuitPage* page = circuit->GetPage(sectionIndex, p);
      if (!page || !IsTextPageType(page->Type)) continue;
      if (!page->textWindow || !page->textWindow->IsCreated()) circuit->OpenTextPageWindow(sectionIndex, p);
      if (!page->textWindow) continue;
      if (page->savedText) {
        page->textWindow->SetText(page->savedText);
      } else if (page->pageData) {
        page->textWindow->SetText(page->pageData);
      } else if (subcircuit && page->Type == kPageText) {
        // An open document of the file shows what it holds now; a file no
        // document holds, or text of no file, is read again from where the
        // run found the definition.
        std::string text;
        if (!onDisk || !Services::Pages().GetOpenPageText(source, text)) {
          text.clear();
          Host().ReloadInstanceText(level, &text);
        }
        page->textWindow->SetText(text);
        // The level shows the definition; it is edited where it stands.
        page->textWindow->SetReadOnly(true);
      }
      const CircuitSection* section = circuit->GetSection(sectionIndex);
      if (section && section->textPage == p) page->textWindow->ScrollToLine(instance.firstLine);
      Host().ShowPageEditor(*page, true);
    }
    Host().RebuildDefinitionListing();
    if (subcircuit) currentPane = 0;
  }

  if (schematicDocument) {
    const int focus = GetFocusPane();
    const int sectionIndex = circuit->GetCurrentSectionOfView(focus);
    if (CircuitSection* section = circuit->GetSection(sectionIndex)) {
      if (!section->ValidPage(section->textPage)) section->textPage = std::max(0, circuit->FindTextPageIndex(sectionIndex));
      if (!section->ValidPage(section->schematicPage))
        section->schematicPage = std::max(0, circuit->FindFirstSchematicPage(sectionIndex));
    }
    for (int p = 0; p < kPaneCount; ++p) Host().UpdatePaneScrollBars(p);
    currentPane = focus;
  }

  // The circuit's own editors show only at its own level.
  for (int s = 0; s < circuit->sectionCount; ++s)
    for (int p = 0; p < circuit->sections[s].pageCount; ++p) {
      CircuitPage& page = circuit->sections[s].pages[p];
      if (IsTextPageType(page.Type) && page.textWindow) Host().ShowPageEditor(page, level == 1);
    }

  Host().LayoutPanes();
  Repaint();
  // Back at the top, a borrowed instance table goes back to its context.
  if (level == 1) ReturnLentTable();
  return true;
}

}  // namespace orvx
