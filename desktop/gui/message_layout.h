// The message dialog's decisions that need no widget: which buttons a
// message-box style gets, which icon, the text of the context-line box, the
// countdown of a timed message and the geometry of the whole dialog.
#pragma once

#include <string>
#include <vector>

#include "core/report/report_message.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

inline constexpr int kMessageDialogTemplate = 1123;
inline constexpr int kMessageTextControl = 101;
inline constexpr int kMessageLinesControl = 109;
inline constexpr int kMessageShowAgainControl = 112;
inline constexpr int kMessageHelpTextControl = 116;
inline constexpr int kMessageSourceControl = 126;
inline constexpr int kMessageHelpTextButton = 9;
inline constexpr int kMessageHelpFileButton = 34;
inline constexpr int kMessageTimerId = 500;
inline constexpr int kMessageTimerMs = 1000;
inline constexpr int kMessageProgramIcon = 128;
inline constexpr int kMessageButtonWidthUnits = 50;
inline constexpr int kMessageButtonHeightUnits = 14;
inline constexpr int kMessageHelpMinimumUnits = 240;
inline constexpr int kMessageSourceMaxLines = 20;

// Button ids left to right: the set of the style's low four bits, then the
// help-text and help-file buttons when the message has them.
std::vector<int> MessageButtons(unsigned style, bool hasHelpText, bool hasHelpFile);
bool IsDefaultMessageButton(int id);
// The dialog's default id: the last default button of the row, 0 for none.
int MessageDefaultButton(const std::vector<int>& buttons);

enum class MessageIcon { None, Program, Error, Question, Exclamation, Information };
MessageIcon MessageIconOfStyle(unsigned style);

// The context lines as the box shows them: label, tab, text (at most 199
// characters), lines joined by CR LF.
std::string MessageLinesText(const std::vector<MessageLine>& lines);

// Whole seconds a timed message starts from.
int MessageCountdownStart(double timeoutSeconds, bool atLeastTen);
std::string MessageCountdownText(const std::string& okText, int seconds);

// Height of the source box for a text with lineEnds line ends.
int MessageSourceHeight(int clientHeight, int textHeight, int lineEnds);

// Sizes in pixels that the dialog measured, and where everything goes.
struct MessageLayoutInput {
  RectI workArea;
  int frameWidth = 0, frameHeight = 0;  // window minus client
  int textWidth = 0, textHeight = 0;    // the text as measured, word-broken
  int fontHeight = 1;
  int textLeft = 0, textTop = 0;  // the text control in the template
  bool icon = false;
  int iconControlWidth = 32;
  bool showAgain = false;
  int checkHeight = 0, checkTextWidth = 0;
  int linesWidth = 0, linesHeight = 0;    // 0: no lines box
  int sourceWidth = 0, sourceHeight = 0;  // 0: no source box
  int buttonCount = 0, buttonWidth = 0, buttonHeight = 0;
  int minimumClientWidth = 0;    // the help-text button's 240 units, else 0
  int offsetX = 0, offsetY = 0;  // percent of half the work area
};

struct MessageLayout {
  RectI window;  // screen coordinates
  int clientWidth = 0, clientHeight = 0;
  int iconColumn = 0;
  RectI icon, text, showAgain, lines, source;  // client coordinates
  std::vector<RectI> buttons;
};

MessageLayout LayoutMessageDialog(const MessageLayoutInput& in);

}  // namespace orvx
