// Saving a circuit file: the fixed section order by target version, written
// to a numbered temporary file beside the target and then swapped in with
// the previous file kept as the backup.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "circuit/file/file_internal.h"
#include "circuit/file/password_protection.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

// SplitExtension cuts the extension off the copy in base, and the extension then moves to the end
// of the name. A base "amp" with extension "cir" gives "amp.bak_cir", so files that differ only in
// extension keep separate backups.
std::string BackupFileName(const std::string& path) {
  std::string base = path;
  std::string extension;
  SplitExtension(base, &extension);
  return base + ".bak_" + extension;
}

namespace {

// Shifts an errno value into the range of file error codes, so that one int can carry either kind
// and ReportMessage can take it as a message code.
int ErrnoCode(int error) { return kFileErrorBase + error; }

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

// Puts a finished temporary file under the final name. Normally the old backup is removed, the
// previous file becomes the backup, and the temporary file takes its place. If the old backup
// can't be removed, the previous file is replaced directly. Failures are reported here, so callers
// get kErrAlreadyReported instead of the real code.
int SwapInSavedFile(const std::string& temporaryPath, const std::string& finalPath) {
  const std::string backup = BackupFileName(finalPath);
  bool keepBackup = true;
  if (Exists(backup) && std::remove(backup.c_str()) != 0) {
    // errno is saved first because ReportMessage may make calls that change it.
    const int error = errno;
    ReportMessage(nullptr, 0, "E", ErrnoCode(error), backup.c_str());
    // The old backup stays; the previous file is then replaced in one step
    // below, never deleted before the new one is in place.
    keepBackup = false;
  }
  if (keepBackup) {
    const int rc = RenameFileRetry(finalPath, backup);
    // A missing previous file is the normal case when saving under a new name; any other failure
    // stops before the temporary file is moved.
    if (rc && rc != kErrNoSuchFile) {
      ReportMessage(nullptr, 0, "E", rc, finalPath.c_str());
      return kErrAlreadyReported;
    }
    const int moved = RenameFileRetry(temporaryPath, finalPath);
    if (moved) {
      ReportMessage(nullptr, 0, "E", moved, temporaryPath.c_str());
      return kErrAlreadyReported;
    }
    return 0;
  }
  // rename() replaces the target atomically: at every moment a file carries the name.
  if (std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0) {
    const int error = errno;
    ReportMessage(nullptr, 0, "E", ErrnoCode(error), temporaryPath.c_str());
    return kErrAlreadyReported;
  }
  return 0;
}

// Writes one section per drawing item, in list order. Items with a macroInstance above 1 are left
// out, and targets before version 9 get just the items of file.writeSection, so that field must be
// set beforehand.
void WriteDrawingItems(CircuitFileContext& file) {
  for (CNode* node = file.circuit->items.head; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (item->place.macroInstance > 1) continue;
    if (Before(file, 9) && item->place.section != file.writeSection) continue;
    // The section handlers receive only the context and a section id, so currentObject tells them
    // which item to write. It is cleared after the loop so that later sections see no item.
    file.currentObject = item;
    // The item kind is the index here: 0 is a component, 1 a wire, 2 an object, 3 a bus. The order
    // must match the kind values; an item of any other kind is passed over.
    static constexpr int kHandlers[] = {kSecComp, kSecWire, kSecObject, kSecBus};
    if (item->kind >= 0 && item->kind <= 3) CallCircuitSection(file, kHandlers[item->kind]);
  }
  file.currentObject = nullptr;
}

namespace {

// Refuses a path without a file name, with a missing folder, or naming a file that can't be
// written, before any output is created. Each refusal has already been reported when it returns.
int CheckSavePath(const std::string& path) {
  const std::string name = GetFileName(path);
  if (name.empty()) {
    ReportMessage(nullptr, 0, "E", kStrNoFileName, path.c_str());
    return kErrAlreadyReported;
  }
  const std::string folder = GetFolder(path);
  // A bare name such as "amp.cir" has an empty folder part and is checked against the current
  // directory.
  if (::access(folder.empty() ? "." : folder.c_str(), F_OK) != 0) {
    ReportMessage(nullptr, 0, "E", ErrnoCode(errno), path.c_str());
    return kErrAlreadyReported;
  }
  // Write access is tested only for an existing file, since access() with W_OK also fails when the
  // file isn't there yet.
  if (Exists(path) && ::access(path.c_str(), W_OK) != 0) {
    ReportMessage(nullptr, 0, "E", kErrAccessDenied, path.c_str());
    return kErrAlreadyReported;
  }
  return 0;
}

// Emits the sections in their fixed order. The version tests choose among them: a 5.0 target gets
// font, colour and window placement and no distortion section; 9.0 gets kSecCircuit and
// kSecDistortion; 10.0 gets the harmonic and intermodulation pair; 11.0 adds stability.
void WriteSections(CircuitFileContext& file) {
  const std::uint32_t v = file.version;
  CallCircuitSection(file, kSecMain);
  if (!Services::ReportHost().DemoRunning())
    for (int s : {kSecShapeDef, kSecCompDef, kSecTitleBlockDef}) CallCircuitSection(file, s);
  if (v < FileVersion(6, 0)) {
    CallCircuitSection(file, kSecFontAndColor);
    CallCircuitSection(file, kSecWindowPlacement);
  } else {
    CallCircuitSection(file, kSecCircuit);
  }
  WriteDrawingItems(file);
  for (int s : {kSecNodeOffsets, kSecConditionOffsets, kSecGridText, kSecSchematic, kSecSection, kSecPage,
                kSecTextArea, kSecInfoPage, kSecWarning, kSecPrinter})
    CallCircuitSection(file, s);
  for (int s : {kSecTransient, kSecAC, kSecDC}) CallCircuitSection(file, s);
  if (v >= FileVersion(8, 0))
    CallCircuitSection(file, v < FileVersion(10, 0) ? kSecDistortion : kSecHmDistortion);
  if (v >= FileVersion(10, 0)) CallCircuitSection(file, kSecImDistortion);
  if (v >= FileVersion(11, 0)) CallCircuitSection(file, kSecStability);
  for (int s : {kSecAnalysis,    kSecMonteCarloOptions,
                kSecMonteCarlo,  kSecGraph3D,
                kSecPerformance, kSecFFT,
                kSecLimits,      kSecPane,
                kSecStepping,    kSecOptimize,
                kSecWatch,       kSecBreakpoint,
                kSecDSP,         kSecTF,
                kSecWorstCase,   kSecWCTolerance,
                kSecBOM,         kSecSlider,
                kSecOPMethods,   kSecMeasurements})
    CallCircuitSection(file, s);
}

}  // namespace

// Takes the printer scale of the first schematic page in the section being written. The scale
// stays 1.0 when writeSection is out of range or the section has no schematic page.
void circuit_file::PrepareWriteScale(CircuitFileContext& file, CCirThread& circuit) {
  file.scale = 1.0;
  const int s = file.writeSection;
  if (s < 0 || s >= circuit.sectionCount) return;
  const int page = circuit.FindFirstSchematicPage(s);
  if (page >= 0) file.scale = circuit.sections[s].pages[page].PrinterScale;
}

namespace {

// The lock and the handler are function-local statics, built on first use, so a handler can be
// installed even while other global objects are still being constructed.
std::mutex& SavingLock() {
  static std::mutex lock;
  return lock;
}
CircuitLoadedHandler& SavingHandler() {
  static CircuitLoadedHandler handler;
  return handler;
}

// Sets the context up for writing and must run before WriteSections. The text conventions follow
// the target: 9.0 and later write colours as hex, and targets below 10.1 encode line breaks.
void PrepareWrite(CircuitFileContext& file, CCirDoc* document, std::uint32_t targetVersion) {
  file.mode = 1;
  file.version = targetVersion;
  file.colorsAsHex = targetVersion >= FileVersion(9, 0);
  file.encodeLineBreaks = targetVersion < FileVersion(10, 1);
  file.readOptions = 0;
  const int section = document->circuit.GetCurrentSection();
  // A negative current section falls back to section 0. This has to precede PrepareWriteScale,
  // which reads writeSection.
  file.writeSection = section < 0 ? 0 : section;
  PrepareWriteScale(file, document->circuit);
  // The handler runs last, so it sees the version, section and scale already settled and can still
  // adjust them before the first section is written.
  CallSavingHandler(file);
}

// The whole file enciphered behind the protected-file header, written to
// the temporary file that is then swapped in as for a plain save.
int WriteProtectedCircuitFile(CCirDoc* document, std::uint32_t targetVersion, const std::string& temporary) {
  std::string text;
  // The text is built in memory by the same section writer as a plain save; an error there ends
  // the save before the temporary file is created.
  if (int rc = WriteCircuitText(document, targetVersion, &text)) return rc;
  std::string body = EncipherBytes(text, document->password.Reveal());
  std::fill(text.begin(), text.end(), '\0');
  if (body.empty()) return kErrOutOfMemory;
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) return ErrnoCode(errno);
  const std::string header = ProtectedFileHeader();
  bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
            std::fwrite(body.data(), 1, body.size(), out) == body.size();
  // The call stands left of "&& ok" so that it runs even after an earlier failure; the same holds
  // for fsync and fclose, which must release the file in every case.
  ok = std::fflush(out) == 0 && ok;
  // The data is forced to storage before the caller renames the file, so the final name isn't
  // given to contents still waiting in the cache.
  ok = ::fsync(fileno(out)) == 0 && ok;
  const int error = errno;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::remove(temporary.c_str());
    return ErrnoCode(error ? error : EIO);
  }
  return 0;
}

}  // namespace

// The handler is copied under the lock and called after the lock is released. A handler may
// therefore call SetCircuitSavingHandler itself, which would deadlock on this non-recursive mutex
// otherwise.
void circuit_file::CallSavingHandler(CircuitFileContext& file) {
  CircuitLoadedHandler saving;
  {
    std::lock_guard guard(SavingLock());
    saving = SavingHandler();
  }
  if (saving) saving(file);
}

// Replaces the previous handler; an empty one turns the call off. A save that has already taken
// its copy still runs the old handler.
void SetCircuitSavingHandler(CircuitLoadedHandler handler) {
  std::lock_guard guard(SavingLock());
  SavingHandler() = std::move(handler);
}

// Runs the same preparation and section order as a file save, but into a string, whose old
// contents are dropped. It touches neither the modified flag nor the recent files.
int WriteCircuitText(CCirDoc* document, std::uint32_t targetVersion, std::string* text) {
  if (!document || !text) return kErrNotCircuitFile;
  CircuitFileContext file;
  file.AttachDocument(document);
  text->clear();
  file.OpenStringSink(text);
  PrepareWrite(file, document, targetVersion);
  WriteSections(file);
  const int rc = file.status;
  file.Close();
  return rc;
}

int WriteCircuitFile(CCirDoc* document, const char* path, std::uint32_t targetVersion, unsigned flags) {
  if (!document || !path) return kErrAlreadyReported;
  std::string finalPath(path);
  if (int rc = CheckSavePath(finalPath)) return rc;
  CircuitFileContext file;
  file.AttachDocument(document);
  file.path = finalPath;
  // The image id map is emptied before the save and again after it, on failure too, so ids from
  // one save don't carry over into the next.
  ClearImageIdMap(file);
  const std::string temporary = MakeNumberedCopyName(finalPath);
  int rc = 0;
  if (document->password.length() > 0) {
    // A document opened or protected with a password stays protected: the
    // plain text never reaches the disk.
    rc = WriteProtectedCircuitFile(document, targetVersion, temporary);
  } else {
    rc = file.OpenOutput(temporary.c_str(), "wtc+");
    if (rc == 0) {
      PrepareWrite(file, document, targetVersion);
      WriteSections(file);
    }
    // Close runs even when opening failed. The first error wins: the open error, then the close
    // error, then the status the section writers left in the context.
    const int closed = file.Close();
    if (rc == 0) rc = closed ? closed : file.status;
  }
  // A failed write leaves the temporary file and the previous file untouched.
  if (rc == 0) rc = SwapInSavedFile(temporary, finalPath);
  ClearImageIdMap(file);
  if (rc) return rc;
  // Reached only after the swap succeeded, so a failed save never enters the recent files. Setting
  // the 0x800 bit in flags keeps the path out of the list.
  if (!(flags & 0x800)) Services::DocumentFiles().AddRecentFile(finalPath);
  // Only a save in the current version keeps everything the document holds;
  // a save in an older version is an export and leaves the document changed.
  if (targetVersion == kCircuitVersionCurrent) document->modified = false;
  return 0;
}

int SaveCircuitFileCurrent(CCirDoc* document, const char* path, unsigned flags) {
  return WriteCircuitFile(document, path, kCircuitVersionCurrent, flags);
}

}  // namespace orvx
