// The Paths dialog (template 11100, command 11100): the four folder lists,
// named path sets, user path groups, the file dialogs' first-folder mode;
// OK keeps them and writes the settings, Cancel puts the lists, sets and
// groups back as they were when it opened. The small dialogs it runs: a
// path set's title (326) and one user group (429).
#pragma once

#include <QFileDialog>
#include <string>
#include <vector>

#include "core/files/search_paths.h"
#include "desktop/gui/dialog2.h"
#include "shell/services/paths/path_settings.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace orvx {

inline constexpr int kPathsTemplate = 11100;
inline constexpr int kPathNameTemplate = 326;
inline constexpr int kUserPathTemplate = 429;
inline constexpr int kPathsSetList = 115;
inline constexpr int kPathsGroupList = 11135;
inline constexpr int kPathsFirstEdit = 11101;  // Data, Library, Picture, Document: 11101-11104
inline constexpr int kPathsAddSet = 11108;
inline constexpr int kPathsModifySet = 11109;
inline constexpr int kPathsDeleteSet = 11110;
inline constexpr int kPathsAddGroup = 11113;
inline constexpr int kPathsDeleteGroup = 11114;
inline constexpr int kPathsEditGroup = 11118;
inline constexpr int kPathsSubfolders = 1813;
inline constexpr int kPathsAllowMissing = 11136;
inline constexpr int kPathsFirstMode = 11115;  // 11115-11117
inline constexpr int kPathsDotPath = 11111;
inline constexpr int kDotPathTemplate = 11130;
inline constexpr int kDotPathFirstBox = 11131;  // Data, Library, Picture, Document: 11131-11134

// The folder browser: folders only, starting at the initial folder (none
// preselected when it is empty); a folder typed into its name field is
// taken as typed, whether it exists or not (relative to the folder shown),
// an empty field takes the folder shown.
class FolderBrowser : public QFileDialog {
 public:
  FolderBrowser(QWidget* parent, const std::string& title, const std::string& start);
  const std::string& Chosen() const { return chosen_; }
  void accept() override;

 private:
  std::string chosen_;
};

// Asks for a folder with the title, starting at the folder; "" when none
// was chosen. A test may stand in for the window.
using FolderChooser = std::string (*)(QWidget* parent, const std::string& title, const std::string& start);
void SetFolderChooser(FolderChooser chooser);
std::string ChooseFolder(QWidget* parent, const std::string& title, const std::string& start);

// The title of a path set.
class CPathNameDlg : public CDialog2 {
 public:
  CPathNameDlg(QWidget* parent, std::string& title);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string& title_;
  QLineEdit* edit_ = nullptr;
};

// The kinds the .Path command writes; all checked when it opens.
class CPathDotPathDlg : public CDialog2 {
 public:
  CPathDotPathDlg(QWidget* parent, bool (&chosen)[4]);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool (&chosen_)[4];
  QCheckBox* boxes_[4] = {};
};

// One user group: its name and folder list. After OK the name is questioned
// when it is a kind name, taken, or holds a forbidden character.
class CGetUserPath : public CDialog2 {
 public:
  CGetUserPath(QWidget* parent, NamedPath& group, int index, const std::vector<NamedPath>& groups);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  NamedPath& group_;
  int index_;
  const std::vector<NamedPath>& groups_;
  QLineEdit* name_ = nullptr;
  QLineEdit* path_ = nullptr;
};

class CPathsDlg : public CDialog2 {
 public:
  explicit CPathsDlg(QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillSets(int selected);
  void FillGroups(int selected);
  void UpdateButtons();
  void SetChosen();
  bool ValidatePaths();
  void Browse(int kindIndex);
  PathSet EditedSet(const std::string& title) const;
  void AddSet();
  void ModifySet();
  void EditGroup(bool add);
  // The .Path command over the top circuit or text window.
  void WriteDotPaths();

  QListWidget* sets_ = nullptr;
  QListWidget* groups_ = nullptr;
  QLineEdit* edits_[4] = {};
  QCheckBox* subfolders_ = nullptr;
  QCheckBox* allowMissing_ = nullptr;
  QRadioButton* modes_[3] = {};
  QPushButton* modify_ = nullptr;
  QPushButton* dotPath_ = nullptr;
  // As the dialog opened, for Cancel.
  std::string savedLists_[4];
  std::vector<PathSet> savedSets_;
  std::vector<NamedPath> savedGroups_;
};

// Command 11100: the dialog; OK writes the settings file.
void OnPathsCommand(QWidget* parent);
// A folder-path browse button: the folder picture, or "..." without it.
QPushButton* MakePathsButton(QWidget* parent);

}  // namespace orvx
