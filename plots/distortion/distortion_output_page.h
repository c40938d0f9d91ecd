// What the distortion numeric-output page shows and does, without the
// window: the measure list (names, item indices and ticks in the order
// of the settings), moving lines, ticking, each item's scale factor, scale
// units and number format, applying one item's scaling to all, and the
// page's reset. The page's controls only mirror this state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plots/distortion/distortion_output.h"

namespace orvx {

// Control ids of the page (template 2446).
inline constexpr int kDistPageTemplate = 2446;
inline constexpr int kDistPageList = 1980;
inline constexpr int kDistPageTickAll = 1982;
inline constexpr int kDistPageUntickAll = 1983;
inline constexpr int kDistPageUp = 1984;
inline constexpr int kDistPageDown = 1985;
inline constexpr int kDistPageTitleHeader = 1986;
inline constexpr int kDistPageLimits = 1973;
inline constexpr int kDistPageCaseHeader = 1988;
inline constexpr int kDistPageColumnTitles = 1987;
inline constexpr int kDistPageFileName = 116;
inline constexpr int kDistPageBrowse = 2447;
inline constexpr int kDistPageXVin = 2448;
inline constexpr int kDistPageXF0 = 2449;
inline constexpr int kDistPageScaleFactor = 2450;
inline constexpr int kDistPageFormat = 2451;
inline constexpr int kDistPageApplyAll = 2452;
inline constexpr int kDistPageWrite = 2453;
inline constexpr int kDistPageWriteAfterRun = 2454;
inline constexpr int kDistPageXGroup = 2455;
inline constexpr int kDistPageScaleUnits = 2456;
inline constexpr int kDistPageAutoName = 2457;
inline constexpr int kDistPageFormatLabel = 19791;
inline constexpr int kDistPageUpBitmap = 622;
inline constexpr int kDistPageDownBitmap = 623;
inline constexpr int kDistFilterHarmonic = 10102;
inline constexpr int kDistFilterIntermod = 10103;
inline constexpr int kDistBrowseTitle = 61441;
inline constexpr std::size_t kDistScaleTextMax = 99;

// The choices of the scale combos, shared with the other numeric-output
// pages ("°" is the degree sign).
std::span<const char* const> DistScaleFactorChoices();
std::span<const char* const> DistScaleUnitChoices();

struct DistPageLine {
  std::string text;
  int item = -1;
  bool checked = false;
  bool operator==(const DistPageLine&) const = default;
};

class DistortionOutputPageState {
 public:
  // settings: the plot document's own record (not owned).
  DistortionOutputPageState(DistortionOutputSettings* settings, int analysisKind,
                            std::vector<std::uint32_t> curveCodes);

  DistortionOutputSettings& Settings() { return *settings_; }
  int AnalysisKind() const { return kind_; }
  const std::vector<DistPageLine>& Lines() const { return lines_; }
  int Selected() const { return selected_; }
  bool Modified() const { return modified_; }
  void ClearModified() { modified_ = false; }

  // The list made again from the settings, the selected line kept (line 0
  // when it is gone).
  void Fill();
  // Selects a line (-1: none); false for a line the list does not have.
  bool Select(int line);
  // The selected line's item, -1 without a selection.
  int SelectedItem() const;
  // A line's check box changed: the tick of its item follows.
  void SetCheck(int line, bool checked);
  // Every line and every listed item ticked or unticked.
  void TickAll(bool on);
  // Moves the selected line up (-1) or down (+1), keeping its item and
  // tick; the moved line stays selected and the order is read back. False
  // when nothing moved (first line up, last line down, no selection).
  bool MoveSelected(int delta);
  // After a move of lines: order position i takes line i's item and that
  // item's tick takes the line's check.
  void ReadBack(const std::vector<DistPageLine>& lines);
  // The selected item's scale texts (at most 99 characters): stored, and
  // the list refilled, only when they differ from the stored ones.
  bool SetScaleFactor(const std::string& text);
  bool SetScaleUnits(const std::string& text);
  std::string ScaleFactor() const;
  std::string ScaleUnits() const;
  // The selected item's format and its label; a format edited elsewhere
  // is taken with FormatChanged.
  FormatSpec* SelectedFormat();
  std::string FormatLabel() const;
  void FormatChanged();
  // The selected item's scaling and format given to every item of the list.
  bool ApplyToAll();
  // The defaults of the analysis kind (name and automatic name kept).
  void Reset();
  // The plot's curves changed (added or deleted in its sheet): the list
  // is made again over them.
  void SetCurveCodes(std::vector<std::uint32_t> curveCodes);

 private:
  std::string ItemName(int item) const;
  DistortionOutputSettings* settings_;
  int kind_;
  std::vector<std::uint32_t> curves_;
  std::vector<DistPageLine> lines_;
  int selected_ = -1;
  bool modified_ = false;
};

}  // namespace orvx
