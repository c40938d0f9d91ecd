// New, untitled documents of the NEW command: a fresh file name per kind
// ("circuit%i.cir", "text%i.txt", ...) in the kind's folder, the document
// opened under it through the layers that own each kind, its simulation
// context prepared and its window shown maximised.
#pragma once

#include <string>
#include <string_view>

#include "core/commands/command_ids.h"

namespace orvx {

class CMDIView;
class CThread;

// Document types of the new-document choices.
inline constexpr int kNewCircuit = 1;
inline constexpr int kNewText = 2;
inline constexpr int kNewModelLibrary = 3;
inline constexpr int kNewModelProgram = 4;

// The text-mode word a new plain text or script context starts with.
inline constexpr int kPlainTextMode = 19607;

// What opening a new document needs of the layers above (circuit and text
// windows, the model program, the main window); the default opens nothing.
class IUntitledDocumentHost {
 public:
  virtual ~IUntitledDocumentHost() = default;
  // Opens the named (not yet existing) document of the type; null on
  // failure.
  virtual CMDIView* Open(int /*type*/, const std::string& /*path*/) { return nullptr; }
  // The first simulation context of a circuit or text document's view.
  virtual CThread* FirstContext(CMDIView* /*view*/) { return nullptr; }
  virtual void ShowMaximised(CMDIView* /*view*/) {}
  // The side panels and panel group 4 after a model-program document
  // opened, and the window updated at once.
  virtual void ModelProgramOpened(CMDIView* /*view*/) {}
  virtual void RunViewCommand(CMDIView* /*view*/, int /*command*/) {}
};
void SetUntitledDocumentHost(IUntitledDocumentHost* host);

// The name form of a type and extension (such as "circuit%i.cir"); empty
// for a pair the NEW command does not make.
std::string UntitledNameForm(int type, std::string_view extension);
// The next free name of the form in folder: the form's counter (the text
// and script forms share one) rises until no such file exists; "" for an
// unknown pair.
std::string NextUntitledName(int type, std::string_view extension, const std::string& folder);
// Back to the start-up counters (tests).
void ResetUntitledCounters();
// Non-zero: keep the counters and number from 1 again; 0: restore the kept
// ones (a demonstration always numbers its windows from 1).
void SetNewDocumentNumbering(int reset);

// Opens a new document of the type; the new view, or null.
CMDIView* CreateUntitledDocument(int type, std::string_view extension);

}  // namespace orvx
