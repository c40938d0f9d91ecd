// Opening a circuit file: classification by the first line, the current
// sectioned layout through the section table, completion of sections and
// pages, and the reports of what was repaired or missing.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "circuit/file/file_internal.h"
#include "circuit/file/old_circuit_format.h"
#include "circuit/file/old_conversions.h"
#include "circuit/file/password_protection.h"
#include "core/files/file_codes.h"
#include "core/files/protected_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/sys/global_locks.h"

namespace orvx {

using namespace circuit_file;

CircuitFileContext::CircuitFileContext() = default;

void CircuitFileContext::AttachDocument(CCirDoc* cir) {
  cirDoc = cir;
  document = cir;
  circuit = cir ? &cir->circuit : nullptr;
}
CircuitFileContext::~CircuitFileContext() = default;

namespace {

std::mutex& OldReaderLock() {
  static std::mutex lock;
  return lock;
}
OldCircuitReader& OldReader() {
  static OldCircuitReader reader = ReadOldCircuitFile;
  return reader;
}
CircuitLoadedHandler& LoadedHandler() {
  static CircuitLoadedHandler handler;
  return handler;
}
CircuitLoadedHandler& ImportHandler() {
  static CircuitLoadedHandler handler;
  return handler;
}

bool IsProtectedOnDisk(const std::string& path) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (!stream) return false;
  const int result = IsEncryptedCircuitFile(stream);
  std::fclose(stream);
  return result == 1;
}

}  // namespace

void RegisterOldCircuitReader(OldCircuitReader reader) {
  std::lock_guard guard(OldReaderLock());
  // Null puts back the old token layout's own reader.
  OldReader() = reader ? std::move(reader) : OldCircuitReader(ReadOldCircuitFile);
}

void SetCircuitLoadedHandler(CircuitLoadedHandler handler) {
  std::lock_guard guard(OldReaderLock());
  LoadedHandler() = std::move(handler);
}

static BusLabelReader& BusLabels() {
  static BusLabelReader reader;
  return reader;
}

void SetBusLabelReader(BusLabelReader reader) {
  std::lock_guard guard(OldReaderLock());
  BusLabels() = std::move(reader);
}

void SetCircuitImportHandler(CircuitLoadedHandler handler) {
  std::lock_guard guard(OldReaderLock());
  ImportHandler() = std::move(handler);
}

int CheckCircuitFileFormat(CircuitFileContext& file, bool probe, int* passwordFile) {
  if (passwordFile) *passwordFile = 0;
  if (IsProtectedFileHeader(file.Buffer(), static_cast<std::size_t>(std::max<std::int64_t>(file.bufferLength, 0)))) {
    if (file.Has(kOpenRefuseProtected)) return kErrPasswordRefused;
    if (passwordFile) *passwordFile = 1;
    // Reading deciphers first (ReadCircuitFile); a probe only tells.
    return probe ? 0 : kErrPasswordRefused;
  }
  char first[50];
  if (int rc = file.ReadNonCommentLine(first, sizeof first, true)) return rc;
  if (!std::strcmp(first, "CRP")) {
    if (file.Has(kOpenRefuseProtected)) return kErrPasswordRefused;
    if (IsProtectedOnDisk(file.path)) {
      if (passwordFile) *passwordFile = 1;
      if (probe) return 0;
      // Deciphering belongs to the protected-document layer; without it a
      // protected circuit cannot be read.
      return kErrPasswordRefused;
    }
    // A "CRP" line without a valid header is an unknown version below.
  }
  if (str_equal_nocase(first, "[Main]")) {
    str_ncpy(file.sectionLine, sizeof file.sectionLine, first);
    const int rc = ReadWriteMainSection(file);
    if (rc) return rc;
    // A sectioned file of a version before 5.20 would be an old token file
    // without its first block: not a circuit file.
    if (file.version < kCircuitVersionFirstSectioned) return kErrNotCircuitFile;
    return 0;
  }
  file.version = ParseVersion(first);
  if (file.version == 0) return kErrUnknownVersion;
  char product[100];
  if (file.ReadLine(product, sizeof product, 0) == 0)
    str_trim(product);
  else
    product[0] = 0;
  const std::uint32_t v = file.version;
  if (v >= FileVersion(5, 0) && v <= FileVersion(5, 3)) {
    if (!str_equal_nocase(product, "Orvane V")) return kErrNotCircuitFile;
  } else if (v == FileVersion(4, 0)) {
    if (!str_equal_nocase(product, "Orvane IV")) return kErrNotCircuitFile;
  } else if (v == FileVersion(1, 0) || v == FileVersion(2, 0)) {
    return str_equal_nocase(product, "Orvane III") ? kErrUnknownVersion : kErrNotCircuitFile;
  } else {
    return kErrUnknownVersion;
  }
  char maker[100];
  if (file.ReadLine(maker, sizeof maker, 0) == 0)
    str_trim(maker);
  else
    maker[0] = 0;
  if (std::strcmp(maker, "Quorbel") != 0) return kErrNotCircuitFile;
  return 0;
}

void EnsureSectionAndPage(CCirThread& circuit, std::int32_t* section, std::int32_t* page) {
  if (*section < 0) *section = 0;
  if (*page < 0) *page = 0;
  if (*section >= circuit.sectionCount) {
    if (*section - circuit.sectionCount > 100) {
      *section = 0;
    } else {
      while (circuit.sectionCount <= *section)
        if (circuit.AppendMacroSection("Added") < 0) {
          *section = 0;
          break;
        }
    }
  }
  if (circuit.sectionCount == 0) return;
  const int count = circuit.GetPageCount(*section);
  if (*page >= count) {
    if (*page - count > 100) {
      const int first = circuit.FindFirstSchematicPage(*section);
      *page = first < 0 ? 0 : first;
    } else {
      while (circuit.GetPageCount(*section) <= *page)
        if (circuit.AddPage(*section, kPageSchematic, "Added", false) < 0) {
          *page = 0;
          break;
        }
    }
  }
}

namespace {

// What a later part of the program resolves (font markers to the page
// fonts): done here so the read model is complete.
void ResolveLoadedFonts(CCirThread& cir) {
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    const FontDesc page = PageAttributeFont(cir, item->place.section, item->place.page);
    for (CNode* a = item->attributes.head; a; a = a->next)
      ResolveFontMarkers(&static_cast<AttributeNode*>(a)->font, page);
  }
  for (CNode* n = cir.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    ResolveFontMarkers(&text->font, PageGridTextFont(cir, text->place.section, text->place.page));
  }
}

int ReadCircuitSections(CircuitFileContext& file) {
  CCirThread& cir = *file.circuit;
  file.currentObject = nullptr;
  for (int s = 0; s < cir.sectionCount; ++s) cir.sections[s].FreePages();
  const int result = BuildCircuitSectionTable(file);
  cir.ResetPartCounters(-1);
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    EnsureSectionAndPage(cir, &item->place.section, &item->place.page);
  }
  for (CNode* n = cir.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    EnsureSectionAndPage(cir, &text->place.section, &text->place.page);
  }
  return result;
}

// A protected file: asks for the password (a visible load), deciphers, and
// reads on from the plain text. Without an accepted password the document
// is locked: a visible load fails (15055 when the prompt was cancelled, else
// 13509), a hidden one (macro use) goes on and marks the file's instances.
int OpenProtectedCircuitText(CircuitFileContext& file) {
  if (file.Has(kOpenRefuseProtected)) return kErrPasswordRefused;
  std::string password;
  bool given = false;
  const bool hidden = file.Has(kOpenHidden);
  if (!hidden) given = PromptFilePassword(file.path.c_str(), &password) == 1;
  ScrambledText scratch;
  ScrambledText* holder = file.cirDoc ? &file.cirDoc->password : &scratch;
  std::string plain;
  bool accepted = false;
  const std::string_view body(file.buffer + kProtectedHeaderSize,
                              static_cast<std::size_t>(file.bufferLength) - kProtectedHeaderSize);
  const int rc = DecipherFileBuffer(body, given ? password.c_str() : nullptr, holder, &plain, &accepted);
  std::fill(password.begin(), password.end(), '\0');
  if (rc) return rc;
  if (!accepted) {
    if (file.cirDoc) file.cirDoc->locked = true;
    SetSourceFlag(AddSourceName(file.path.c_str()), 1);
    if (!hidden) {
      std::fill(plain.begin(), plain.end(), '\0');
      return given ? kErrPasswordRefused : kErrAlreadyReported;
    }
  }
  const int opened = file.OpenMemoryText(plain);
  std::fill(plain.begin(), plain.end(), '\0');
  if (opened) return opened;
  file.mode = 2;
  return 0;
}

int ReadCircuitFile(CircuitFileContext& file) {
  CCirThread& cir = *file.circuit;
  const int loaded =
      file.memoryText ? file.OpenMemoryText(*file.memoryText) : file.LoadWholeFile(file.path.c_str());
  if (loaded == 0 && file.bufferLength == 0) return kErrUnknownVersion;
  if (int rc = loaded) {
    // An empty file has no first line: its version reads as 0.
    if (rc != kEndOfData) return rc;
    file.status = 0;
    return kErrUnknownVersion;
  }
  file.mode = 2;
  if (IsProtectedFileHeader(file.buffer, static_cast<std::size_t>(file.bufferLength))) {
    if (int rc = OpenProtectedCircuitText(file)) return rc;
  }
  cir.SetFileNameIndex(file.path.c_str());
  if (int rc = CheckCircuitFileFormat(file, false, nullptr)) return rc;
  if ((file.version >> 16) > 11 && !file.Has(kOpenQuiet))
    ReportMessage(nullptr, 0, "E", kMsgNewerMajorVersion, file.path.c_str(),
                  static_cast<int>(file.version >> 16));
  if (file.cirDoc) file.cirDoc->fileVersion = file.version;
  file.colorsAsHex = file.version >= FileVersion(9, 0);
  file.encodeLineBreaks = file.version < FileVersion(10, 1);
  cir.FreeAllObjects();
  int rc = 0;
  if (file.version < kCircuitVersionFirstSectioned) {
    OldCircuitReader reader;
    {
      std::lock_guard guard(OldReaderLock());
      reader = OldReader();
    }
    if (file.version == FileVersion(4, 0)) {
      if (file.Has(kOpenRefuseVersion4)) {
        ReportMessage(nullptr, 0, "E", kMsgVersion4Refused, file.path.c_str());
        return kErrAlreadyReported;
      }
      if (!file.Has(kOpenQuiet)) ReportMessage(nullptr, 0, "E", kMsgConvertingVersion4, file.path.c_str());
    }
    rc = reader ? reader(file) : kErrNotCircuitFile;
  } else {
    rc = ReadCircuitSections(file);
    // The old layout's reader runs these itself.
    if (rc == 0 && file.cirDoc) FixUpLoadedCircuit(file.cirDoc, file, nullptr);
  }
  if (rc) return rc;
  for (int s = 0; s < cir.sectionCount; ++s)
    if (cir.sections[s].pageCount == 0) {
      if (cir.AddPage(s, kPageSchematic, "Main", false) < 0) return kErrOutOfMemory;
      if (cir.AddPage(s, kPageText, "Models", false) < 0) return kErrOutOfMemory;
    }
  // Files before 11.0 keep the page settings and the position scale once
  // per document: every schematic page takes them. A scale of 0 is none.
  for (int s = 0; s < cir.sectionCount; ++s)
    for (int p = 0; p < cir.sections[s].pageCount; ++p) {
      CircuitPage& page = cir.sections[s].pages[p];
      if (page.Type != kPageSchematic) continue;
      if (file.version < FileVersion(11, 0)) {
        page.display = file.schematicPageDefaults;
        page.PrinterScale = file.scale;
      }
      if (page.PrinterScale == 0) page.PrinterScale = 1.0;
    }
  cir.RepairPageIndexes();
  return 0;
}

// What the load does after the sections: pictures of files before 8.0 lose
// their old style bit, pages of files before 7.0 take the document's zoom, a
// file saved on a larger screen loses its window placements, and a load
// without objects names its section after the file.
void CompleteLoadedCircuit(CircuitFileContext& file, CCirDoc& document) {
  CCirThread& cir = document.circuit;
  BusLabelReader busLabels;
  {
    std::lock_guard guard(OldReaderLock());
    busLabels = BusLabels();
  }
  if (busLabels)
    for (CNode* n = cir.items.head; n; n = n->next)
      if (static_cast<DrawingItem*>(n)->kind == kItemBus) busLabels(static_cast<BusItem*>(n));
  if (file.version < FileVersion(8, 0))
    for (CNode* n = cir.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemGraphicObject && static_cast<GraphicObjectItem*>(item)->objectType == 10)
        item->style.flags &= ~0x4;
    }
  if (file.version < FileVersion(7, 0))
    for (int s = 0; s < cir.sectionCount; ++s)
      for (int p = 0; p < cir.sections[s].pageCount; ++p)
        for (double& scale : cir.sections[s].pages[p].Scale) scale = document.zoom;
  if (file.largerScreen)
    for (int kind = 0; kind < kAnalysisWindowKinds; ++kind) {
      document.fileSettings.analysisPlacements[kind] = WindowPlacement{};
      document.fileSettings.probePlacements[kind] = WindowPlacement{};
    }
  if (file.Has(kOpenNoObjects)) {
    CircuitSection* section = cir.GetCurrentSectionRecord();
    const std::string title = GetFileTitle(file.path);
    if (section && std::strcmp(section->Name ? section->Name : "", title.c_str()) != 0) {
      if (char* copy = str_dup(title.c_str())) {
        str_free(&section->Name);
        section->Name = copy;
      }
    }
  }
}

// What a file cut short lost: the drawing items and grid texts its [Main]
// announced beyond those read, and whatever followed a last line without
// its line end (the writer ends every line). "" when nothing is missing.
std::string LostContentText(const CircuitFileContext& file) {
  const CCirThread& cir = *file.circuit;
  // Counted as the writer counts them; files before 9.0 count only one
  // section, so they never fall short.
  int items = 0, texts = 0;
  for (CNode* n = cir.items.head; n; n = n->next)
    if (static_cast<DrawingItem*>(n)->place.macroInstance <= 1) ++items;
  for (CNode* n = cir.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<GridTextItem*>(n);
    if (text->place.macroInstance <= 1 && !(text->flags & 0x88)) ++texts;
  }
  const std::string_view text(file.Buffer() ? file.Buffer() : "",
                              static_cast<std::size_t>(std::max<std::int64_t>(file.bufferLength, 0)));
  // The counts tell only of a file that ends before the [Schematic] section
  // the writer puts after every item and text: where that section is there,
  // a count short of the items is one a hand edit left, not a loss.
  bool schematicSection = false;
  for (std::size_t at = 0; !schematicSection && at < text.size(); at = text.find('\n', at)) {
    if (text[at] == '\n') ++at;
    schematicSection = text.size() - at >= 11 && strncasecmp(text.data() + at, "[Schematic]", 11) == 0;
  }
  std::string lost;
  auto missing = [&](std::int32_t announced, int read, const char* kind) {
    if (schematicSection || announced <= read) return;
    if (!lost.empty()) lost += " and ";
    lost += std::to_string(announced - read) + " of its " + std::to_string(announced) + " " + kind;
  };
  missing(file.announcedItems, items, "drawing items");
  missing(file.announcedTexts, texts, "grid texts");
  if (!lost.empty()) lost += " are missing";
  if (EndsInsideLine(text)) {
    if (!lost.empty()) lost += ", and ";
    lost += "it ends inside a line (what followed is missing)";
  }
  return lost;
}

// The warning listing the definitions the file added to the import libraries.
std::string ImportedDefinitionsText(const CircuitFileContext& file) {
  std::string text;
  if (!file.shapeNames.empty()) {
    text += "Shape(s) added to import.shp\n";
    for (const std::string& name : file.shapeNames) text += name + "\n";
  }
  if (!file.titleBlockNames.empty()) {
    text += "Title Block(s) added to import.tbk\n";
    for (const std::string& name : file.titleBlockNames) text += name + "\n";
  }
  if (!file.componentNames.empty()) {
    if (!file.shapeNames.empty()) text += "\n";
    text += "Component(s) added to import.cmp\n";
    for (const std::string& name : file.componentNames) text += name + "\n";
  }
  return text;
}

void ReportLoadFailure(CircuitFileContext& file, int rc) {
  if (rc == kErrUnknownVersion || rc == kErrAlreadyReported || file.Has(kOpenQuiet)) return;
  if (rc == kErrNotCircuitFile)
    ReportMessage(nullptr, 0, "E", rc, file.path.c_str(), file.LineNumber());
  else
    ReportMessage(nullptr, 0, "E", rc, file.path.c_str());
}

}  // namespace

namespace {

int LoadDocument(CCirDoc* document, const char* path, std::uint32_t openFlags, const std::string* text) {
  if (!document || !path) return kErrNotCircuitFile;
  document->loading = true;
  const bool wasModified = document->modified;
  CircuitFileContext file;
  file.AttachDocument(document);
  file.readOptions = openFlags;
  file.noImport = (openFlags & kOpenNoImport) != 0;
  file.path = path;
  file.memoryText = text;
  // The file's title names the group its imported definitions go to.
  file.sourcePath = path;
  ClearImageIdMap(file);
  int rc = ReadCircuitFile(file);
  {
    // Definitions taken in before a later section failed are kept as well.
    CircuitLoadedHandler imported;
    {
      std::lock_guard guard(OldReaderLock());
      imported = ImportHandler();
    }
    if (imported && !file.noImport) imported(file);
  }
  CCirThread& cir = document->circuit;
  if (rc == 0 && cir.sectionCount == 0) rc = kErrNotCircuitFile;
  if (rc == 0) {
    if (cir.activeSection < 0 || cir.activeSection >= cir.sectionCount) cir.activeSection = 0;
    for (int s = 0; s < cir.sectionCount && rc == 0; ++s)
      if (cir.FindFirstSchematicPage(s) < 0 && cir.AddPage(s, kPageSchematic, "Main", false) < 0)
        rc = kErrOutOfMemory;
    if (rc == 0 && cir.FindInfoPage(1, 0) < 0 && cir.AddPage(0, kPageInfo, "Info", false) < 0)
      rc = kErrOutOfMemory;
    if (rc == 0) {
      ResolveLoadedFonts(cir);
      CompleteLoadedCircuit(file, *document);
      CircuitLoadedHandler loaded;
      {
        std::lock_guard guard(OldReaderLock());
        loaded = LoadedHandler();
      }
      if (loaded) loaded(file);
    }
    document->componentLibraryVersion = file.componentVersion;
    document->shapeLibraryVersion = file.shapeVersion;
  }
  const std::string lost =
      rc == 0 && !(openFlags & (kOpenQuiet | kOpenNoObjects)) ? LostContentText(file) : std::string();
  file.Close();
  document->loading = false;
  if (openFlags & kOpenHidden) document->hidden = true;
  // A file cut short opens with what it holds, and says what it lost.
  if (!lost.empty())
    ReportText(nullptr, 0, "%%WThe circuit file %s is damaged or cut short: %s.", path, lost.c_str());
  // Positions repaired while reading are told also in a quiet load.
  if (file.positionsMoved && !(openFlags & kOpenRefuseProtected))
    ReportMessage(nullptr, 0, "E", kMsgPositionsMoved, path);
  if (rc == 0 && !file.missingComponents.empty() && !(openFlags & kOpenNoMissingList)) {
    std::string list;
    for (const std::string& name : file.missingComponents) {
      if (!list.empty()) list += ", ";
      list += "'" + name + "'";
    }
    ReportMessage(nullptr, 0, "E", kMsgComponentsNotFound, list.c_str());
  }
  if (rc) {
    ReportLoadFailure(file, rc);
    document->modified = false;
    return rc == kErrUnknownVersion || file.Has(kOpenQuiet) ? rc : kErrAlreadyReported;
  }
  document->modified = wasModified;
  if (!(openFlags & (kOpenHidden | kCircuitOpenNoRecent | kOpenNoRecent2)))
    Services::DocumentFiles().AddRecentFile(path);
  if (!(openFlags & kOpenQuiet) && !Services::ReportHost().DemoRunning()) {
    const std::string added = ImportedDefinitionsText(file);
    if (!added.empty()) ReportMessage(nullptr, 0, "%SZ", added.c_str());
  }
  return 0;
}

}  // namespace

int LoadCircuitDocument(CCirDoc* document, const char* path, std::uint32_t openFlags) {
  return LoadDocument(document, path, openFlags, nullptr);
}

int LoadCircuitDocumentFromText(CCirDoc* document, const char* name, const std::string& text,
                                std::uint32_t openFlags) {
  return LoadDocument(document, name, openFlags, &text);
}

CCirDoc* CloneCircuitDocument(CCirDoc* source, std::uint32_t openFlags, int* result) {
  int rc = 0;
  CCirDoc* copy = nullptr;
  std::string text;
  if (!source) rc = kErrNotCircuitFile;
  if (rc == 0) rc = WriteCircuitText(source, kCircuitVersionCurrent, &text);
  if (rc == 0) copy = NewCircuitDocument();
  if (rc == 0 && !copy) rc = kErrOutOfMemory;
  if (rc == 0) {
    copy->pathName = source->pathName;
    rc = LoadDocument(copy, source->pathName.c_str(), openFlags | kOpenHidden | kOpenQuiet, &text);
  }
  if (rc) {
    delete copy;
    copy = nullptr;
  } else {
    copy->sourceDocument = source;
    copy->circuit.renumberFlag = 1;
  }
  if (result) *result = rc;
  return copy;
}

bool IsCircuitFile(const char* path, int* passwordFile) {
  if (passwordFile) *passwordFile = 0;
  if (!path) return false;
  {
    sys::GlobalLockGuard guard(sys::GlobalLock::DocumentList);
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
      if (doc->pathName == path) return doc->kind == kDocSchematic;
  }
  if (!str_equal_nocase(GetExtension(path).c_str(), ".cir")) return false;
  CircuitFileContext file;
  file.path = path;
  file.readOptions = kOpenQuiet;
  if (file.LoadWholeFile(path)) return true;
  file.mode = 2;
  const int rc =
      file.bufferLength == 0 ? kErrUnknownVersion : CheckCircuitFileFormat(file, true, passwordFile);
  file.Close();
  return rc != kErrUnknownVersion;
}

CCirDoc* OpenCircuitDocument(const char* path, std::uint32_t openFlags, int* result) {
  int rc = 0;
  CCirDoc* document = NewCircuitDocument();
  if (!document) rc = kErrOutOfMemory;
  if (document) {
    document->pathName = path ? path : "";
    rc = LoadCircuitDocument(document, path, openFlags);
    if (rc) {
      delete document;
      document = nullptr;
    }
  }
  if (result) *result = rc;
  return document;
}

}  // namespace orvx
