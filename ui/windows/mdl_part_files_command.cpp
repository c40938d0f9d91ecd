// The model document before any Qt header (it has members named "slots").
// clang-format off
#include "tools/model/user_part_files.h"
#include "ui/windows/mdl_part_files_command.h"
// clang-format on

#include "core/files/document_files.h"
#include "core/files/spice_dialect.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/run/run_flags.h"
#include "platform/gui/dialog2.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/file_dialogs.h"

namespace orvx {

// These three ids are the ones RunMdlPartFileCommand tells apart.
bool IsMdlPartFileCommand(int id) {
  return id == kCmdMdlCreatePart || id == kCmdMdlCreateAllParts || id == kCmdMdlToSpice;
}

bool MdlPartFileCommandReady(const CMDLDoc& doc) {
  // The flags say, in order, that a tool dialog is open, that an analysis is current (kind 0 or
  // above) and that a run is active.
  return MdlPartFileCommandsEnabled(doc, CurrentToolDialog() != nullptr, CurrentAnalysis().currentKind >= 0,
                                    RunFlags().runActive.load() != 0);
}

void RunMdlPartFileCommand(QWidget* parent, CMDLDoc& doc, const std::string& documentPath, int id) {
  // The global dialect; an ambiguous one writes PSPICE text.
  int dialect = DefaultSpiceType();
  // Values below kSpice2G are replaced too, so CreatePartFiles gets a dialect from kSpice2G up to,
  // not including, kAmbiguousSpice, or kPSpice.
  if (dialect < kSpice2G || dialect >= kAmbiguousSpice) dialect = kPSpice;
  // Cancel or an empty path returns false and leaves choice as it was; both its fields are written
  // together on OK.
  const auto dialog = [parent](int title, const std::string& proposed, MdlPartFileChoice* choice) {
    char caption[256] = {};
    LoadResText(caption, sizeof caption, title);
    std::string path = proposed;
    int check = choice->addToLibrary ? 1 : 0;
    if (RunFileNameDialog(parent, caption, path, kDocKindText, title, &check) != kIdOk || path.empty())
      return false;
    choice->path = path;
    choice->addToLibrary = check != 0;
    return true;
  };
  // The current part goes along for kCmdMdlCreatePart alone; the other two commands pass null.
  CreatePartFiles(doc, documentPath, id == kCmdMdlCreatePart ? doc.currentPart : nullptr, id == kCmdMdlToSpice,
                  dialect, dialog);
}

}  // namespace orvx
