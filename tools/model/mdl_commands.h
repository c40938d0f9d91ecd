// The commands of the model program window: their identifiers, and when
// each is enabled (and checked) for a document and the state of the window
// showing it. Headless, so that the rules are checked without a window;
// the window asks them for its menus and tool bar and again before it acts.
#pragma once

#include <optional>

#include "core/commands/command_ids.h"
#include "tools/model/mdl_document.h"

namespace orvx {

inline constexpr int kCmdMdlGraphEntry = 15354;     // graphs 0 to 9: 15354 to 15363
inline constexpr int kCmdMdlTemplateEntry = 15390;  // templates 0 to 9: 15390 to 15399
inline constexpr int kMdlTemplateEntries = 10;

// What the rules read of the window besides its document.
struct MdlWindowState {
  int runLock = 1;           // 1: the window accepts input
  bool busy = false;         // a fitting run works on this window
  bool anyModelRun = false;  // some model program window runs a fit
  int selectedRow = -1;      // the data row whose cell last had the focus
  bool clipboardText = false;
  int templateCount = 0;  // entries of the program-wide template list
};

struct MdlCommandState {
  bool enabled = false;
  bool checked = false;
};

// The rule of a window command; none for an id the window does not answer
// (the edit commands and the main window's MDL_NEW and MDL_OPEN included).
std::optional<MdlCommandState> MdlCommandRule(const CMDLDoc& doc, const MdlWindowState& window, int id);

}  // namespace orvx
