// Ids of the edit commands that editors and edit fields of several layers
// handle alike (the command table's rows).
#pragma once

namespace orvx {

inline constexpr int kCmdSelectAll = 57642;
inline constexpr int kCmdUpperCase = 210;
inline constexpr int kCmdLowerCase = 211;
// Types a blank in an editor (Space in other windows' tables).
inline constexpr int kCmdToggleMode = 17672;
// The commands of every file document's window.
inline constexpr int kCmdFileSave = 57603;
inline constexpr int kCmdFileSaveAs = 57604;
inline constexpr int kCmdFileRevert = 12506;

}  // namespace orvx
