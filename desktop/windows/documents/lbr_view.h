// The model library window: a binary model library (.lbr) in a frame whose
// view offers the library's model types, lists the models of the chosen
// type and shows the selected model's name, memo and a grid of up to 110
// parameter cells. Models are added, deleted, copied to this or another
// library, merged in from another library and packed; a parameter is found
// by name; the whole library is written as a SPICE text library. Opened
// by File Open of a .lbr file and by File New.
#pragma once

#include <QPointer>
#include <QString>
#include <string>

#include "tools/models/library_find.h"
#include "tools/models/library_window.h"
#include "tools/models/model_library.h"
#include "desktop/windows/documents/io_view.h"
#include "desktop/windows/documents/lbr_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QKeyEvent;

namespace orvx {

// The window's file document: the library it reads and writes.
class CLBRFileDoc : public CIODoc {
 public:
  CLBRFileDoc();
  CLBRDoc library;
  // The value checks of the window hold LEVEL to the model type.
  int levelCheck = 1;
  // Whether the last cell edit changed the stored value.
  bool lastEditChanged = false;
  void MarkChanged();
  int WriteToFile(const char* path) override;
  CIODoc* Reload() override;
};

class CLBRView : public CIOView, public ILibraryFindView {
 public:
  explicit CLBRView(CLBRFileDoc* document, QWidget* parent = nullptr);
  ~CLBRView() override;

  CLBRFileDoc* FileDocument() const { return doc_; }
  // Its commands (registrations): LIB2TEXT, FIND and REPEAT; the buttons
  // and Show Binning act on their own.
  void RefreshView(std::uint32_t hints) override;

  // Everything again from the document: the type with the most models,
  // its list, its first model.
  void LoadFromDocument();
  void SwitchToType(int type);
  // Selects the first entry named so (ignoring case; with pattern a
  // wildcard match) and shows it; false when none.
  bool SelectModelInList(const std::string& name, bool pattern);
  // The model in this type, else in the first library type that has it.
  bool FindAndShowModel(const std::string& name);
  // The model at that place of the library's list, when it still has that
  // name (the list may have been edited since it was searched); else the
  // model found by name.
  bool ShowModelAt(int index, const std::string& name);
  // Selects the first place of the text, any case, in the memo, else in the
  // name of the model shown.
  void MarkText(const std::string& text);
  // Scrolls the parameter's cell into view and focuses it; true when show
  // binning hides the parameter.
  bool FocusParameter(int parameter);
  void RefreshValues(bool withNames);

  int CurrentType() const { return type_; }
  int CurrentModelIndex() const { return model_; }
  LibraryModel* CurrentModel() const;
  int Columns() const { return columns_; }
  int VisibleCells() const { return visible_; }
  int ScrollRow() const { return scrollRow_; }
  QLineEdit* ValueCell(int i) const { return i >= 0 && i < kLibraryCellCount ? values_[i] : nullptr; }
  QLabel* NameCell(int i) const { return i >= 0 && i < kLibraryCellCount ? labels_[i] : nullptr; }
  std::string StatusHelp(int controlId) const;

  // ILibraryFindView
  CLBRDoc& Library() override { return doc_->library; }
  int ShownType() override { return type_; }
  void ShowModel(int type, LibraryModel* model) override;
  void BringToFront() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void Layout(int width);
  void TypeChosen(int type);
  void FillList();
  void SelectModel(int index);
  void ShowCurrentModel();
  void KeepMark(QEvent* event);
  void UpdateVisibility();
  void UpdateScrollRange();
  void ScrollTo(int row);
  void FocusCell(int cell);
  void StoreCell(int cell);
  void StoreName();
  void StoreMemo();
  void AddModel();
  void DeleteModel();
  void PackModels();
  void CopyModel();
  void MergeLibrary();
  void FindParameter();
  void ExportAsText();
  void FindModel();
  void MoveFocus(bool up);
  void InstallCommands();
  void ToggleBinning();
  // Page Up and Page Down in a value cell: a page of rows.
  void ScrollPage(bool up);
  bool TranslateAccelerator(QKeyEvent* event);
  int ShownCount() const;

  CLBRFileDoc* doc_;
  LibraryGridMetrics metrics_;
  int type_ = 0;
  int model_ = 0;
  int columns_ = 0;
  int visible_ = 0;
  int scrollRow_ = 0;
  int gridTop_ = 0;
  int laidOutType_ = -1;
  bool filling_ = false;
  // The search text marked by MarkText, while the model stays and the user
  // has not worked in its field.
  QPointer<QLineEdit> markField_;
  int markStart_ = 0;
  QString markText_;

  QComboBox* types_ = nullptr;
  QPushButton* buttons_[6] = {};
  QScrollBar* bar_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* memoLabel_ = nullptr;
  QLineEdit* memo_ = nullptr;
  QLabel* listLabel_ = nullptr;
  QListWidget* list_ = nullptr;
  QCheckBox* binning_ = nullptr;
  QLabel* labels_[kLibraryCellCount] = {};
  QLineEdit* values_[kLibraryCellCount] = {};
  QGroupBox* group_ = nullptr;
};

class CLBRFrame : public CIOFrame {
 public:
  CLBRFrame();
};

// The library window of a view made by OpenLibraryDocument, or null.
CLBRView* LibraryViewOf(CMDIView* view);

}  // namespace orvx
