/*
 * Holds the batch mode, the started-from-menu flag and the registered document opener for the
 * whole process, and hands the core one service object that answers from them. An open request
 * reaches the opener unless a batch runs that was not started from the menu; then, or without an
 * opener, the answer is 0.
 */
#include "shell/services/autorun/batch_state.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "catalog/program_globals.h"
#include "core/services/services.h"

namespace orvx {
namespace {

std::atomic<int> g_autoRunMode{kAutoRunNone};
std::atomic<bool> g_autoRunFromMenu{false};
std::mutex g_openerLock;
DocumentOpener g_opener;

class ProgramDocumentFiles final : public IDocumentFiles {
 public:
  bool AutoRunActive() override { return AutoRunMode() != kAutoRunNone; }
  void AddRecentFile(std::string_view path) override {
    GetProgramGlobals().RecentList(kRecentFiles).Add(std::string(path).c_str());
  }
  int OpenDocumentByPath(std::string_view path, unsigned flags) override {
    if (AutoRunActive() && !AutoRunFromMenu()) return 0;
    // Copied under the lock but called after its release, so an opener that registers another one
    // cannot deadlock on the mutex.
    DocumentOpener opener;
    {
      std::lock_guard hold(g_openerLock);
      opener = g_opener;
    }
    return opener ? opener(path, flags) : 0;
  }
};

}  // namespace

int AutoRunMode() { return g_autoRunMode.load(std::memory_order_relaxed); }
void SetAutoRunMode(int mode) { g_autoRunMode.store(mode, std::memory_order_relaxed); }

bool AutoRunFromMenu() { return g_autoRunFromMenu.load(std::memory_order_relaxed); }
void SetAutoRunFromMenu(bool fromMenu) { g_autoRunFromMenu.store(fromMenu, std::memory_order_relaxed); }

void SetDocumentOpener(DocumentOpener opener) {
  std::lock_guard hold(g_openerLock);
  g_opener = std::move(opener);
}

void RegisterDocumentFilesService() {
  static ProgramDocumentFiles files;
  Services::SetDocumentFiles(&files);
}

}  // namespace orvx
