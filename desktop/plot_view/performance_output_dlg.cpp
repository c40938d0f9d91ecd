// The documents come before any Qt header (whose "slots" macro they would
// meet).
#include "desktop/plot_view/performance_output_dlg.h"

#include <QLineEdit>

#include "catalog/analysis_kinds.h"
#include "core/folders/folders.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "plots/performance/performance_doc.h"

namespace orvx {

namespace {

// QString::left counts UTF-16 units, so the UTF-8 string made from 260 of them can take more than
// 260 bytes.
constexpr int kMaxName = 260;
constexpr int kCaptionId = 61441;

}  // namespace

int PerformanceOutputFilter(int analysisType) {
  if (analysisType == kAnalysisAC) return 10111;
  if (analysisType == kAnalysisDC) return 10112;
  return 10110;
}

CPFMNumOutDlg::CPFMNumOutDlg(QWidget* parent, std::string* name, int analysisType)
    : CDialog2(kPerformanceOutputTemplate, parent), name_(name), analysisType_(analysisType) {}

std::string CPFMNumOutDlg::EditText() const {
  auto* edit = Item<QLineEdit>(kPerformanceOutputNameEdit);
  return edit ? edit->text().left(kMaxName).toStdString() : std::string();
}

bool CPFMNumOutDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // A null name leaves the field as the base class set it up.
  if (auto* edit = Item<QLineEdit>(kPerformanceOutputNameEdit); edit && name_)
    edit->setText(QString::fromStdString(*name_));
  return true;
}

bool CPFMNumOutDlg::OnCommand(int id) {
  if (id == kPerformanceOutputBrowse) {
    OnBrowse();
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CPFMNumOutDlg::OnBrowse() {
  // Works on a local copy, so a cancelled file dialog or an empty result changes nothing. The
  // typed name also gives the folder the file dialog starts in.
  std::string name = EditText();
  char caption[51];
  LoadResText(caption, sizeof caption, kCaptionId);
  const std::string folder = GetFolder(name);
  if (!SaveFileDialog(this, folder.empty() ? nullptr : folder.c_str(), name,
                      PerformanceOutputFilter(analysisType_), caption, 1) ||
      name.empty())
    return;
  if (auto* edit = Item<QLineEdit>(kPerformanceOutputNameEdit)) edit->setText(QString::fromStdString(name));
}

void CPFMNumOutDlg::OnOK() {
  // The one place that writes the caller's string; Browse changes the edit field alone. The text
  // is read before the base class handles OK.
  if (name_) *name_ = EditText();
  CDialog2::OnOK();
}

void InstallPerformanceOutputDialog() {
  PerformanceOutputHooks hooks;
  hooks.confirmName = [](CPDDoc& document, std::string& name) {
    // The dialog keeps a pointer to name, which stays valid because DoModal returns before this
    // call does. On OK name already holds the edited text.
    CPFMNumOutDlg dialog(nullptr, &name, document.analysisKind);
    return dialog.DoModal() == kIdOk;
  };
  SetPerformanceOutputHooks(hooks);
}

}  // namespace orvx
