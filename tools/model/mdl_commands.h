// The commands of the model program window: their identifiers, and when
// each is enabled (and checked) for a document and the state of the window
// showing it. Headless, so that the rules are checked without a window;
// the window asks them for its menus and tool bar and again before it acts.
#pragma once

#include <optional>

#include "tools/model/mdl_document.h"

namespace orvx {

inline constexpr int kCmdMdlGs = 15312;
inline constexpr int kCmdMdlLs = 15313;
inline constexpr int kCmdMdlAutoScale = 15314;
inline constexpr int kCmdMdlDefault = 15316;
inline constexpr int kCmdMdlMerge = 15319;
inline constexpr int kCmdMdlSort = 15320;
inline constexpr int kCmdMdlDeleteData = 15321;
inline constexpr int kCmdMdlChangePolarity = 15322;
inline constexpr int kCmdMdlChangeCoreUnits = 15323;
inline constexpr int kCmdMdlEditGraph = 15325;
inline constexpr int kCmdMdlAddMenu = 15329;
inline constexpr int kCmdMdlManualScale = 15339;
inline constexpr int kCmdMdlDeletePart = 15340;
inline constexpr int kCmdMdlPartsList = 15341;
inline constexpr int kCmdMdlSpecialPaste = 15342;
inline constexpr int kCmdMdlPrevPart = 15343;
inline constexpr int kCmdMdlNextPart = 15344;
inline constexpr int kCmdMdlFirstPart = 15345;
inline constexpr int kCmdMdlLastPart = 15346;
inline constexpr int kCmdMdlPrevGraph = 15347;
inline constexpr int kCmdMdlNextGraph = 15348;
inline constexpr int kCmdMdlFirstGraph = 15349;
inline constexpr int kCmdMdlLastGraph = 15350;
inline constexpr int kCmdMdlAllGraphs = 15351;
inline constexpr int kCmdMdlOneAtATime = 15352;
inline constexpr int kCmdMdlGraphEntry = 15354;  // graphs 0 to 9: 15354 to 15363
inline constexpr int kCmdMdlInitPart = 15364;
inline constexpr int kCmdMdlOptimizePart = 15365;
inline constexpr int kCmdMdlInitAllParts = 15366;
inline constexpr int kCmdMdlOptimizeAll = 15367;
inline constexpr int kCmdMdlInitPartAllGraphs = 15369;
inline constexpr int kCmdMdlOptimizePartAllGraphs = 15370;
inline constexpr int kCmdMdlFillData = 15371;
inline constexpr int kCmdMdlCreatePart = 15376;
inline constexpr int kCmdMdlCreateAllParts = 15377;
inline constexpr int kCmdMdlAddGraph = 15384;
inline constexpr int kCmdMdlOrderGraph = 15385;
inline constexpr int kCmdMdlDeleteGraph = 15386;
inline constexpr int kCmdMdlTemplateLib = 15387;
inline constexpr int kCmdMdlSavePartToTemplateLib = 15388;
inline constexpr int kCmdMdlEditTemplateLib = 15389;
inline constexpr int kCmdMdlTemplateEntry = 15390;  // templates 0 to 9: 15390 to 15399
inline constexpr int kMdlTemplateEntries = 10;
inline constexpr int kCmdMdlStep = 15400;
inline constexpr int kCmdMdlToSpice = 15425;
inline constexpr int kCmdMdlImport = 7306;
inline constexpr int kCmdMdlLocalAllGraphs = 7309;
inline constexpr int kCmdMdlLocalSameGraph = 7310;
inline constexpr int kCmdMdlLogAllGraphs = 7311;
inline constexpr int kCmdMdlLogSameGraphs = 7312;
inline constexpr int kCmdMdlExport = 7313;
inline constexpr int kCmdMdlFind = 17213;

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
