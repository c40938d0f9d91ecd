// Structure changes of sections and pages: resizing, adding and inserting
// pages, macro sections, macro-instance sections, the undo exchange, repair
// after loading and freeing.
#include <cstring>
#include <string>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "core/folders/folders.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

// Changes the section and page arrays of a circuit and keeps what depends on their indexes in
// step. SetSectionCount and SetPageCount do the resizing that the adding methods build on, and
// ResizeSectionHelpers makes the per-section generation arrays follow. Growing an array can move
// it, so references to its records must be fetched again afterwards. A page's text is in its
// editor when it has one and otherwise in savedText; opening windows and the undo exchange move it
// between the two. Macro instances get section arrays of their own, built from the macro's
// circuit.
int CCirThread::DefaultTabSize() { return 25 * CircuitServices::Fonts().VerticalScrollBarWidth(); }

std::string CCirThread::GetPageText(const CircuitPage& page) {
  if (page.textWindow) return page.textWindow->GetText();
  return page.savedText ? page.savedText : "";
}

// With a window open the text goes there and savedText is not touched. Without one, the new copy
// is made before the old text is freed, so a failure keeps the old text.
int CCirThread::SetPageText(CircuitPage& page, const std::string& text) {
  if (page.textWindow) {
    page.textWindow->SetText(text);
    return 0;
  }
  char* copy = str_dup(text.c_str());
  if (!copy) return kErrOutOfMemory;
  str_free(&page.savedText);
  page.savedText = copy;
  return 0;
}

void CCirThread::ClearSectionDefinitions(int section) {
  // Checked against helperCount, the length of the arrays indexed here, which can differ from
  // sectionCount while a resize is under way.
  if (section < 0 || section >= helperCount) return;
  definitionTables[section].Clear();
  modelBindings[section].Clear();
  sectionPointers[section] = nullptr;
  sectionWords[section] = 0;
}

int CCirThread::ResizeSectionHelpers(int newCount, int oldCount) {
  (void)oldCount;  // the arrays know their own length
  if (newCount < 0) return 0;
  // New arrays are made first and take over only when all four exist, so a
  // failure leaves the old ones and their count as they were.
  auto n = static_cast<std::uint64_t>(newCount);
  // For a count of 0 one element is still requested, so a null result can be read as out of
  // memory.
  auto* tables = static_cast<DefinitionTable*>(alloc1(n ? n : 1, sizeof(DefinitionTable)));
  auto* bindings = static_cast<ModelBinding*>(alloc1(n ? n : 1, sizeof(ModelBinding)));
  auto* pointers = static_cast<void**>(alloc1(n ? n : 1, sizeof(void*)));
  auto* words = static_cast<std::int32_t*>(alloc1(n ? n : 1, sizeof(std::int32_t)));
  if (!tables || !bindings || !pointers || !words) {
    mem_detail::FreeBlock(tables);
    mem_detail::FreeBlock(bindings);
    mem_detail::FreeBlock(pointers);
    mem_detail::FreeBlock(words);
    return kErrOutOfMemory;
  }
  // The shorter length is copied: going from 3 to 5 keeps 3 entries, going from 5 to 2 keeps 2.
  int keep = helperCount < newCount ? helperCount : newCount;
  if (keep > 0) {
    std::memcpy(tables, definitionTables, sizeof(DefinitionTable) * static_cast<std::size_t>(keep));
    std::memcpy(bindings, modelBindings, sizeof(ModelBinding) * static_cast<std::size_t>(keep));
    std::memcpy(pointers, sectionPointers, sizeof(void*) * static_cast<std::size_t>(keep));
    std::memcpy(words, sectionWords, sizeof(std::int32_t) * static_cast<std::size_t>(keep));
  }
  // Must follow the copying: it frees the old arrays and sets helperCount to 0, which is why the
  // count is set again below.
  FreeSectionHelpers();
  definitionTables = tables;
  modelBindings = bindings;
  sectionPointers = pointers;
  sectionWords = words;
  helperCount = newCount;
  for (int i = 0; i < newCount; ++i) {
    definitionTables[i].document = document;
    definitionTables[i].circuit = this;
    modelBindings[i].circuit = this;
  }
  return 0;
}

// A negative count changes nothing and returns 0. Shrinking drops the records past n without
// calling Free, so the caller must release what they own first. Any resize, growing included,
// empties the definitions and bindings of the existing sections.
int CCirThread::SetSectionCount(int n) {
  if (n < 0) return 0;
  int old = sectionCount;
  for (int i = 0; i < old; ++i) ClearSectionDefinitions(i);
  int rc = ResizeSectionHelpers(n, old);
  if (rc) return rc;
  if (n == 0) {
    mem_detail::FreeBlock(sections);
    sections = nullptr;
  } else if (!CRealloc(&sections, sizeof(CircuitSection) * static_cast<std::uint64_t>(n),
                       sizeof(CircuitSection) * static_cast<std::uint64_t>(old))) {
    // The section array could not be resized, so the helper arrays return to the old length to
    // match the unchanged sectionCount. The definitions cleared above stay cleared.
    ResizeSectionHelpers(old, n);
    return kErrOutOfMemory;
  }
  // Runs for added records alone; when shrinking, old is not below n. Zero leaves Name null, so
  // the shared empty string is put in at once.
  for (int i = old; i < n; ++i) {
    CircuitSection& s = sections[i];
    s.Zero();
    s.Name = EmptyString();
    s.Enable = 1;
    for (int pane = 0; pane < kPaneCount; ++pane) s.TabSize[pane] = DefaultTabSize();
  }
  sectionCount = n;
  return 0;
}

// As with sections, pages past n are dropped without Free; AddPage and InsertPage free a failed
// page before they shrink the array. Added pages are constructed here, and a bad section number
// returns 0 with no change.
int CCirThread::SetPageCount(int section, int n) {
  if (n < 0) return 0;
  if (section < 0 || section >= sectionCount) return 0;
  CircuitSection& s = sections[section];
  int old = s.pageCount;
  if (n == 0) {
    mem_detail::FreeBlock(s.pages);
    s.pages = nullptr;
  } else if (!CRealloc(&s.pages, sizeof(CircuitPage) * static_cast<std::uint64_t>(n),
                       sizeof(CircuitPage) * static_cast<std::uint64_t>(old))) {
    return kErrOutOfMemory;
  }
  for (int i = old; i < n; ++i) s.pages[i].Construct();
  s.pageCount = n;
  return 0;
}

int CCirThread::AppendMacroSection(const char* name) {
  int index = sectionCount;
  // Copied before the resize, so a failure here leaves the section count alone and there is no new
  // section to take back.
  char* copy = str_dup(name ? name : "");
  if (!copy) return -1;
  if (SetSectionCount(index + 1)) {
    str_free(&copy);
    return -1;
  }
  CircuitSection& s = sections[index];
  s.Enable = 1;
  s.Type = kSectionMacro;
  // Nothing to free first: SetSectionCount has just put the shared empty string there.
  s.Name = copy;
  return index;
}

int CCirThread::AddHiddenSection(const char* name) {
  const int index = AppendMacroSection(name);
  if (index >= 0) sections[index].Hidden = 1;
  return index;
}

// Without a view nothing happens, and the page goes on holding its text in the editor object or in
// savedText.
void CCirThread::OpenTextPageWindow(int section, int page) {
  if (!view) return;
  CircuitPage* p = GetPage(section, page);
  if (!p || !IsTextPageType(p->Type)) return;
  if (!p->textWindow) p->textWindow = CircuitServices::TextEdits().NewTextEdit();
  if (!p->textWindow) return;
  // The number comes from the page's index: page 0 gives 101, page 2 gives 103.
  // SwapSnapshotSections uses the same sum for the windows it creates.
  p->textWindow->Create(page + 101);
  p->textWindow->SetFont(p->display.textFont);
  // Opening an Info page replaces its text with the standard one, so a caller that wants to keep
  // other text must set it again afterwards.
  if (p->Type == kPageInfo) p->textWindow->SetText(Services::Strings().GetString(kStrInfoPageText) + "\r\n");
}

void CCirThread::OpenAllTextPageWindows() {
  if (!view) return;
  for (int s = 0; s < GetSectionCount(); ++s)
    for (int p = 0; p < GetPageCount(s); ++p) {
      CircuitPage* page = GetPage(s, p);
      if (!IsTextPageType(page->Type)) continue;
      // Read before the window is opened, because opening an Info page overwrites its text.
      std::string text = GetPageText(*page);
      // A saved text counts even when it is empty, so an Info page saved empty stays empty. An
      // editor with no text does not count, and such an Info page keeps the standard text.
      bool hadText = page->savedText != nullptr || (page->textWindow && !text.empty());
      OpenTextPageWindow(s, p);
      if (!page->textWindow) continue;
      if (hadText) page->textWindow->SetText(text);
      // The window holds the text from here on. When no window could be made, the loop has already
      // moved on and savedText is kept.
      str_free(&page->savedText);
      page->textWindow->ShowScrollBars(false);
    }
}

// The page goes at the end, so no existing page changes its index and, unlike in InsertPage,
// neither objects nor remembered pages need renumbering. Returns the new index, or -1.
int CCirThread::AddPage(int section, int type, const char* name, bool open) {
  if (section < 0 || section >= sectionCount) return -1;
  int index = sections[section].pageCount;
  if (SetPageCount(section, index + 1)) return -1;
  CircuitPage& page = sections[section].pages[index];
  if (page.SetType(documentKind == kDocSpiceText ? kDocSpiceText : kDocSchematic, type, name)) {
    // Free has to come first, since SetPageCount drops the record without releasing its name or
    // editor.
    page.Free();
    SetPageCount(section, index);
    return -1;
  }
  if (IsTextPageType(type)) {
    if (open && page.textWindow) page.textWindow->SetRedraw(true);
    OpenTextPageWindow(section, index);
    page.Print = 0;
  }
  if (open && view && view->host) view->host->LayoutPanes();
  return index;
}

int CCirThread::NewSectionPageName(int section, int type, std::string* name) const {
  if (type == kPageInfo) {
    *name = "Info";
    return 0;
  }
  const CircuitSection& s = sections[section];
  const char* stem = type == kPageSchematic ? "Page" : "Text";
  // Takes the lowest free number: with "Page 1" and "Page 3" present the result is "Page 2". The
  // search ignores case and looks at pages of every type, and it ends because a section has a
  // finite number of pages.
  for (int n = 1;; ++n) {
    std::string candidate = std::string(stem) + " " + std::to_string(n);
    if (s.FindPageByName(candidate.c_str()) < 0) {
      *name = candidate;
      return 0;
    }
  }
}

// Position may equal the page count, which appends. A null name asks NewSectionPageName for one.
// With command set, the change can be undone and the pane with the focus switches to the new page.
// Returns the position, or -1.
int CCirThread::InsertPage(int section, int position, int type, const char* name, bool command) {
  if (documentKind != kDocSchematic) return -1;
  if (section < 0 || section >= sectionCount) return -1;
  int old = sections[section].pageCount;
  if (position < 0 || position > old) return -1;
  std::string pageName;
  if (name)
    pageName = name;
  else
    NewSectionPageName(section, type, &pageName);
  // Taken before the page array changes, so the undo record holds the state without the new page.
  if (command && document) document->SaveUndo("Add Page");
  if (SetPageCount(section, old + 1)) return -1;
  CircuitSection& s = sections[section];
  // Records move up whole, each taking its text window along.
  std::memmove(static_cast<void*>(&s.pages[position + 1]), static_cast<void*>(&s.pages[position]),
               sizeof(CircuitPage) * static_cast<std::size_t>(old - position));
  CircuitPage& page = s.pages[position];
  // The slot still has the bytes of the page that moved up, including its name and window
  // pointers. Construct overwrites them without freeing, which is needed because the moved record
  // now owns them.
  page.Construct();
  if (page.SetType(kDocSchematic, type, pageName.c_str())) {
    page.Free();
    // Closes the gap again. The last slot is then a leftover double of the page before it, and
    // SetPageCount drops it without freeing the shared pointers.
    std::memmove(static_cast<void*>(&s.pages[position]), static_cast<void*>(&s.pages[position + 1]),
                 sizeof(CircuitPage) * static_cast<std::size_t>(old - position));
    SetPageCount(section, old);
    return -1;
  }
  // When the page was appended, no object can lie on a later page, so the walk through both lists
  // is skipped.
  if (position < old) {
    // Only top-level objects: a macro instance's objects index its own
    // section array.
    for (CNode* n = items.head; n; n = n->next) {
      PlaceRecord& place = static_cast<DrawingItem*>(n)->place;
      // With a page inserted at 1, an object on page 1 moves to 2 and one on page 0 stays.
      if (place.macroInstance == 1 && place.section == section && place.page >= position) ++place.page;
    }
    for (CNode* n = gridTexts.head; n; n = n->next) {
      PlaceRecord& place = static_cast<GridTextItem*>(n)->place;
      if (place.macroInstance == 1 && place.section == section && place.page >= position) ++place.page;
    }
  }
  page.Enable = 1;
  page.Print = type == kPageSchematic ? 1 : 0;
  if (IsTextPageType(type)) {
    if (page.textWindow) page.textWindow->SetRedraw(true);
    OpenTextPageWindow(section, position);
  }
  if (CircuitSection* seen = GetSection(section)) {
    for (int pane = 0; pane < kPaneCount; ++pane) {
      // Keeps the pane on the page it showed: inserting at 1 turns a current page of 2 into 3,
      // while 0 stays 0.
      if (seen->CurrentPage[pane] >= position) ++seen->CurrentPage[pane];
      if (seen->FirstTab[pane] >= position) ++seen->FirstTab[pane];
    }
    if (seen->schematicPage >= position) ++seen->schematicPage;
    if (seen->textPage >= position) ++seen->textPage;
    // Comes after the shifts above, so that they do not move the new page's own index up by one.
    RememberPage(section, position);
    if (command && view) {
      int pane = view->GetFocusPane();
      view->currentPane = pane;
      seen->CurrentPage[pane] = position;
    }
  }
  if (document) document->OnCircuitChanged();
  if (view && view->host) {
    view->host->LayoutPanes();
    view->host->ScrollPageTabs(GetCurrentPane(), position);
    view->host->RefreshView(command ? 1064 : 40);
  }
  return position;
}

// Looks for a page with the same type and name, ignoring case, and inserts one if there is none.
// The new page goes before the first Info page, or at the end when there is no Info page.
int CCirThread::FindOrAddPage(int section, int type, const char* name) {
  if (section < 0 || section >= sectionCount) return -1;
  CircuitSection& s = sections[section];
  int position = s.pageCount;
  for (int i = 0; i < s.pageCount; ++i)
    if (s.pages[i].Type == kPageInfo) {
      position = i;
      break;
    }
  for (int i = 0; i < s.pageCount; ++i)
    if (s.pages[i].Type == type && EqualNoCase(s.pages[i].GetName(), name)) return i;
  // Noted before the insertion, because InsertPage makes the new page the remembered one and this
  // method puts the earlier choice back.
  int noted = type == kPageSchematic ? GetCurrentSchematicPage(section) : GetCurrentTextPage(section);
  int inserted = InsertPage(section, position, type, name, false);
  if (inserted < 0) return -1;
  // The noted page may itself have moved: with the insertion at 2, a noted page 2 is now 3, while
  // page 1 keeps its number.
  if (noted >= position) ++noted;
  RememberPage(section, noted);
  return inserted;
}

void CCirThread::DeleteSectionItems(int section) {
  for (CNode* n = items.head; n;) {
    auto* item = static_cast<DrawingItem*>(n);
    // Steps on before the delete, since the node may be gone afterwards.
    n = n->next;
    if (item->place.macroInstance == 1 && item->place.section == section) DeleteItem(item);
  }
  for (CNode* n = gridTexts.head; n;) {
    auto* text = static_cast<GridTextItem*>(n);
    n = n->next;
    if (text->place.macroInstance == 1 && text->place.section == section) DeleteGridText(text);
  }
}

void CCirThread::RepairPageIndexes() {
  int count = 0;
  CircuitSection* array = GetSections(&count);
  // Limits the count to the panes the records have room for: 0 becomes 1, and 7 becomes 4.
  int panes = paneCount < 1 ? 1 : (paneCount > kPaneCount ? kPaneCount : paneCount);
  for (int i = 0; i < count; ++i) {
    CircuitSection& s = array[i];
    // Placeholder sections of a macro instance are built without pages, so they have no page
    // indexes to mend.
    if (s.Type == kSectionPlaceholder) continue;
    for (int pane = 0; pane < panes; ++pane) {
      // An index outside the page array falls back to 0. A section without pages gets 0 as well,
      // so 0 alone does not prove that a page exists.
      if (!s.ValidPage(s.CurrentPage[pane])) s.CurrentPage[pane] = 0;
      if (!s.ValidPage(s.FirstTab[pane])) s.FirstTab[pane] = 0;
    }
    RepairRememberedPage(i, &s.schematicPage, 0);
    RepairRememberedPage(i, &s.textPage, 1);
  }
}

// Names the first main section after the document's file title. While a macro instance is shown,
// the title comes from the macro's document. Returns 1 when the name changed, and only then are
// the tab bars redrawn; if memory runs out, the old name stays.
int CCirThread::SyncMainSectionName() {
  const CDoc* doc = document;
  if (ShowsMacroInstance()) {
    CCirThread* macro = instances[ShownInstance()].macroCircuit;
    doc = macro ? macro->document : nullptr;
  }
  if (!doc) return 0;
  std::string title = GetFileTitle(doc->pathName.c_str());
  int main = FindFirstMainSectionOfView();
  CircuitSection* s = GetSection(main);
  if (!s || std::strcmp(s->Name ? s->Name : "", title.c_str()) == 0) return 0;
  char* copy = str_dup(title.c_str());
  if (!copy) return 0;
  str_free(&s->Name);
  s->Name = copy;
  InvalidateTabBars();
  return 1;
}

int CCirThread::AddMacroInstance(int kind, const char* name, CCirThread* macroCircuit) {
  // Instance numbers start at 2, and a count below 2 means there is no array yet. The first call
  // has old 0 and index 2 and asks for three entries; the next has old 3 and index 3 and asks for
  // four.
  int old = instanceCount < 2 ? 0 : instanceCount;
  int index = old < 2 ? 2 : old;
  if (!CRealloc(&instances, sizeof(MacroInstance) * static_cast<std::uint64_t>(index + 1),
                sizeof(MacroInstance) * static_cast<std::uint64_t>(old)))
    return -1;
  MacroInstance& instance = instances[index];
  instance.kind = kind;
  instance.name = str_dup(name ? name : "");
  instance.macroCircuit = macroCircuit;
  instance.sourceIndex = -1;  // no file until the expansion records one
  instanceCount = index + 1;
  return index;
}

// Gives the instance as many sections as the macro's circuit, so a section number means the same
// in both. Section m alone gets pages; the others become named placeholders. Without a macro
// circuit there is one section, so m must be 0.
int CCirThread::BuildMacroInstanceSections(int instanceIndex, int m) {
  if (instanceIndex < 2 || instanceIndex >= instanceCount) return -1;
  MacroInstance& instance = instances[instanceIndex];
  CCirThread* macro = instance.macroCircuit;
  int count = macro ? macro->sectionCount : 1;
  if (m < 0 || m >= count) return -1;
  // Done after the argument checks, so a refused call leaves the instance's present sections
  // alone.
  FreeSectionArray(&instance.sections, &instance.sectionCount);
  auto fail = [&instance]() {
    FreeSectionArray(&instance.sections, &instance.sectionCount);
    return kErrOutOfMemory;
  };
  instance.sections =
      static_cast<CircuitSection*>(alloc1(static_cast<std::uint64_t>(count), sizeof(CircuitSection)));
  if (!instance.sections) return kErrOutOfMemory;
  // The other fields are used as alloc1 leaves them: CopyHeader and the clean-up in fail free
  // pointers that are not set here, so this relies on cleared memory.
  for (int i = 0; i < count; ++i) instance.sections[i].Name = EmptyString();
  instance.sectionCount = count;
  instance.shownSection = m;
  CircuitSection& own = instance.sections[m];
  if (macro) {
    const CircuitSection& from = macro->sections[m];
    if (own.CopyHeader(from, true, true)) return fail();
    for (int i = 0; i < own.pageCount; ++i)
      if (from.pages[i].pageData) {
        // CopyHeader does not bring pageData, so each page gets a duplicate of its own and
        // ownsData is set to have Free release it. The macro's circuit keeps its text.
        own.pages[i].pageData = str_dup(from.pages[i].pageData);
        if (!own.pages[i].pageData) return fail();
        own.pages[i].ownsData = 1;
      }
  } else {
    own.pages = static_cast<CircuitPage*>(alloc1(2, sizeof(CircuitPage)));
    if (!own.pages) return fail();
    own.pageCount = 2;
    const CircuitDisplaySettings& defaults = instance.kind == kInstanceCircuitTextDefaults
                                                 ? CircuitServices::Environment().circuitTextPageDefaults
                                                 : CircuitServices::Environment().textDocumentDefaults;
    const char* names[2] = {"Text", "Info"};
    for (int i = 0; i < 2; ++i) {
      CircuitPage& page = own.pages[i];
      page.Construct();
      page.Type = i == 0 ? kPageText : kPageInfo;
      page.Name = str_dup(names[i]);
      if (!page.Name) return fail();
      page.display = defaults;
      page.Print = 0;
    }
    char* name = str_dup(instance.name ? instance.name : "");
    if (!name) return fail();
    own.Name = name;
    own.Enable = 1;
  }
  // The instance asks for a certain first page. A number outside the page array falls back to page
  // 0.
  if (instance.kind == kInstanceInitialPage) {
    int page = own.ValidPage(instance.initialPage) ? instance.initialPage : 0;
    for (int pane = 0; pane < kPaneCount; ++pane) own.CurrentPage[pane] = page;
    own.textPage = page;
  }
  for (int j = 0; j < count; ++j) {
    if (j == m) continue;
    CircuitSection& s = instance.sections[j];
    if (macro) {
      char* name = str_dup(macro->sections[j].Name ? macro->sections[j].Name : "");
      if (!name) return fail();
      s.Name = name;
      s.Enable = macro->sections[j].Enable;
    }
    s.Type = kSectionPlaceholder;
  }
  // Set after the copying, because CopyHeader brings over the macro section's own type and tab
  // sizes. Here the section acts as the instance's main one.
  own.Type = kSectionMain;
  for (int pane = 0; pane < kPaneCount; ++pane) own.TabSize[pane] = DefaultTabSize();
  return 0;
}

// Takes one editor per call out of the undo record's pages and returns null when none is left. The
// text is first put into the page's savedText, and the page then lets go of the window, so the
// next call finds the next one and the caller owns the result.
CTxtEdit* CCirThread::TakeSnapshotTextWindow() {
  CircuitUndoRecord* record = document ? document->CurrentUndoRecord() : nullptr;
  if (!record) return nullptr;
  for (int i = 0; i < record->sectionCount; ++i) {
    CircuitSection& s = record->sections[i];
    for (int p = 0; p < s.pageCount; ++p) {
      CircuitPage& page = s.pages[p];
      if (!IsTextPageType(page.Type) || !page.textWindow) continue;
      CTxtEdit* window = page.textWindow;
      char* text = str_dup(window->GetText().c_str());
      if (text) {
        str_free(&page.savedText);
        page.savedText = text;
      }
      window->GetSelection(&record->selStart, &record->selEnd);
      page.textWindow = nullptr;
      return window;
    }
  }
  return nullptr;
}

int CCirThread::SwapSnapshotSections() {
  CircuitUndoRecord* record = document ? document->CurrentUndoRecord() : nullptr;
  if (!record) return 0;
  int oldCount = sectionCount;
  // From here on the record holds the sections that were live, with their open windows, and the
  // circuit holds the saved ones. A further exchange with the same record swaps them back.
  std::swap(sections, record->sections);
  std::swap(sectionCount, record->sectionCount);
  std::swap(activeSection, record->activeSection);
  for (int i = 0; i < sectionCount; ++i) {
    CircuitSection& s = sections[i];
    for (int p = 0; p < s.pageCount; ++p) {
      CircuitPage& page = s.pages[p];
      if (!IsTextPageType(page.Type)) continue;
      if (page.textWindow) continue;
      // A window from the outgoing sections is reused while there is one; a new editor is made
      // when they run out. A reused window already exists, so Create is called for new ones only.
      CTxtEdit* window = TakeSnapshotTextWindow();
      if (!window) {
        window = CircuitServices::TextEdits().NewTextEdit();
        if (!window) continue;
        if (view) window->Create(p + 101);
        window->ShowScrollBars(false);
      }
      page.textWindow = window;
      window->SetFont(page.display.textFont);
      window->SetText(page.savedText ? page.savedText : "");
      str_free(&page.savedText);
      // The scroll line and selection refer to positions in the text, so they are set after
      // SetText.
      window->ScrollToLine(page.savedFirstLine);
      window->SetSelection(page.savedSelStart, page.savedSelEnd);
    }
  }
  // Windows can be left over when the restored sections have fewer text pages. Their text goes
  // into savedText unless some is held already, and the window is destroyed, so the record keeps
  // text instead of open windows.
  for (int i = 0; i < record->sectionCount; ++i) {
    CircuitSection& s = record->sections[i];
    for (int p = 0; p < s.pageCount; ++p) {
      CircuitPage& page = s.pages[p];
      if (!page.textWindow) continue;
      if (!page.savedText) {
        char* text = str_dup(page.textWindow->GetText().c_str());
        if (text) page.savedText = text;
      }
      page.textWindow->DestroyWindow();
      delete page.textWindow;
      page.textWindow = nullptr;
    }
  }
  if (view && view->host) view->host->LayoutPanes();
  // The exchange may have changed the number of sections, so the helper arrays are brought to the
  // new length.
  return ResizeSectionHelpers(sectionCount, oldCount);
}

void CCirThread::InvalidateTabBars() {
  if (!view || !view->host) return;
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (view->IsPaneVisible(pane)) view->host->InvalidatePaneTabBars(pane);
}

void CCirThread::FreeSections() {
  // For a context index above 0 the window pointers are dropped first; otherwise freeing the pages
  // would destroy and delete those editors.
  if (contextIndex > 0)
    for (int i = 0; i < sectionCount; ++i)
      for (int p = 0; p < sections[i].pageCount; ++p) sections[i].pages[p].textWindow = nullptr;
  // Needs the helper arrays, so it runs before FreeSectionHelpers.
  for (int i = 0; i < sectionCount; ++i) ClearSectionDefinitions(i);
  FreeSectionArray(&sections, &sectionCount);
  FreeSectionHelpers();
}

// Frees the arrays but not what the entries of sectionPointers point to. With helperCount at 0,
// ClearSectionDefinitions returns without touching the null arrays.
void CCirThread::FreeSectionHelpers() {
  mem_detail::FreeBlock(definitionTables);
  mem_detail::FreeBlock(modelBindings);
  mem_detail::FreeBlock(sectionPointers);
  mem_detail::FreeBlock(sectionWords);
  definitionTables = nullptr;
  modelBindings = nullptr;
  sectionPointers = nullptr;
  sectionWords = nullptr;
  helperCount = 0;
}

}  // namespace orvx
