#include "desktop/gui/message_layout.h"

#include <algorithm>
#include <cstdio>

namespace orvx {

std::vector<int> MessageButtons(unsigned style, bool hasHelpText, bool hasHelpFile) {
  static const std::vector<int> kSets[] = {
      {1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}, {6, 32, 7, 33, 2}, {2, 35, 36}, {2, 36}};
  const unsigned set = style & 0x0F;
  std::vector<int> buttons = set < std::size(kSets) ? kSets[set] : std::vector<int>{};
  if (hasHelpText) buttons.push_back(kMessageHelpTextButton);
  if (hasHelpFile) buttons.push_back(kMessageHelpFileButton);
  return buttons;
}

bool IsDefaultMessageButton(int id) { return id == 1 || id == 4 || id == 6 || id == 32; }

int MessageDefaultButton(const std::vector<int>& buttons) {
  int id = 0;
  for (int b : buttons)
    if (IsDefaultMessageButton(b)) id = b;
  return id;
}

MessageIcon MessageIconOfStyle(unsigned style) {
  switch (style & 0xF0) {
    case 0x00:
      return MessageIcon::None;
    case 0x80:
      return MessageIcon::Program;
    case 0x10:
      return MessageIcon::Error;
    case 0x20:
      return MessageIcon::Question;
    case 0x30:
      return MessageIcon::Exclamation;
    default:
      return MessageIcon::Information;
  }
}

std::string MessageLinesText(const std::vector<MessageLine>& lines) {
  std::string text;
  for (const MessageLine& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line.label;
    if (!line.text.empty()) text += '\t' + line.text.substr(0, 199);
  }
  return text;
}

int MessageCountdownStart(double timeoutSeconds, bool atLeastTen) {
  const double seconds = atLeastTen ? std::max(timeoutSeconds, 10.0) : timeoutSeconds;
  return seconds > 0 ? static_cast<int>(std::min(seconds, 1e6)) : 0;
}

std::string MessageCountdownText(const std::string& okText, int seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " (%dsec)", seconds);
  return okText + buffer;
}

int MessageSourceHeight(int clientHeight, int textHeight, int lineEnds) {
  return std::max(clientHeight, (textHeight - 1) * std::min(lineEnds, kMessageSourceMaxLines));
}

MessageLayout LayoutMessageDialog(const MessageLayoutInput& in) {
  MessageLayout out;
  const int workWidth = in.workArea.right - in.workArea.left;
  const int workHeight = in.workArea.bottom - in.workArea.top;
  const int fontHeight = std::max(in.fontHeight, 1);

  int textWidth = in.textWidth + 5;
  if (in.showAgain) textWidth = std::max(textWidth, in.checkTextWidth + 5);
  int textHeight = in.textHeight + 4;
  if (in.icon) {
    textHeight = std::max(textHeight, 40);
    out.iconColumn = in.iconControlWidth + 8;
    out.icon = {8, 8, 40, 40};
  }
  const int limit = std::max(workWidth * 2 / 3, 1);
  if (textWidth > limit) {
    // The measured text wraps into more lines once it is narrowed to the limit.
    const long long lines = textHeight / fontHeight;
    textHeight += static_cast<int>(lines * (textWidth - limit) / limit + 1) * fontHeight;
    textWidth = limit;
  }
  textHeight = std::min(textHeight, workHeight * 2 / 3);
  const int linesWidth = std::min(in.linesWidth, limit);

  int clientWidth = std::max({linesWidth, in.sourceWidth, textWidth}) + 40 + out.iconColumn;
  clientWidth = std::max(clientWidth, in.minimumClientWidth);
  clientWidth = std::max(clientWidth, (in.buttonWidth + in.textLeft) * in.buttonCount);
  const int checkSpace = in.showAgain ? in.checkHeight * 3 / 2 : 0;
  const int windowWidth = clientWidth + in.frameWidth;
  const int windowHeight = in.frameHeight + textHeight + in.sourceHeight + in.textTop + in.linesHeight +
                           checkSpace + (in.buttonCount ? 2 * in.buttonHeight : 0);
  out.clientWidth = clientWidth;
  out.clientHeight = windowHeight - in.frameHeight;

  auto place = [](double offsetPercent, int work, int size) {
    int at = static_cast<int>(offsetPercent * 0.01 * (work * 0.5)) + (work - size) / 2;
    if (at + size > work) at = work - size;
    return std::max(at, 0);
  };
  const int x = in.workArea.left + place(in.offsetX, workWidth, windowWidth);
  const int y = in.workArea.top + place(in.offsetY, workHeight, windowHeight);
  out.window = {x, y, x + windowWidth, y + windowHeight};

  const int textLeft = out.iconColumn + (clientWidth - out.iconColumn - textWidth) / 2;
  out.text = {textLeft, in.textTop, textLeft + textWidth, in.textTop + textHeight};
  int below = out.text.bottom;
  auto centredLeft = [&](int width) { return std::min(textLeft, (clientWidth - width) / 2); };
  if (in.linesHeight > 0) {
    const int left = centredLeft(linesWidth);
    out.lines = {left, below + 4, left + linesWidth, below + 4 + in.linesHeight};
    below = out.lines.bottom;
  }
  if (in.showAgain) {
    const int top = below + in.checkHeight / 2;
    out.showAgain = {textLeft, top, textLeft + textWidth, top + in.checkHeight};
    below = out.showAgain.bottom;
  }
  if (in.sourceHeight > 0) {
    const int left = centredLeft(in.sourceWidth);
    out.source = {left, below + 4, left + in.sourceWidth, below + 4 + in.sourceHeight};
  }
  const int n = in.buttonCount;
  if (n > 0) {
    const int gap = (clientWidth - n * in.buttonWidth) / (n + 1);
    const int bottom = out.clientHeight - 8;
    for (int i = 0; i < n; ++i)
      out.buttons.push_back({gap * (i + 1) + in.buttonWidth * i, bottom - in.buttonHeight,
                             (i + 1) * (gap + in.buttonWidth), bottom});
  }
  return out;
}

}  // namespace orvx
