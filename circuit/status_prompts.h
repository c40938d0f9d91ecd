// The status-bar prompt the circuit window shows for what is under the
// cursor: its tab and scroll controls, the splitters and the panes by the
// kind of page they show.
#pragma once

namespace orvx {

// Where the cursor is, as the prompt rules read it.
struct PromptPlace {
  int control = 0;      // control id under the cursor, 0 over the panes
  int controlPart = 0;  // part of a tab control under the cursor (2 to 5)
  bool onSplitter = false;
  int pageKind = -1;    // page of the pane under the cursor: -1 none, 0 schematic, 1 Text, 2 Info
  bool probing = false;  // the current analysis window accepts probing
  bool liveDisplay = false;
  bool dynamicAc = false;
  bool animatedSelected = false;  // the last selected component is animated
};

inline constexpr int kPageKindSchematic = 0;
inline constexpr int kPageKindText = 1;
inline constexpr int kPageKindInfo = 2;

// The prompt id; 0 for none.
int StatusPromptFor(const PromptPlace& place);

}  // namespace orvx
