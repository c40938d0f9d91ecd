// Page and section records: set-up, copies, moves and freeing.
#include <cstring>

#include "circuit/cir_thread.h"
#include "core/mem/mem.h"
#include "core/str/str.h"

namespace orvx {

// Sets up, copies and frees page and section records, which sit in raw memory that no constructor
// runs on. Construct clears a page and ResetState gives it its starting values; SetType then picks
// display settings and the text editor. Section copies go through CopyPages, which makes fresh
// pages and fills them with CopySettings or CopyWithText. A Name points to its own heap text or to
// the shared EmptyString(), and the code hands either to str_free. The copy methods free what the
// target held, so a target must be set up or zeroed first.
void CircuitPage::Construct() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  ResetState();
}

// Overwrites the owned pointers without freeing them, so the page must own nothing or have been
// through Free. display, copiedValue and copiedValues are not touched here; in a new page they are
// zero because Construct clears the record first.
void CircuitPage::ResetState() {
  Type = kPageSchematic;
  textWindow = nullptr;
  for (int i = 0; i < kPaneCount; ++i) {
    scrollX[i] = scrollY[i] = 0;
    Scale[i] = secondScale[i] = 1.0;
  }
  workingValue = 0;
  gridOriginX = gridOriginY = 0;
  extentGrid = extentRect = Rect{};
  Print = 1;
  PrinterScale = 1.0;
  workingScale = 1.0;
  workingValue64 = 0;
  Name = EmptyString();
  std::memset(static_cast<void*>(printPreview), 0, sizeof(printPreview));
  std::memset(subRecord, 0, sizeof(subRecord));
  Enable = 1;
  savedText = nullptr;
  savedFirstLine = 0;
  savedSelStart = savedSelEnd = 0;
  pageData = nullptr;
  ownsData = 0;
  attached = nullptr;
  sheetWidth = sheetHeight = 0;
}

void CircuitPage::InitDisplaySettings() { display = CircuitDisplaySettings{}; }

namespace {
// The page type decides before the document kind: a schematic page gets the schematic defaults in
// either kind. A Text page gets textDocumentDefaults in a kDocSpiceText document and
// circuitTextPageDefaults in any other.
const CircuitDisplaySettings& DefaultsFor(int documentKind, int type) {
  CircuitEnvironment& env = CircuitServices::Environment();
  if (type == kPageSchematic) return env.schematicPageDefaults;
  return documentKind == kDocSpiceText ? env.textDocumentDefaults : env.circuitTextPageDefaults;
}
}  // namespace

int CircuitPage::SetType(int documentKind, int type, const char* name) {
  Type = type;
  // A null name keeps the present one. After a failed copy Name goes back to the shared string, so
  // GetName and Free still find a valid pointer.
  if (name && !str_pcpy(&Name, name)) {
    Name = EmptyString();
    return kErrOutOfMemory;
  }
  display = DefaultsFor(documentKind, type);
  // An editor the page already has is kept. This makes the object alone; OpenTextPageWindow later
  // calls Create on it.
  if (IsTextPageType(type) && !textWindow) {
    textWindow = CircuitServices::TextEdits().NewTextEdit();
    if (!textWindow) return kErrOutOfMemory;
  }
  return 0;
}

const char* CircuitPage::GetName() const { return Name ? Name : ""; }

// The name is duplicated before anything changes, so running out of memory leaves the target as it
// was. The window, savedText, pageData and attached are not copied, which keeps each owned pointer
// with one page.
int CircuitPage::CopySettings(const CircuitPage& source) {
  char* name = str_dup(source.GetName());
  if (!name) return kErrOutOfMemory;
  str_free(&Name);
  Name = name;
  std::memcpy(scrollX, source.scrollX, sizeof(scrollX));
  std::memcpy(scrollY, source.scrollY, sizeof(scrollY));
  std::memcpy(Scale, source.Scale, sizeof(Scale));
  std::memcpy(secondScale, source.secondScale, sizeof(secondScale));
  gridOriginX = source.gridOriginX;
  gridOriginY = source.gridOriginY;
  Enable = source.Enable;
  Print = source.Print;
  extentGrid = source.extentGrid;
  PrinterScale = source.PrinterScale;
  Type = source.Type;
  copiedValue = source.copiedValue;
  display = source.display;
  std::memcpy(copiedValues, source.copiedValues, sizeof(copiedValues));
  std::memcpy(printPreview, source.printPreview, sizeof(printPreview));
  return 0;
}

int CircuitPage::CopyWithText(const CircuitPage& source) {
  int rc = CopySettings(source);
  if (rc || !IsTextPageType(source.Type)) return rc;
  std::string text = CCirThread::GetPageText(source);
  char* copy = str_dup(text.c_str());
  if (!copy) return kErrOutOfMemory;
  str_free(&savedText);
  savedText = copy;
  // While a window is open the current scroll line and selection are in the window, so they are
  // asked for there; otherwise the source's saved values are passed on.
  if (source.textWindow) {
    savedFirstLine = source.textWindow->FirstVisibleLine();
    source.textWindow->GetSelection(&savedSelStart, &savedSelEnd);
  } else {
    savedFirstLine = source.savedFirstLine;
    savedSelStart = source.savedSelStart;
    savedSelEnd = source.savedSelEnd;
  }
  return 0;
}

// Hands the editor over instead of copying it. The target must have no window, as its pointer is
// overwritten. savedText, pageData and attached stay with the source, which still needs Free.
int CircuitPage::MoveFrom(CircuitPage& source) {
  int rc = CopySettings(source);
  if (rc) return rc;
  textWindow = source.textWindow;
  source.textWindow = nullptr;
  str_free(&source.Name);
  source.Name = EmptyString();
  return 0;
}

void CircuitPage::Free() {
  str_free(&Name);
  Name = EmptyString();
  str_free(&savedText);
  delete attached;
  attached = nullptr;
  // Text that is merely borrowed is dropped without being freed; ownsData tells the two cases
  // apart.
  if (ownsData) str_free(&pageData);
  pageData = nullptr;
  ownsData = 0;
  if (textWindow) {
    textWindow->DestroyWindow();
    delete textWindow;
    textWindow = nullptr;
  }
}

void CircuitSection::Zero() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void CircuitSection::ClearNodeData() {
  FreeConnectionPoints();
  analogNodeCount = nodesMade = 0;
  unresolvedPinName = nullptr;
  unresolvedPinPart = nullptr;
}

void CircuitSection::FreeNodeTable() {
  mem_detail::FreeBlock(nodeTable);
  nodeTable = nullptr;
  nodeCount = nodeCapacity = 0;
}

void CircuitSection::FreeConnectionPoints() {
  mem_detail::FreeBlock(connectionPoints);
  connectionPoints = nullptr;
  connectionPointCount = 0;
}

void CircuitSection::FreePages() {
  for (int i = 0; pages && i < pageCount; ++i) pages[i].Free();
  mem_detail::FreeBlock(pages);
  pages = nullptr;
  pageCount = 0;
}

void CircuitSection::Free() {
  str_free(&Name);
  Name = EmptyString();
  ClearNodeData();
  FreeNodeTable();
  FreePages();
}

namespace {
// The page numbers copied here index the source's pages, so they fit the target once its pages
// match. Name is left to the callers.
void CopySectionHeaderFields(CircuitSection& to, const CircuitSection& from) {
  to.Enable = from.Enable;
  to.textPage = from.textPage;
  to.schematicPage = from.schematicPage;
  to.Type = from.Type;
  to.Hidden = from.Hidden;
  std::memcpy(to.FirstTab, from.FirstTab, sizeof(to.FirstTab));
  std::memcpy(to.TabSize, from.TabSize, sizeof(to.TabSize));
  std::memcpy(to.CurrentPage, from.CurrentPage, sizeof(to.CurrentPage));
}

// A fresh array of count pages, each a reset record; null when out of memory.
CircuitPage* NewPageArray(int count) {
  if (count <= 0) return nullptr;
  auto* pages = static_cast<CircuitPage*>(alloc1(static_cast<std::uint64_t>(count), sizeof(CircuitPage)));
  if (!pages) return nullptr;
  for (int i = 0; i < count; ++i) pages[i].Construct();
  return pages;
}

// Copies the pages with copy(page, source page); on failure frees what was
// made and returns the code.
template <class Copy>
int CopyPages(CircuitSection& to, const CircuitSection& from, Copy copy) {
  // The target's pages go before the source is read, so source and target must be different
  // sections.
  to.FreePages();
  if (from.pageCount <= 0) return 0;
  CircuitPage* pages = NewPageArray(from.pageCount);
  if (!pages) return kErrOutOfMemory;
  // The target gets the array before any page is copied. If a copy fails, pageCount already covers
  // the whole array, and the target's Free releases the copied and the still empty pages alike.
  to.pages = pages;
  to.pageCount = from.pageCount;
  for (int i = 0; i < from.pageCount; ++i) {
    int rc = copy(pages[i], from.pages[i]);
    if (rc) return rc;
  }
  return 0;
}
}  // namespace

int CircuitSection::CopyFrom(const CircuitSection& source) {
  char* name = str_dup(source.Name ? source.Name : "");
  if (!name) return kErrOutOfMemory;
  str_free(&Name);
  Name = name;
  CopySectionHeaderFields(*this, source);
  ClearNodeData();
  return CopyPages(*this, source,
                   [](CircuitPage& to, const CircuitPage& from) { return to.CopyWithText(from); });
}

// Pages are copied with CopySettings, so text pages arrive with neither text nor window; CopyFrom
// is the variant that brings the text along.
int CircuitSection::CopyHeader(const CircuitSection& source, bool copyPages, bool clearNodeData) {
  char* name = str_dup(source.Name ? source.Name : "");
  if (!name) return kErrOutOfMemory;
  str_free(&Name);
  Name = name;
  CopySectionHeaderFields(*this, source);
  if (clearNodeData) ClearNodeData();
  if (!copyPages) return 0;
  return CopyPages(*this, source,
                   [](CircuitPage& to, const CircuitPage& from) { return to.CopySettings(from); });
}

int CircuitSection::FindPageByName(const char* name) const {
  for (int i = 0; i < pageCount; ++i)
    if (EqualNoCase(pages[i].GetName(), name)) return i;
  return -1;
}

const char* CircuitSection::GetPageName(int page) const {
  return ValidPage(page) ? pages[page].GetName() : "";
}

// Clears the caller's pointer and count too, so a second call finds nothing to free.
void FreeSectionArray(CircuitSection** sections, std::int32_t* count) {
  for (int i = 0; *sections && i < *count; ++i) (*sections)[i].Free();
  mem_detail::FreeBlock(*sections);
  *sections = nullptr;
  *count = 0;
}

}  // namespace orvx
