#include "desktop/gui/file_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/demo/demo_state.h"
#include "core/files/document_files.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/path_groups.h"
#include "core/files/picture_files.h"
#include "core/files/protected_file.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/window_management.h"

namespace orvx {
namespace {

constexpr unsigned kStyleError = 0x10;
constexpr unsigned kStyleWarning = 0x30;

std::string ResText(int id) {
  char buffer[512];
  LoadResText(buffer, sizeof buffer, id);
  return buffer;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

IFilePreviewHost* registeredPreviewHost = nullptr;
IFilePreviewHost& PreviewHost() {
  static IFilePreviewHost none;
  return registeredPreviewHost ? *registeredPreviewHost : none;
}

constexpr int kErrProtectedFile = 13509;

void ShowRefusal(const std::string& message) {
  ReportMessage(nullptr, 0, "SF", kStyleError, "%s", message.c_str());
}

}  // namespace

void SetFilePreviewHost(IFilePreviewHost* host) { registeredPreviewHost = host; }

QStringList QtFilterList(std::string_view filter) {
  QStringList list;
  std::size_t pos = 0;
  while (pos < filter.size()) {
    const std::size_t bar = filter.find('|', pos);
    if (bar == std::string_view::npos) break;
    const std::size_t end = filter.find('|', bar + 1);
    const std::string text(filter.substr(pos, bar - pos));
    std::string pattern(
        filter.substr(bar + 1, end == std::string_view::npos ? std::string_view::npos : end - bar - 1));
    for (char& c : pattern)
      if (c == ';') c = ' ';
    // The text names its patterns already; the framework reads the last
    // parenthesised part, so it is given the patterns themselves.
    std::string label = text;
    const std::size_t open = label.rfind('(');
    if (open != std::string::npos) label = label.substr(0, open);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    list << Q(label + " (" + pattern + ")");
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return list;
}

CFileDialog2::CFileDialog2(QWidget* parent, bool open, const std::string& filter, const QString& title)
    : QFileDialog(parent, title), filter_(filter) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::ReadOnly, false);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  const QStringList filters = QtFilterList(filter);
  if (!filters.isEmpty()) setNameFilters(filters);
  extensions = ExtensionListFromFilter(filter);
  extensionCount = static_cast<int>(extensions.size());
  if (!extensions.empty() && extensions[0] != "*") setDefaultSuffix(Q(extensions[0]));
  // The framework's list knows two of the remembered view modes.
  if (FileDialogView() == kViewDetails) setViewMode(QFileDialog::Detail);
  if (FileDialogView() == kViewList) setViewMode(QFileDialog::List);
  const DialogRect& placement = GetFileDialogPlacement();
  if (placement.right > placement.left && QGuiApplication::screenAt(QPoint(placement.left, placement.top)))
    move(placement.left, placement.top);
}

CFileDialog2::~CFileDialog2() {
  const QRect r = frameGeometry();
  if (r.isValid()) GetFileDialogPlacement() = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void CFileDialog2::RememberViewMode() {
  FileDialogView() = viewMode() == QFileDialog::Detail ? kViewDetails : kViewList;
}

int CFileDialog2::SelectedFilterIndex() const {
  const int index = static_cast<int>(nameFilters().indexOf(selectedNameFilter()));
  return index < 0 ? 1 : index + 1;
}

void CFileDialog2::SelectFilterIndex(int index) {
  const QStringList filters = nameFilters();
  if (index >= 1 && index <= filters.size()) selectNameFilter(filters[index - 1]);
}

std::string CFileDialog2::ChosenName() const {
  const QStringList files = selectedFiles();
  if (!files.isEmpty() && !files[0].isEmpty()) return files[0].toStdString();
  return {};
}

std::string CFileDialog2::TypedName() const {
  if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) return edit->text().toStdString();
  return GetFileName(ChosenName());
}

bool CFileDialog2::CleanedInvalidName() {
  const std::string name = GetFileName(ChosenName());
  if (cleaned_ || name.find_first_of("\"*:<>?|\\") == std::string::npos) return false;
  // The typed wildcards of a filter are no invalid name.
  if (name.find_first_of("*?") != std::string::npos && name.find_first_of("\"<>|:\\") == std::string::npos)
    return false;
  cleaned_ = true;
  selectFile(Q(CleanInvalidNameChars(name)));
  return true;
}

CCheckedFileDialog::CCheckedFileDialog(QWidget* parent, bool open, const std::string& filter,
                                       const QString& title)
    : CFileDialog2(parent, open, filter, title), openDialog(open ? 1 : 0) {}

void CCheckedFileDialog::accept() {
  RememberViewMode();
  if (CleanedInvalidName()) return;
  if (!pictureFilter && !CheckNameExtension(GetFileName(ChosenName()), extensions, &lastMessage)) {
    ShowRefusal(lastMessage);
    return;
  }
  QFileDialog::accept();
}

std::string PictureFormatFilter(int open) {
  const QList<QByteArray> formats =
      open ? QImageReader::supportedImageFormats() : QImageWriter::supportedImageFormats();
  std::string all, each;
  std::vector<std::string> seen;
  for (const QByteArray& format : formats) {
    const std::string ext = format.toLower().toStdString();
    if (ext.empty() || ext.find_first_of("|;*() ") != std::string::npos) continue;
    if (!open && (ext == "ico" || ext == "cur")) continue;
    bool known = false;
    for (const std::string& s : seen) known = known || s == ext;
    if (known) continue;
    seen.push_back(ext);
    all += (all.empty() ? "*." : ";*.") + ext;
    std::string upper = ext;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    each += upper + " (*." + ext + ")|*." + ext + "|";
  }
  // Metafiles are written by the program's own writer.
  if (!open)
    for (const char* ext : {"emf", "wmf"}) {
      all += (all.empty() ? "*." : ";*.") + std::string(ext);
      std::string upper = ext;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      each += upper + " (*." + ext + ")|*." + ext + "|";
    }
  if (all.empty()) return {};
  return "All Image Files (" + all + ")|" + all + "|" + each;
}

std::string BuildPictureFilter(int filterId) { return PictureFormatFilter(filterId == kFilterPictureOpen); }

int IsImageFileName(const std::string& path) {
  return IsImageFileNameIn(path, BuildPictureFilter(kFilterPictureOpen));
}

int RunFileDialog(int open, QWidget* parent, const char* initialFolders, std::string& path, int filterId,
                  const char* filterText, const char* title, int overwritePrompt, int* filterIndex) {
  std::string filter;
  if (filterText)
    filter = filterText;
  else if (filterId == kFilterPictureOpen || filterId == kFilterPictureSave)
    filter = PictureFormatFilter(filterId == kFilterPictureOpen);
  else
    filter = ResText(filterId);
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  CCheckedFileDialog dialog(parent, open != 0, filter, title ? QString::fromUtf8(title) : QString());
  dialog.okLabel = filterId == 10106;
  // Picture names are not held to the list: the writer tells what it cannot write.
  dialog.pictureFilter = filterId == kFilterPictureOpen || filterId == kFilterPictureSave;
  if (dialog.okLabel) dialog.setLabelText(QFileDialog::Accept, "OK");
  // A demonstration types names of its own: nothing need exist, nothing is asked.
  const bool demo = DemoPlayer().running != 0;
  dialog.setFileMode(open && !demo ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt || filterId == 10141 || demo);
  std::string folder;
  if (initialFolders && *initialFolders) {
    folder = initialFolders;
    folder = folder.substr(0, folder.find(';'));
  } else {
    folder = GetFolder(path);
  }
  if (!folder.empty()) dialog.setDirectory(Q(folder));
  if (!path.empty()) dialog.selectFile(Q(GetFileName(path)));
  if (filterIndex) dialog.SelectFilterIndex(*filterIndex);
  if (dialog.exec() != QDialog::Accepted) {
    path.clear();
    return 0;
  }
  if (filterIndex) *filterIndex = dialog.SelectedFilterIndex();
  path = dialog.ChosenName();
  return 1;
}

int BrowseForFileOfType(QWidget* parent, int type, std::string& path, int filterId, const char* title,
                        int* filterIndex) {
  std::string folder;
  GetFileTypeDirectory(folder, type);
  const int ok = RunFileDialog(1, parent, folder.c_str(), path, filterId, nullptr, title, 0, filterIndex);
  if (ok && !path.empty())
    if (std::string* remembered = GetRememberedFolder(type)) *remembered = GetFolder(path);
  return ok;
}

int OpenFileInDataRoot(QWidget* parent, std::string& path, int filterId, const char* title) {
  const std::string root = DefaultDataRoot();
  return RunFileDialog(1, parent, root.c_str(), path, filterId, nullptr, title, 0, nullptr);
}

int SaveFileDialog(QWidget* parent, const char* initialFolders, std::string& path, int filterId,
                   const char* title, int overwritePrompt) {
  return RunFileDialog(0, parent, initialFolders, path, filterId, nullptr, title, overwritePrompt, nullptr);
}

int SaveFileDialogWithIndex(QWidget* parent, const char* initialFolders, std::string& path, int filterId,
                            const char* title, int* filterIndex) {
  return RunFileDialog(0, parent, initialFolders, path, filterId, nullptr, title, 1, filterIndex);
}

int BrowseForComponentFile(QWidget* parent, std::string& path, int componentType, bool hasModelType,
                           int ports, int open, int makeRelative) {
  std::string filter;
  const int folderKind = ComponentFileFilter(componentType, hasModelType, ports, filter);
  std::string name = path;
  std::optional<std::string> folders = ResolvePathGroup(name);
  if (!folders) folders = SearchPathsOfKind(folderKind);
  StripPathGroup(path);
  RunFileDialog(open, parent, folders ? folders->c_str() : nullptr, path, 0, filter.c_str(), "Browse", 1,
                nullptr);
  if (makeRelative && !path.empty()) MakeRelativePath(path, folderKind);
  return folderKind;
}

CNameBoxCombo::CNameBoxCombo(CTypedFileDialog* owner) : QObject(owner), dialog(owner) {
  if (auto* edit = owner->findChild<QLineEdit*>("fileNameEdit")) edit->installEventFilter(this);
}

bool CNameBoxCombo::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) OnKeyUp();
  return QObject::eventFilter(watched, event);
}

std::string CNameBoxCombo::OnKeyUp() {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  if (!edit || edit->text().isEmpty()) return {};
  // The list or the details view, whichever the dialog shows.
  QAbstractItemView* list = dialog->findChild<QListView*>("listView");
  if (!list || !list->isVisibleTo(dialog)) list = dialog->findChild<QAbstractItemView*>("treeView");
  if (!list || !list->model()) return {};
  const QModelIndex root = list->rootIndex();
  std::vector<std::string> items;
  const int rows = list->model()->rowCount(root);
  for (int row = 0; row < rows; ++row)
    items.push_back(list->model()->index(row, 0, root).data().toString().toStdString());
  const int match = NamePrefixMatch(edit->text().toStdString(), items);
  if (match < 0) return {};
  list->scrollTo(list->model()->index(match, 0, root));
  return items[static_cast<std::size_t>(match)];
}

CTypedFileDialog::CTypedFileDialog(QWidget* parent, int dialogMode, const std::string& filter,
                                   const QString& title)
    : CFileDialog2(parent, dialogMode != kTypedSave, filter, title), mode(dialogMode) {
  nameBox = new CNameBoxCombo(this);
  SelectFilterIndex(RememberedFilterIndex());
  if (mode == kTypedSave) setFileMode(QFileDialog::AnyFile);
  if (DemoPlayer().running) setOption(QFileDialog::DontConfirmOverwrite, true);
  connect(this, &QFileDialog::filterSelected, this,
          [this](const QString& f) { OnFilterChange(static_cast<int>(nameFilters().indexOf(f)) + 1); });
}

void CTypedFileDialog::OnFilterChange(int index) {
  const int type = FilterFileType(filter_, index);
  if (type >= 0) {
    std::string folder;
    GetFileTypeDirectory(folder, type);
    if (!folder.empty()) setDirectory(Q(folder));
  }
  const std::string typed = TypedName();
  const std::string extension = FilterExtension(filter_, index);
  if (typed.empty() || extension.empty()) return;
  const std::string renamed = NameForNewFilter(typed, extension, extensions);
  if (renamed != typed) selectFile(Q(renamed));
}

bool CTypedFileDialog::ValidateName(std::string* out) {
  std::string name = ChosenName();
  if (!name.empty() && GetExtension(GetFileName(name)).empty()) {
    const std::string ext = FilterExtension(filter_, SelectedFilterIndex());
    if (!ext.empty()) name += "." + ext;
  }
  if (!name.empty() && name.find_first_of("?*") == std::string::npos) {
    if (mode == kTypedSave) {
      const int rowKind = kind;
      if (!ValidateSaveName(name, rowKind, &lastMessage)) {
        ShowRefusal(lastMessage);
        return false;
      }
      kind = FindDocumentFile(name, kLookupSave, kind, 0);
    } else {
      kind = FindDocumentFile(name, kLookupOpen, kind, 0);
    }
  }
  path = name;
  if (out) *out = name;
  if (document) {
    CDoc* other = FindOpenDocByPath(name.c_str());
    if (other && other != document) {
      ReportMessage(nullptr, 0, "PSE", static_cast<CWnd*>(nullptr), kStyleError, 13510, name.c_str());
      return false;
    }
  }
  return true;
}

void CTypedFileDialog::accept() {
  RememberViewMode();
  if (CleanedInvalidName()) return;
  if (!ValidateName()) return;
  if (mode == kTypedOpen && !path.empty() && FileAccessError(path) != 0) {
    ReportMessage(nullptr, 0, "BSF", "Open", kStyleWarning,
                  "%s\nFile not found.\nPlease verify the correct file name was given.", path.c_str());
    return;
  }
  QFileDialog::accept();
}

COpenDocumentsDialog::COpenDocumentsDialog(QWidget* parent, const std::string& filter)
    : CTypedFileDialog(parent, kTypedOpenDocuments, filter, Q(ResText(61440))) {
  setFileMode(DemoPlayer().running ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
  preview_ = new QWidget(this);
  preview_->setObjectName("preview");
  preview_->setMinimumSize(200, 160);
  auto* box = new QVBoxLayout(preview_);
  previewTitle_ = new QLabel(preview_);
  previewBody_ = new QLabel(preview_);
  previewBody_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  previewBody_->setTextFormat(Qt::PlainText);
  box->addWidget(previewTitle_);
  box->addWidget(previewBody_, 1);
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& file) {
    if (previewOn && !file.isEmpty()) ShowPreview(file.toStdString());
  });
  if (auto* buttons = findChild<QDialogButtonBox*>()) {
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName("helpButton");
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { OnHelp(); });
  }
}

void COpenDocumentsDialog::OnHelp() { Services::Help().ShowHelpContext(kHelpOpenFile); }

COpenDocumentsDialog::~COpenDocumentsDialog() { ClosePreviewDocument(); }

void COpenDocumentsDialog::done(int result) {
  ClosePreviewDocument();
  CTypedFileDialog::done(result);
}

void COpenDocumentsDialog::ClosePreviewDocument() {
  if (!previewDocument) return;
  QWidget* view = previewDocument;
  previewDocument = nullptr;
  PreviewHost().ClosePreview(view);
}

void COpenDocumentsDialog::ShowPreview(const std::string& file) {
  if (DocumentKindOfFile(file) != kDocKindCircuit) return;
  ClosePreviewDocument();
  // An open file is shown in its own window.
  if (CDoc* open = FindOpenDocByPath(file.c_str()); open && open->view) {
    CMDIView::ShowFrame(open->view, kSwRestore);
    if (open->view->frame) open->view->frame->raise();
    return;
  }
  std::FILE* stream = std::fopen(file.c_str(), "rb");
  if (!stream) return;
  // A protected file is never decrypted for a preview: the notice stands in.
  const bool locked = IsEncryptedCircuitFile(stream);
  int code = 0;
  QWidget* focus = QApplication::focusWidget();
  if (!locked) previewDocument = PreviewHost().OpenCircuitPreview(file, preview_, &code);
  if (focus) focus->setFocus();
  if (locked || code == kErrProtectedFile) {
    std::fclose(stream);
    previewTitle_->setText("Password Protected");
    previewBody_->setText(Q(GetFileName(file) + " is as Password Protected file"));
    previewBody_->setContentsMargins(16, 40, 0, 0);
    previewBody_->show();
    return;
  }
  previewTitle_->setText(Q(GetFileName(file)));
  if (previewDocument) {
    std::fclose(stream);
    previewBody_->hide();
    // The circuit takes the room the text would have had.
    if (auto* box = qobject_cast<QBoxLayout*>(preview_->layout()))
      box->addWidget(previewDocument, 1);
    else
      preview_->layout()->addWidget(previewDocument);
    previewDocument->show();
    previewDocument->update();
    return;
  }
  std::string head;
  char buffer[4096];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream);
  std::fclose(stream);
  head.assign(buffer, n);
  int lines = 0;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (head[i] == '\n' && ++lines == 12) {
      head.resize(i);
      break;
    }
  previewBody_->setContentsMargins(0, 0, 0, 0);
  previewBody_->setText(QString::fromLatin1(head.data(), static_cast<qsizetype>(head.size())));
  previewBody_->show();
}

QString COpenDocumentsDialog::PreviewTitle() const { return previewTitle_->text(); }
QString COpenDocumentsDialog::PreviewText() const { return previewBody_->text(); }

ChosenDocuments OpenDocumentsDialog(QWidget* parent, int kind) {
  std::string filter;
  // Both "all kinds" values offer every kind's filter: the filter text's
  // own -1 would be the macro files' entry alone.
  FilterTextOfKind(filter, kind == -1 ? -2 : kind);
  COpenDocumentsDialog dialog(parent, filter);
  dialog.kind = kind;
  int type = FilterFileType(filter, RememberedFilterIndex());
  if (type < 0) type = FilterFileType(filter, 1);
  std::string folder;
  GetFileTypeDirectory(folder, type < 0 ? kFileTypeData : type);
  if (!folder.empty()) dialog.setDirectory(Q(folder));
  ChosenDocuments chosen;
  if (dialog.exec() != QDialog::Accepted) return chosen;
  for (const QString& f : dialog.selectedFiles()) chosen.names.push_back(f.toStdString());
  chosen.filterExtension = FilterExtension(filter, dialog.SelectedFilterIndex());
  if (type >= 0 && !chosen.names.empty()) {
    if (std::string* remembered = GetRememberedFolder(type)) *remembered = GetFolder(chosen.names[0]);
    SetRememberedFilterIndex(dialog.SelectedFilterIndex());
  }
  return chosen;
}

int SaveAsDialog(QWidget* parent, CDoc* document, std::string& path, const std::string& filterText,
                 int kind) {
  CTypedFileDialog dialog(parent, kTypedSave, filterText.substr(0, 256), Q(ResText(61441)));
  dialog.document = document;
  dialog.kind = kind;
  const std::string ext = GetExtension(path);
  const QStringList filters = dialog.nameFilters();
  for (int i = 0; i < filters.size(); ++i)
    if (!ext.empty() && filters[i].endsWith(Q(ext) + ")", Qt::CaseInsensitive)) {
      dialog.SelectFilterIndex(i + 1);
      break;
    }
  if (!path.empty()) {
    dialog.setDirectory(Q(GetFolder(path)));
    dialog.selectFile(Q(GetFileName(path)));
  }
  if (dialog.exec() != QDialog::Accepted) {
    path.clear();
    return -1;
  }
  path = dialog.path;
  return path.empty() ? -1 : dialog.kind;
}

int SaveAsDialogForKind(QWidget* parent, CDoc* document, std::string& path, int kind) {
  std::string filter;
  FilterTextOfKind(filter, kind);
  CTypedFileDialog dialog(parent, kTypedSave, filter, QString());
  dialog.document = document;
  dialog.kind = kind;
  if (!path.empty()) {
    dialog.setDirectory(Q(GetFolder(path)));
    dialog.selectFile(Q(GetFileName(path)));
  }
  if (dialog.exec() != QDialog::Accepted) {
    path.clear();
    return -1;
  }
  path = dialog.path;
  return path.empty() ? -1 : dialog.kind;
}

CFileNameDlg::CFileNameDlg(QWidget* parent, std::string dialogCaption, std::string& pathBuffer, int nameKind)
    : CDialog2(2900, parent), caption(std::move(dialogCaption)), path(pathBuffer), kind(nameKind) {}

bool CFileNameDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (!caption.empty()) setWindowTitle(Q(caption));
  if (auto* edit = Item<QLineEdit>(116)) {
    edit->setText(Q(path));
    edit->setFocus();
  }
  if (auto* box = Item<QCheckBox>(2902)) box->setChecked(check != 0);
  return false;
}

bool CFileNameDlg::OnCommand(int id) {
  if (id != 1363) return CDialog2::OnCommand(id);
  auto* edit = Item<QLineEdit>(116);
  std::string name = edit ? edit->text().toStdString() : std::string();
  const std::string filter = ResText(kind == kDocKindText ? 10147 : kind);
  SaveAsDialog(this, nullptr, name, filter, kind);
  if (edit && !name.empty()) edit->setText(Q(name));
  return true;
}

void CFileNameDlg::OnOK() {
  if (auto* edit = Item<QLineEdit>(116)) {
    std::string name = edit->text().left(259).toStdString();
    const std::size_t first = name.find_first_not_of(' ');
    const std::size_t last = name.find_last_not_of(' ');
    path = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
  }
  if (auto* box = Item<QCheckBox>(2902)) check = box->isChecked() ? 1 : 0;
  CDialog2::OnOK();
}

int RunFileNameDialog(QWidget* parent, const char* caption, std::string& path, int kind, int helpId,
                      int* check) {
  CFileNameDlg dialog(parent, caption ? caption : "", path, kind);
  dialog.SetHelpContext(helpId);
  if (check) dialog.check = *check;
  const int result = dialog.DoModal();
  if (check) *check = dialog.check;
  return result;
}

}  // namespace orvx
