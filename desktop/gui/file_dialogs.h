// The file dialogs: a checked single-file dialog (the chosen name must have
// one of the filter's extensions), the typed document dialogs (Save As with
// the kind's extension rule, File Open for several documents with a live
// preview of circuit files) and their helpers. Built on the framework's own
// (non-native) file dialog so that they look and behave the same everywhere;
// the lookup, filters and checks are the headless ones of document_files.h.
#pragma once

#include <QFileDialog>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/gui/dialog2.h"

class QLabel;

namespace orvx {

class CDoc;

// "text|pattern|text|pattern|" as the framework's filter list ("text (pattern)").
QStringList QtFilterList(std::string_view filter);

class CFileDialog2 : public QFileDialog {
 public:
  CFileDialog2(QWidget* parent, bool open, const std::string& filter, const QString& title);
  // The window rectangle becomes the placement of the next file dialog.
  ~CFileDialog2() override;
  int okLabel = 0;        // the OK button reads "OK"
  int pictureFilter = 0;  // no extension check
  std::vector<std::string> extensions;
  int extensionCount = 0;
  // 1-based index of the selected filter.
  int SelectedFilterIndex() const;
  void SelectFilterIndex(int index);
  std::string FilterText() const { return filter_; }
  // The chosen name (the first selected file, else the typed text).
  std::string ChosenName() const;
  // The typed text of the name field.
  std::string TypedName() const;

 protected:
  // Invalid characters are removed once and the dialog stays open; true when it did.
  bool CleanedInvalidName();
  // Keeps the list's view mode for the next dialog.
  void RememberViewMode();
  std::string filter_;
  bool cleaned_ = false;
};

// The single-file dialog: refuses a name whose extension is outside the filter.
class CCheckedFileDialog : public CFileDialog2 {
 public:
  CCheckedFileDialog(QWidget* parent, bool open, const std::string& filter, const QString& title);
  int openDialog = 0;
  std::string lastMessage;  // the refusal last shown
  void accept() override;
};

// The picture filters: string numbers that stand for the formats the
// framework's picture codecs write (save) or read (open).
inline constexpr int kFilterPictureSave = 10145;
inline constexpr int kFilterPictureOpen = 10146;
// "All Image Files (*.a;*.b)|*.a;*.b|A (*.a)|*.a|..." over those codecs;
// the save list leaves icons out.
std::string PictureFormatFilter(int open);
// The filter of a picture filter id (BuildPictureFilter).
std::string BuildPictureFilter(int filterId);
// Whether the name's extension is one of an image the readers take ("*" +
// extension + ";" or "|" in the first 512 characters of the open filter).
int IsImageFileName(const std::string& path);

// Runs the single-file dialog; path holds the proposed name and receives the
// choice ("" on cancel). 1 on OK. filterText, when given, replaces string
// filterId; the first of initialFolders (or the folder of path) is the start.
int RunFileDialog(int open, QWidget* parent, const char* initialFolders, std::string& path, int filterId,
                  const char* filterText, const char* title, int overwritePrompt, int* filterIndex);

// Open dialog starting in the type's initial folder; the chosen file's
// folder becomes the type's remembered folder.
int BrowseForFileOfType(QWidget* parent, int type, std::string& path, int filterId, const char* title,
                        int* filterIndex);
int OpenFileInDataRoot(QWidget* parent, std::string& path, int filterId, const char* title);
int SaveFileDialog(QWidget* parent, const char* initialFolders, std::string& path, int filterId,
                   const char* title, int overwritePrompt);
int SaveFileDialogWithIndex(QWidget* parent, const char* initialFolders, std::string& path, int filterId,
                            const char* title, int* filterIndex);
// The component-file browser: filter and folders by component type, a
// "<Group>" prefix choosing the folders; 1 for Library files, 0 for Data.
int BrowseForComponentFile(QWidget* parent, std::string& path, int componentType, bool hasModelType,
                           int ports, int open, int makeRelative);

inline constexpr int kTypedOpen = 0;
inline constexpr int kTypedOpenDocuments = 1;
inline constexpr int kTypedSave = 2;

class CTypedFileDialog;

// Watches the dialog's name field: after each key release its text is
// looked for as a prefix among the items of the file list (shortened from
// its end until one matches), and the match is scrolled into view.
class CNameBoxCombo : public QObject {
 public:
  explicit CNameBoxCombo(CTypedFileDialog* dialog);
  CTypedFileDialog* dialog;
  // The search of one key release: the name of the item scrolled to, or "".
  std::string OnKeyUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class CTypedFileDialog : public CFileDialog2 {
 public:
  CTypedFileDialog(QWidget* parent, int mode, const std::string& filter, const QString& title);
  int mode = kTypedOpen;
  CNameBoxCombo* nameBox = nullptr;
  int kind = -1;
  CDoc* document = nullptr;
  std::string path;         // the last name ValidateName accepted
  std::string lastMessage;  // the refusal last shown
  // Checks the typed name, resolves it and remembers it in path.
  bool ValidateName(std::string* out = nullptr);
  void accept() override;
  // The typed name after the filter changed to index (1-based): moved to the
  // filter's folder type, the extension changed to the filter's.
  void OnFilterChange(int index);
};

inline constexpr int kHelpOpenFile = 57601;

// What File Open's preview needs of the circuit windows: the file opened as
// a circuit document in preview mode, its view a child of parent (null when
// none opened; *code receives the reader's code, 13509 for a protected
// file), and that document closed again. The headless default opens
// nothing, and the preview shows the first lines of the file instead.
class IFilePreviewHost {
 public:
  virtual ~IFilePreviewHost() = default;
  virtual QWidget* OpenCircuitPreview(const std::string& /*path*/, QWidget* /*parent*/, int* code) {
    if (code) *code = 0;
    return nullptr;
  }
  virtual void ClosePreview(QWidget* /*view*/) {}
};
// Non-owning; null restores the default.
void SetFilePreviewHost(IFilePreviewHost* host);

// File Open for documents: several files, a preview of the selected circuit.
class COpenDocumentsDialog : public CTypedFileDialog {
 public:
  COpenDocumentsDialog(QWidget* parent, const std::string& filter);
  // The preview document is closed with the dialog.
  ~COpenDocumentsDialog() override;
  int previewOn = 1;
  // The circuit window of the preview document, or null.
  QWidget* previewDocument = nullptr;
  void done(int result) override;
  QWidget* Preview() const { return preview_; }
  // Shows the file in the preview (a circuit, or the protected-file notice).
  void ShowPreview(const std::string& file);
  QString PreviewTitle() const;
  QString PreviewText() const;
  // The help button: the help topic of the File Open command.
  void OnHelp();

 private:
  void ClosePreviewDocument();
  QWidget* preview_ = nullptr;
  QLabel* previewTitle_ = nullptr;
  QLabel* previewBody_ = nullptr;
};

// The File Open dialog of the kind (-1/-2 all kinds); the chosen names and
// the selected filter's extension, empty when cancelled.
struct ChosenDocuments {
  std::vector<std::string> names;
  std::string filterExtension;
};
ChosenDocuments OpenDocumentsDialog(QWidget* parent, int kind);
// Save As over document: the kind of the chosen name in path, or -1.
int SaveAsDialog(QWidget* parent, CDoc* document, std::string& path, const std::string& filterText, int kind);
// The same with the kind's filter; path emptied on cancel.
int SaveAsDialogForKind(QWidget* parent, CDoc* document, std::string& path, int kind);

// Asks for a file name with a Browse button (template 2900).
class CFileNameDlg : public CDialog2 {
 public:
  CFileNameDlg(QWidget* parent, std::string caption, std::string& path, int kind);
  std::string caption;
  std::string& path;
  int kind;
  int check = 0;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;
  void OnOK() override;
};
// The dialog result; path and *check (when given) receive the answers.
int RunFileNameDialog(QWidget* parent, const char* caption, std::string& path, int kind, int helpId,
                      int* check);

}  // namespace orvx
