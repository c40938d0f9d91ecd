// The hover information of a schematic pane: the grid position under the
// cursor and the text of the object there (a component with its part,
// value, gate function and run values; a wire or node label with its node
// names and value; a bus with its lines), built over the pieces of
// hover_text.h and gate_function.h. Run values come through a seam whose
// default has no run.
#pragma once

#include <string>
#include <vector>

#include "schematic/circuit_input.h"

namespace orvx {

// The values of one terminal of a part after a run; a field is shown only
// when present.
struct TerminalValues {
  bool hasCurrent = false;
  double current = 0;
  bool hasSupplied = false, hasGenerated = false, hasDissipated = false;
  double supplied = 0, generated = 0, dissipated = 0;
};

// What the last run left to show; the defaults: no run.
class IHoverValues {
 public:
  virtual ~IHoverValues() = default;
  virtual bool RunActive() { return false; }
  virtual bool NodeValuesAvailable() { return false; }
  virtual bool DeviceVoltagesAvailable() { return false; }
  // The last run's analysis kind (0 transient) and the display kind (6
  // dynamic AC).
  virtual int AnalysisKind() { return -1; }
  virtual int DisplayKind() { return 0; }
  // 0 Last, 1 RMS, 2 Average, 3 Peak.
  virtual int DisplayMeasure() { return 0; }
  // The shown value of a node-table entry of a section; false for none.
  virtual bool NodeValue(int /*section*/, int /*index*/, std::string* /*out*/) { return false; }
  // A run value formatted for the display quantity.
  virtual std::string FormatValue(double value);
  virtual std::vector<TerminalValues> Terminals(const ComponentItem* /*part*/) { return {}; }
  // The named branch voltages of the part's run-time device, in the order
  // DeviceVoltageNames gives.
  virtual std::vector<double> DeviceVoltages(const ComponentItem* /*part*/) { return {}; }
  // The part's numeric-output listing; empty without a run-time device.
  virtual std::string DeviceListing(const ComponentItem* /*part*/) { return {}; }
  // A part's value with the section's definitions substituted.
  virtual std::string ResolvePartValue(int /*section*/, const std::string& text) { return text; }
};

// The current names of a component type, by terminal order (" I=" for
// types not in the table).
std::vector<std::string> CurrentNames(int componentType);
// The branch voltages a component type shows; empty for none.
std::vector<std::string> DeviceVoltageNames(int componentType);

std::string CurrentsText(int componentType, const std::vector<TerminalValues>& terminals, IHoverValues& values);
std::string PowerText(int componentType, const std::vector<TerminalValues>& terminals, IHoverValues& values);
std::string DeviceVoltagesText(int componentType, const std::vector<double>& voltages, IHoverValues& values);

// What BuildHoverText found.
struct HoverInfo {
  int result = 0;        // 1 a text was built (also only the position)
  bool shown = false;    // the cursor is over a schematic pane
  int pane = -1, section = -1;
  std::string text;      // the object's information
  std::string position;  // "Grid x,y"
  int nodeNumber = -1, nodeKind = -1;
  int busNumber = -1;
  const GridTextItem* hoveredText = nullptr;
  ViewHit hit;  // the object under the cursor (to highlight)
};

HoverInfo BuildHoverText(CircuitViewInput& input, GridPoint point, bool deviceValues, IHoverValues* values);

}  // namespace orvx

namespace orvx {

// Hints of the hover highlight: draw the highlighted object, and repaint
// the objects that lose their highlight.
inline constexpr int kHintHoverHighlight = 0x100018;
inline constexpr int kHintHoverUnhighlight = 0x401008;
// The status-bar pane of hover texts.
inline constexpr int kStatusPaneHover = 59145;

// What the hover step shows through the window and the main frame.
class IHoverHost {
 public:
  virtual ~IHoverHost() = default;
  virtual void SetStatusText(int /*pane*/, const std::string& /*text*/) {}
  virtual void SetPromptText(const std::string& /*text*/) {}
  // Repaints; with kHintHoverUnhighlight only the object given.
  virtual void RefreshHover(int /*hints*/, const void* /*only*/) {}
  virtual void CancelDragTracking() {}
  // Marks the node of what the cursor is over (the object's pins or ends,
  // or the node a node name names); nothing found clears the marks.
  virtual void DrawNodeHighlight(const HoverInfo& /*found*/) {}
};

// The main frame's options the hover step reads.
struct HoverOptions {
  bool statusHints = true;
  bool nodeHighlight = true;
};

// The object under the mouse is highlighted and its texts shown while the
// mouse rests; the highlight lasts until another object (or none) is met.
class HoverFeedback {
 public:
  // The highlighted object (the document's); null for none.
  const void* highlighted = nullptr;

  // The idle-time step over the cursor's client point: true when a text
  // was found.
  bool UpdateHoverStatus(CircuitViewInput& input, GridPoint point, IHoverValues* values, IHoverHost& host,
                         const HoverOptions& options);
  // Repaints the highlighted object without its highlight and forgets it.
  void ClearHighlight(IHoverHost& host);
};

}  // namespace orvx
