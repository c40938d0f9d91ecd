// The model document before any Qt header (it has members named "slots").
// clang-format off
#include "tools/model/user_part_files.h"
#include "desktop/windows/tools/mdl_part_files_command.h"
// clang-format on

#include <QCheckBox>

#include "core/files/document_files.h"
#include "core/files/spice_dialect.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"

namespace orvx {

namespace {

// The file-name dialog whose box adds the written parts to the component
// library.
class CPartFileNameDlg : public CFileNameDlg {
 public:
  // The name chosen in the dialog comes back through path, which the caller reads after DoModal,
  // so that string has to outlive the dialog.
  CPartFileNameDlg(QWidget* parent, std::string caption, std::string& path)
      : CFileNameDlg(parent, std::move(caption), path, kDocKindText) {}

 protected:
  bool OnInitDialog() override {
    const bool result = CFileNameDlg::OnInitDialog();
    // The lookup comes after the base initialisation, which sets up the controls. If the control
    // is absent, the dialog opens without the caption.
    if (auto* box = Item<QCheckBox>(2902)) box->setText("Add the parts to the component library");
    return result;
  }
};

}  // namespace

bool IsMdlPartFileCommand(int id) {
  return id == kCmdMdlCreatePart || id == kCmdMdlCreateAllParts || id == kCmdMdlToSpice;
}

bool MdlPartFileCommandReady(const CMDLDoc& doc) {
  return MdlPartFileCommandsEnabled(doc, CurrentToolDialog() != nullptr, CurrentAnalysis().currentKind >= 0,
                                    RunFlags().runActive.load() != 0);
}

void RunMdlPartFileCommand(QWidget* parent, CMDLDoc& doc, const std::string& documentPath, int id) {
  // The global dialect; an ambiguous one writes PSPICE text.
  int dialect = DefaultSpiceType();
  // The test also catches values below kSpice2G, so an unusable setting falls back instead of
  // reaching the writer.
  if (dialect < kSpice2G || dialect >= kAmbiguousSpice) dialect = kPSpice;
  // Returns false on Cancel or an empty name and then leaves *choice as it was. Both members are
  // written only once the user has confirmed a path.
  const auto dialog = [parent](int title, const std::string& proposed, MdlPartFileChoice* choice) {
    char caption[256] = {};
    LoadResText(caption, sizeof caption, title);
    std::string path = proposed;
    CPartFileNameDlg box(parent, caption, path);
    box.SetHelpContext(title);
    // check works in both directions: it sets the box before DoModal and holds the user's answer
    // afterwards.
    box.check = choice->addToLibrary ? 1 : 0;
    if (box.DoModal() != kIdOk || path.empty()) return false;
    choice->path = path;
    choice->addToLibrary = box.check != 0;
    return true;
  };
  // Only Create Part names a part. The other two commands pass null, which stands for all parts of
  // the document.
  CreatePartFiles(doc, documentPath, id == kCmdMdlCreatePart ? doc.currentPart : nullptr, id == kCmdMdlToSpice,
                  dialect, dialog);
}

}  // namespace orvx
