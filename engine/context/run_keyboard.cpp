#include "engine/context/run_keyboard.h"

#include "core/commands/command_ids.h"
#include "core/errors/fp_guard.h"
#include "core/services/services.h"
#include "core/text/char_class.h"
#include "engine/context/critical_sections.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"

namespace orvx {

int CheckUserBreak(int n) {
  RunKeyboardState& k = RunKeyboard();
  if (n < 1) n = 1;
  // A run's worker threads count their own calls: one count shared by
  // sixteen workers, each adding to it at every Newton iteration, moved its
  // cache line between them at every call (a fifth of the cycles of a
  // 16-thread Monte Carlo run). Every other thread keeps the
  // shared count.
  thread_local std::uint32_t ownCalls = 0;
  const bool worker = IsContextThread() && !IsMainThread();
  const std::uint32_t call = worker ? ++ownCalls : k.calls.fetch_add(1, std::memory_order_relaxed) + 1;
  if (call % static_cast<std::uint32_t>(n) != 0) return k.lastKey.load(std::memory_order_acquire);
  // A worker only reads the key that the user-interface thread's polls left:
  // the key pollers read the keyboard on that thread alone, and the drawing
  // lock the poll takes, taken by every worker in turn, moved between them
  // at each poll.
  if (worker) return k.lastKey.load(std::memory_order_acquire);

  IRunHost& host = GetRunHost();
  CG2DDoc* document = GetRunDocument();
  const bool batch = host.BatchRun();
  const bool mayRead = !host.DynamicAnalysisActive() || batch || (document && document->runFlag.load());
  if (!mayRead) return k.lastKey.load(std::memory_order_acquire);
  if (int stored = k.lastKey.load(std::memory_order_acquire)) return stored;

  int key;
  {
    CriticalSectionGuard hold(kCsPlotDrawing);
    key = Services::Keys().PollKey();
  }
  if (key > 0 && key < 256) key = UpperCaseMap(static_cast<unsigned char>(key));
  // The poll runs the window events: a Stop button, a window's close or the
  // program's quit handled there asks the run to stop by storing Esc. That
  // request stands whatever key the poll itself read.
  if (k.lastKey.load(std::memory_order_acquire) == kKeyEscape) key = kKeyEscape;

  switch (key) {
    case kKeyCtrlS:
      if (batch) {
        k.lastKey.store(key, std::memory_order_release);
        return key;
      }
      if (document) document->RunPlotCommand(kCmdPausePlotView);
      k.lastKey.store(0, std::memory_order_release);
      return 0;
    case kKeyEscape:
      k.stopFlag.store(1, std::memory_order_release);
      k.stoppedByKey.store(1, std::memory_order_release);
      k.lastKey.store(key, std::memory_order_release);
      return key;
    case kKeyPause:
      if (host.PauseBlocked() || !document || batch) {
        k.lastKey.store(key, std::memory_order_release);
        return key;
      }
      document->pauseFlag.fetch_xor(1, std::memory_order_acq_rel);
      {
        CriticalSectionGuard hold(kCsPlotDrawing);
        document->RedrawPlot();
      }
      k.lastKey.store(0, std::memory_order_release);
      host.IdleProcessing();
      return 0;
    default:
      // Written only when it changes: every worker polls, and a store of
      // the same 0 still takes the line from every other reader.
      if (k.lastKey.load(std::memory_order_acquire) != 0) k.lastKey.store(0, std::memory_order_release);
      return 0;
  }
}

}  // namespace orvx
