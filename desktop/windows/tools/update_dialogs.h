// The update check's windows: the updates dialog (the versions, the file
// groups with their state, Download and Retry), the download dialog of one
// file with its worker thread, and the clean-up dialog of generated files.
#pragma once

#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"
#include "shell/prefs/generated_files.h"
#include "shell/update/update_check.h"
#include "shell/update/update_install.h"

class QListWidget;
class QProgressBar;

namespace orvx {

class CMainFrame;

inline constexpr int kUpdatesTemplate = 2070;
inline constexpr int kUpdatesDownload = 2071;
inline constexpr int kUpdatesProductVersion = 2072;
inline constexpr int kUpdatesLatestVersion = 2073;
inline constexpr int kUpdatesRunningVersion = 2074;
inline constexpr int kUpdatesGroups = 2075;
inline constexpr int kUpdatesDescription = 2076;
inline constexpr int kUpdatesStatus = 2077;
inline constexpr int kUpdatesErrors = 2078;
inline constexpr int kUpdatesLatestCaption = 2079;
inline constexpr int kUpdatesPicture = 2080;
inline constexpr int kUpdatesAutoCheck = 2082;
inline constexpr int kUpdatesProgress = 115;
inline constexpr int kUpdatesClose = 8;

inline constexpr int kDownloadTemplate = 15220;
inline constexpr int kDownloadAnimation = 15228;
inline constexpr int kDownloadStatus = 15229;
inline constexpr int kDownloadFileStatus = 15230;
inline constexpr int kDownloadProgress = 15231;
inline constexpr int kDownloadTimeLeft = 15232;
inline constexpr int kDownloadRate = 15233;

inline constexpr int kCleanupTemplate = 296;
inline constexpr int kCleanupKinds = 297;
inline constexpr int kCleanupTotal = 1558;
inline constexpr int kCleanupFiles = 1589;
inline constexpr int kCleanupSelectAll = 1560;
inline constexpr int kCleanupDelete = 1561;
inline constexpr int kCleanupShowAll = 2310;

// One file from the update server into a local file; IDOK when it arrived
// complete, IDCANCEL when cancelled, failed or not creatable.
class CHttpDownloadDlg : public CDialog2 {
 public:
  explicit CHttpDownloadDlg(QWidget* parent);
  ~CHttpDownloadDlg() override;
  std::string url, localPath, label;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;

 private:
  void OnComplete(int code, const std::string& errorText);
  void SetText(int id, const std::string& text);
  std::thread worker_;
  std::atomic<int> abort_{0};
  bool finished_ = false;
  QTimer animation_;
  int frame_ = 0;
  QProgressBar* progress_ = nullptr;
};

// The updates dialog. Mode 0: every group; mode 1 (the help file is
// missing): only the help, downloaded at once, closing by itself.
class CUpdatesDlg : public CDialog2 {
 public:
  CUpdatesDlg(QWidget* parent, int mode);
  bool OnCommand(int id) override;
  void FillUpdateList(bool keepLists);
  void OnDownload();
  bool Connected() const { return connected_ != 0; }
  bool ClosingForUpdate() const { return closing_; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;

 private:
  void ShowGroupDescription();
  void UpdateDownloadButton();
  void AddLine(int list, const std::string& text);
  void End();
  QListWidget* Groups() const;

  int mode_;
  int connected_ = 0;
  bool closing_ = false;
  bool japanese_ = false;
  UpdateInfo info_;
  std::string downloadCaption_;
  std::string executableBackup_;
};

// The update check command (Help menu, and the welcome dialog's button).
void CheckForUpdates(CMainFrame* frame);
// Whether the command can act: no run and no program dialog open.
bool CheckForUpdatesEnabled();

// The clean-up dialog: mode 0 lists and deletes; mode 1 is the exit pass.
class CCleanupDlg : public CDialog2 {
 public:
  explicit CCleanupDlg(QWidget* parent);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void FillKindList();
  void RefreshFileList();
  void UpdateTotal();
  std::vector<int> SelectedKinds() const;
  std::array<std::int32_t, kGeneratedFileKindCount> working_{};
  std::string totalFormat_;
  bool filling_ = false;
};

// The clean-up command of the File menu.
void OnFileCleanup(QWidget* parent);

}  // namespace orvx
