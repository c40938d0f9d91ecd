// Waveform labels: each run branch of a curve gets a text naming its
// branch (the stepped value, the temperature, the case), placed where the
// branches are farthest apart or at an X value the user types, and the
// Label Waveform dialog (template 456) of command LABEL_WAVEFORM; and the
// data-point labels' dialog (template 207) of LABEL_DATA_POINTS.
#pragma once

#include <string>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

class CAPView;
class CAPDoc;
class CPlotViewWnd;

inline constexpr int kLabelWaveformTemplate = 456;
inline constexpr int kLabelAutomatic = 1227;
inline constexpr int kLabelAtValue = 1228;
inline constexpr int kLabelValueEdit = 1229;
inline constexpr int kLabelValueChars = 10;

// Labels every branch of the curve (mode kLabelAutomatic or kLabelAtValue
// with the X value's text): true when at least one label was made. Labels
// are text objects of list kind 5 at the end of the document's list; one
// that would start within 20 pixels of the plot's right edge ends at it.
bool LabelWaveform(CAPView& view, int curve, int mode, const std::string& text);
// Removes every waveform label of the document; true when one went.
bool RemoveWaveformLabels(CAPDoc& doc);

// Whether LABEL_WAVEFORM can act: two branches or more, no run going on
// (paused or not), a curve plotted with data.
bool LabelWaveformEnabled(const CAPDoc& doc, bool runInProgress, bool paused);

class CLabelWaveformDlg : public CDialog2 {
 public:
  // mode and text: what the dialog starts with and gives back on OK.
  CLabelWaveformDlg(QWidget* parent, int* mode, std::string* text);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int* mode_;
  std::string* text_;
};

// The command on the window's document: the dialog, then (on OK) one undo
// step "Label Waveform" and the labels of the current curve, drawn.
void RunLabelWaveformCommand(CPlotViewWnd& window);

inline constexpr int kLabelPointsTemplate = 207;
inline constexpr int kLabelPointsOn = 1329, kLabelPointsOff = 1330, kLabelPointsList = 1327,
                     kLabelPointsShowY = 1331;

// Whether LABEL_DATA_POINTS can act: a 2D plot view, no run going on
// (paused or not), a curve plotted with data, not a probe plot.
bool LabelDataPointsEnabled(const CAPDoc& doc, int viewKind, bool runInProgress, bool paused);

class CLabelPointsDlg : public CDialog2 {
 public:
  CLabelPointsDlg(QWidget* parent, bool* on, std::string* list, bool* showY);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool* on_;
  std::string* list_;
  bool* showY_;
};

// The command on the current curve's row: the dialog; after OK the row
// takes the three values, the circuit is marked changed and the curve's
// labels are made again and drawn.
void RunLabelDataPointsCommand(CPlotViewWnd& window);

}  // namespace orvx
