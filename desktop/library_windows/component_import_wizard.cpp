/*
 * Runs the import of a SPICE library file into the component group selected in the editor, as a
 * modal wizard of three pages. The fields are kept in the settings that ProcessImportSettings()
 * returns: TakeFields() writes them there, and the later steps read them back from there instead
 * of from the widgets. Entering the last page runs the scan with 0 to fill its log, and Finish
 * runs it again with 1 to add the parts. During a scan the sheet serves as the chooser, so
 * Choose() can open the template dialog in the middle of it. RunComponentImportWizard() picks the
 * target group beforehand and refreshes the editor only when something was added.
 */
#include "desktop/library_windows/component_import_wizard.h"

#include "desktop/shape_paint/component_preview.h"
#include "desktop/library_windows/comp_view_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "circuit/component_def.h"
#include "circuit/component_group.h"
#include "circuit/component_library.h"
#include "core/files/search_paths.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "desktop/gui/file_dialogs.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "desktop/library_windows/wizard_buttons.h"
#include "shell/services/autorun/usage_file.h"

namespace orvx {
namespace {

QString ToQt(const std::string& text) { return QString::fromLatin1(text.c_str()); }
// Trims blanks at both ends, so a field holding only spaces reads as empty. Characters outside
// Latin-1 do not survive the conversion.
std::string FromQt(const QString& text) { return text.trimmed().toLatin1().toStdString(); }

QString CopyLabel() {
  return QString::fromLatin1("Copy the above file to the library directory %1")
      .arg(ToQt(FirstExistingFolder(kPathLibrary)));
}

// Replaces the list's content, so a repeated run shows its own lines only.
void FillLog(QListWidget* list, const std::vector<std::string>& log) {
  list->clear();
  for (const std::string& line : log) list->addItem(ToQt(line));
}

}  // namespace

// --- The template chooser ---------------------------------------------------------

CCompTemplateDlg::CCompTemplateDlg(const ComponentDef& entry, const std::vector<ComponentDef*>& rows,
                                   int preselected, QWidget* parent)
    : QDialog(parent), rows_(rows) {
  setWindowTitle(ToQt("Choose a Template for " + entry.name));
  auto* layout = new QVBoxLayout(this);
  list_ = new QTreeWidget(this);
  list_->setObjectName("12917");
  list_->setColumnCount(3);
  list_->setHeaderLabels({"Name", "Shape", "Memo"});
  list_->setRootIsDecorated(false);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const ComponentDef* def = rows_[i];
    // Row 0 stands for "no template": its entry is not dereferenced here, so it may be null. The
    // tree rows and rows_ must keep the same order, since the index of a tree item is used
    // directly as the index into rows_.
    const bool unknown = i == 0;
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, unknown ? QString("Unknown") : ToQt(def->name));
    if (!unknown) {
      item->setText(1, ToQt(def->GetShapeListText()));
      item->setText(2, ToQt(def->memo));
    }
    names.push_back(unknown ? "Unknown" : def->name);
  }
  (void)preselected;  // the first match is listed; the name decides the row
  const int row = PreselectTemplateRow(names, entry.name);
  // An index outside the list yields null here and leaves nothing selected. For row 5, item 3 is
  // scrolled to the top, which puts 5 third; rows 0 and 1 scroll to item 0.
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    list_->setCurrentItem(item);
    // The chosen row shows as the third visible one.
    if (QTreeWidgetItem* top = list_->topLevelItem(row >= 2 ? row - 2 : 0))
      list_->scrollToItem(top, QAbstractItemView::PositionAtTop);
  }
  {
    // The template chosen, drawn in the preview window over the area
    // beside the list ("Unknown" shows the placeholder).
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    previewArea_ = new QWidget(this);
    previewArea_->setFixedWidth(160);
    row->addWidget(previewArea_);
    layout->addLayout(row);
    const QRect area = previewArea_->rect();
    OpenComponentPreview(previewArea_, &area);
    // Index 0 ("Unknown") and -1 (no current item) both give a null def and so the built-in
    // definition. The preview window is opened again if it has gone since the last selection.
    const auto show = [this] {
      const int index = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
      const ComponentDef* def = index > 0 && index < static_cast<int>(rows_.size()) ? rows_[index] : nullptr;
      if (!ComponentPreviewWindow()) {
        const QRect whole = previewArea_->rect();
        OpenComponentPreview(previewArea_, &whole);
      }
      ShowComponentPreview(def ? def : &BuiltinComponentDef());
    };
    connect(list_, &QTreeWidget::currentItemChanged, this, show);
    // The preselection was made before the signal was connected, so the first drawing has to be
    // asked for here.
    show();
  }
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  auto* quit = new QPushButton("Quit Import", this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(quit);
  layout->addLayout(buttons);
  // OK and Cancel both record the selected row and differ only in the result, 1 or 2. Quit Import
  // records nothing.
  connect(ok, &QPushButton::clicked, this, [this] {
    Record();
    done(1);
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    Record();
    done(2);
  });
  connect(quit, &QPushButton::clicked, this, [this] { done(kCmdQuitImport); });
  resize(520, 300);
}

void CCompTemplateDlg::Record() {
  chosen_ = nullptr;
  QTreeWidgetItem* item = list_->currentItem();
  // An item can be current without being selected, for instance after a Ctrl+click has deselected
  // it; that counts as no choice and leaves chosen_ null.
  if (!item || !item->isSelected()) return;
  const int index = list_->indexOfTopLevelItem(item);
  if (index >= 0 && index < static_cast<int>(rows_.size())) chosen_ = rows_[index];
}

// --- The wizard --------------------------------------------------------------------

CCompImportSheet::CCompImportSheet(ComponentLibrary* target, int groupId, QWidget* parent)
    : QDialog(parent), target_(target), groupId_(groupId) {
  setWindowTitle(ToQt(std::string(ProgramString(13017))));
  // The path, suffix and memo start from these settings. The two check boxes are not kept there:
  // each new sheet starts with copying on and importing all off.
  ImportSettings& settings = ProcessImportSettings();
  auto* layout = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);

  // File page.
  auto* file = new QWidget;
  auto* fl = new QVBoxLayout(file);
  fl->addWidget(new QLabel("SPICE library file to import:"));
  auto* row = new QHBoxLayout;
  path_ = new QLineEdit(ToQt(settings.libraryPath));
  path_->setObjectName("13002");
  path_->setMaxLength(260);
  auto* browse = new QPushButton("Browse...");
  browse->setObjectName("13014");
  row->addWidget(path_);
  row->addWidget(browse);
  fl->addLayout(row);
  copy_ = new QCheckBox(CopyLabel());
  copy_->setObjectName("13003");
  copy_->setChecked(true);
  importAll_ = new QCheckBox("Import all subcircuits, also those the file calls");
  importAll_->setObjectName("13004");
  fl->addWidget(copy_);
  fl->addWidget(importAll_);
  fl->addWidget(new QLabel("Memo for the new parts:"));
  memo_ = new QLineEdit(ToQt(settings.memo));
  memo_->setObjectName("13005");
  fl->addWidget(memo_);
  fl->addStretch();
  pages_->addWidget(file);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

  // Suffix page.
  auto* suffix = new QWidget;
  auto* sl = new QVBoxLayout(suffix);
  sl->addWidget(
      new QLabel("Optionally append a suffix to the names of the file's subcircuits.\n"
                 "The file is rewritten at once; Cancel does not undo it."));
  auto* srow = new QHBoxLayout;
  suffix_ = new QLineEdit(ToQt(settings.suffix));
  suffix_->setObjectName("13012");
  suffix_->setMaxLength(50);
  auto* append = new QPushButton("Append Suffix");
  append->setObjectName("13015");
  srow->addWidget(new QLabel("Suffix:"));
  srow->addWidget(suffix_);
  srow->addWidget(append);
  sl->addLayout(srow);
  suffixLog_ = new QListWidget;
  suffixLog_->setObjectName("13016");
  sl->addWidget(suffixLog_);
  pages_->addWidget(suffix);
  connect(append, &QPushButton::clicked, this, [this] { OnAppendSuffix(); });

  // Readin page.
  auto* readin = new QWidget;
  auto* rl = new QVBoxLayout(readin);
  rl->addWidget(new QLabel("Finish adds these parts and installs the library file."));
  scanLog_ = new QListWidget;
  scanLog_->setObjectName("13016");
  rl->addWidget(scanLog_);
  pages_->addWidget(readin);

  // The last handler is Cancel's: it stores the fields before rejecting, so the text typed is
  // there when the wizard is next opened.
  const WizardButtons wizardRow = AddWizardButtons(
      layout, this,
      {[this] { OnBack(); }, [this] { OnNext(); }, [this] { OnFinish(); },
       [this] {
        TakeFields();
        reject();
      }});
  back_ = wizardRow.back;
  next_ = wizardRow.next;
  finish_ = wizardRow.finish;
  resize(560, 380);
  // Must come after back_, next_ and finish_ are set, because ShowPage() uses all three.
  ShowPage(0);
}

void CCompImportSheet::TakeFields() {
  ImportSettings& settings = ProcessImportSettings();
  settings.libraryPath = FromQt(path_->text());
  settings.suffix = FromQt(suffix_->text());
  // The memo is taken as typed, without the trimming FromQt() gives the path and the suffix.
  settings.memo = memo_->text().toLatin1().toStdString();
}

void CCompImportSheet::ShowPage(int index) {
  pages_->setCurrentIndex(index);
  // Back works on page 1 only, so the log page cannot be left backwards; from there the ways on
  // are Finish and Cancel.
  back_->setEnabled(index == 1);
  next_->setEnabled(index < 2);
  finish_->setEnabled(index == 2);
  next_->setDefault(index < 2);
  finish_->setDefault(index == 2);
  if (index == 0) copy_->setText(CopyLabel());
  // The scan reads the stored settings, so the caller must have run TakeFields() first, as
  // OnNext() does.
  if (index == 2) RunScan(0);
}

void CCompImportSheet::OnBrowse() {
  // Passed in holding the present path and read back as the chosen one. Only the edit field
  // changes here; the settings follow at the next TakeFields().
  std::string chosen = FromQt(path_->text());
  if (RunFileDialog(1, this, nullptr, chosen, 10122, nullptr, "Import Library", 0, nullptr) == 1 &&
      !chosen.empty())
    path_->setText(ToQt(chosen));
}

void CCompImportSheet::OnNext() {
  TakeFields();
  const int page = pages_->currentIndex();
  if (page == 0) {
    // A copy, so anything ResolveImportLibrary() does to its argument stays out of the settings,
    // which keep the path as typed. Either failure leaves the user on page 0 with the path field
    // focused.
    std::string path = ProcessImportSettings().libraryPath;
    if (path.empty()) {
      ReportMessage(nullptr, 0, "E", kMsgNoImportPath);
      path_->setFocus();
      return;
    }
    if (!ResolveImportLibrary(path)) {
      ReportMessage(nullptr, 0, "E", kErrNoSuchFile, path.c_str());
      path_->setFocus();
      return;
    }
  }
  if (page < 2) ShowPage(page + 1);
}

void CCompImportSheet::OnBack() {
  if (pages_->currentIndex() == 1) ShowPage(0);
}

void CCompImportSheet::OnAppendSuffix() {
  // Needed first: the suffix just typed is still only in the edit field, while the call below
  // reads the settings.
  TakeFields();
  std::vector<std::string> log;
  const ImportSettings& settings = ProcessImportSettings();
  AppendSuffixToLibrary(settings.libraryPath, settings.suffix, log);
  FillLog(suffixLog_, log);
}

// Each call builds a new ImportScan, so what the second pass needs from the first is handed over
// explicitly: with add 0 the log is kept in displayLog_, and with add 1 the scan starts from that
// log.
void CCompImportSheet::RunScan(int add) {
  ImportScan scan(target_, groupId_);
  const ImportSettings& settings = ProcessImportSettings();
  scan.libraryPath = settings.libraryPath;
  scan.memo = settings.memo;
  scan.importAll = importAll_->isChecked();
  scan.copyFile = copy_->isChecked();
  scan.chooser = this;
  if (add == 1) scan.log = displayLog_;
  // Override cursors form a stack. Choose() pops this one and pushes another while the scan runs,
  // so the restore below still finds exactly one to remove.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  scan.Scan(add);
  QApplication::restoreOverrideCursor();
  if (add == 0) {
    displayLog_ = scan.log;
    FillLog(scanLog_, displayLog_);
  }
  // Once set it stays set, so a later scan that adds nothing cannot clear it.
  anythingAdded_ = anythingAdded_ || scan.anythingAdded;
}

int CCompImportSheet::Choose(const ComponentDef& entry, const std::vector<ComponentDef*>& rows,
                             int preselected, ComponentDef** chosen) {
  // Called from within RunScan(): the wait cursor is lifted while the user chooses and put back
  // before returning to the scan.
  QApplication::restoreOverrideCursor();
  CCompTemplateDlg dialog(entry, rows, preselected, this);
  const int result = dialog.exec();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  *chosen = result == kCmdQuitImport ? nullptr : dialog.Chosen();
  // Closing the dialog with Esc or its title bar gives 0, which is reported as 2, the same as
  // Cancel. Quit Import passes through as kCmdQuitImport, with *chosen null.
  return result == 0 ? 2 : result;
}

void CCompImportSheet::OnFinish() {
  TakeFields();
  RunScan(1);
  accept();
}

bool RunComponentImportWizard(ComponentEditorData& editor, QWidget* parent) {
  // A selected group wins. Otherwise the group of the selected component is used, provided its id
  // is found in the current library.
  ComponentLibrary* library = editor.GetCurrentLibrary();
  int groupId = 0;
  if (editor.currentGroup) {
    groupId = editor.currentGroup->id;
  } else if (editor.currentComp && library && library->root.FindById(editor.currentComp->group)) {
    groupId = editor.currentComp->group;
  } else {
    library = nullptr;  // the scan needs a group to add to
  }
  CCompImportSheet sheet(library, groupId, parent);
  sheet.exec();
  // The dialog's result is not consulted; what counts is whether a scan added anything. If not,
  // the command use is not counted and the editor is neither marked modified nor redrawn.
  if (!sheet.AnythingAdded()) return false;
  CountCommandUse(kCmdImportWizard);
  editor.modified = true;
  editor.View().RebuildTree(true);
  return true;
}

}  // namespace orvx
