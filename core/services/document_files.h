// What the file services of the core ask of the document layers above: the
// circuit-file test of the circuit-file reader, the program's batch and
// temporary-copy state, and the recent-files list of the settings. Every
// member has the headless answer as its default (no reader registered, no
// batch, no list), so the layers that own these register the real answers.
#pragma once

#include <string_view>

namespace orvx {

class IDocumentFiles {
 public:
  virtual ~IDocumentFiles() = default;
  // 1 when path is open as a circuit document or names a file whose first
  // line the circuit-file reader accepts (*protectedFlag: 1 for a protected
  // file), 0 when it is not, -1 when no reader is registered.
  virtual int IsCircuitFile(std::string_view /*path*/, int* /*protectedFlag*/) { return -1; }
  // An AutoRun batch is running.
  virtual bool AutoRunActive() { return false; }
  // A temporary copy of a document is being written.
  virtual bool WritingTemporaryCopy() { return false; }
  // Puts the path at the front of the recent-files list (an entry equal
  // without regard to case moves to the front).
  virtual void AddRecentFile(std::string_view /*path*/) {}
  // Opens the file as a document in its window (flags 0x10 activate it,
  // 0x2 maximise it when the active child window is maximised); 0, or the
  // open's code. Headless: nothing is opened.
  virtual int OpenDocumentByPath(std::string_view /*path*/, unsigned /*flags*/) { return 0; }
};

}  // namespace orvx
