// The tool-bar sections of the settings file: which buttons the main bars
// and each window kind's default bar show ("Main Toolbar", "Cir Default
// ToolBar" ...), the side of each window kind's bar, the names of the
// component palettes ("Component Palette") and the empty "Tool Windows".
// Each handler writes or reads as the file's direction says.
#pragma once

namespace orvx {

class CProfileFile;

// Sides of a window's tool bar.
enum ToolBarSide : int { kToolBarLeft = 0, kToolBarTop = 1, kToolBarRight = 2, kToolBarBottom = 3 };

// Tool-bar kind of a section name ("[...]" allowed): "mc" 6, "pf" 12, then
// "g3d" 7, "g2d" 5, "lbr" 3, "txt" 2, "cir" 1, without regard to case; 0
// for any other name.
int ToolBarKindFromSectionName(const char* name);
// The side of kind's default tool bar (kToolBarTop until set).
int& ToolBarSideOf(int kind);

// "Main Toolbar" and the seven window-kind sections: the section is the
// file's current one.
int MainToolbarSection(CProfileFile& file);
int ComponentPaletteSection(CProfileFile& file);
int ToolWindowsSection(CProfileFile& file);

// At exit: the component-button and palette names.
void FreeToolBarNames();

// Registers the handlers above and "Tool Bitmaps" with the settings file,
// with their factory defaults.
void RegisterToolBarSettings();

}  // namespace orvx
