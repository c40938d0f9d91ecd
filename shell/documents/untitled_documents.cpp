/*
 * Picks a fresh file name for a new document, has the registered host open it and prepares its
 * context and window. A table row ties each type and extension to a name pattern, a counter and a
 * folder kind; an unknown pair ends the creation before anything is opened. The counters are
 * shared by the whole program and advance with each name tried.
 */
#include "shell/documents/untitled_documents.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "core/commands/command_ids.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/report/did_you_know.h"
#include "core/services/services.h"
#include "engine/context/thread.h"
#include "engine/gen/regenerate_sections.h"

namespace orvx {
namespace {

struct NameForm {
  int type;
  const char* extension;
  const char* format;
  int counter;     // index of the counter the form numbers by
  int folderKind;  // 0 the data folders, 1 the library folders
};

// The counter column indexes the counters array, so a new index needs both arrays enlarged. Rows
// may share one: after "text1.txt" the next script is tried as "script2.bat".
constexpr NameForm kForms[] = {
    {kNewCircuit, "cir", "circuit%i.cir", 0, 0},
    {kNewCircuit, "mac", "circuit%i.mac", 1, 0},
    {kNewText, "txt", "text%i.txt", 2, 0},
    {kNewText, "ckt", "circuit%i.ckt", 3, 0},
    {kNewText, "lib", "library%i.lib", 4, 1},
    {kNewText, "bat", "script%i.bat", 2, 0},
    {kNewModelLibrary, "lbr", "library%i.lbr", 5, 1},
    {kNewModelProgram, "mdl", "mdl%i.mdl", 6, 1},
};

std::array<int, 7> counters{};
std::array<int, 7> keptCounters{};

IUntitledDocumentHost* registeredHost = nullptr;
// Falls back to a host that does nothing, so callers need no null test; its Open returns null and
// the creation stops there.
IUntitledDocumentHost& Host() {
  static IUntitledDocumentHost none;
  return registeredHost ? *registeredHost : none;
}

const NameForm* FindForm(int type, std::string_view extension) {
  for (const NameForm& form : kForms)
    if (form.type == type && extension == form.extension) return &form;
  return nullptr;
}

int tipModelProgram = 1;

}  // namespace

// Keeps the bare pointer without owning it: the host must outlive its registration. Null brings
// the default back.
void SetUntitledDocumentHost(IUntitledDocumentHost* host) { registeredHost = host; }

std::string UntitledNameForm(int type, std::string_view extension) {
  const NameForm* form = FindForm(type, extension);
  return form ? form->format : "";
}

void ResetUntitledCounters() { counters.fill(0); }

// Calls belong in pairs, since one set of counters is kept: a second non-zero call before the
// restoring one would overwrite it.
void SetNewDocumentNumbering(int reset) {
  if (reset) {
    keptCounters = counters;
    counters.fill(0);
  } else {
    counters = keptCounters;
  }
}

std::string NextUntitledName(int type, std::string_view extension, const std::string& folder) {
  const NameForm* form = FindForm(type, extension);
  if (!form) return {};
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::error_code error;
  for (;;) {
    char name[64];
    // The counter rises before use, so numbering starts at 1. If "circuit1.cir" and "circuit2.cir"
    // exist, the result is "circuit3.cir". A number once given is not tried again until the
    // counters are set back, which keeps two new documents not yet on disk apart.
    std::snprintf(name, sizeof name, form->format, ++counters[form->counter]);
    const std::string path = dir + name;
    if (!std::filesystem::exists(path, error)) return path;
  }
}

CMDIView* CreateUntitledDocument(int type, std::string_view extension) {
  const NameForm* form = FindForm(type, extension);
  if (!form) return nullptr;
  std::string folder = FirstExistingFolder(form->folderKind);
  if (folder.empty()) folder = RootFolder();
  IUntitledDocumentHost& host = Host();
  CMDIView* view = host.Open(type, NextUntitledName(type, extension, folder));
  if (!view) return nullptr;
  if (type == kNewModelProgram) host.ModelProgramOpened(view);
  if (type == kNewCircuit || type == kNewText) {
    if (CThread* context = host.FirstContext(view)) {
      // Plain text and scripts get the text mode and no regeneration; the other circuit and text
      // kinds have their sections generated at once.
      if (extension == "txt" || extension == "bat")
        context->spiceDialect = kPlainTextMode;
      else
        RegenerateSections(*context, -1, type == kNewText ? 1 : 0, 0);
    }
  }
  host.ShowMaximised(view);
  Services::Windows().RefreshPanels(32);
  // Comes last because the command works on the view after it has been opened and shown.
  if (type == kNewModelProgram) {
    host.RunViewCommand(view, kCmdMdlUser);
    ShowDidYouKnowTip(6805, &tipModelProgram);
  }
  return view;
}

}  // namespace orvx
