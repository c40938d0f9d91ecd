// Rules of the circuit and text windows' commands that need no window: the
// text zoom and colour of a text page, the shared key of REPEAT and EXITA,
// the close of a frame during an analysis and the caret position text. The
// views call these and do the window work around them.
#pragma once

#include <cstdint>
#include <string>

#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"

namespace orvx {

class CCTDoc;
class CMDIView;
struct CommandDef;

// Pane furniture of a circuit or text view, per pane p (0..3): scroll bars
// and the page and section tab bars.
inline constexpr int kPaneHScrollBase = 12382;
inline constexpr int kPaneVScrollBase = 12386;
inline constexpr int kPageTabBarBase = 12450;
inline constexpr int kSectionTabBarBase = 12454;
inline constexpr int kMaxViewPanes = 4;
// What creating the view asks of the window layer; each false is a failure.
class IViewFurniture {
 public:
  virtual ~IViewFurniture() = default;
  // Opens the editor window of a Text or Info page and hides its own scroll
  // bars.
  virtual bool OpenPageEditor(int section, int page) = 0;
  virtual bool CreateScrollBar(int controlId, bool horizontal) = 0;
  virtual bool CreateTabBar(int controlId, bool sectionTabs) = 0;
};
// The view's creation after its base: unless the view is marked to have no
// furniture, binds it to the document, opens the editor of every Text and
// Info page, then per pane the horizontal and vertical scroll bar and the
// page and section tab bar. 0, or -1 when any step fails.
int CreateViewFurniture(CCTDoc& document, CMDIView* view, int paneCount, bool noFurniture,
                        IViewFurniture& windows);

inline constexpr int kStatusCaretPane = 59145;

// ZOOMIN/ZOOMOUT on a font whose height is negative for point sizes: the
// size one larger below 72 or one smaller above 2, the sign kept; false
// (font unchanged) when the size would not change.
bool ZoomTextFont(FontDesc& font, int command);
// The same on a text page, recorded as "Font Change"; the document is
// marked changed. False when nothing changed (no record).
bool ZoomTextPage(CCTDoc& document, int section, int page, int command);
// The colour the user confirmed for a text page: recorded as "Color Change"
// (the old font kept) only when it differs. False when nothing changed.
bool SetTextPageColor(CCTDoc& document, int section, int page, std::uint32_t colour);

// REPEAT and EXITA share a key when both rows have one and their primary
// keys are equal or one row's primary key is the other's second key.
bool KeysShared(const CommandDef& repeat, const CommandDef& exitAnalysis);
// What REPEAT or EXITA does: kCmdRepeat (find again) or kCmdExitAnalysis
// (leave analysis mode). With a shared key the key leaves analysis mode
// while an analysis is active and the document lacks flag 4, else repeats.
int SharedKeyCommand(int command, bool shared, bool analysisActive, bool documentFlag4);
// WM_CLOSE on a circuit or text frame: -1 ignored (a modal dialog is open),
// kCmdUpLevel while an analysis is active and the frame is the current
// circuit view's, 0 to close.
int FrameCloseCommand(bool modalDialogOpen, bool analysisActive, bool currentCircuitFrame);
// "Ln %s Col %u": the caret line plus one with thousands separators, and
// the column from 1 measured from the selection start when the selection
// starts on the caret line, else from its end.
std::string CaretPositionText(std::int32_t caretLine, std::int64_t caretLineStart, std::int64_t selStart,
                              std::int64_t selEnd, bool selectionStartsOnCaretLine);

}  // namespace orvx
