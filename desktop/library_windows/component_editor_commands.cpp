// The component editor window's commands, each registered once with its
// action and the condition its button shows, and what they do.
#include "desktop/library_windows/component_editor_window.h"
#include "desktop/library_windows/component_editor_parts.h"
#include "desktop/library_windows/combo_list_target.h"
#include "desktop/library_windows/component_import_wizard.h"
#include "desktop/library_windows/new_component_wizard.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QScrollBar>
#include <QCursor>
#include <QPainter>
#include <QMouseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/library/component_library_tools.h"
#include "desktop/shape_paint/shape_renderer.h"
#include "circuit/component_rebind.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/demo/demo_state.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "schematic/library/component_editor_pins.h"
#include "schematic/library/component_lists.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/component_tree_operations.h"
#include "schematic/library/shape_library.h"
#include "desktop/library_windows/component_editor_dialogs.h"
#include "desktop/library_windows/component_preview_frame.h"
#include "desktop/library_windows/component_tool_dialogs.h"
#include "core/files/file_search.h"
#include "core/utilities/small_dialogs.h"
#include "desktop/gui/virtual_keys.h"
#include "shell/documents/document_windows.h"
#include "shell/prefs/preference_options.h"
#include "shell/services/autorun/usage_file.h"

namespace orvx {

using namespace component_editor_parts;

// --- Commands -------------------------------------------------------------------

bool CCompEditorDlg::OnCommand(int id) {
  // The availability test covers just the ids that have a button here. An id registered without
  // one, or one the window does not know, goes on to the calls below.
  const CommandHandler* handler = commands_.Find(id);
  // A button's command that is unavailable now does nothing (the
  // information window opens whatever the libraries hold).
  if (handler && buttons_.count(id) && handler->enabled && !handler->enabled() && id != kCmdComponentInfo)
    return true;
  // A field being edited is committed first.
  if (QWidget* focus = QApplication::focusWidget(); focus && focus != tree_ && isAncestorOf(focus))
    setFocus();
  // RunUnguarded skips the registered condition, which was tested above for the buttons. When it
  // returns false, the id goes to the base dialog.
  return commands_.RunUnguarded(id) || CDialog2::OnCommand(id);
}

// The window's commands and controls, each registered once with its action
// and the condition its button shows.
void CCompEditorDlg::InstallCommands() {
  // The condition is a lambda, so it is evaluated against editor_ whenever a button or OnCommand
  // asks, not once at registration. Both lambdas hold `this`, so the table must not outlive the
  // window.
  auto on = [this](int id, std::function<void()> run) {
    commands_.On(id, std::move(run), [this, id] { return CompEditorCommandEnabled(editor_, id); });
  };
  // `on` is captured by reference, which is enough because onEach runs inside InstallCommands. The
  // stored handlers copy `run` and `id`, so they keep no reference to these locals.
  auto onEach = [&on](std::initializer_list<int> ids, std::function<void(int)> run) {
    for (const int id : ids) on(id, [run, id] { run(id); });
  };
  on(kCmdNewLibraryFile, [this] { NewLibraryFile(); });
  on(kCmdLoadComponents, [this] { LoadLibraryFile(); });
  on(kCmdSaveLibrary, [this] { SaveLibrary(); });
  on(kCmdSaveLibraryAs, [this] { SaveLibraryAs(); });
  on(kCmdRevertLibrary, [this] { RevertLibrary(); });
  on(kCmdRemoveLibraryFile, [this] {
    editor_.DropUndo();
    RemoveLibraryFile();
  });
  // The tree is rebuilt after a merge that reports a result, while the panel is refreshed either
  // way.
  on(kCmdMerge, [this] {
    if (OnMergeLibrary(editor_)) RebuildTree(true);
    UpdatePanel();
  });
  on(kCmdAddPartWizard, [this] {
    editor_.DropUndo();
    RunNewComponentWizard(editor_, this);
    UpdatePanel();
  });
  on(kCmdImportWizard, [this] {
    editor_.DropUndo();
    RunComponentImportWizard(editor_, this);
    UpdatePanel();
  });
  on(kCmdAddPart, [this] {
    editor_.DropUndo();
    if (editor_.NewComponent(kNewComponentBase, true)) editor_.modified = true;
    UpdatePanel();
  });
  on(kCmdAddGroup, [this] { AddGroup(); });
  on(kCmdCompCopy, [this] {
    editor_.CopyToClipboard();
    UpdatePanel();
  });
  on(kCmdCompPaste, [this] { PasteAsNew(); });
  // Unlike PasteAsNew, this keeps the undo list and refreshes the labels instead of rebuilding the
  // tree: the current part stays the same object and just its contents change.
  on(kCmdCompReplace, [this] {
    if (editor_.PasteFromClipboard()) editor_.modified = true;
    RefreshLabels();
    UpdatePanel();
  });
  on(kCmdCompDelete, [this] { DeleteSelection(); });
  // An undo counts as a change to the library, since the file on disk may already hold the edit
  // that is taken back. Redo does the same.
  on(kCmdCompUndo, [this] {
    editor_.Undo();
    if (ComponentLibrary* library = editor_.GetCurrentLibrary()) library->header.changed = 1;
    RefreshLabels();
    UpdatePanel();
  });
  on(kCmdCompRedo, [this] {
    editor_.Redo();
    if (ComponentLibrary* library = editor_.GetCurrentLibrary()) library->header.changed = 1;
    RefreshLabels();
    UpdatePanel();
  });
  // A smaller previewZoom draws the part larger. The test comes before the halving, so the lowest
  // value reached from 1 is 0.125: 1, 0.5, 0.25, 0.125, and there 0.125 >= 0.25 fails.
  on(kCmdPreviewZoomIn, [this] {
    if (editor_.currentComp && editor_.previewZoom >= 0.25) editor_.previewZoom *= 0.5;
    RedrawPreview();
  });
  // The upper end works the same way: 1 passes the test and becomes 2, and 2 fails it.
  on(kCmdPreviewZoomOut, [this] {
    if (editor_.currentComp && editor_.previewZoom <= 1) editor_.previewZoom *= 2;
    RedrawPreview();
  });
  on(kCmdComponentInfo, [this] { ShowInfo(OpenComponentInfoWindow(this)); });
  // The && order matters: the palettes are cleared after a Yes, and the session is marked modified
  // when ClearPalettes reports that it did something.
  on(kCmdClearPalettes, [this] {
    if (AskYesNo(kMsgClearPalettes, "") && ClearPalettes()) editor_.modified = true;
    UpdatePanel();
  });
  onEach({kCompNameAsModelBox, kCompShowPartBox, kCompShowValueBox, kCompShowModelBox, kCompShowPinsBox,
          kCompCopyOptionBox},
         [this](int id) { OnFlagBox(id); });
  on(kCompOpenLink, [this] { OpenLink(); });
  on(kCmdTranslateLibrary, [this] { TranslateLibrary(); });
  on(kCmdSetCostPower, [this] {
    if (RunCostPowerDialog(this)) {
      if (ComponentLibrary* library = editor_.GetCurrentLibrary()) library->header.changed = 1;
      editor_.modified = true;
    }
    UpdatePanel();
    RedrawPreview();
  });
  on(kCmdPartsList, [this] { RunPartsListDialog(editor_, this); });
  on(kCmdMoveParts, [this] {
    // The undo list holds the tree as it was: it goes before the move.
    editor_.DropUndo();
    // RunComponentGroupMove sets editor_.modified itself, so just the counts and the tree have to
    // follow here.
    if (RunComponentGroupMove(editor_, this)) {
      CountComponentsPerGroup(true);  // the groups' labels count their parts
      RebuildTree(true);
    }
    UpdatePanel();
  });
  // The found part replaces the whole selection: the group is cleared, since a part and a group
  // are not current together, and the preview goes back to the centre and to a fitting scale.
  // ShowSelection comes after RebuildTree because it needs the new tree items.
  on(kCmdFindComponent, [this] {
    if (ComponentDef* found = RunEditorFindDialog(this)) {
      editor_.DropUndo();
      editor_.currentComp = found;
      editor_.currentGroup = nullptr;
      editor_.previewOffsetX = editor_.previewOffsetY = 0;
      if (preview_) preview_->FitScale();
      RebuildTree(true);
      UpdatePanel();
      ShowSelection();
    }
  });
  on(kCmdCompSort, [this] {
    if (SortComponents(editor_, editor_.currentComp)) editor_.modified = true;
    RebuildTree(true);
    UpdatePanel();
  });
}

// A cancelled question, an empty name or no current group leaves the tree as it is. The new group
// goes under the current one.
void CCompEditorDlg::AddGroup() {
  editor_.DropUndo();
  std::string name;
  if (!AskGroupName(this, &name) || name.empty() || !editor_.currentGroup) return;
  if (editor_.NewGroup(editor_.currentGroup, name.c_str(), true, -1)) editor_.modified = true;
  UpdatePanel();
}

// NewComponent makes an empty part under a name built from the copied one, then the clipboard
// contents are poured into it. A part copied as "R1" gives the base "R1_".
void CCompEditorDlg::PasteAsNew() {
  editor_.DropUndo();
  const ComponentClipboard& clip = CompClipboard();
  if (!clip.held) return;
  const std::string base = clip.def.name + "_";
  ComponentDef* made = editor_.NewComponent(base.c_str(), false);
  if (!made) return;
  // PasteFrom brings the copied part's name and group along, so the new part's own values are
  // copied out first and put back after it.
  const std::string name = made->name;
  const std::int32_t group = made->group;
  made->PasteFrom(clip.def);
  made->name = name;
  made->group = group;
  // The copied part may have been in use by a circuit, but the new one is not yet. With the flag
  // left on, DeleteSelection would refuse to delete it and its library could not be removed.
  made->flags &= ~kMaskUsedInCircuit;
  editor_.modified = true;
  RebuildTree(true);
  UpdatePanel();
}

// Deletes the current part, or else the current group. Both refuse a read-only library and
// anything a circuit uses, and a library's root group is passed on to RemoveLibraryFile, which
// asks its own question.
void CCompEditorDlg::DeleteSelection() {
  editor_.DropUndo();
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  if (ComponentDef* def = editor_.currentComp) {
    if (!library->header.writable) return;
    if (def->flags & kMaskUsedInCircuit) {
      ReportMessage(nullptr, 0, "E", kMsgUsedInCircuit);
      return;
    }
    // The item above becomes the selection; below when that is a group.
    QTreeWidgetItem* item = tree_->currentItem();
    QTreeWidgetItem* next = item ? tree_->itemAbove(item) : nullptr;
    // With parts A and B in group G, deleting A finds G above and so takes B below. When G is the
    // last group and A its last part, nothing lies below and G itself becomes current.
    if (next && next->data(0, kRoleGroup).value<quintptr>() && tree_->itemBelow(item))
      next = tree_->itemBelow(item);
    // Tree items hold raw pointers. Both are read here, before RemoveDef and the rebuild, because
    // the items do not survive the rebuild.
    ComponentDef* nextComp =
        next ? reinterpret_cast<ComponentDef*>(next->data(0, kRoleComponent).value<quintptr>()) : nullptr;
    ComponentGroup* nextGroup =
        next ? reinterpret_cast<ComponentGroup*>(next->data(0, kRoleGroup).value<quintptr>()) : nullptr;
    // The part to be placed must not keep pointing at a definition that is about to go.
    if (CurrentPlacementComp() == def) CurrentPlacementComp() = nullptr;
    library->RemoveDef(def);
    editor_.currentComp = nextComp;
    // Either a part or a group is current afterwards, not both. With no neighbour at all the
    // library's root takes over, so there is still a current library to work on.
    editor_.currentGroup = nextComp ? nullptr : (nextGroup ? nextGroup : &library->root);
    library->header.changed = 1;
    editor_.modified = true;
    editor_.RebuildTree(true);
    ValidatePlacementComponent();
    UpdatePanel();
    return;
  }
  ComponentGroup* group = editor_.currentGroup;
  if (IsRootGroup(group)) {
    RemoveLibraryFile();
    return;
  }
  if (!group || !library->header.writable) return;
  if (library->HasUsedComponent(group)) {
    ReportMessage(nullptr, 0, "E", kMsgUsedInCircuit);
    return;
  }
  // Parts in subgroups need no search of their own, since any subgroup already counts as content.
  // An empty group goes without a question.
  bool holds = group->ChildCount() > 0;
  for (const auto& def : library->definitions) holds = holds || def->group == group->id;
  if (holds) {
    const ReportArg args[] = {ReportArg(group->text)};
    const std::string question =
        FormatReportText(Services::Strings().GetString(kMsgDeleteGroup).c_str(), args);
    if (Services::Questions().Ask({}, question, kYesNoQuestion) != kAnswerYes) return;
  }
  // The parent is read while the group still exists; RemoveGroup comes after.
  editor_.currentGroup = group->parent;
  library->RemoveGroup(group);
  library->header.changed = 1;
  editor_.modified = true;
  editor_.RebuildTree(true);
  // Cleared without looking whether the part to be placed was in the group;
  // ValidatePlacementComponent then runs on the remaining libraries.
  CurrentPlacementComp() = nullptr;
  ValidatePlacementComponent();
  UpdatePanel();
}

// "New" is just the name the file dialog proposes. OpenOrNewLibrary returns 0 on success, and the
// new library is then marked changed because its contents are not saved yet.
void CCompEditorDlg::NewLibraryFile() {
  editor_.DropUndo();
  std::string path = "New";
  if (SaveFileDialog(this, nullptr, path, kNewComponentFilter, "New Component", 1) != 1 || path.empty())
    return;
  const std::string file = MakeComponentFileName(path.c_str());
  if (editor_.OpenOrNewLibrary(file.c_str(), kCmdNewLibraryFile) == 0) {
    if (ComponentLibrary* library = editor_.GetCurrentLibrary()) library->header.changed = 1;
    editor_.modified = true;
  }
  UpdatePanel();
}

void CCompEditorDlg::LoadLibraryFile() {
  editor_.DropUndo();
  std::string path;
  if (RunFileDialog(1, this, nullptr, path, kLoadComponentFilter, nullptr, "Load Components", 0, nullptr) !=
          1 ||
      path.empty())
    return;
  editor_.OpenOrNewLibrary(path.c_str(), kCmdLoadComponents);
  if (ComponentLibrary* library = editor_.GetCurrentLibrary()) {
    library->header.secondFileName = library->header.fileName;
    library->header.changed = 0;
  }
  UpdatePanel();
}

// A failed save is reported with its result code and returns before the flag is reset, so the
// library still counts as changed and can be saved again.
void CCompEditorDlg::SaveLibrary() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  if (const int rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion)) {
    ReportMessage(nullptr, 0, "fE", library->header.fileName.c_str(), rc);
    return;
  }
  library->header.changed = 0;
  library->header.secondFileName = library->header.fileName;
  UpdatePanel();
}

// A current part wins over a current group. With neither, the window opens with the text it
// already has.
void CCompEditorDlg::ShowInfo(CCompInfoDlg* info) {
  if (!info) return;
  if (editor_.currentComp) {
    ShowComponentInfo(info, editor_.currentComp);
  } else if (editor_.currentGroup) {
    std::string text = GroupInfoText(*editor_.currentGroup);
    // The edit shows line feeds.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    info->Edit()->setPlainText(ToQt(text));
    info->setWindowTitle(QStringLiteral("Info"));
  }
  info->show();
}

// The argument is filled into the message text. Any answer other than Yes, a closed question
// included, counts as no.
bool CCompEditorDlg::AskYesNo(int message, const std::string& argument) {
  const ReportArg args[] = {ReportArg(argument)};
  const std::string question = FormatReportText(Services::Strings().GetString(message).c_str(), args);
  return Services::Questions().Ask({}, question, kYesNoQuestion) == kAnswerYes;
}

void CCompEditorDlg::SaveLibraryAs() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  std::string path = library->header.fileName;
  if (SaveFileDialog(this, nullptr, path, kNewComponentFilter, "Save Component as", 1) != 1 || path.empty())
    return;
  const std::string file = MakeComponentFileName(path.c_str());
  // The library's own index goes to the check below, so that its present name is not taken for
  // that of another open library.
  const int index = FindLibraryByFileName(library->header.fileName.c_str());
  if (IsLibraryNameLoaded(file.c_str(), index)) {
    // Saving over another open library would lose one of the two: refused, and said so.
    ReportMessage(nullptr, 0, "E", kMsgFileOfOtherLibrary, file.c_str());
  } else if (CheckWritablePath(this, file) == 0) {
    // The name must be set before Save, which takes the library and not a path. The root group's
    // text is what the trees show for the library, so it changes together with the name.
    library->header.fileName = file;
    library->root.text = file;
    if (const int rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion))
      ReportMessage(nullptr, 0, "fE", file.c_str(), rc);
    else
      library->header.changed = 0;
  }
  // Run on each way out of the checks above, so the flag fits whichever file name the header now
  // holds.
  UpdateWritableFlag(library->header, library->header.fileName.c_str());
  RefreshLabels();
  UpdatePanel();
}

// Throws away the library's contents and reads its file again into the same record. Everything
// that points into the old contents (undo list, selection, part to be placed, tree items) has to
// be let go before FreeContents.
void CCompEditorDlg::RevertLibrary() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  // A copy, not a reference: the path is still needed after the contents are freed and the file is
  // loaded.
  const std::string path = library->header.fileName;
  std::error_code error;
  // The overload with an error code does not throw; a path that cannot be examined is treated like
  // a missing file.
  if (path.empty() || !std::filesystem::exists(path, error)) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), kErrNoSuchFile);
    return;
  }
  if (Preferences().warnings[kWarnRevert] && !AskYesNo(kMsgRevert, path)) return;
  SetWaitCursor(true);
  editor_.DropUndo();
  editor_.currentComp = nullptr;
  editor_.currentGroup = nullptr;
  CurrentPlacementComp() = nullptr;
  // Clearing a tree can signal a new current item. The guard is up for just this call, while the
  // items still hold pointers to the old definitions.
  treeGuard_ = true;
  tree_->clear();
  treeGuard_ = false;
  const int index = FindLibraryByFileName(path.c_str());
  library->FreeContents();
  library->header.changed = 0;
  if (LoadComponentFileCommand(index) == 0) {  // a failure is reported and drops the record
    library->root.depth = 0;
    library->root.text = path;
    UpdateWritableFlag(library->header, path.c_str());
    editor_.currentGroup = &library->root;
    ResolveComponentShapes();
  } else {
    // The record is gone after a failed load, so `library` must not be used on this path or after
    // the branch.
    editor_.SelectFirstLibrary();
  }
  // Placed parts find their definitions again in what was read.
  RefreshPlacedComponents(kRebindLookUpNames);
  // The definitions just read carry no trace of use by the old ones, so the flags are set again
  // once the placed parts are bound. Deleting and moving parts rely on them.
  MarkComponentsInUse();
  ValidatePlacementComponent();
  editor_.RebuildTree(true);
  UpdatePanel();
  // There is no return between switching the wait cursor on and this line, so the pair stays
  // balanced; a new early exit has to switch it off as well.
  SetWaitCursor(false);
}

void CCompEditorDlg::RemoveLibraryFile() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library || !AskYesNo(kMsgRemoveFile, library->header.fileName)) return;
  // A single part in use keeps the whole library open, and nothing has been changed at this point.
  for (const auto& def : library->definitions)
    if (def->flags & kMaskUsedInCircuit) {
      ReportMessage(nullptr, 0, "E", kMsgUsedInCircuit);
      return;
    }
  if (CurrentPlacementComp() && library->Holds(CurrentPlacementComp())) CurrentPlacementComp() = nullptr;
  treeGuard_ = true;
  tree_->clear();
  treeGuard_ = false;
  // The record goes at the close; without a file name nothing saves it.
  library->FreeContents();
  library->header.fileName.clear();
  // An empty root text also hides the emptied record: the group move dialog skips roots without
  // text.
  library->root.text.clear();
  library->header.changed = 1;
  editor_.modified = true;
  editor_.currentComp = nullptr;
  editor_.SelectFirstLibrary();
  editor_.RebuildTree(true);
  ValidatePlacementComponent();
  UpdatePanel();
}

// Ends the session in a fixed order: commit the edited field, warn of duplicate names, offer the
// changed libraries for saving, then finish. Each question can still stop the close.
void CCompEditorDlg::CloseEditor() {
  if (closing_) return;
  // A field being edited is committed first.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) setFocus();
  if (Preferences().warnings[kWarnDupComponent] && !Services::ReportHost().DemoRunning()) {
    const std::vector<std::string> lines = DuplicateComponentLines();
    if (!lines.empty()) {
      std::string text = std::string(kDuplicateCaption) + "\n";
      for (const std::string& line : lines) text += "\n" + line;
      if (Services::Questions().Ask({}, text, kOkCancelWarning) != kAnswerOk) return;
    }
  }
  std::vector<EditorSaveEntry> entries = ChangedLibraries();
  if (!entries.empty()) {
    CSaveChangesDlg list("Component Editor", entries, this);
    if (list.DoModal() == kIdCancel) return;
  }
  // Set after the last question, so a close that was cancelled can be tried again, while a second
  // call during the steps below returns at once.
  closing_ = true;
  treeGuard_ = true;
  // The guard stays up from here on, since the window is ending and the tree is not filled again.
  tree_->clear();
  FinishComponentEditorSession(editor_, entries);
  // The part to be placed is kept by name, because finishing the session may replace the
  // definitions. It is looked up afterwards, and a name that is not found leaves the current
  // choice alone.
  if (!placementName_.empty())
    if (ComponentDef* kept = FindComponentDef(placementName_.c_str())) CurrentPlacementComp() = kept;
  ValidatePlacementComponent();
  TheCompEditor() = nullptr;
  EndDialog(kIdOk);
}

void RunComponentEditorWindow() {
  CCompEditorDlg dialog(QApplication::activeWindow());
  dialog.DoModal();
  // Cleared here too, so the pointer to this local dialog is gone whichever way the dialog ended.
  TheCompEditor() = nullptr;
}

}  // namespace orvx
