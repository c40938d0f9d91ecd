// What the component editor window's source files share: its message and
// answer codes, the tree items' data roles and two small helpers.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <string>

namespace orvx {

struct ComponentGroup;

namespace component_editor_parts {

inline constexpr int kRoleGroup = Qt::UserRole;
inline constexpr int kRoleComponent = Qt::UserRole + 1;
inline constexpr int kMsgDeleteGroup = 13623;
inline constexpr int kMsgFileOfOtherLibrary = 13618;
inline constexpr int kMsgRemoveFile = 13619;
inline constexpr int kMsgRevert = 13511;
inline constexpr int kMsgUsedInCircuit = 13622;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr unsigned kOkCancelWarning = 1 | 48;
inline constexpr unsigned kYesNoQuestion = 4 | 32;

QString ToQt(const std::string& text);
// A library's own group, at the top of its tree.
bool IsRootGroup(const ComponentGroup* group);

}  // namespace component_editor_parts
}  // namespace orvx
