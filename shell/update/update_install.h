// Downloading and installing the checked file groups of the updates dialog:
// help files, manuals, sample circuits and the language catalogue not in
// use are put in place at once; the program itself, its catalogue in use
// and the updater are prepared, the program closes, and at its end the new
// files take the old ones' places by rename (the old ones stay under their
// backup names). Every downloaded file is verified against the maker's
// signature on the version page before it is unpacked, moved or kept for
// the end; one that fails is deleted and the group fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/update/download_files.h"
#include "shell/update/update_check.h"

namespace orvx {

// The file groups of the updates dialog, by their item data.
enum UpdateGroup { kGroupExecutable = 1, kGroupManuals = 4, kGroupHelp = 5, kGroupSamples = 6 };

inline constexpr const char* kHelpMembers[] = {"ov11.chm", "help.ov11", "tip.ov11"};
inline constexpr const char* kManualMembers[] = {"rm11.pdf", "ug11.pdf"};
inline constexpr const char* kUpdaterRemoteName = "/dlorvxver.tmp";
inline constexpr const char* kUpdaterLocalName = "dlorvxver.exe";
inline constexpr const char* kThisBuildRemoteName = "www2.tmp";
inline constexpr const char* kMainWindowClass = "ov110";

// What the installer works with; the dialog fills it, tests set their own.
struct UpdateEnvironment {
  std::string programFolder;         // where the program's files live
  std::string executablePath;        // the running program
  std::string languageCode = "eng";  // the catalogue in use
  bool japaneseInstalled = false;
  std::string publicKey;  // the maker's key (hex); "" verifies nothing, so installs nothing
  // Runs the download dialog: the URL into the local file; true when the
  // file arrived complete.
  std::function<bool(const std::string& url, const std::string& localPath, const std::string& label)>
      download;
  // Offers to save every modified document; false when the user cancelled.
  // Adds the documents to reopen (a blank and the quoted path each).
  std::function<bool(std::string& reopenList)> saveDocuments;
  // Closes the main window (the normal shutdown, with its own prompts).
  std::function<void()> closeMainWindow;
  // Where the document-folder search finds a manual ("" when nowhere: the
  // program folder then).
  std::function<std::string(const std::string& name)> manualPath;
};

// The update prepared for the program's end.
struct PendingUpdateState {
  bool pending = false;
  std::string updater, tempExe, executable, executableBackup, tempLibrary, library, libraryBackup;
  std::string reopenList;
  // The digests of the prepared files, taken once they were verified and
  // stripped; checked again right before the files are put in place.
  std::string tempExeDigest, tempLibraryDigest;
};
PendingUpdateState& PendingUpdate();

// The updater's arguments in their order, every path in double quotes: the
// updater, the main window's class "ov110", Temp.Exe, the executable, its
// backup name, temp.dll, the catalogue in use, its backup name and the
// reopen list as one argument.
std::vector<std::string> PendingUpdateArguments(const PendingUpdateState& state);

// At the program's end, with an update pending: verifies the prepared files
// again, moves the executable and the catalogue to their backup names and
// the new files into their places (undoing the first move when the second
// fails), and prints the updater's hand-over line to out (the updater is
// not started on this system). 0, or 15055 when nothing was changed.
int RunPendingUpdate(std::FILE* out);

class UpdateInstaller {
 public:
  UpdateInstaller(UpdateEnvironment env, UpdateLines lines, const UpdateInfo& info);

  struct Group {
    int id;
    std::string label;  // as shown (suffixes are removed here)
    bool checked;
  };
  // The download button: every checked group in order; a group that
  // installed is unchecked. mode 1: help only. Adds "Download complete.",
  // "Download Failed." or "Finished Updating." as the Part's steps say.
  void OnDownload(std::vector<Group>& groups, int mode);

  int DownloadGroup(const std::string& localName, const std::string& remoteName, const std::string& label,
                    bool stripHeader);
  void UpdateHelpFiles(const std::string& label);
  void UpdateManuals(const std::string& label);
  void UpdateSampleCircuits(const std::string& label);
  void UpdateLanguageLibrary(const std::string& label, const std::string& code);
  void UpdateExecutable(const std::string& label);

  bool Failed() const { return failed_; }
  bool ClosingForUpdate() const { return closing_; }
  // The local path of a name in the program folder.
  std::string Local(const std::string& name) const;
  // The catalogue file of a language code, and its backup name ("" when it
  // is missing or tells no version).
  std::string LibraryPath(const std::string& code) const;
  std::string LibraryBackupName(const std::string& code) const;

 private:
  // Verifies the uncompressed download; false (file deleted, error line,
  // failed) when its signature does not check.
  bool Verify(const std::string& path, const std::string& remoteName, const std::string& label);
  std::string Signature(const std::string& remoteName) const;

  UpdateEnvironment env_;
  UpdateLines lines_;
  const UpdateInfo& info_;
  bool failed_ = false;
  bool closing_ = false;
};

}  // namespace orvx
