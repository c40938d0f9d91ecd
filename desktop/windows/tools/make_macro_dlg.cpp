/*
 * Turns the selected part of a schematic into a macro circuit. RunMakeMacro asks for the file name
 * with CMakeMacroDlg and passes it to MakeMacroFromSelection, which comes back through
 * WindowMakeMacroHost whenever it needs the desktop: to have a node name chosen in CGetPinDlg, to
 * find or close windows on a path, or to read the new circuit's definitions. Afterwards the view
 * and panels are refreshed, and on success the settings are saved and the new circuit is opened.
 */
#include "desktop/windows/tools/make_macro_dlg.h"

#include <QLineEdit>
#include <QListWidget>

#include "circuit/cir_thread.h"
#include "core/report/report_message.h"
#include "core/folders/folders.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/view_host.h"
#include "schematic/library/make_macro.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/schematic_run.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/side_panel_bar.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace orvx {

namespace {

constexpr int kMakeMacroTemplate = 17224;
constexpr int kGetPinTemplate = 17226;
constexpr int kMacroFileEdit = 116;
constexpr int kMacroBrowse = 1363;
constexpr int kNodeNameList = 99;
constexpr int kMacroFileFilter = 10119;
constexpr int kMacroFileLength = 260;

QString ToQt(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

// CDialog2 receives a pointer to this place, so it has to outlive each dialog; being static, it
// also carries over from one opening to the next. The node name dialog has a place of its own.
PointI& MakeMacroPlace() {
  static PointI place{-1, -1};
  return place;
}
PointI& GetPinPlace() {
  static PointI place{-1, -1};
  return place;
}

// The circuit windows open over a path.
std::vector<CMDIFrame*> FramesOf(const std::string& path) {
  std::vector<CMDIFrame*> frames;
  QMdiArea* area = ViewHost().MdiClient();
  // Without an MDI area no document counts as open.
  if (!area) return frames;
  for (QMdiSubWindow* window : area->subWindowList()) {
    auto* frame = dynamic_cast<CMDIFrame*>(window);
    CMDIView* view = frame ? frame->view : nullptr;
    if (view && view->Document() && view->Document()->pathName == path) frames.push_back(frame);
  }
  return frames;
}

class WindowMakeMacroHost : public MakeMacroHost {
 public:
  explicit WindowMakeMacroHost(QWidget* parent) : parent_(parent) {}
  int ChooseNodeName(const std::vector<std::string>& names) override {
    CGetPinDlg dialog(names, parent_);
    // -1 stands for a cancelled choice; otherwise the result is an index into names.
    return dialog.DoModal() == kIdOk ? dialog.chosen : -1;
  }
  bool IsDocumentOpen(const std::string& path) override { return !FramesOf(path).empty(); }
  void CloseDocument(const std::string& path) override {
    // FramesOf has finished its list before the first window closes, so closing does not disturb
    // the walk over the windows.
    for (CMDIFrame* frame : FramesOf(path)) {
      if (CMDIView* view = frame->view)
        if (auto* doc = dynamic_cast<CCirDoc*>(view->Document())) doc->modified = false;
      frame->close();
    }
  }
  int RegenerateDefinitions(CCirDoc& macro) override {
    std::string detail;
    const int rc = ReadSchematicDefinitions(macro, macro.circuit.FindFirstVisibleSection(), &detail);
    // Success, or an error without detail, goes back as it is. An error with detail is reported
    // here and replaced by kErrAlreadyReported, so that the caller can tell it has been shown.
    if (!rc || detail.empty()) return rc;
    ReportText(nullptr, 0, "%s", detail.c_str());
    return kErrAlreadyReported;
  }

 private:
  QWidget* parent_;
};

}  // namespace

CMakeMacroDlg::CMakeMacroDlg(const std::string& fileName, QWidget* parent)
    : CDialog2(kMakeMacroTemplate, &MakeMacroPlace(), parent), fileName(fileName) {}

bool CMakeMacroDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The extension is added before the name is shown, so the user sees and can edit the full name.
  AddMacExtension(fileName);
  if (auto* edit = Item<QLineEdit>(kMacroFileEdit)) {
    edit->setMaxLength(kMacroFileLength);
    edit->setText(ToQt(fileName));
    edit->selectAll();
    edit->setFocus();
  }
  // False follows the Windows convention for a dialog that has set the focus itself.
  return false;
}

bool CMakeMacroDlg::OnCommand(int id) {
  if (id != kMacroBrowse) return CDialog2::OnCommand(id);
  auto* edit = Item<QLineEdit>(kMacroFileEdit);
  // The file dialog starts from the text as edited so far, and a cancelled choice leaves that text
  // alone.
  std::string path = edit ? FromQt(edit->text()) : fileName;
  if (RunFileDialog(1, this, nullptr, path, kMacroFileFilter, nullptr, "Make Macro", 0, nullptr) == 1 &&
      !path.empty() && edit)
    edit->setText(ToQt(path));
  return true;
}

void CMakeMacroDlg::OnOK() {
  if (auto* edit = Item<QLineEdit>(kMacroFileEdit)) fileName = FromQt(edit->text());
  CDialog2::OnOK();
}

CGetPinDlg::CGetPinDlg(const std::vector<std::string>& names, QWidget* parent)
    : CDialog2(kGetPinTemplate, &GetPinPlace(), parent), names_(names) {}

bool CGetPinDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* list = Item<QListWidget>(kNodeNameList)) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const std::string& name : names_) list->addItem(ToQt(name));
    // The first name is preselected, so OK without a click still gives a valid row.
    if (list->count() > 0) list->setCurrentRow(0);
    list->setFocus();
  }
  return false;
}

void CGetPinDlg::OnOK() {
  // Rows were added in the order of names_, so the row is the index. An empty list gives -1, the
  // same as a cancel.
  if (auto* list = Item<QListWidget>(kNodeNameList)) chosen = list->currentRow();
  CDialog2::OnOK();
}

bool RunMakeMacro(CCirHostView& view) {
  CCirDoc* doc = view.CircuitDocument();
  CCirWindowView* window = view.Window();
  if (!doc || !window || !CanMakeMacro(*doc)) return false;
  CMakeMacroDlg dialog(ProposeMacroFileName(*doc), &view);
  if (dialog.DoModal() != kIdOk) return false;
  WindowMakeMacroHost host(&view);
  MakeMacroResult made;
  const int rc = MakeMacroFromSelection(*doc, dialog.fileName, host, &made);
  // Runs before rc is tested, so the view is redrawn after a failed run too.
  window->RefreshView(kHintRepaintSchematic);
  window->update();
  // The panels follow the libraries whatever the outcome.
  RefreshPanels(kPanelBrowse | kPanelSearch | kPanelFavorites);
  ViewHost().UpdateMainWindow();
  // A failure stops here: the settings are not saved, the circuit is not reported as edited and no
  // window opens.
  if (rc) return false;
  // Macro.cmp is one of the libraries the next start loads.
  SaveSettings();
  ViewHost().OnCircuitEdited(&view, 1);
  // The macro circuit written shows in a window of its own.
  OpenCircuitWindow(made.path);
  return true;
}

}  // namespace orvx
