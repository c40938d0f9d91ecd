// The main window's parameter-slider commands and the bars' life with the
// analyses: Add Slider (14670), Slider Windows (14682), the Sliders
// pop-down (14669) and its slider items (14672 + i); the bars of a
// schematic's or SPICE text's current list shown when its analysis becomes
// current and hidden when it stops, bound again after every run; the
// refresh after a slider changed the circuit (the window told of the edit,
// the analysis shown run again under the automatic re-run preference, or
// its circuit only made again), and the circuit window's Up and Down
// nudges of its selected parts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

class CCirDoc;
class CommandHandlers;
class CDoc;
class CSliderFloats;
struct SliderRecord;

inline constexpr int kCmdSliderFirst = 14672, kMaxSliderMenuItems = 20;

// The commands' enabled state (and the items' check mark: the slider's bar
// shows).
bool SliderCommandEnabled(int id, bool* checked);
// Registers the three commands and the pop-down's slider items with the
// main window's handlers.
void RegisterSliderCommands(CommandHandlers& commands);

// The document the commands act on: the circuit of the current analysis,
// else the active window's; null when it is no circuit or text document.
CDoc* SliderTargetDocument();
// The pop-down's items: Add Slider, Slider Windows, then (after a
// separator, id 0) at most 20 sliders of the current list.
std::vector<std::pair<int, std::string>> SliderPopDownItems();

// The record's bar, made when it has none (null when it cannot be made).
CSliderFloats* SliderBarOf(SliderRecord& record, bool create);
// Shows slider n of the document's list (-1: every one whose show flag is
// set), binding each.
void ShowSliders(CDoc& document, int list, int n);
// Hides the list's shown bars; without keepFlags each show flag becomes
// whether its bar was visible.
void HideSliders(CDoc& document, int list, bool keepFlags);
// Binds every bar of the document's current list anew.
void RebindCurrentSliders(CDoc& document);
void ClearSliderFocus(CDoc& document);
// The status prompt "Slider: <link>".
void SetSliderPrompt(const SliderRecord& record);

// After a slider changed the document's circuit.
void SliderAfterChange(CDoc& document);
// The circuit window's Up (true) or Down key while sliders are live; true
// when it changed something.
bool SliderArrowKey(CCirDoc& document, bool up);
// Sliders are live: no run or optimizer under way, and a dynamic mode, an
// analysis current or an edit re-run.
bool SlidersLive();
// A slider bar's control has the keyboard focus.
bool SliderBarFocused();

// The run hooks and the watch that shows and hides the bars with their
// analysis.
void InstallSliderBars();

}  // namespace orvx
