// The find-in-files dialog (template 1800, modal): the search kind, a
// definition kind or a search text, file patterns and folders with their
// recent lists, sub-folders; Find lists one line per match and file, Stop
// ends a search after the current file, Open closes the dialog and opens
// the files of the selected lines, each at its match.
#pragma once

#include <QPointer>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gui/dialog2.h"
#include "desktop/gui/list_controls.h"
#include "schematic/find_in_files.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orvx {

inline constexpr int kFindInFilesTemplate = 1800;
inline constexpr int kFindFilesOpen = 1801;
inline constexpr int kFindFilesTextBox = 1808;
inline constexpr int kFindFilesDefinitionBox = 1809;
inline constexpr int kFindFilesPatternBox = 1810;
inline constexpr int kFindFilesResults = 1811;
inline constexpr int kFindFilesFolderBox = 1812;
inline constexpr int kFindFilesSubfolders = 1813;
inline constexpr int kFindFilesFind = 1815;
inline constexpr int kFindFilesStop = 1816;
inline constexpr int kFindFilesProgress = 1817;
inline constexpr int kFindFilesPathButton = 1363;

class CMDIView;

// Shows a result's place in the document of a view: a circuit's text page
// or a text document with the match selected and its line six lines below
// the top, a circuit's object selected and scrolled to.
void ShowFindInFilesPlace(CMDIView* view, const FindInFilesPlace& place);
// The view of the document open from the path; null when none is.
CMDIView* OpenViewOfPath(const std::string& path);

class CFindInFilesDlg : public CDialog2 {
 public:
  explicit CFindInFilesDlg(QWidget* parent);
  // A circuit the dialog opened to show a line is closed with it; the
  // panels repaint.
  ~CFindInFilesDlg() override;

  // After OK: the places of the selected lines, in list order.
  const std::vector<FindInFilesPlace>& OpenList() const { return openList_; }
  // Runs the search as Find does.
  void RunSearch();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(int id) override;

 private:
  int Kind() const;
  void EnableControls(bool idle);
  void AddFolder();
  void Open();
  // Selecting a line shows its place, in a temporary window when the file
  // is not open.
  void ShowSelected();
  void CloseTemporary();

  QRadioButton* kinds_[6] = {};
  QComboBox* definition_ = nullptr;
  CComboBox2* text_ = nullptr;
  CComboBox2* patterns_ = nullptr;
  CComboBox2* folders_ = nullptr;
  QCheckBox* subfolders_ = nullptr;
  QPushButton* pathButton_ = nullptr;
  CListBox2* results_ = nullptr;
  QLabel* progress_ = nullptr;
  QPushButton* find_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* close_ = nullptr;
  FindInFilesResult last_;
  std::string searchText_;  // the text last_ was searched for
  std::vector<FindInFilesPlace> openList_;
  // The window opened to show a line, its file, and whether it is a circuit.
  QPointer<CMDIView> temporary_;
  std::string temporaryPath_;
  bool temporaryCircuit_ = false;
  bool showing_ = false;
  bool searching_ = false;
  bool stopRequested_ = false;
};

// FINDINFILES (1800): the dialog, then the files chosen with Open, each
// shown at its match.
void OnFindInFilesCommand(QWidget* parent);

}  // namespace orvx
