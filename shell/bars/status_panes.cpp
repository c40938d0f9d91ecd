/*
 * Turns settings, times and program state into pane lists, texts and numbers for the status bar.
 * Apart from StatusProgressState, which remembers the last reported step between calls, the
 * functions keep nothing; ChooseModePane uses ShortTip to reduce a command's string to its short
 * name.
 */
#include "shell/bars/status_panes.h"

#include <algorithm>
#include <cstdio>

#include "core/commands/command_ids.h"
#include "core/profile/profile_names.h"
#include "core/resources/resource_texts.h"

namespace orvx {

std::vector<int> MainStatusPanes(const StatusPaneSettings& settings) {
  std::vector<int> panes{kPaneMode};
  if (settings.progress) {
    panes.push_back(kPanePercent);
    panes.push_back(kPaneProgress);
  }
  panes.push_back(kPanePrompt);
  if (settings.track) panes.push_back(kPaneTrack);
  if (settings.clock) panes.push_back(kPaneClock);
  if (settings.threads) panes.push_back(kPaneThreads);
  return panes;
}

std::vector<int> HintBarPanes(int panes) {
  static constexpr int kIds[] = {kPanePrompt, 101, 103};
  std::vector<int> ids;
  // Clamping keeps the index inside the table: a negative count gives no panes, a count above 3
  // gives three.
  for (int i = 0; i < std::clamp(panes, 0, 3); ++i) ids.push_back(kIds[i]);
  return ids;
}

std::string ClockText(int hour, int minute) {
  // Hours 0 and 12 both leave 0 and are shown as 12, so 0:05 reads 12:05 AM and 13:05 reads 1:05
  // PM.
  int shown = hour % 12;
  if (shown == 0) shown = 12;
  char text[32];
  std::snprintf(text, sizeof text, " %d:%02d %s ", shown, minute, hour < 12 ? "AM" : "PM");
  return text;
}

std::string ThreadsText(int running) {
  if (running <= 0) return {};
  return "Threads=" + std::to_string(running);
}

void StatusProgressState::SetRange(int low, int high) {
  low_ = low;
  high_ = high;
  // Forgetting the last percentage lets a new range start again from 0 percent.
  lastPercent_ = -1;
  lastPos_ = -1;
}

int StatusProgressState::SetPos(int pos) {
  // The test for a range of no width has to come before the division below.
  if (pos == lastPos_ || high_ == low_) return -1;
  // 64-bit so that large positions cannot overflow the product.
  const auto percent = static_cast<int>((static_cast<std::int64_t>(pos) - low_) * 100 /
                                        (static_cast<std::int64_t>(high_) - low_));
  // Steps within the same percent are dropped: in a range of 0 to 200, position 50 returns 25,
  // then 51 also computes to 25 and returns -1.
  if (percent <= lastPercent_) return -1;
  lastPercent_ = percent;
  lastPos_ = pos;
  return percent;
}

std::string PercentText(int percent) { return std::to_string(percent) + "%"; }

std::string ShortTip(const std::string& commandString) {
  const auto end = commandString.find_first_of("\r\n");
  if (end == std::string::npos) return {};
  std::string tip = commandString.substr(end + 1);
  // A CR LF pair counts as one line end, so its LF is removed from the tip. "Opens a file\r\n&Open
  // (Ctrl+O)" becomes "Open " with the trailing space kept.
  if (!tip.empty() && tip[0] == '\n' && commandString[end] == '\r') tip.erase(0, 1);
  if (const auto paren = tip.find('('); paren != std::string::npos) tip.resize(paren);
  std::erase(tip, '&');
  if (const auto tab = tip.find('\t'); tab != std::string::npos) tip.resize(tab);
  return tip;
}

ModePaneChoice ChooseModePane(const ModePaneFacts& facts) {
  ModePaneChoice choice;
  // The order of the tests is the priority: dynamic display, then a plot's run, then probe mode,
  // then the active document.
  if (facts.dynamicDisplay) {
    choice.text = facts.dynamicDc ? "DC Operating point" : LocalizedItemText(6);
    return choice;
  }
  if (facts.plotActive && facts.runActive) {
    if (!facts.probeMode) {
      choice.stringId = kMsgModeRunning;
      return choice;
    }
    choice.text = "Wait. Writing Probe Data File.";
    return choice;
  }
  if (facts.probeMode) {
    choice.text = facts.probeModeText;
    return choice;
  }
  // Kind 3 shows "Edit" whatever the tool; with no active document the text stays empty.
  if (facts.activeKind == 3) {
    choice.text = "Edit";
  } else if (facts.activeKind != 0) {
    if (facts.toolCommand == kCmdGraphic) {
      choice.text = "Graphic";
    } else if (facts.toolCommand != 0) {
      char buffer[300];
      LoadResString(buffer, sizeof buffer, facts.toolCommand);
      choice.text = ShortTip(buffer);
    }
  }
  return choice;
}

int StatusBarHeight(const StatusBarMetrics& m, int lines) {
  lines = std::max(lines, 1);
  // With font height 16, leading 3, vertical and system borders 1 and the rest 0, one line gives
  // 13 + 2 + 2 - 1 = 16 and two lines give 29 + 6 = 35.
  int height = lines * (m.fontHeight - m.internalLeading) + 2 * m.verticalBorder + 2 * m.systemBorder +
               m.topBorder + m.bottomBorder - 1;
  if (lines > 1) height += lines * m.internalLeading;
  return std::max(height, m.minimumHeight);
}

std::string FirstLine(const std::string& text) {
  const auto end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace orvx
