/*
 * Exports a document's circuit in one of seven older layouts and puts the document back
 * afterwards. The command fills the dialog data, gives it to the registered runner and, on an
 * answer of 1, hands path and version to the save. Where the target needs other content, the save
 * takes an undo step, merges text pages or rewrites LED colours in the live document, writes, and
 * restores that step. The version chosen last is shared by the whole process; the runner is
 * guarded by a mutex.
 */
#include "circuit/file/old_save.h"

#include "circuit/file/old_conversions.h"

#include <unistd.h>

#include <cstring>
#include <mutex>

#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/old_conversions.h"
#include "circuit/file/old_circuit_format.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr OldSaveTarget kTargets[kOldSaveTargetCount] = {
    {"OV10", 0xa0001}, {"OV9", 0x90000},           {"OV8", 0x80001},          {"OV7", 0x70000},
    {"OV6", 0x60000},  {"OV5 Version 2", 0x50014}, {"OV5 Version 1", 0x50003},
};

// Starts at the version of the first table row, so an untouched dialog opens on "OV10".
std::atomic<std::uint32_t> g_rememberedVersion{0xa0001};

std::mutex& RunnerLock() {
  static std::mutex lock;
  return lock;
}
// A static inside the function exists from the first call on, whatever the start-up order; callers
// hold RunnerLock while they touch it.
SaveAsOldDialogRunner& Runner() {
  static SaveAsOldDialogRunner runner;
  return runner;
}

constexpr int kIdYes = 6;
constexpr unsigned kStyleYesNoStop = 20;
constexpr unsigned kStyleStop = 16;

}  // namespace

const OldSaveTarget* OldSaveTargets() { return kTargets; }
std::uint32_t RememberedOldSaveVersion() { return g_rememberedVersion.load(); }
void RememberOldSaveVersion(std::uint32_t version) { g_rememberedVersion.store(version); }

// The match is exact, not a range, so a further one-page target in the table has to be named here
// too.
bool OldSaveMergesTextPages(std::uint32_t version) {
  return version == 0x50003 || version == 0x50014 || version == 0x60000 || version == 0x70000;
}

int MergeTextPagesForOldSave(CCirDoc* document) {
  if (!document) return 0;
  CCirThread& cir = document->circuit;
  const int s = cir.GetCurrentSection() < 0 ? 0 : cir.GetCurrentSection();
  if (s >= cir.sectionCount) return 0;
  CircuitSection& section = cir.sections[s];
  CircuitPage settings;
  settings.Construct();
  bool haveSettings = false;
  std::string joined;
  int texts = 0;
  // All texts are gathered before the second loop frees the pages that hold them.
  for (int p = 0; p < section.pageCount; ++p) {
    CircuitPage& page = section.pages[p];
    if (page.Type != kPageText) continue;
    // The settings come from the first text page even when its text turns out blank, because this
    // runs before the empty test.
    if (!haveSettings) {
      if (int rc = settings.CopySettings(page)) {
        settings.Free();
        return rc;
      }
      haveSettings = true;
    }
    std::string text = CCirThread::GetPageText(page);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (text.empty()) continue;
    // Blank pages do not count: texts "a" and "b", the second on page P2, give "a", then the
    // heading for P2, then "b".
    if (texts++ > 0) joined += std::string("\r\n;***** From page ") + page.GetName() + " \r\n";
    joined += text + "\r\n";
  }
  // Runs backwards, so closing a gap moves only pages already looked at.
  for (int p = section.pageCount - 1; p >= 0; --p) {
    CircuitPage& page = section.pages[p];
    if (page.Type != kPageText && page.Type != kPageInfo) continue;
    page.Free();
    if (p + 1 < section.pageCount)
      std::memmove(static_cast<void*>(&section.pages[p]), &section.pages[p + 1],
                   sizeof(CircuitPage) * static_cast<std::size_t>(section.pageCount - p - 1));
    // After the bytewise move the last slot duplicates its neighbour's pointers; Construct resets
    // it without freeing, so one page owns them.
    section.pages[section.pageCount - 1].Construct();
    --section.pageCount;
  }
  // A pane may still point past the shortened list: 5 with 3 pages left becomes 2.
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (section.CurrentPage[pane] >= section.pageCount) section.CurrentPage[pane] = section.pageCount - 1;
  const int added = cir.AddPage(s, kPageText, "Text", false);
  if (added < 0) {
    settings.Free();
    return kErrOutOfMemory;
  }
  CircuitPage& merged = section.pages[added];
  if (haveSettings) {
    // The kept settings, under the merged page's own name.
    char* name = merged.Name;
    // The page's own name is set aside so that copying the settings cannot replace it.
    merged.Name = nullptr;
    merged.CopySettings(settings);  // takes a copy of the settings' name too
    str_free(&merged.Name);
    merged.Name = name;
    merged.Type = kPageText;
  }
  settings.Free();
  return CCirThread::SetPageText(merged, joined);
}

CSaveAsOldDlg::CSaveAsOldDlg(CCirDoc* doc) : document(doc) {
  if (doc) path = doc->pathName;
}

void CSaveAsOldDlg::OnInitDialog() {
  selected = 0;
  // A remembered version that is not in the table leaves row 0 selected.
  const std::uint32_t kept = RememberedOldSaveVersion();
  for (int k = 0; k < kOldSaveTargetCount; ++k)
    if (kTargets[k].version == kept) selected = k;
}

std::uint32_t CSaveAsOldDlg::Version() const {
  return kTargets[selected >= 0 && selected < kOldSaveTargetCount ? selected : 0].version;
}

int CSaveAsOldDlg::OnOK() {
  std::string working = path;
  if (working.empty()) return kErrAlreadyReported;
  if (GetExtension(working).empty() && document) working += GetExtension(document->pathName);
  CDoc* other = FindOpenDocByPath(working.c_str());
  // The document's own path passes this test and goes on to the overwrite question.
  if (other && other != document) {
    ReportMessage(nullptr, 0, "SE", kStyleStop, kMsgNameUsedByOpenDocument, working.c_str());
    return kErrAlreadyReported;
  }
  if (::access(working.c_str(), F_OK) == 0) {
    std::string text = Services::Strings().GetString(kMsgOverwriteFile);
    if (text.empty()) text = "The file %s exists. Replace it?";
    const ReportArg args[] = {ReportArg(working)};
    if (Services::Questions().Ask({}, FormatReportText(text.c_str(), args), kStyleYesNoStop) != kIdYes)
      return kErrAlreadyReported;
  }
  // What was checked is what is written.
  path = working;
  // Reached only after both checks, so a refused path leaves the remembered version alone.
  RememberOldSaveVersion(Version());
  return 0;
}

void CSaveAsOldDlg::OnBrowse(const std::string& chosen) {
  if (!chosen.empty()) path = chosen;
}

void SetSaveAsOldDialogRunner(SaveAsOldDialogRunner runner) {
  std::lock_guard guard(RunnerLock());
  Runner() = std::move(runner);
}

int SaveCircuitInOlderVersion(CCirDoc* document, const std::string& path, std::uint32_t version) {
  if (!document || path.empty()) return kErrAlreadyReported;
  const bool merge = OldSaveMergesTextPages(version);
  // Files before 9.0 give an LED's last two values other meanings.
  const bool leds = version < FileVersion(9, 0);
  const bool wasModified = document->modified;
  UndoRecord* record = nullptr;
  int rc = 0;
  if (merge || leds) {
    // What the older file needs is changed for the write only: the step
    // taken here is restored after it.
    rc = document->SaveUndo(kOldSaveUndoLabel);
    if (rc) return rc;
    record = static_cast<UndoRecord*>(document->currentUndo);
    if (merge) rc = MergeTextPagesForOldSave(document);
    // OV8 needs this step alone, OV7 and older both, OV9 and OV10 neither.
    if (rc == 0 && leds) RewriteLedColoursForOldFile(document->circuit);
  }
  if (rc == 0) {
    // 0x800: an export does not go into the recent-files list.
    rc = version == 0x50003 ? WriteOldCircuitFile(document, path.c_str())
                            : WriteCircuitFile(document, path.c_str(), version, 0x800);
  }
  // Also runs after a failed merge or write, so a half-done change is taken back. The previous
  // node is read before the record is freed.
  if (record) {
    document->RestoreUndo(record);
    CNode* before = record->prev;
    document->undoList.RemoveAndFree(record);
    document->currentUndo = before;
  }
  document->modified = wasModified;
  return rc;
}

int OnFileOldSave(CCirDoc* document) {
  if (!document) return 0;
  CSaveAsOldDlg dialog(document);
  SaveAsOldDialogRunner runner;
  {
    std::lock_guard guard(RunnerLock());
    // The runner is copied under the lock and called outside it, so an open dialog does not block
    // a registration.
    runner = Runner();
  }
  dialog.OnInitDialog();
  if (!runner || runner(dialog) != 1) return 0;
  return SaveCircuitInOlderVersion(document, dialog.path, dialog.Version());
}

}  // namespace orvx
