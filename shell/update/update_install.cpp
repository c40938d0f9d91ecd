/*
 * Downloads the chosen file groups, checks their signatures and puts them in place; the program
 * itself is only prepared here and swapped later. OnDownload walks the groups and calls one method
 * for each kind, and these share DownloadGroup for fetching, uncompressing and verifying. A new
 * program goes another way: UpdateExecutable leaves verified temporary files and records them in
 * the state behind PendingUpdate, then asks the main window to close. RunPendingUpdate later
 * checks those files again and renames them into place, keeping the old ones as backups. The
 * member failed_ carries a failed download or signature back to OnDownload, which then stops.
 */
#include "shell/update/update_install.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/files/file_system.h"
#include "shell/update/download_transfer.h"

namespace orvx {

namespace {

// Only a regular file counts; a folder of that name or an empty path gives false.
bool Exists(const std::string& path) {
  struct stat s;
  return !path.empty() && stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The version a catalogue file tells about itself, "" when none.
std::string CatalogueVersion(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // At most the first 64 KiB are read and searched for the version; the resize cuts the buffer to
  // what a shorter file really held.
  std::string head(64 * 1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  LanguageDllInfo info;
  if (!ReadFileVersionInfo(info, head)) return {};
  return info.version.text;
}

// Moves from to to, replacing to.
bool Move(const std::string& from, const std::string& to) {
  // rename replaces the target in one step but works only within one file system, so the temporary
  // files belong on the same one as their targets.
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// One state for the whole process: UpdateExecutable fills it, RunPendingUpdate uses it up, and
// OnDownload withdraws it after a failure.
PendingUpdateState& PendingUpdate() {
  static PendingUpdateState state;
  return state;
}

std::vector<std::string> PendingUpdateArguments(const PendingUpdateState& s) {
  // The position gives each argument its meaning, so the order must stay. The paths are quoted,
  // while the window class and the reopen list go as they are.
  return {Quoted(s.updater),    kMainWindowClass,           Quoted(s.tempExe),
          Quoted(s.executable), Quoted(s.executableBackup), Quoted(s.tempLibrary),
          Quoted(s.library),    Quoted(s.libraryBackup),    s.reopenList};
}

int RunPendingUpdate(std::FILE* out) {
  PendingUpdateState& s = PendingUpdate();
  if (!s.pending) return 0;
  // Cleared before any work, so a second call does nothing, whether this one succeeds or not.
  s.pending = false;
  // The files waited while the program ran: they are checked again before
  // anything is put in place.
  const std::string exeDigest = FileSha256(s.tempExe), libraryDigest = FileSha256(s.tempLibrary);
  // An empty digest is refused by itself, since two empty ones would otherwise compare as equal.
  if (exeDigest.empty() || exeDigest != s.tempExeDigest || libraryDigest.empty() ||
      libraryDigest != s.tempLibraryDigest) {
    if (out) std::fprintf(out, "Update aborted: the prepared files changed after they were verified.\n");
    return kUpdateFailed;
  }
  std::remove(s.executableBackup.c_str());
  // The old program is renamed, not deleted, so that it can come back if the next move fails.
  if (!Move(s.executable, s.executableBackup)) {
    if (out)
      std::fprintf(out, "Error with files %s -> %s\n", s.executable.c_str(), s.executableBackup.c_str());
    return kUpdateFailed;
  }
  // Set before the move, so that the file can already be run when it takes the program's name.
  chmod(s.tempExe.c_str(), 0755);
  if (!Move(s.tempExe, s.executable)) {
    // Without this there would be no program left under its own name.
    Move(s.executableBackup, s.executable);
    if (out) std::fprintf(out, "Error with files %s -> %s\n", s.tempExe.c_str(), s.executable.c_str());
    return kUpdateFailed;
  }
  // An empty backup name means that there was no catalogue or that its version could not be read.
  // The move below then replaces whatever is there without a backup.
  const bool hadLibrary = Exists(s.library) && !s.libraryBackup.empty();
  if (hadLibrary) {
    std::remove(s.libraryBackup.c_str());
    Move(s.library, s.libraryBackup);
  }
  if (!Move(s.tempLibrary, s.library)) {
    if (hadLibrary) Move(s.libraryBackup, s.library);
    if (out) std::fprintf(out, "Error with files %s -> %s\n", s.tempLibrary.c_str(), s.library.c_str());
  }
  if (out) {
    // The hand-over another system's updater would get; on this one the
    // files are in place already and nothing is started.
    std::fprintf(out, "Updater hand-over:");
    for (const std::string& argument : PendingUpdateArguments(s)) std::fprintf(out, " %s", argument.c_str());
    std::fprintf(out, "\n");
  }
  return 0;
}

UpdateInstaller::UpdateInstaller(UpdateEnvironment env, UpdateLines lines, const UpdateInfo& info)
    : env_(std::move(env)), lines_(std::move(lines)), info_(info) {}

std::string UpdateInstaller::Local(const std::string& name) const {
  // Without a program folder the name is relative to the current folder.
  if (env_.programFolder.empty()) return name;
  return env_.programFolder + (env_.programFolder.back() == '/' ? "" : "/") + name;
}

std::string UpdateInstaller::LibraryPath(const std::string& code) const {
  // The code is put in capitals for the installed file: "jpn" gives "ov11JPN.cat", while the
  // download is named "ov11jpn.tmp".
  return Local("ov11" + Upper(code) + ".cat");
}

// The name depends on the version inside the installed file, so it must be asked for before that
// file is moved or replaced.
std::string UpdateInstaller::LibraryBackupName(const std::string& code) const {
  const std::string path = LibraryPath(code);
  if (!Exists(path)) return {};
  const std::string version = CatalogueVersion(path);
  if (version.empty()) return {};
  return BackupName(path, version);
}

std::string UpdateInstaller::Signature(const std::string& remoteName) const {
  // The signature map is keyed by plain file names, so leading slashes are removed before the
  // lookup. A name without an entry gives an empty signature, which Verify passes on.
  std::string name = remoteName;
  while (!name.empty() && name.front() == '/') name.erase(0, 1);
  const auto found = info_.signatures.find(name);
  return found == info_.signatures.end() ? std::string() : found->second;
}

bool UpdateInstaller::Verify(const std::string& path, const std::string& remoteName,
                             const std::string& label) {
  const std::string why = VerifyDownloadSignature(path, remoteName, Signature(remoteName), env_.publicKey);
  if (why.empty()) return true;
  // A file that fails the check is deleted at once, so no later step can pick it up.
  std::remove(path.c_str());
  lines_.Error(label + " was not installed: " + why + ".");
  failed_ = true;
  return false;
}

// Returns 0 only when the file was fetched, uncompressed and verified and, if asked for, its
// header was stripped; the callers go on only then. The compressed copy always has the same name,
// so groups must be downloaded one after another.
int UpdateInstaller::DownloadGroup(const std::string& localName, const std::string& remoteName,
                                   const std::string& label, bool stripHeader) {
  lines_.Progress("Downloading file group " + label);
  const std::string compressed = Local("Temp.xxx");
  const std::string url = UpdateUrl(std::string(kUpdateFolderPath) + remoteName);
  // UpdateUrl gives an empty address when no server is set, and the download function may be
  // unset; both end like an aborted download.
  if (url.empty() || !env_.download || !env_.download(url, compressed, label)) {
    lines_.Error("Download aborted.");
    failed_ = true;
    return kUpdateFailed;
  }
  std::string errorText;
  const std::string local = Local(localName);
  const int result = UncompressDownload(compressed, local, label, errorText, lines_);
  std::remove(compressed.c_str());
  if (result != 0) {
    lines_.Error(errorText);
    return kUpdateFailed;
  }
  // Has to come before the stripping, because the signature is checked over the content with its
  // header still in place.
  if (!Verify(local, remoteName, label)) return kUpdateFailed;
  if (stripHeader) return StripDownloadHeader(local, lines_);
  return 0;
}

void UpdateInstaller::UpdateHelpFiles(const std::string& label) {
  if (DownloadGroup("help.tmp", "help.tmp", label, false) != 0) return;
  const std::string archive = Local("help.tmp");
  // The members go straight into the program folder; the archive is only a carrier and is deleted
  // afterwards.
  for (const char* member : kHelpMembers)
    ExtractFromArchive(archive, member, Local(member), false, {}, lines_);
  std::remove(archive.c_str());
}

void UpdateInstaller::UpdateManuals(const std::string& label) {
  if (DownloadGroup("manuals.tmp", "manuals.tmp", label, false) != 0) return;
  const std::string archive = Local("manuals.tmp");
  for (const char* member : kManualMembers) {
    // The environment may name another place for a manual; an empty answer means the program
    // folder.
    std::string target = env_.manualPath ? env_.manualPath(member) : std::string();
    if (target.empty()) target = Local(member);
    ExtractFromArchive(archive, member, target, false, {}, lines_);
  }
  std::remove(archive.c_str());
}

void UpdateInstaller::UpdateSampleCircuits(const std::string& label) {
  if (DownloadGroup("SampleCircuits.tmp", "SampleCircuits.tmp", label, false) != 0) return;
  const std::string archive = Local("SampleCircuits.tmp");
  ExtractFromArchive(archive, {}, {}, true, Local("Data"), lines_);
  std::remove(archive.c_str());
}

void UpdateInstaller::UpdateLanguageLibrary(const std::string& label, const std::string& code) {
  const std::string name = "ov11" + code + ".tmp";
  if (DownloadGroup(name, name, label, true) != 0) return;
  // All three names are fixed before anything moves, as the backup name is read from the catalogue
  // still at target.
  const std::string download = Local(name), target = LibraryPath(code), backup = LibraryBackupName(code);
  bool movedAway = false;
  if (!backup.empty()) {
    std::remove(backup.c_str());
    movedAway = Move(target, backup);
  }
  if (!Move(download, target)) {
    // The catalogue that was there comes back.
    if (movedAway) Move(backup, target);
    lines_.Error("Error with files " + download + " -> " + target);
  }
}

// Replaces nothing that is installed. Every early return leaves the shared pending state as it
// was, because next is copied there only at the end.
void UpdateInstaller::UpdateExecutable(const std::string& label) {
  PendingUpdateState next;
  // Asked before any download, so that a refusal costs nothing; it also supplies the list of
  // documents to reopen.
  if (env_.saveDocuments && !env_.saveDocuments(next.reopenList)) return;
  const std::string updater = Local(kUpdaterLocalName);
  // A leftover from an earlier attempt must not pass the Exists check below.
  std::remove(updater.c_str());
  if (DownloadGroup(kUpdaterLocalName, kUpdaterRemoteName, label, true) != 0) return;
  if (!Exists(updater)) {
    lines_.Message("Failed to download Update executable file.");
    return;
  }
  const std::string libraryRemote = "ov11" + env_.languageCode + ".tmp";
  // The catalogue of the language in use is fetched along with the program and waits as temp.dll,
  // so that both are swapped together.
  if (DownloadGroup("temp.dll", libraryRemote, label + " (dll)", true) != 0) return;
  // This system has one build of the program: there is no other build
  // beside it to bring up to date.
  lines_.Progress("Downloading file group " + label);
  const std::string compressed = Local("Temp.xxx"), tempExe = Local("Temp.Exe");
  const std::string url = UpdateUrl(std::string(kUpdateFolderPath) + kThisBuildRemoteName);
  if (url.empty() || !env_.download || !env_.download(url, compressed, label)) {
    lines_.Error("Download aborted.");
    failed_ = true;
    std::remove(compressed.c_str());
    return;
  }
  lines_.Progress("Download complete.");
  lines_.Status("Download complete.");
  std::string errorText;
  const int result = UncompressDownload(compressed, tempExe, label, errorText, lines_);
  std::remove(compressed.c_str());
  if (result != 0) {
    lines_.Progress("Uncompress:" + errorText);
    lines_.Status("Uncompress:" + errorText);
    return;
  }
  if (!Verify(tempExe, kThisBuildRemoteName, label)) return;
  if (StripDownloadHeader(tempExe, lines_) != 0) return;
  const std::string tempLibrary = Local("temp.dll");
  // All four files are needed for the swap, so it is not recorded if even one is missing.
  if (!Exists(tempExe) || !Exists(tempLibrary) || !Exists(env_.executablePath) || !Exists(updater)) {
    lines_.Error("Update aborted. Missing Files");
    return;
  }
  next.pending = true;
  next.updater = updater;
  next.tempExe = tempExe;
  next.executable = env_.executablePath;
  // The backup is named after the version that is running now, not the new one.
  next.executableBackup = BackupName(env_.executablePath, kProgramVersionText);
  next.tempLibrary = tempLibrary;
  next.library = LibraryPath(env_.languageCode);
  next.libraryBackup = LibraryBackupName(env_.languageCode);
  // Taken after the headers were stripped, as these are the bytes RunPendingUpdate will read
  // again.
  next.tempExeDigest = FileSha256(tempExe);
  next.tempLibraryDigest = FileSha256(tempLibrary);
  PendingUpdate() = next;
  // Tells OnDownload to leave out its final progress line, and is set before the window is asked
  // to close.
  closing_ = true;
  if (env_.closeMainWindow) env_.closeMainWindow();
}

// Mode 1 restricts the run to the help group. A checked program group is only noted in the loop
// and handled after the others, because it ends by closing the main window.
void UpdateInstaller::OnDownload(std::vector<Group>& groups, int mode) {
  failed_ = false;
  bool program = false;
  for (Group& group : groups) {
    if (!group.checked) continue;
    if (mode == 1 && group.id != kGroupHelp) continue;
    const std::string label = GroupLabel(group.label);
    switch (group.id) {
      case kGroupExecutable:
        program = true;
        break;
      case kGroupManuals:
        UpdateManuals(label);
        break;
      case kGroupHelp:
        UpdateHelpFiles(label);
        break;
      case kGroupSamples:
        UpdateSampleCircuits(label);
        break;
      default:
        break;
    }
    // Leaves before the check mark is cleared, so the group that failed stays selected.
    if (failed_) break;
    group.checked = false;
  }
  if (!failed_ && program) {
    // Updates the catalogue of the other language: English when another one is in use, Japanese
    // when English is in use and Japanese is installed. The one in use follows in
    // UpdateExecutable.
    if (env_.languageCode != "eng")
      UpdateLanguageLibrary("English Resource", "eng");
    else if (env_.japaneseInstalled)
      UpdateLanguageLibrary("Japanese Resource", "jpn");
    if (!failed_) UpdateExecutable(groups.empty() ? std::string() : GroupLabel(groups.front().label));
  }
  if (!failed_ && !program) {
    lines_.Progress("Download complete.");
    lines_.Status("Download complete.");
  }
  // Also drops an update prepared by an earlier run, so RunPendingUpdate then changes nothing.
  if (failed_) PendingUpdate().pending = false;
  if (mode != 1 && !closing_) lines_.Progress(failed_ ? "Download Failed." : "Finished Updating.");
}

}  // namespace orvx
