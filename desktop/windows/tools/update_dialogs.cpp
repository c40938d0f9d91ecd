/*
 * Runs the update, download and clean-up dialogs. The update dialog fetches the release
 * information, lists the groups that can be renewed and hands the checked ones to an
 * UpdateInstaller, which calls back for downloads, saving and messages. Each download is a nested
 * modal dialog with a worker thread; the worker never touches a widget but posts its reports to
 * the dialog's thread, and its completion report ends the dialog. The clean-up dialog lists the
 * generated files of the selected kinds, deletes the selected files at once and stores the kinds
 * to delete at exit when it is accepted.
 */
#include "desktop/windows/tools/update_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/commands/command_ids.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/services/internet.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/view_host.h"
#include "shell/prefs/preferences_section.h"
#include "shell/update/download_transfer.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {

namespace {

// List items carry their group or kind number under this role, so the code does not depend on the
// shown text.
constexpr int kGroupDataRole = Qt::UserRole;
constexpr int kAnimationMs = 150;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Both roles are set because labels draw with WindowText and item views with Text.
void SetRedText(QWidget* widget) {
  if (!widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  palette.setColor(QPalette::Text, Qt::red);
  widget->setPalette(palette);
}

void SetBold(QWidget* widget, bool bold) {
  if (!widget) return;
  QFont font = widget->font();
  font.setBold(bold);
  widget->setFont(font);
}

// Passed as an argument and not as the format, so a percent sign in the text is shown as it is.
void ShowError(const std::string& text) { ReportText(nullptr, 0, "%s", text.c_str()); }

// Line ends of a description become CR LF, as the edit shows them.
std::string Description(int group, const std::string& backups) {
  switch (group) {
    case kGroupExecutable:
      return UpdateString(15251) + "\n" + UpdateString(15253, backups);
    case kGroupManuals:
      return UpdateString(15254, kManualMembers[0], kManualMembers[1]);
    case kGroupHelp: {
      std::string text = UpdateString(15255, kHelpMembers[1], kHelpMembers[2]);
      // Two arguments went to UpdateString, so the third place is filled here, with the first help
      // member.
      const std::size_t at = text.find("%3");
      if (at != std::string::npos) text.replace(at, 2, kHelpMembers[0]);
      return text;
    }
    case kGroupSamples:
      return UpdateString(15256);
    default:
      return {};
  }
}

// Every open document with a file, as the updater's reopen list.
std::string ReopenList() {
  std::string list;
  std::error_code error;
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    // Documents of kinds outside this range, and those never saved to a file, cannot be reopened
    // by path.
    if (doc->kind < kKindCircuit || doc->kind > kKindModelProgram || doc->pathName.empty()) continue;
    // The error_code form does not throw; a file that cannot be examined is simply left out.
    if (!std::filesystem::is_regular_file(doc->pathName, error)) continue;
    // Each path is quoted and led by a blank, so paths with blanks stay whole: a.cir and b.cir
    // give "a.cir" "b.cir" with a blank before each.
    list += " \"" + doc->pathName + "\"";
  }
  return list;
}

}  // namespace

// ---------------------------------------------------------------- download

CHttpDownloadDlg::CHttpDownloadDlg(QWidget* parent) : CDialog2(kDownloadTemplate, parent) {}

// The worker uses abort_ and this object, so it must have ended before the members go. Destroying
// a std::thread that is still joinable would end the program.
CHttpDownloadDlg::~CHttpDownloadDlg() {
  abort_.store(1);
  if (worker_.joinable()) worker_.join();
}

void CHttpDownloadDlg::SetText(int id, const std::string& text) {
  if (auto* label = Item<QLabel>(id)) label->setText(Text(text));
}

// Starts the transfer, so url, localPath and label must be set before the dialog is run. On a
// failure it still returns true and closes the dialog from the event loop.
bool CHttpDownloadDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // Below the parent's description box, beside its error list.
  if (auto* parent = dynamic_cast<CDialog2*>(parentWidget())) {
    QWidget* description = parent->GetDlgItem(kUpdatesDescription);
    QWidget* errors = parent->GetDlgItem(kUpdatesErrors);
    if (description && errors) {
      // The left edge meets the right side of the description, and the top edge the bottom of the
      // error list.
      const QPoint right = description->mapToGlobal(QPoint(description->width(), 0));
      const QPoint bottom = errors->mapToGlobal(QPoint(0, errors->height()));
      move(right.x(), bottom.y());
    }
  }
  if (QWidget* place = GetDlgItem(kDownloadProgress)) {
    progress_ = new QProgressBar(this);
    progress_->setGeometry(place->geometry());
    // A range of 0 to 0 makes Qt show a busy bar until the worker reports a real range.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    // The template's control only marks the place of the bar.
    place->hide();
  }
  connect(&animation_, &QTimer::timeout, this, [this] {
    // The middle frame comes twice, so the dot runs back instead of jumping from right to left.
    static const char* const kFrames[] = {"o..", ".o.", "..o", ".o."};
    SetText(kDownloadAnimation, kFrames[frame_++ % 4]);
  });
  InternetUrl parts;
  if (!SplitInternetUrl(url, parts)) {
    // The dialog's own event loop has not begun yet; the zero timer ends the dialog once it runs.
    QTimer::singleShot(0, this, [this] { EndDialog(kIdCancel); });
    return true;
  }
  // Opened before the thread starts, so a failure can be reported here. An existing file of that
  // name is emptied.
  std::FILE* file = std::fopen(localPath.c_str(), "wb");
  if (!file) {
    // Copied at once, since later calls may change errno before the timer fires.
    const int code = errno;
    QTimer::singleShot(0, this, [this, code] {
      ShowError(UpdateString(15226, std::to_string(code)));
      EndDialog(kIdCancel);
    });
    return true;
  }
  SetText(kDownloadFileStatus, UpdateString(15200, "DownLoad", parts.host));
  TransferJob job;
  job.url = url;
  job.localPath = localPath;
  job.label = label;
  job.agent = "ORVX 11";
  job.file = file;
  // Points at a member, which stays valid because the destructor joins the worker first.
  job.abort = &abort_;
  // The worker's texts reach the dialog as queued calls on its own thread.
  auto post = [this](auto call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); };
  TransferEvents events;
  // The text is captured by value: the worker's string may be gone when the queued call runs.
  events.status = [this, post](const std::string& t) { post([this, t] { SetText(kDownloadStatus, t); }); };
  events.caption = [this, post](const std::string& t) { post([this, t] { setWindowTitle(Text(t)); }); };
  events.range = [this, post](int k) {
    post([this, k] {
      // The bar exists only if the template had a place for it.
      if (progress_) progress_->setRange(0, k);
    });
  };
  events.position = [this, post](int k) {
    post([this, k] {
      if (progress_) progress_->setValue(k);
    });
  };
  events.rate = [this, post](const std::string& t) { post([this, t] { SetText(kDownloadRate, t); }); };
  events.timeLeft = [this, post](const std::string& t) {
    post([this, t] { SetText(kDownloadTimeLeft, t); });
  };
  events.startAnimation = [this, post] { post([this] { animation_.start(kAnimationMs); }); };
  // Queued like the others, so it runs on the dialog's thread after the reports posted before it.
  events.complete = [this, post](int code, const std::string& t) {
    post([this, code, t] { OnComplete(code, t); });
  };
  try {
    // The thread gets its own copies of the job and the events, as both locals end with this
    // function.
    worker_ = std::thread([job, events] { RunTransfer(job, events); });
  } catch (const std::system_error&) {
    // No worker took over the file, so it is closed here, then removed: Windows does not delete a
    // file that is open this way.
    std::fclose(file);
    std::remove(localPath.c_str());
    QTimer::singleShot(0, this, [this] { EndDialog(kIdCancel); });
  }
  return true;
}

// Runs on the dialog's thread when the worker is done, and turns its result into the dialog's.
void CHttpDownloadDlg::OnComplete(int code, const std::string& errorText) {
  // From now on OnCancel() may close the dialog directly.
  finished_ = true;
  animation_.stop();
  // A cancel wins even if the transfer completed in the meantime, and no error is shown for it.
  if (abort_.load() != 0) return EndDialog(kIdCancel);
  if (code == 1) {
    ShowError(errorText);
    return EndDialog(kIdCancel);
  }
  EndDialog(kIdOk);
}

// Asks the worker to stop and leaves the dialog open until it answers.
void CHttpDownloadDlg::OnCancel() {
  if (finished_) return CDialog2::OnCancel();
  // The worker sees the flag between its steps and pieces and answers with
  // its completion, which ends the dialog.
  abort_.store(1);
  // One request is enough, and the grey button shows that it was taken.
  if (auto* cancel = Item<QPushButton>(kIdCancel)) cancel->setEnabled(false);
  SetText(kDownloadStatus, UpdateString(15227));
}

// ----------------------------------------------------------------- updates

CUpdatesDlg::CUpdatesDlg(QWidget* parent, int mode) : CDialog2(kUpdatesTemplate, parent), mode_(mode) {}

QListWidget* CUpdatesDlg::Groups() const { return Item<QListWidget>(kUpdatesGroups); }

// Mode 0 offers all groups; mode 1 handles the help files alone and closes by itself.
bool CUpdatesDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QPlainTextEdit>(kUpdatesDescription)) {
    edit->setTabStopDistance(UnitsToPixelsX(8));
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  }
  if (auto* picture = Item<QLabel>(kUpdatesPicture))
    picture->setPixmap(QApplication::windowIcon().pixmap(picture->size()));
  if (auto* box = Item<QCheckBox>(kUpdatesAutoCheck))
    box->setChecked(MainWindowSettings().autoCheckForUpdates != 0);
  for (int id : {kUpdatesLatestVersion, kUpdatesErrors, kUpdatesLatestCaption}) SetRedText(GetDlgItem(id));
  // Kept because UpdateDownloadButton() replaces the caption while there is no connection.
  if (auto* button = Item<QPushButton>(kUpdatesDownload)) downloadCaption_ = button->text().toStdString();
  if (QListWidget* groups = Groups()) {
    groups->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving to another row changes the description; ticking a box changes only the download
    // button.
    connect(groups, &QListWidget::currentRowChanged, this, [this] { ShowGroupDescription(); });
    connect(groups, &QListWidget::itemChanged, this, [this] { UpdateDownloadButton(); });
  }
  for (int id : {kUpdatesProgress, kUpdatesErrors})
    if (auto* list = Item<QListWidget>(id)) list->setSelectionMode(QAbstractItemView::NoSelection);
  // Fetches the release information and sets connected_, which the timer below reads.
  FillUpdateList(false);
  // Help only: the download starts at once. Without a connection there is
  // nothing to fetch (the user was told), and the dialog goes.
  if (mode_ == 1)
    QTimer::singleShot(0, this, [this] {
      if (connected_)
        OnCommand(kUpdatesDownload);
      else
        End();
    });
  return true;
}

void CUpdatesDlg::AddLine(int list, const std::string& text) {
  if (auto* widget = Item<QListWidget>(list)) {
    widget->addItem(Text(text));
    widget->scrollToBottom();
  }
  // In mode 1 the dialog closes by itself, so an error is also shown as a message that waits for
  // the user.
  if (list == kUpdatesErrors && mode_ == 1) ShowError(text);
}

// Fetches the release information again and rebuilds the groups and version labels from it. With
// keepLists the progress and error lines of the run just finished stay readable.
void CUpdatesDlg::FillUpdateList(bool keepLists) {
  QListWidget* groups = Groups();
  if (!keepLists)
    for (int id : {kUpdatesProgress, kUpdatesErrors})
      if (auto* list = Item<QListWidget>(id)) list->clear();
  if (groups) {
    // Without the block, clearing would call ShowGroupDescription() on a half-built dialog.
    const QSignalBlocker block(groups);
    groups->clear();
  }
  GetWebInfo(info_);
  auto label = [this](int id) { return Item<QLabel>(id); };
  if (QLabel* product = label(kUpdatesProductVersion))
    product->setText(info_.connected ? Text(info_.product.text) : QStringLiteral("NA"));
  if (!info_.connected) {
    AddLine(kUpdatesErrors, "COULD NOT CONNECT.");
    AddLine(kUpdatesProgress, "PLEASE MAKE SURE YOUR INTERNET CONNECTION IS ACTIVE.");
  }
  // The two version texts are compared for difference, not for order.
  const bool newerRelease = info_.connected && info_.latest.text != info_.product.text;
  if (QLabel* caption = label(kUpdatesLatestCaption)) {
    caption->setText(newerRelease ? QStringLiteral("Newest release:") : QString());
    SetBold(caption, newerRelease);
  }
  if (QLabel* latest = label(kUpdatesLatestVersion)) {
    latest->setText(newerRelease ? Text(info_.latest.text) : QString());
    SetBold(latest, newerRelease);
  }
  if (QLabel* running = label(kUpdatesRunningVersion)) running->setText(kProgramVersionText);
  connected_ = info_.connected;
  // Adds one group with its number and tick box; the state in brackets is left out when offline,
  // where it is not known. The list widget owns the item.
  auto add = [&](const std::string& text, int data, bool suffix, bool current, bool checked) {
    if (!groups) return;
    const QSignalBlocker block(groups);
    std::string shown = text;
    if (suffix && connected_) shown += current ? " (Up to Date)" : " (Update Available)";
    auto* item = new QListWidgetItem(Text(shown), groups);
    item->setData(kGroupDataRole, data);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  };
  VersionNumber program;
  ParseVersionNumber(program, kProgramVersionText);
  if (mode_ == 0) {
    const bool current = SameFullVersion(program, info_.product);
    // Ticked beforehand just when the running version differs from the offered one.
    add("Orvane Executable", kGroupExecutable, true, current, connected_ && !current);
    // The Japanese catalogue counts when it is there and is the program's.
    std::ifstream japanese(ProgramFolderPath("ov11JPN.cat"), std::ios::binary);
    std::string head(64 * 1024, '\0');
    japanese.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(japanese.gcount()));
    LanguageDllInfo info;
    CheckLanguageDll(info, japanese ? &head : nullptr);
    japanese_ = !head.empty() && info.foreign == 0 && info.missing == 0;
  }
  // In mode 1 the help files are ticked even when they are current, since fetching them is that
  // mode's whole purpose.
  add("Help", kGroupHelp, true, info_.helpCurrent != 0, connected_ && (mode_ == 1 || !info_.helpCurrent));
  if (mode_ == 0) {
    add("Manuals", kGroupManuals, true, info_.manualsCurrent != 0, connected_ && !info_.manualsCurrent);
    // Sample circuits have no version to compare, so they show no state and are never ticked
    // beforehand.
    add("Sample Circuits", kGroupSamples, false, false, false);
  }
  if (groups && groups->count() > 0) groups->setCurrentRow(0);
  const std::string executable = QCoreApplication::applicationFilePath().toStdString();
  executableBackup_ = BackupName(executable, kProgramVersionText);
  // Choosing the first row may already have shown a description, but before the backup name was
  // set; this call shows it with the name.
  ShowGroupDescription();
  UpdateDownloadButton();
}

void CUpdatesDlg::ShowGroupDescription() {
  QListWidget* groups = Groups();
  auto* edit = Item<QPlainTextEdit>(kUpdatesDescription);
  if (!groups || !edit) return;
  QListWidgetItem* item = groups->currentItem();
  const int data = item ? item->data(kGroupDataRole).toInt() : 0;
  // The executable's backup, then on lines of their own the catalogues'.
  std::string backups = std::filesystem::path(executableBackup_).filename().string();
  UpdateEnvironment env;
  env.programFolder = ProgramFolder();
  // Built without callbacks, as it is asked for nothing but backup names.
  const UpdateInstaller names(env, {}, info_);
  for (const char* code : {"jpn", "eng"}) {
    // The Japanese catalogue is mentioned only when it was found usable.
    if (std::string(code) == "jpn" && !japanese_) continue;
    const std::string backup = names.LibraryBackupName(code);
    if (!backup.empty()) backups += "\n\t" + std::filesystem::path(backup).filename().string();
  }
  backups += ".";
  std::string text = Description(data, backups);
  edit->setPlainText(Text(text));
}

// Offline the button reads "Retry" and stays enabled with nothing ticked, while the group list is
// disabled.
void CUpdatesDlg::UpdateDownloadButton() {
  QListWidget* groups = Groups();
  bool anyChecked = false;
  if (groups)
    for (int i = 0; i < groups->count(); ++i)
      anyChecked = anyChecked || groups->item(i)->checkState() == Qt::Checked;
  if (auto* button = Item<QPushButton>(kUpdatesDownload)) {
    button->setText(connected_ ? Text(downloadCaption_) : QStringLiteral("Retry"));
    button->setEnabled(anyChecked || !connected_);
  }
  if (groups) groups->setEnabled(connected_ != 0);
}

// Gathers the ticked groups, wires the installer to this dialog and runs it. The call returns when
// the installer is done, with the download dialogs run in between.
void CUpdatesDlg::OnDownload() {
  QListWidget* groups = Groups();
  if (!groups) return;
  if (auto* status = Item<QLabel>(kUpdatesStatus)) status->clear();
  for (int id : {kUpdatesProgress, kUpdatesErrors})
    if (auto* list = Item<QListWidget>(id)) list->clear();
  std::vector<UpdateInstaller::Group> list;
  // The installer works on this plain copy and may change the ticks in it, which are written back
  // by position afterwards.
  for (int i = 0; i < groups->count(); ++i) {
    QListWidgetItem* item = groups->item(i);
    list.push_back(
        {item->data(kGroupDataRole).toInt(), item->text().toStdString(), item->checkState() == Qt::Checked});
  }
  UpdateEnvironment env;
  env.programFolder = ProgramFolder();
  env.executablePath = QCoreApplication::applicationFilePath().toStdString();
  env.japaneseInstalled = japanese_;
  env.publicKey = MainWindowSettings().updatePublicKey;
  // Blocks the installer until the nested dialog ends; a cancel and a failed transfer both give
  // false.
  env.download = [this](const std::string& url, const std::string& local, const std::string& label) {
    CHttpDownloadDlg download(this);
    download.url = url;
    download.localPath = local;
    download.label = label;
    return download.DoModal() == kIdOk;
  };
  env.saveDocuments = [](std::string& reopen) {
    CMainFrame* frame = MainFrame();
    // False stops here, before the reopen list is built. Without a main frame there is nothing to
    // save through.
    if (frame && !frame->SaveChangesOfAll(false)) return false;
    // Built after the save, so it holds the path names the documents have by then.
    reopen = ReopenList();
    return true;
  };
  env.manualPath = [](const std::string& name) {
    std::string path = name;
    // Zero means found, with the full path now in the string. Otherwise the manual goes into the
    // first document folder that exists, and an empty result says there is none.
    if (FindFileInPaths(path, kPathDocument) == 0) return path;
    const std::string folder = FirstExistingFolder(kPathDocument);
    return folder.empty() ? std::string() : folder + "/" + name;
  };
  env.closeMainWindow = [] {
    // Deferred to the event loop, because this is called from inside the installer while the
    // dialog is still open.
    if (CMainFrame* frame = MainFrame()) QTimer::singleShot(0, frame, [frame] { frame->close(); });
  };
  UpdateLines lines;
  lines.progress = [this](const std::string& t) { AddLine(kUpdatesProgress, t); };
  lines.error = [this](const std::string& t) { AddLine(kUpdatesErrors, t); };
  lines.status = [this](const std::string& t) {
    if (auto* status = Item<QLabel>(kUpdatesStatus)) status->setText(Text(t));
  };
  lines.message = [](const std::string& t) { ShowError(t); };
  UpdateInstaller installer(env, lines, info_);
  installer.OnDownload(list, mode_);
  {
    // Keeps the ticks from updating the button once per row.
    const QSignalBlocker block(groups);
    for (int i = 0; i < groups->count() && i < static_cast<int>(list.size()); ++i)
      groups->item(i)->setCheckState(list[static_cast<std::size_t>(i)].checked ? Qt::Checked : Qt::Unchecked);
  }
  closing_ = installer.ClosingForUpdate();
  if (mode_ == 1 || closing_) return End();
  // Asks for the state again, so the groups just renewed can show as current, and keeps the lines
  // of this run.
  FillUpdateList(true);
}

bool CUpdatesDlg::OnCommand(int id) {
  if (id == kUpdatesDownload) {
    // The same button serves as "Retry" when offline: it asks for the release information and
    // downloads nothing.
    if (!connected_)
      FillUpdateList(false);
    else
      OnDownload();
    return true;
  }
  if (id == kUpdatesClose) {
    End();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// The dialog's own exits, the Close button, Cancel and the automatic end, pass through here, so
// the automatic-check setting is stored even on Cancel.
void CUpdatesDlg::End() {
  if (auto* box = Item<QCheckBox>(kUpdatesAutoCheck))
    MainWindowSettings().autoCheckForUpdates = box->isChecked() ? 1 : 0;
  EndDialog(kUpdatesClose);
}

void CUpdatesDlg::OnCancel() { End(); }

// Needs a main frame, no run in progress and no modal dialog open.
bool CheckForUpdatesEnabled() {
  CMainFrame* frame = MainFrame();
  return frame && !ViewHost().RunInProgress() && ModalDialogCount() == 0;
}

void CheckForUpdates(CMainFrame* frame) {
  VerboseLog("in CheckForUpdates:a\n");
  // A plot window in its numeric-output or dynamic state leaves it first.
  if (frame && ViewHost().DynamicAnalysisMode()) frame->OnCommand(kCmdExitDynamicAnalysis);
  // Done before the dialog opens, so no tool dialog stays open beside it.
  CloseToolDialogs();
  VerboseLog("in CheckForUpdates:b\n");
  CUpdatesDlg dialog(frame, 0);
  dialog.DoModal();
  VerboseLog("in CheckForUpdates:c\n");
}

// ---------------------------------------------------------------- clean-up

CCleanupDlg::CCleanupDlg(QWidget* parent) : CDialog2(kCleanupTemplate, parent) {}

bool CCleanupDlg::OnInitDialog() {
  // A working copy: ticks change it and OnOK() stores it, so Cancel drops them. It must be filled
  // before FillKindList() reads it.
  working_ = CleanupFlags().deleteAtExit;
  CDialog2::OnInitDialog();
  // The label's text is the format of the total, so it is saved before UpdateTotal() overwrites
  // the label.
  if (auto* total = Item<QLabel>(kCleanupTotal)) totalFormat_ = total->text().toStdString();
  if (auto* box = Item<QCheckBox>(kCleanupShowAll)) {
    box->setChecked(CleanupFlags().showAll != 0);
    connect(box, &QCheckBox::toggled, this, [this](bool on) {
      // Unlike the ticks, this setting is stored at once and survives Cancel.
      CleanupFlags().showAll = on ? 1 : 0;
      FillKindList();
    });
  }
  if (auto* kinds = Item<QListWidget>(kCleanupKinds)) {
    connect(kinds, &QListWidget::itemSelectionChanged, this, [this] { RefreshFileList(); });
    connect(kinds, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
      // Ticks set while the list is being filled are not the user's.
      if (filling_) return;
      const int kind = item->data(kGroupDataRole).toInt();
      if (kind >= 0 && kind < kGeneratedFileKindCount)
        working_[static_cast<std::size_t>(kind)] = item->checkState() == Qt::Checked ? 1 : 0;
    });
  }
  FillKindList();
  if (auto* files = Item<QTreeWidget>(kCleanupFiles)) {
    files->setColumnCount(2);
    files->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    files->setRootIsDecorated(false);
    // Leaves room for a scroll bar and 3 pixels. With 320 pixels and a bar of 17, 300 remain: 200
    // for the name and 100 for the size.
    const int width = files->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 3;
    files->setColumnWidth(0, width * 2 / 3);
    files->setColumnWidth(1, width / 3);
    files->headerItem()->setTextAlignment(1, Qt::AlignRight);
    files->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(files, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateTotal(); });
  }
  UpdateTotal();
  return true;
}

// Rebuilds the kinds, which clears their selection, so the file list is refreshed at the end; the
// blocked signals would not do it.
void CCleanupDlg::FillKindList() {
  auto* kinds = Item<QListWidget>(kCleanupKinds);
  if (!kinds) return;
  filling_ = true;
  {
    const QSignalBlocker block(kinds);
    kinds->clear();
    for (int kind = 0; kind < kGeneratedFileKindCount; ++kind) {
      // Kinds without files are left out unless all are to be shown; the test scan only has to
      // tell whether there are some.
      if (!CleanupFlags().showAll && ScanGeneratedFiles({kind}, ScanMode::kTest) == 0) continue;
      auto* item = new QListWidgetItem(kGeneratedFileKinds[static_cast<std::size_t>(kind)], kinds);
      item->setData(kGroupDataRole, kind);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // Taken from the working copy, so ticks survive a change of the show-all box.
      item->setCheckState(working_[static_cast<std::size_t>(kind)] ? Qt::Checked : Qt::Unchecked);
    }
  }
  filling_ = false;
  RefreshFileList();
}

// Selection and tick are separate: the selected kinds decide which files are listed, the ticked
// ones what is deleted at exit.
std::vector<int> CCleanupDlg::SelectedKinds() const {
  std::vector<int> kinds;
  if (auto* list = Item<QListWidget>(kCleanupKinds))
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) kinds.push_back(list->item(i)->data(kGroupDataRole).toInt());
  return kinds;
}

void CCleanupDlg::RefreshFileList() {
  auto* files = Item<QTreeWidget>(kCleanupFiles);
  if (!files) return;
  // Avoids a repaint for every row of a long list.
  files->setUpdatesEnabled(false);
  {
    // Clearing would otherwise recompute the total by signal; it is computed once at the end.
    const QSignalBlocker block(files);
    files->clear();
    const std::vector<int> kinds = SelectedKinds();
    if (!kinds.empty()) {
      std::vector<GeneratedFile> found;
      ScanGeneratedFiles(kinds, ScanMode::kList, &found);
      for (const GeneratedFile& file : found) {
        auto* row = new QTreeWidgetItem(files);
        row->setText(0, Text(file.path));
        // Uses the total's own formatting with just its size place. A negative size leaves the
        // cell empty and counts as 0 in the total.
        if (file.size >= 0) row->setText(1, Text(CleanupTotalText("%2", 0, file.size)));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The size is kept as a number: the total never re-reads the text.
        row->setData(1, Qt::UserRole, static_cast<qlonglong>(file.size < 0 ? 0 : file.size));
      }
    }
  }
  files->setUpdatesEnabled(true);
  UpdateTotal();
}

// Sums the selected rows and puts count and size into the saved format; with nothing selected both
// are 0.
void CCleanupDlg::UpdateTotal() {
  auto* files = Item<QTreeWidget>(kCleanupFiles);
  std::size_t count = 0;
  std::int64_t bytes = 0;
  if (files)
    for (QTreeWidgetItem* row : files->selectedItems()) {
      ++count;
      bytes += row->data(1, Qt::UserRole).toLongLong();
    }
  if (auto* total = Item<QLabel>(kCleanupTotal))
    total->setText(Text(CleanupTotalText(totalFormat_, count, bytes)));
}

bool CCleanupDlg::OnCommand(int id) {
  if (id == kCleanupDelete) {
    if (auto* files = Item<QTreeWidget>(kCleanupFiles))
      for (QTreeWidgetItem* row : files->selectedItems()) {
        const std::string path = row->text(0).toStdString().substr(0, 260);
        // Only what the scan listed, and never through a link.
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
          std::remove(path.c_str());
      }
    // Scans the disk again, so a file that could not be removed is still listed.
    RefreshFileList();
    return true;
  }
  if (id == kCleanupSelectAll) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (auto* kinds = Item<QListWidget>(kCleanupKinds)) {
      // The selection signal would refresh the file list as well; blocked, the scan runs just
      // once, below.
      const QSignalBlocker block(kinds);
      kinds->selectAll();
    }
    RefreshFileList();
    // Possible only now that the files of all listed kinds are there.
    if (auto* files = Item<QTreeWidget>(kCleanupFiles)) files->selectAll();
    UpdateTotal();
    QApplication::restoreOverrideCursor();
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CCleanupDlg::OnOK() {
  // The one place where the ticks reach the shared flags.
  CleanupFlags().deleteAtExit = working_;
  CDialog2::OnOK();
}

void OnFileCleanup(QWidget* parent) {
  CCleanupDlg dialog(parent);
  dialog.DoModal();
}

}  // namespace orvx
