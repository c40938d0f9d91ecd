#include "circuit/page_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/tab_bar_geometry.h"
#include "core/report/report_message.h"
#include "core/resources/command_strings.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/small_dialogs.h"

namespace orvx {
namespace {

constexpr int kIdYes = 6;
constexpr int kIdOk = 1;
constexpr unsigned kStyleYesNoQuestion = 4 | 32;

// Where the two rename dialogs were last placed.
POINT g_pageRenamePosition{};
POINT g_sectionRenamePosition{};

bool AskYesNo(int message, const char* name) {
  std::string text = Services::Strings().GetString(message);
  if (text.empty()) text = "Delete %s?";
  const ReportArg args[] = {ReportArg(name ? name : "")};
  return Services::Questions().Ask({}, FormatReportText(text.c_str(), args), kStyleYesNoQuestion) == kIdYes;
}

// The main menu's text of a command without its mnemonic and shortcut.
std::string MenuLabel(int command, const char* fallback) {
  std::string text(CommandMenuString(command));
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  while (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
  return text.empty() ? fallback : text;
}

// A snapshot for a command; forgets it again (without undoing) when the
// command ends up changing nothing.
class UndoStep {
 public:
  // No snapshot without a label.
  UndoStep(CCirThread& circuit, const char* label) : doc_(label ? circuit.document : nullptr) {
    if (!doc_) return;
    before_ = doc_->CurrentUndoRecord();
    doc_->SaveUndo(label);
  }
  void Drop() {
    if (doc_ && doc_->CurrentUndoRecord() != before_) doc_->DropLastUndo(0);
  }

 private:
  CCirDoc* doc_;
  const void* before_ = nullptr;
};

bool TopLevel(const PlaceRecord& place) { return place.macroInstance == 1; }

template <typename Fn>
void ForEachPlace(CCirThread& c, Fn fn) {
  for (CNode* n = c.items.head; n; n = n->next) fn(static_cast<DrawingItem*>(n)->place);
  for (CNode* n = c.gridTexts.head; n; n = n->next) fn(static_cast<GridTextItem*>(n)->place);
}

bool AnythingOn(CCirThread& c, int section, int page) {
  bool found = false;
  ForEachPlace(c, [&](PlaceRecord& place) {
    if (TopLevel(place) && place.section == section && (page < 0 || place.page == page)) found = true;
  });
  return found;
}

void Refresh(CCirThread& c, int hints) {
  if (c.view) c.view->RefreshView(hints);
}

void TellEdit(CCirThread& c) {
  if (c.document) c.document->DocumentChanged();
}

// The index a page index becomes when page p of the section goes: later
// pages move down, and one that showed p shows the page that moved into
// its place, or the new last page when p was the last.
int AfterPageDeletion(int k, int p, int count) {
  if (k < p) return k;
  if (k > p || p == count - 1) return k - 1;
  return k;
}

template <typename T>
void Rotate(T* array, int from, int to) {
  if (from == to) return;
  alignas(T) unsigned char held[sizeof(T)];
  std::memcpy(held, &array[from], sizeof(T));
  if (from < to)
    std::memmove(static_cast<void*>(&array[from]), static_cast<void*>(&array[from + 1]),
                 sizeof(T) * static_cast<std::size_t>(to - from));
  else
    std::memmove(static_cast<void*>(&array[to + 1]), static_cast<void*>(&array[to]),
                 sizeof(T) * static_cast<std::size_t>(from - to));
  std::memcpy(static_cast<void*>(&array[to]), held, sizeof(T));
}

std::string CutName(const std::string& name) {
  return name.size() > static_cast<std::size_t>(kMaxTabNameLength) ? name.substr(0, kMaxTabNameLength) : name;
}

bool StoreName(char** holder, const std::string& name) {
  char* copy = str_dup(CutName(name).c_str());
  if (!copy) return false;
  str_free(holder);
  *holder = copy;
  return true;
}

}  // namespace

bool PageCommandsAllowed(const CCirThread& circuit) {
  return circuit.documentKind == kDocSchematic && !circuit.ShowsMacroInstance() && circuit.sectionCount > 0;
}

std::string NewMacroSectionName(const CCirThread& circuit) {
  for (int n = 1;; ++n) {
    std::string name = "Macro " + std::to_string(n);
    if (!circuit.SectionNameExists(name.c_str())) return name;
  }
}

// ---- adding a Macro section --------------------------------------------------

int CCirThread::InsertMacroSection(int position, const char* name, bool command) {
  if (documentKind != kDocSchematic) return -1;
  const int old = sectionCount;
  if (position < 0 || position > old) return -1;
  const int pane = view ? view->GetFocusPane() : 0;
  std::string given = name ? std::string(name) : NewMacroSectionName(*this);
  UndoStep undo(*this, command ? "Add Macro Section" : nullptr);
  // The section is made whole at the end of the array first, so that a
  // failure part way takes it away again and leaves the structure as it was.
  if (SetSectionCount(old + 1)) {
    undo.Drop();
    return -1;
  }
  CircuitSection& made = sections[old];
  made.Type = kSectionMacro;
  made.Enable = 1;
  const bool named = StoreName(&made.Name, given);
  const bool paged = named && AddPage(old, kPageSchematic, "Main", false) == 0 &&
                     AddPage(old, kPageText, "Text", false) == 1 &&
                     AddPage(old, kPageText, "Models", false) == 2;
  if (!paged) {
    sections[old].Free();
    sections[old].Zero();
    SetSectionCount(old);
    undo.Drop();
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return -1;
  }
  for (int p = 0; p < kPaneCount; ++p) {
    made.CurrentPage[p] = 0;
    made.FirstTab[p] = 0;
  }
  made.schematicPage = 0;
  made.textPage = 1;
  Rotate(sections, old, position);
  if (position < old) {
    ForEachPlace(*this, [&](PlaceRecord& place) {
      if (TopLevel(place) && place.section >= position) ++place.section;
    });
    // Panes keep showing the section they showed.
    for (int p = 0; p < kPaneCount; ++p)
      if (currentSection[p] >= position) ++currentSection[p];
    if (activeSection >= position) ++activeSection;
  }
  if (command) {
    if (view) view->currentPane = pane;
    const bool running =
        CircuitServices::Environment().analysisRunning && !CircuitServices::Environment().dynamicMode;
    if (!running && HasMultipleSections()) currentSection[pane] = position;
    activeSection = position;
  }
  // The section bar of the current pane brings the new tab into view.
  const int current = view ? view->currentPane : 0;
  if (current >= 0 && current < kPaneCount)
    firstSectionTab[current] = std::min(firstSectionTab[current], position);
  TellEdit(*this);
  if (view && view->host) view->host->LayoutPanes();
  InvalidateTabBars();
  Refresh(*this, kHintPageAdded);
  return position;
}

// ---- deleting ------------------------------------------------------------------

int CCirThread::DeletePage(int section, int page) {
  if (documentKind != kDocSchematic || section < 0 || section >= sectionCount) return 0;
  CircuitSection& s = sections[section];
  if (!s.ValidPage(page) || s.pageCount < 2) return 0;
  if (AnythingOn(*this, section, page) && !AskYesNo(kMsgDeletePageWithItems, s.pages[page].GetName()))
    return 0;
  for (CNode* n = items.head; n;) {
    auto* item = static_cast<DrawingItem*>(n);
    n = n->next;
    if (TopLevel(item->place) && item->place.section == section && item->place.page == page) DeleteItem(item);
  }
  for (CNode* n = gridTexts.head; n;) {
    auto* text = static_cast<GridTextItem*>(n);
    n = n->next;
    if (TopLevel(text->place) && text->place.section == section && text->place.page == page)
      DeleteGridText(text);
  }
  ForEachPlace(*this, [&](PlaceRecord& place) {
    if (TopLevel(place) && place.section == section && place.page > page) --place.page;
  });
  const int count = s.pageCount;
  s.pages[page].Free();
  std::memmove(static_cast<void*>(&s.pages[page]), static_cast<void*>(&s.pages[page + 1]),
               sizeof(CircuitPage) * static_cast<std::size_t>(count - page - 1));
  s.pages[count - 1].Construct();
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const int k = AfterPageDeletion(s.CurrentPage[pane], page, count);
    if (k != s.CurrentPage[pane] && k >= 0) {
      ReleaseTextPage(section, k);
      s.CurrentPage[pane] = k;
    }
    s.FirstTab[pane] = std::max(0, AfterPageDeletion(s.FirstTab[pane], page, count));
  }
  s.schematicPage = std::max(0, AfterPageDeletion(s.schematicPage, page, count));
  s.textPage = std::max(0, AfterPageDeletion(s.textPage, page, count));
  SetPageCount(section, count - 1);
  return 1;
}

int CCirThread::DeleteSection(int section) {
  if (documentKind != kDocSchematic || section < 0 || section >= sectionCount) return 0;
  // The Main section is the circuit itself.
  if (sections[section].Type == kSectionMain) return 0;
  if (AnythingOn(*this, section, -1) && !AskYesNo(kMsgDeleteSectionWithItems, sections[section].Name))
    return 0;
  const bool several = HasMultipleSections();
  DeleteSectionItems(section);
  ForEachPlace(*this, [&](PlaceRecord& place) {
    if (TopLevel(place) && place.section > section) --place.section;
  });
  const int count = sectionCount;
  ClearSectionDefinitions(section);
  sections[section].Free();
  std::memmove(static_cast<void*>(&sections[section]), static_cast<void*>(&sections[section + 1]),
               sizeof(CircuitSection) * static_cast<std::size_t>(count - section - 1));
  sections[count - 1].Zero();
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const int j = several ? currentSection[pane] : activeSection;
    if (j > 0 && j >= section) {
      if (several) currentSection[pane] = j - 1;
      activeSection = j - 1;
    }
  }
  if (activeSection > section) --activeSection;
  SetSectionCount(count - 1);
  if (activeSection >= sectionCount) activeSection = sectionCount - 1;
  return 1;
}

int DeleteTabFromBar(CCirThread& circuit, bool pageBar, int section, int tab) {
  if (!PageCommandsAllowed(circuit)) return 0;
  UndoStep undo(circuit, pageBar ? MenuLabel(kCmdDeletePage, "Delete Page").c_str() : "Delete Section");
  const int deleted = pageBar ? circuit.DeletePage(section, tab) : circuit.DeleteSection(tab);
  if (!deleted) {
    undo.Drop();
    return 0;
  }
  AfterPageEdit(circuit);
  Refresh(circuit, kHintPagesChanged);
  return 1;
}

void AfterPageEdit(CCirThread& circuit) {
  TellEdit(circuit);
  if (CCirView* v = circuit.view; v && v->host) v->host->LayoutPanes();
  if (circuit.view && circuit.sectionCount > 0) {
    CircuitPage* page = circuit.GetCurrentPage();
    if (page && IsTextPageType(page->Type) && page->textWindow) page->textWindow->Focus();
  }
  circuit.UpDateTheNodes(true, false, 1, -1);
  if (circuit.view) circuit.view->Repaint();
}

std::vector<DeletePageEntry> DeletePageEntries(const CCirThread& circuit) {
  std::vector<DeletePageEntry> entries;
  const bool several = circuit.HasMultipleSections();
  for (int s = 0; s < circuit.GetSectionCount(); ++s) {
    const int count = circuit.GetPageCount(s);
    if (count < 2) continue;
    const int schematic = circuit.CountSchematicPages(s);
    int texts = 0;
    for (int p = 0; p < count; ++p) texts += circuit.GetPage(s, p)->Type == kPageText ? 1 : 0;
    const char* sectionName = circuit.GetSectionName(s);
    for (int p = 0; p < count; ++p) {
      const CircuitPage* page = circuit.GetPage(s, p);
      if (page->Type == kPageSchematic && schematic == 1) continue;
      if (page->Type == kPageText && texts == 1) continue;
      DeletePageEntry e;
      e.text =
          several ? std::string(sectionName ? sectionName : "") + ":" + page->GetName() : page->GetName();
      e.section = s;
      e.page = p;
      entries.push_back(e);
    }
  }
  return entries;
}

int CheckDeletePageChoice(const CCirThread& circuit, const std::vector<DeletePageEntry>& chosen) {
  for (int s = 0; s < circuit.GetSectionCount(); ++s) {
    int all = 0, schematic = 0, text = 0;
    for (const DeletePageEntry& e : chosen) {
      if (e.section != s) continue;
      const CircuitPage* page = circuit.GetPage(s, e.page);
      if (!page) continue;
      ++all;
      schematic += page->Type == kPageSchematic ? 1 : 0;
      text += page->Type == kPageText ? 1 : 0;
    }
    if (all == 0) continue;
    int texts = 0;
    for (int p = 0; p < circuit.GetPageCount(s); ++p)
      texts += circuit.GetPage(s, p)->Type == kPageText ? 1 : 0;
    const int schematics = circuit.CountSchematicPages(s);
    if (all == circuit.GetPageCount(s) || (schematics > 0 && schematic == schematics) ||
        (texts > 0 && text == texts))
      return kMsgCannotDeleteAllPages;
  }
  return 0;
}

int RunDeletePagesCommand(CCirThread& circuit) {
  if (!PageCommandsAllowed(circuit)) return 0;
  const std::vector<DeletePageEntry> entries = DeletePageEntries(circuit);
  ListSelectRequest request;
  request.templateId = kDeletePagesTemplate;
  request.caption = "Delete Page";
  request.flags = kListSelectItemIndexes;
  request.initialIndex = 0;
  const int section = circuit.GetCurrentSection(), page = circuit.GetCurrentPageIndex();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    request.items.push_back(entries[i].text);
    if (entries[i].section == section && entries[i].page == page) request.initialIndex = static_cast<int>(i);
  }
  if (RunListSelectDialog(&request) != kIdOk || request.selection.empty()) return 0;
  std::vector<DeletePageEntry> chosen;
  for (int index : request.selection)
    if (index >= 0 && index < static_cast<int>(entries.size()))
      chosen.push_back(entries[static_cast<std::size_t>(index)]);
  if (chosen.empty()) return 0;
  if (CheckDeletePageChoice(circuit, chosen)) {
    ReportMessage(nullptr, 0, "E", kMsgCannotDeleteAllPages);
    return 0;
  }
  // Last first, so the indexes of the ones still to go hold.
  std::sort(chosen.begin(), chosen.end(), [](const DeletePageEntry& a, const DeletePageEntry& b) {
    return a.section != b.section ? a.section < b.section : a.page < b.page;
  });
  UndoStep undo(circuit, MenuLabel(kCmdDeletePage, "Delete Page").c_str());
  int deleted = 0;
  for (auto e = chosen.rbegin(); e != chosen.rend(); ++e) {
    if (!circuit.DeletePage(e->section, e->page)) continue;
    ++deleted;
    AfterPageEdit(circuit);
  }
  if (!deleted) undo.Drop();
  Refresh(circuit, kHintPagesChanged);
  return deleted;
}

// ---- moving ----------------------------------------------------------------------

int CCirThread::MovePage(int section, int from, int target) {
  if (documentKind != kDocSchematic || section < 0 || section >= sectionCount) return 0;
  CircuitSection& s = sections[section];
  const int to = MovedIndex(from, target, s.pageCount);
  if (to < 0) return 0;
  if (document) document->SaveUndo("Move Page");
  Rotate(s.pages, from, to);
  ForEachPlace(*this, [&](PlaceRecord& place) {
    if (TopLevel(place) && place.section == section) place.page = RemapMovedIndex(place.page, from, to);
  });
  for (int pane = 0; pane < kPaneCount; ++pane)
    s.CurrentPage[pane] = RemapMovedIndex(s.CurrentPage[pane], from, to);
  s.schematicPage = RemapMovedIndex(s.schematicPage, from, to);
  s.textPage = RemapMovedIndex(s.textPage, from, to);
  InvalidateTabBars();
  TellEdit(*this);
  Refresh(*this, kHintPagesChanged);
  return 1;
}

int CCirThread::MoveSection(int from, int target) {
  if (documentKind != kDocSchematic) return 0;
  const int to = MovedIndex(from, target, sectionCount);
  if (to < 0) return 0;
  if (document) document->SaveUndo("Move Section");
  for (int i = 0; i < sectionCount; ++i) ClearSectionDefinitions(i);
  Rotate(sections, from, to);
  ForEachPlace(*this, [&](PlaceRecord& place) {
    if (TopLevel(place)) place.section = RemapMovedIndex(place.section, from, to);
  });
  const bool several = HasMultipleSections();
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (several) currentSection[pane] = RemapMovedIndex(currentSection[pane], from, to);
  activeSection = RemapMovedIndex(activeSection, from, to);
  InvalidateTabBars();
  TellEdit(*this);
  // The sections' definitions are read again under their new indexes.
  UpDateTheNodes(true, true, 1, -1);
  Refresh(*this, kHintPagesChanged);
  return 1;
}

// ---- renaming ----------------------------------------------------------------------

int CheckPageName(const CCirThread& circuit, int section, int page, const std::string& name) {
  const CircuitPage* p = circuit.GetPage(section, page);
  if (!p || name.empty() || name == p->GetName()) return -1;
  if (!EqualNoCase(name.c_str(), p->GetName())) {
    const CircuitSection* s = circuit.GetSection(section);
    for (int i = 0; i < s->pageCount; ++i)
      if (i != page && EqualNoCase(s->pages[i].GetName(), CutName(name).c_str())) return kMsgPageNameUsed;
  }
  return 0;
}

int CheckSectionName(const CCirThread& circuit, int section, const std::string& name) {
  const CircuitSection* s = circuit.GetSection(section);
  if (!s || name.empty() || name == (s->Name ? s->Name : "")) return -1;
  if (!EqualNoCase(name.c_str(), s->Name)) {
    const int found = circuit.FindSectionByName(CutName(name).c_str(), 1);
    if (found >= 0 && found != section) return kMsgSectionNameUsed;
  }
  return 0;
}

namespace {

// Stores a checked name in its holder as one undo step; a refused one
// reports its message.
int ApplyName(CCirThread& circuit, int check, char** holder, const std::string& name, const char* label) {
  if (check < 0 || !holder) return 0;
  if (check > 0) {
    ReportMessage(nullptr, 0, "E", check, name.c_str());
    return 0;
  }
  UndoStep undo(circuit, label);
  if (!StoreName(holder, name)) {
    undo.Drop();
    return 0;
  }
  TellEdit(circuit);
  circuit.InvalidateTabBars();
  return 1;
}

}  // namespace

int ApplyPageName(CCirThread& circuit, int section, int page, const std::string& name) {
  CircuitPage* p = circuit.GetPage(section, page);
  return ApplyName(circuit, CheckPageName(circuit, section, page, name), p ? &p->Name : nullptr, name,
                   "Rename Page");
}

int ApplySectionName(CCirThread& circuit, int section, const std::string& name) {
  CircuitSection* s = circuit.GetSection(section);
  return ApplyName(circuit, CheckSectionName(circuit, section, name), s ? &s->Name : nullptr, name,
                   "Rename Section");
}

int RenamePage(CCirThread& circuit, int section, int page) {
  if (!PageCommandsAllowed(circuit)) return 0;
  const CircuitPage* p = circuit.GetPage(section, page);
  if (!p || p->Type == kPageInfo) return 0;
  InputRequest request;
  request.templateId = kRenameTemplate;
  request.text = p->GetName();
  request.flags = kRenamePageFlags;
  request.positionStore = &g_pageRenamePosition;
  if (RunEditTextDialog(&request) != kIdOk) return 0;
  return ApplyPageName(circuit, section, page, request.text);
}

int RenameSection(CCirThread& circuit, int section) {
  if (!PageCommandsAllowed(circuit)) return 0;
  const CircuitSection* s = circuit.GetSection(section);
  if (!s) return 0;
  InputRequest request;
  request.templateId = kRenameTemplate;
  request.text = s->Name ? s->Name : "";
  request.flags = kRenameSectionFlags;
  request.caption = "Rename Section";
  request.positionStore = &g_sectionRenamePosition;
  if (RunEditTextDialog(&request) != kIdOk) return 0;
  return ApplySectionName(circuit, section, request.text);
}

// ---- enabling ------------------------------------------------------------------------

int TogglePageEnable(CCirThread& circuit, int section, int page) {
  if (!PageCommandsAllowed(circuit)) return 0;
  CircuitPage* p = circuit.GetPage(section, page);
  if (!p) return 0;
  p->Enable = p->Enable ? 0 : 1;
  circuit.renumberFlag = 1;
  TellEdit(circuit);
  Refresh(circuit, kHintPagesChanged);
  circuit.InvalidateTabBars();
  return 1;
}

int ToggleSectionEnable(CCirThread& circuit, int section) {
  if (!PageCommandsAllowed(circuit)) return 0;
  CircuitSection* s = circuit.GetSection(section);
  if (!s) return 0;
  s->Enable = s->Enable ? 0 : 1;
  circuit.renumberFlag = 1;
  TellEdit(circuit);
  Refresh(circuit, kHintPagesChanged);
  circuit.InvalidateTabBars();
  return 1;
}

}  // namespace orvx
