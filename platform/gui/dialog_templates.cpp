// The dialog templates (data only).
#include <array>
#include <iterator>

#include "platform/gui/dialog_template.h"

namespace orvx {

namespace {

using K = ControlKind;

// One spin edit: four style radios, the digit edit with its spin button and
// the sample text, at a vertical offset.
#define ORVX_SPIN_EDIT(offset, top, sample)                                \
  {0, K::GroupBox, 7, top, 186, 62, "Format"},                             \
      {5801 + (offset), K::Radio, 14, (top) + 12, 60, 10, "Exponent (E)"}, \
      {5802 + (offset), K::Radio, 14, (top) + 24, 60, 10, "Engineering"},  \
      {5803 + (offset), K::Radio, 14, (top) + 36, 60, 10, "Fixed (F)"},    \
      {5804 + (offset), K::Radio, 14, (top) + 48, 60, 10, "General (G)"},  \
      {0, K::Static, 90, (top) + 12, 40, 10, "Digits"},                    \
      {5805 + (offset), K::Edit, 132, (top) + 10, 30, 12, ""},             \
      {5806 + (offset), K::SpinButton, 162, (top) + 10, 10, 12, ""}, {     \
    sample, K::Static, 90, (top) + 32, 100, 20, ""                         \
  }

constexpr DialogControl kSpinEdit[] = {
    ORVX_SPIN_EDIT(0, 4, 1217),
    {kIdOk, K::DefaultButton, 200, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 200, 26, 50, 14, "Cancel"},
};

constexpr DialogControl kSpinEditPair[] = {
    ORVX_SPIN_EDIT(0, 4, 1217),
    ORVX_SPIN_EDIT(14, 70, 1218),
    {kIdOk, K::DefaultButton, 200, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 200, 26, 50, 14, "Cancel"},
};

// The colour dialog and the colour page: the label naming the colour and
// the cell of the first colour button; the grid lays out the other buttons
// from it, its text buttons on the rows above.
constexpr DialogControl kColorDialog[] = {
    {19799, K::Static, 7, 4, 80, 8, "Color"},
    {19800, K::Button, 7, 40, 10, 8, ""},
    {kIdOk, K::DefaultButton, 94, 6, 50, 14, "OK"},
    {kIdCancel, K::Button, 94, 24, 50, 14, "Cancel"},
};
constexpr DialogControl kColorPage[] = {
    {19799, K::Static, 7, 4, 80, 8, "Color"},
    {19800, K::Button, 7, 40, 10, 8, ""},
};
// The colour popup: only the first cell; the popup is as large as its grid.
constexpr DialogControl kColorPopup[] = {
    {19800, K::Button, 2, 2, 10, 8, ""},
};
constexpr DialogControl kLineEffects[] = {
    {0, K::Static, 7, 8, 50, 8, "Width"},
    {18811, K::ComboBox, 60, 6, 60, 80, ""},
    {0, K::Static, 7, 26, 50, 8, "Style"},
    {18810, K::ComboBox, 60, 24, 80, 80, ""},
    {0, K::Static, 7, 44, 50, 8, "Start"},
    {18814, K::ComboBox, 60, 42, 80, 60, ""},
    {0, K::Static, 7, 62, 50, 8, "End"},
    {18815, K::ComboBox, 60, 60, 80, 60, ""},
    {kIdOk, K::DefaultButton, 150, 6, 50, 14, "OK"},
    {kIdCancel, K::Button, 150, 24, 50, 14, "Cancel"},
};

// The fill-effects dialog: 48 pattern cells in 6 rows of 8, the two pattern
// colours, and the picture with its placement.
#define ORVX_FILL_PICTURE(top)                                                                               \
  {0, K::GroupBox, 7, top, 243, 42, "Picture"}, {116, K::Edit, 14, (top) + 12, 170, 12, ""},                 \
      {18801, K::Button, 190, (top) + 11, 50, 14, "Browse..."},                                              \
      {3700, K::Radio, 14, (top) + 28, 60, 10, "Fit to Size"},                                               \
      {3701, K::Radio, 80, (top) + 28, 50, 10, "Tile"}, {3702, K::Radio, 136, (top) + 28, 50, 10, "Center"}, \
  {                                                                                                          \
    kIdOk, K::DefaultButton, 260, 8, 50, 14, "OK"                                                            \
  }
constexpr auto MakeFillEffects() {
  constexpr DialogControl fixed[] = {
      {0, K::GroupBox, 7, 4, 143, 92, "Pattern"},
      {0, K::Static, 158, 18, 60, 8, "Foreground"},
      {3752, K::Button, 158, 28, 40, 14, ""},
      {0, K::Static, 158, 50, 60, 8, "Background"},
      {3753, K::Button, 158, 60, 40, 14, ""},
      {kIdCancel, K::Button, 260, 26, 50, 14, "Cancel"},
      ORVX_FILL_PICTURE(100),
  };
  std::array<DialogControl, std::size(fixed) + 48> all{};
  std::size_t n = 0;
  for (const DialogControl& c : fixed) all[n++] = c;
  for (int p = 0; p < 48; ++p)
    all[n++] = {3703 + p, K::Button, 14 + 16 * (p % 8), 16 + 13 * (p / 8), 16, 12, ""};
  return all;
}
constexpr auto kFillEffects = MakeFillEffects();
constexpr DialogControl kFillPictures[] = {
    ORVX_FILL_PICTURE(4),
    {kIdCancel, K::Button, 260, 26, 50, 14, "Cancel"},
    {18824, K::Button, 260, 44, 50, 14, "Apply to All"},
};
#undef ORVX_FILL_PICTURE

// A performance tag's expression and style, with Apply.
constexpr DialogControl kChangeObject[] = {
    {0, K::Static, 7, 6, 60, 8, "Expression:"},
    {1798, K::Edit, 7, 16, 226, 12, ""},
    {1797, K::Button, 237, 15, 50, 14, "Function..."},
    {1767, K::Button, 7, 36, 60, 14, "Format..."},
    {18022, K::Button, 72, 36, 60, 14, "Font..."},
    {0, K::Static, 7, 58, 40, 8, "Pattern"},
    {18810, K::ComboBox, 50, 56, 80, 60, ""},
    {0, K::Static, 7, 76, 40, 8, "Width"},
    {18811, K::ComboBox, 50, 74, 40, 80, ""},
    {0, K::Static, 7, 94, 40, 8, "Line Ends"},
    {18814, K::ComboBox, 50, 92, 80, 60, ""},
    {0, K::Static, 7, 112, 80, 8, "Text Color"},
    {0, K::Static, 119, 112, 80, 8, "Line Color"},
    {0, K::Static, 231, 112, 80, 8, "Fill Color"},
    {19800, K::Button, 7, 138, 13, 8, ""},
    {19866, K::Button, 119, 138, 13, 8, ""},
    {19932, K::Button, 231, 138, 13, 8, ""},
    {kIdOk, K::DefaultButton, 237, 56, 50, 14, "OK"},
    {kIdCancel, K::Button, 237, 74, 50, 14, "Cancel"},
    {12321, K::Button, 237, 92, 50, 14, "Apply"},
};

// The curve fits of a plot: its curves, its fits and the selected fit's
// range, kind, polynomial order and label.
constexpr DialogControl kCurveFit[] = {
    {0, K::Static, 7, 4, 100, 8, "Curves:"},
    {18379, K::ListBox, 7, 14, 120, 156, ""},
    {18380, K::Button, 132, 40, 24, 14, "Add"},
    {18378, K::Button, 132, 60, 24, 14, "Del"},
    {0, K::Static, 161, 4, 100, 8, "Fits:"},
    {18386, K::ListBox, 161, 14, 162, 58, ""},
    {0, K::Static, 161, 80, 36, 8, "X from"},
    {18384, K::Edit, 198, 78, 52, 12, ""},
    {0, K::Static, 255, 80, 12, 8, "to"},
    {18385, K::Edit, 270, 78, 53, 12, ""},
    {18388, K::Radio, 161, 96, 60, 10, "Line"},
    {18389, K::Radio, 225, 96, 70, 10, "Polynomial"},
    {0, K::Static, 161, 112, 36, 8, "Order"},
    {18390, K::ComboBox, 198, 110, 52, 14, ""},
    {0, K::Static, 161, 128, 36, 8, "Cutoff"},
    {18392, K::Edit, 198, 126, 52, 12, ""},
    {0, K::Static, 255, 128, 36, 8, "Threshold"},
    {18393, K::Edit, 292, 126, 31, 12, ""},
    {18383, K::CheckBox, 161, 144, 80, 10, "Show formula"},
    {18391, K::CheckBox, 245, 144, 78, 10, "Show RMS error"},
    {18395, K::CheckBox, 161, 158, 80, 10, "Place label"},
    {18387, K::Button, 7, 178, 50, 14, "Line..."},
    {18394, K::Button, 62, 178, 50, 14, "Format..."},
    {18396, K::Button, 117, 178, 50, 14, "Defaults"},
    {kIdOk, K::DefaultButton, 218, 178, 50, 14, "OK"},
    {kIdCancel, K::Button, 273, 178, 50, 14, "Cancel"},
};

// The measurements bar's options: number format, text delimiter, the
// outputs written at the end of a run and the two text files.
constexpr DialogControl kMeasurementsOptions[] = {
    ORVX_SPIN_EDIT(0, 4, 0),
    {0, K::GroupBox, 200, 4, 90, 74, "Delimiter"},
    {15505, K::Radio, 207, 16, 40, 10, "Tab"},
    {15506, K::Radio, 207, 28, 40, 10, ";"},
    {15507, K::Radio, 207, 40, 40, 10, ","},
    {15508, K::Radio, 250, 16, 38, 10, "Blank"},
    {15509, K::Radio, 250, 28, 38, 10, "Other"},
    {15510, K::Edit, 250, 40, 20, 12, ""},
    {18308, K::CheckBox, 7, 72, 140, 10, "Performance to Excel"},
    {18309, K::CheckBox, 7, 84, 140, 10, "Performance to text file"},
    {18310, K::CheckBox, 150, 84, 140, 10, ".Measure to Excel"},
    {18311, K::CheckBox, 150, 96, 140, 10, ".Measure to text file"},
    {18316, K::CheckBox, 7, 96, 140, 10, "Auto Measure"},
    {0, K::Static, 7, 112, 80, 8, "Performance file:"},
    {18312, K::Edit, 7, 122, 260, 12, ""},
    {18314, K::Button, 270, 121, 20, 14, "..."},
    {0, K::Static, 7, 138, 80, 8, ".Measure file:"},
    {18313, K::Edit, 7, 148, 260, 12, ""},
    {18315, K::Button, 270, 147, 20, 14, "..."},
    {kIdOk, K::DefaultButton, 180, 168, 50, 14, "OK"},
    {kIdCancel, K::Button, 240, 168, 50, 14, "Cancel"},
};

#undef ORVX_SPIN_EDIT

// The message dialog: sizes here are the starting sizes; the dialog lays
// itself out around the message.
constexpr DialogControl kMessage[] = {
    {101, K::Static, 10, 10, 180, 10, ""},
    {109, K::MultiLineEdit, 10, 30, 180, 30, ""},
    {112, K::CheckBox, 10, 64, 180, 10, "Do not show this message again"},
    {116, K::MultiLineEdit, 10, 80, 180, 60, ""},
    {126, K::RichEdit, 10, 144, 180, 24, ""},
};

// The multi-selection list: its callers set the caption.
constexpr DialogControl kListSelect[] = {
    {109, K::ListBox, 7, 7, 180, 120, ""},
    {kIdOk, K::DefaultButton, 194, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 194, 24, 50, 14, "Cancel"},
    {1435, K::Button, 194, 48, 50, 14, "Select All"},
    {9, K::Button, 194, 113, 50, 14, "Help"},
};

// The text dialogs: one field (116), the pin dialogs' radio buttons
// (3115 to 3117) and their second field (118) with its labels (3118, 3119).
#define ORVX_INPUT_FIELD(label) \
  {0, K::Static, 7, 7, 186, 8, label}, { 116, K::Edit, 7, 18, 186, 12, "" }
#define ORVX_INPUT_BUTTONS(top) \
  {kIdOk, K::DefaultButton, 44, top, 50, 14, "OK"}, { kIdCancel, K::Button, 104, top, 50, 14, "Cancel" }

// Probe mode's typed expression (one field, 116).
constexpr DialogControl kProbeExpression[] = {
    ORVX_INPUT_FIELD("Expression:"),
    ORVX_INPUT_BUTTONS(38),
};

// The pin dialogs end with 25 when the pin is to go.
#define ORVX_PIN_BUTTONS(top)                                                                  \
  {kIdOk, K::DefaultButton, 14, top, 50, 14, "OK"}, {kIdCancel, K::Button, 74, top, 50, 14, "Cancel"}, \
  { 25, K::Button, 134, top, 50, 14, "Delete" }

// A macro's or subcircuit's pin: its name, the second name it connects
// by, analog or digital.
constexpr DialogControl kInputMacroPin[] = {
    ORVX_INPUT_FIELD("Pin name:"),
    {3120, K::CheckBox, 7, 33, 186, 10, "Use a second name"},
    {3121, K::Static, 7, 47, 48, 8, "Second name:"},
    {118, K::Edit, 56, 45, 137, 12, ""},
    {3115, K::Radio, 14, 63, 60, 10, "Analog"},
    {3116, K::Radio, 80, 63, 60, 10, "Digital"},
    ORVX_PIN_BUTTONS(80),
};

constexpr DialogControl kInputConstraintPin[] = {
    ORVX_INPUT_FIELD("Pin name:"),
    ORVX_PIN_BUTTONS(38),
};

constexpr DialogControl kInputLogicPin[] = {
    ORVX_INPUT_FIELD("Pin name:"),
    {3115, K::Radio, 14, 36, 60, 10, "Input"},
    {3116, K::Radio, 80, 36, 60, 10, "Output"},
    ORVX_PIN_BUTTONS(54),
};

constexpr DialogControl kInputDelayPin[] = {
    ORVX_INPUT_FIELD("Pin name:"),
    {3115, K::Radio, 14, 36, 60, 10, "Enable"},
    {3116, K::Radio, 80, 36, 60, 10, "Reference"},
    ORVX_PIN_BUTTONS(54),
};

// 3113 and 3114 are one layout: the pair form shows the output's field.
constexpr DialogControl kInputDelayPair[] = {
    ORVX_INPUT_FIELD("Pin name:"),
    {3115, K::Radio, 14, 36, 60, 10, "Input/output"},
    {3116, K::Radio, 80, 36, 50, 10, "Enable"},
    {3117, K::Radio, 136, 36, 57, 10, "Reference"},
    {3118, K::Static, 7, 52, 186, 8, "Output pin name:"},
    {118, K::Edit, 7, 63, 186, 12, ""},
    {3119, K::Static, 7, 77, 186, 8, "The output follows its input."},
    ORVX_PIN_BUTTONS(92),
};

// Copy a library model: its name and the library it goes to.
constexpr DialogControl kCopyLibraryModel[] = {
    ORVX_INPUT_FIELD("Model name:"),
    {0, K::Static, 7, 36, 186, 8, "Target library:"},
    {118, K::Edit, 7, 47, 186, 12, ""},
    ORVX_INPUT_BUTTONS(66),
};

constexpr DialogControl kRename[] = {
    ORVX_INPUT_FIELD("New name:"),
    ORVX_INPUT_BUTTONS(38),
};

#undef ORVX_INPUT_FIELD
#undef ORVX_INPUT_BUTTONS
#undef ORVX_PIN_BUTTONS

// Thinning a plot's stored points: the end-of-run prompt and the
// plot-every settings (combo heights include the drop-down list).
constexpr DialogControl kReducePrompt[] = {
    {802, K::Static, 7, 7, 216, 10, ""},
    {0, K::Static, 7, 24, 60, 10, "Keep every"},
    {18702, K::ComboBox, 70, 22, 70, 120, ""},
    {0, K::Static, 146, 24, 60, 10, "data point"},
    {112, K::CheckBox, 7, 42, 216, 10, "Do not show this message again"},
    {kIdOk, K::DefaultButton, 60, 60, 50, 14, "OK"},
    {kIdCancel, K::Button, 120, 60, 50, 14, "Cancel"},
};

constexpr DialogControl kReduceSettings[] = {
    {0, K::Static, 7, 9, 60, 10, "Plot every"},
    {18702, K::ComboBox, 70, 7, 70, 120, ""},
    {0, K::Static, 146, 9, 70, 10, "data point"},
    {0, K::Static, 7, 27, 60, 10, "Save every"},
    {18701, K::ComboBox, 70, 25, 70, 120, ""},
    {0, K::Static, 146, 27, 70, 10, "data point"},
    {18703, K::Radio, 7, 45, 216, 10, "Thin the stored data points now"},
    {18704, K::Radio, 7, 58, 216, 10, "Use the settings for later runs"},
    {18705, K::CheckBox, 7, 74, 216, 10, "Discard the data points after each run"},
    {kIdOk, K::DefaultButton, 60, 92, 50, 14, "OK"},
    {kIdCancel, K::Button, 120, 92, 50, 14, "Cancel"},
};

// The job's abort dialog: the document and the printer it goes to.
constexpr DialogControl kPrintAbort[] = {
    {0, K::Static, 7, 7, 40, 8, "Printing"},
    {11000, K::Static, 48, 7, 140, 8, ""},
    {11001, K::Static, 7, 19, 181, 8, ""},
    {kIdCancel, K::DefaultButton, 75, 34, 50, 14, "Cancel"},
};

// The page print dialog of circuit and text documents: the pages with their
// print marks, the scale of the shown page, the colour options, and below
// them the preview of one sheet (control 460, placed by the dialog).
constexpr DialogControl kPagePrint[] = {
    {12539, K::GroupBox, 4, 2, 346, 94, ""},
    {12541, K::Static, 10, 10, 110, 8, "Pages to print:"},
    {12542, K::ListBox, 10, 20, 110, 70, ""},
    {12547, K::Button, 126, 12, 44, 14, "< Page"},
    {12546, K::Button, 174, 12, 44, 14, "Page >"},
    {12548, K::Button, 126, 30, 44, 14, "< Sheet"},
    {12549, K::Button, 174, 30, 44, 14, "Sheet >"},
    {101, K::Static, 126, 47, 92, 8, ""},
    {450, K::Radio, 126, 58, 56, 10, "Fit to sheet"},
    {12550, K::Static, 184, 59, 34, 8, ""},
    {451, K::Radio, 126, 70, 40, 10, "Scale %"},
    {116, K::Edit, 168, 69, 30, 12, ""},
    {5806, K::SpinButton, 199, 69, 13, 12, ""},
    {12538, K::CheckBox, 126, 82, 96, 10, "Same scale for all pages"},
    {12543, K::CheckBox, 226, 12, 120, 10, "Print background and colours"},
    {12544, K::CheckBox, 226, 24, 120, 10, "Black and white"},
    {12545, K::CheckBox, 226, 36, 120, 10, "Grey scale"},
    {12537, K::CheckBox, 226, 48, 120, 10, "Print only live items"},
    {kIdOk, K::DefaultButton, 356, 6, 76, 14, "OK"},
    {kIdCancel, K::Button, 356, 22, 76, 14, "Cancel"},
    {57607, K::Button, 356, 38, 76, 14, "&Print..."},
    {57606, K::Button, 356, 54, 76, 14, "Printer &Setup..."},
    {15678, K::Button, 356, 70, 76, 14, "P&roperties..."},
    {460, K::Static, 4, 100, 428, 196, ""},
};

// The print layout of an analysis: the windows to print, the layout's
// options and buttons, and below them the sheet (control 460, placed by
// the dialog).
constexpr DialogControl kAnalysisPrintLayout[] = {
    {0, K::Static, 6, 4, 140, 8, "Windows to print:"},
    {458, K::Button, 150, 1, 56, 12, "Select &All"},
    {455, K::ListBox, 6, 14, 200, 58, ""},
    {450, K::CheckBox, 214, 4, 110, 10, "Tile automatically"},
    {457, K::CheckBox, 214, 15, 110, 10, "Black border"},
    {19709, K::CheckBox, 214, 26, 110, 10, "Print background and colours"},
    {12544, K::CheckBox, 214, 37, 110, 10, "Black and white"},
    {12545, K::CheckBox, 214, 59, 110, 10, "Grey scale"},
    {12515, K::CheckBox, 214, 48, 110, 10, "Print individual pages"},
    {kIdOk, K::DefaultButton, 332, 2, 70, 13, "OK"},
    {kIdCancel, K::Button, 332, 16, 70, 13, "Cancel"},
    {57607, K::Button, 332, 30, 70, 13, "&Print..."},
    {57606, K::Button, 332, 44, 70, 13, "Printer &Setup..."},
    {57651, K::Button, 332, 58, 70, 13, "&Tile"},
    {460, K::Static, 4, 78, 400, 198, ""},
};

// The NEW command's choices: a radio button per kind of file, each with a
// picture beside it that can be clicked instead.
constexpr DialogControl kNewDocument[] = {
    {11401, K::Radio, 40, 10, 150, 10, "Schematic circuit (.cir)"},
    {129, K::Static, 10, 7, 24, 16, ""},
    {11402, K::Radio, 40, 30, 150, 10, "Schematic macro (.mac)"},
    {137, K::Static, 10, 27, 24, 16, ""},
    {11403, K::Radio, 40, 50, 150, 10, "Text file (.txt)"},
    {130, K::Static, 10, 47, 24, 16, ""},
    {11404, K::Radio, 40, 70, 150, 10, "SPICE text circuit (.ckt)"},
    {134, K::Static, 10, 67, 24, 16, ""},
    {11405, K::Radio, 40, 90, 150, 10, "SPICE text library (.lib)"},
    {136, K::Static, 10, 87, 24, 16, ""},
    {11406, K::Radio, 40, 110, 150, 10, "Model library (.lbr)"},
    {131, K::Static, 10, 107, 24, 16, ""},
    {11407, K::Radio, 40, 130, 150, 10, "Model program file (.mdl)"},
    {132, K::Static, 10, 127, 24, 16, ""},
    {11408, K::Radio, 40, 150, 150, 10, "Command file (.bat)"},
    {138, K::Static, 10, 147, 24, 16, ""},
    {kIdOk, K::DefaultButton, 40, 172, 50, 14, "OK"},
    {kIdCancel, K::Button, 100, 172, 50, 14, "Cancel"},
};

// The tolerance dialog: model types, models and parameters from left to
// right, the LOT and DEV groups below, the templates on the right.
#define ORVX_TOL_GROUP(first, x, label)                                                                      \
  {0, K::GroupBox, x, 162, 172, 62, label}, {first, K::Radio, (x) + 7, 174, 45, 10, "Set"},                  \
      {(first) + 1, K::Radio, (x) + 7, 188, 45, 10, "Keep"},                                                 \
      {(first) + 2, K::Radio, (x) + 7, 202, 45, 10, "Remove"},                                               \
      {0, K::Static, (x) + 56, 172, 50, 8, "Tracking"},                                                      \
      {(first) + 3, K::ComboBox, (x) + 56, 181, 50, 13, ""},                                                 \
      {0, K::Static, (x) + 110, 172, 56, 8, "Distribution"},                                                 \
      {(first) + 4, K::ComboBox, (x) + 110, 181, 56, 13, ""}, {0, K::Static, (x) + 56, 200, 30, 8, "Value"}, \
  {                                                                                                          \
    (first) + 5, K::Edit, (x) + 88, 198, 78, 12, ""                                                          \
  }

constexpr DialogControl kTolerance[] = {
    {0, K::Static, 7, 7, 105, 8, "Model types"},
    {1944, K::ListBox, 7, 18, 105, 120, ""},
    {1936, K::Button, 7, 142, 50, 14, "All"},
    {1937, K::Button, 62, 142, 50, 14, "None"},
    {0, K::Static, 117, 7, 125, 8, "Models (parts)"},
    {1943, K::ListBox, 117, 18, 125, 120, ""},
    {1938, K::Button, 117, 142, 50, 14, "All"},
    {1939, K::Button, 172, 142, 50, 14, "None"},
    {0, K::Static, 247, 7, 110, 8, "Parameters"},
    {1945, K::ListBox, 247, 18, 110, 120, ""},
    {1940, K::Button, 247, 142, 50, 14, "All"},
    {1941, K::Button, 302, 142, 50, 14, "None"},
    ORVX_TOL_GROUP(1946, 7, "LOT"),
    ORVX_TOL_GROUP(1952, 185, "DEV"),
    {1942, K::Button, 7, 230, 50, 14, "Apply"},
    {kIdOk, K::DefaultButton, 364, 7, 48, 14, "OK"},
    {kIdCancel, K::Button, 416, 7, 48, 14, "Cancel"},
    {1965, K::Button, 364, 25, 100, 14, "Format..."},
    {0, K::Static, 364, 48, 100, 8, "Templates"},
    {1959, K::ListBox, 364, 58, 100, 100, ""},
    {1958, K::Button, 364, 162, 100, 14, "Save as template..."},
    {1960, K::Button, 364, 180, 100, 14, "Apply template"},
    {1961, K::Button, 364, 198, 100, 14, "Delete template"},
};

#undef ORVX_TOL_GROUP

// The template name and the model name for parts without one.
constexpr DialogControl kToleranceName[] = {
    {0, K::Static, 7, 7, 186, 8, "Template name:"},
    {117, K::Edit, 7, 18, 186, 12, ""},
    {kIdOk, K::DefaultButton, 44, 38, 50, 14, "OK"},
    {kIdCancel, K::Button, 104, 38, 50, 14, "Cancel"},
};

constexpr DialogControl kToleranceModelName[] = {
    {0, K::Static, 7, 7, 150, 8, "Model name:"},
    {117, K::Edit, 7, 18, 150, 12, ""},
    {0, K::Static, 7, 36, 150, 8, "Parts that get the model:"},
    {115, K::ListBox, 7, 46, 150, 80, ""},
    {kIdOk, K::DefaultButton, 164, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 164, 24, 50, 14, "Cancel"},
};

// The file-name dialog: the name (116) with its Browse button (1363) and the
// caller's check box (2902).
constexpr DialogControl kFileName[] = {
    {0, K::Static, 7, 7, 186, 8, "File name:"},
    {116, K::Edit, 7, 18, 140, 12, ""},
    {1363, K::Button, 151, 17, 42, 14, "Browse..."},
    {2902, K::CheckBox, 7, 36, 186, 10, "Open the file afterwards"},
    {kIdOk, K::DefaultButton, 44, 54, 50, 14, "OK"},
    {kIdCancel, K::Button, 104, 54, 50, 14, "Cancel"},
};

// The performance plot's numeric output: its file name and Browse button.
constexpr DialogControl kPerformanceOutput[] = {
    {0, K::Static, 7, 7, 186, 8, "Numeric output file:"}, {116, K::Edit, 7, 18, 140, 12, ""},
    {1363, K::Button, 151, 17, 42, 14, "Browse..."},      {kIdOk, K::DefaultButton, 44, 38, 50, 14, "OK"},
    {kIdCancel, K::Button, 104, 38, 50, 14, "Cancel"},
};

// The waveform labels: where the labels go (automatic or at an X value
// typed in).
constexpr DialogControl kLabelWaveform[] = {
    {0, K::GroupBox, 7, 4, 186, 46, "Location"},
    {1227, K::Radio, 14, 16, 170, 10, "Automatic (where the branches differ most)"},
    {1228, K::Radio, 14, 30, 110, 10, "User selected location, X  ="},
    {1229, K::Edit, 126, 29, 60, 12, ""},
    {kIdOk, K::DefaultButton, 44, 58, 50, 14, "OK"},
    {kIdCancel, K::Button, 104, 58, 50, 14, "Cancel"},
};

// The data-point labels of a curve: on or off, the X values, the Y values
// shown.
constexpr DialogControl kLabelPoints[] = {
    {1329, K::Radio, 7, 7, 90, 10, "Label the points at"},
    {1330, K::Radio, 7, 21, 90, 10, "No labels"},
    {1327, K::Edit, 100, 6, 150, 12, ""},
    {1331, K::CheckBox, 100, 22, 150, 10, "Show the Y values"},
    {kIdOk, K::DefaultButton, 70, 42, 50, 14, "OK"},
    {kIdCancel, K::Button, 130, 42, 50, 14, "Cancel"},
};

// The PCB netlist export: six format radios, the netlist name with its
// Browse button and the rename option.
constexpr DialogControl kPcbNetlist[] = {
    {0, K::GroupBox, 7, 4, 110, 98, "Format"},
    {2240, K::Radio, 14, 16, 96, 10, "Protel 1.0"},
    {2241, K::Radio, 14, 30, 96, 10, "Protel 2.0"},
    {2242, K::Radio, 14, 44, 96, 10, "Accel"},
    {2243, K::Radio, 14, 58, 96, 10, "OrCAD"},
    {2244, K::Radio, 14, 72, 96, 10, "PADS"},
    {2246, K::Radio, 14, 86, 96, 10, "EDIF"},
    {0, K::Static, 7, 108, 186, 8, "Netlist file:"},
    {2245, K::Edit, 7, 119, 186, 12, ""},
    {2239, K::Button, 197, 118, 50, 14, "Browse..."},
    {2238, K::CheckBox, 7, 138, 186, 10, "Rename the components first"},
    {kIdOk, K::DefaultButton, 197, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 197, 26, 50, 14, "Cancel"},
};

// Localize: what is copied into the circuit, what happens to a copy the
// circuit already holds, and whether only the selected parts take part.
constexpr DialogControl kLocalize[] = {
    {0, K::GroupBox, 7, 4, 150, 52, "Copy into the circuit"},
    {16601, K::CheckBox, 14, 16, 136, 10, "Models"},
    {16602, K::CheckBox, 14, 29, 136, 10, "Subcircuits"},
    {16606, K::CheckBox, 14, 42, 136, 10, "Macros"},
    {0, K::GroupBox, 7, 60, 150, 40, "Copies already in the circuit"},
    {16603, K::Radio, 14, 72, 136, 10, "Keep them"},
    {16604, K::Radio, 14, 85, 136, 10, "Replace them"},
    {16605, K::CheckBox, 7, 106, 150, 10, "Selected parts only"},
    {kIdOk, K::DefaultButton, 163, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 163, 26, 50, 14, "Cancel"},
};

// The component editor's sort command: order, scope and what is sorted.
constexpr DialogControl kComponentSort[] = {
    {0, K::GroupBox, 7, 4, 150, 40, "Order"},
    {13060, K::Radio, 14, 16, 136, 10, "Ignore case"},
    {13061, K::Radio, 14, 29, 136, 10, "Natural order (R2 before R10)"},
    {0, K::GroupBox, 7, 48, 150, 40, "Scope"},
    {13062, K::Radio, 14, 60, 136, 10, "This group only"},
    {13063, K::Radio, 14, 73, 136, 10, "With all subgroups"},
    {13064, K::CheckBox, 7, 94, 150, 10, "Sort components"},
    {13065, K::CheckBox, 7, 107, 150, 10, "Sort groups"},
    {kIdOk, K::DefaultButton, 164, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 164, 25, 50, 14, "Cancel"},
};

// Fitting to standard values: the method, the report switch and the
// settings page; and the question that shows one fit's report.
constexpr DialogControl kFitStandardValues[] = {
    {0, K::GroupBox, 7, 4, 130, 40, "Method"},         {1851, K::Radio, 14, 16, 116, 10, "Combinations"},
    {1852, K::Radio, 14, 29, 116, 10, "Single Part"},  {1849, K::CheckBox, 7, 52, 130, 10, "Create Report"},
    {1850, K::Button, 7, 68, 60, 14, "Settings..."},   {kIdOk, K::DefaultButton, 144, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 144, 26, 50, 14, "Cancel"},
};

constexpr DialogControl kCombinationAsk[] = {
    {2693, K::Static, 7, 6, 250, 8, "Use this standard value?"},
    {2692, K::Static, 7, 18, 250, 96, ""},
    {kIdOk, K::DefaultButton, 146, 118, 50, 14, "OK"},
    {kIdCancel, K::Button, 207, 118, 50, 14, "Cancel"},
};

// The device plot's limits: the shown plot's range, step or points,
// temperature and maximum change, by analysis kind.
constexpr DialogControl kDevicePlotTransientLimits[] = {
    {0, K::Static, 7, 9, 70, 8, "Time Range"},          {17131, K::Edit, 80, 7, 90, 12, ""},
    {0, K::Static, 7, 25, 70, 8, "Maximum Time Step"},  {17132, K::Edit, 80, 23, 90, 12, ""},
    {0, K::Static, 7, 41, 70, 8, "Temperature"},        {17133, K::Edit, 80, 39, 90, 12, ""},
    {1071, K::DefaultButton, 7, 60, 50, 14, "Apply"},   {1073, K::Button, 63, 60, 56, 14, "Default Limits"},
    {kIdCancel, K::Button, 125, 60, 45, 14, "Close"},
};
constexpr DialogControl kDevicePlotACLimits[] = {
    {0, K::Static, 7, 9, 70, 8, "Frequency Range"},     {17131, K::Edit, 80, 7, 90, 12, ""},
    {0, K::Static, 7, 25, 70, 8, "Number of Points"},   {17132, K::Edit, 80, 23, 90, 12, ""},
    {0, K::Static, 7, 41, 70, 8, "Temperature"},        {17133, K::Edit, 80, 39, 90, 12, ""},
    {0, K::Static, 7, 57, 70, 8, "Maximum Change %"},   {17134, K::Edit, 80, 55, 90, 12, ""},
    {1071, K::DefaultButton, 7, 76, 50, 14, "Apply"},   {1073, K::Button, 63, 76, 56, 14, "Default Limits"},
    {kIdCancel, K::Button, 125, 76, 45, 14, "Close"},
};
constexpr DialogControl kDevicePlotDCLimits[] = {
    {0, K::Static, 7, 9, 70, 8, "Variable 1 Range"},    {17131, K::Edit, 80, 7, 90, 12, ""},
    {0, K::Static, 7, 25, 70, 8, "Temperature"},        {17132, K::Edit, 80, 23, 90, 12, ""},
    {0, K::Static, 7, 41, 70, 8, "Maximum Change %"},   {17133, K::Edit, 80, 39, 90, 12, ""},
    {1071, K::DefaultButton, 7, 60, 50, 14, "Apply"},   {1073, K::Button, 63, 60, 56, 14, "Default Limits"},
    {kIdCancel, K::Button, 125, 60, 45, 14, "Close"},
};

// The component merge: the file, its components not yet loaded, progress,
// the commands and the components added.
constexpr DialogControl kComponentMerge[] = {
    {0, K::Static, 7, 9, 20, 8, "File:"},
    {12432, K::Edit, 30, 7, 230, 12, ""},
    {12433, K::Button, 264, 6, 50, 14, "Browse..."},
    {12434, K::ListControl, 7, 24, 307, 110, ""},
    {12435, K::Static, 7, 138, 307, 8, ""},
    {12436, K::Button, 7, 150, 50, 14, "Merge"},
    {12437, K::Button, 61, 150, 50, 14, "Select All"},
    {12438, K::Button, 115, 150, 50, 14, "Select None"},
    {8, K::Button, 264, 150, 50, 14, "Close"},
    {0, K::Static, 7, 169, 120, 8, "Components added:"},
    {12439, K::ListBox, 7, 179, 307, 58, ""},
};

// The component editor: the tool bar's rows and the library tree (12299)
// are laid out by the editor above and left of the panel.
constexpr DialogControl kComponentEditor[] = {
    {12290, K::Static, 212, 50, 120, 8, "Name"},
    {12291, K::Edit, 212, 59, 220, 12, ""},
    {12311, K::Static, 212, 73, 105, 8, "Definition"},
    {12293, K::ComboBox, 212, 82, 105, 12, ""},
    {12312, K::Static, 327, 73, 105, 8, "Shape"},
    {12292, K::ComboBox, 327, 82, 105, 12, ""},
    {12295, K::Static, 212, 96, 105, 8, ""},
    {12296, K::Edit, 212, 105, 105, 12, ""},
    {12297, K::Static, 327, 96, 105, 8, ""},
    {12298, K::Edit, 327, 105, 105, 12, ""},
    {12363, K::ComboBox, 212, 105, 220, 12, ""},
    {12326, K::Static, 212, 119, 60, 8, "Memo"},
    {12327, K::Edit, 212, 128, 220, 12, ""},
    {12361, K::Static, 212, 142, 60, 8, "Link"},
    {12360, K::Edit, 212, 151, 186, 12, ""},
    {12380, K::Button, 402, 150, 30, 14, "Open"},
    {12343, K::Static, 212, 165, 60, 8, "Cost"},
    {12344, K::Edit, 212, 174, 105, 12, ""},
    {12345, K::Static, 327, 165, 60, 8, "Power"},
    {12346, K::Edit, 327, 174, 105, 12, ""},
    {12306, K::Static, 212, 190, 40, 8, "Palette"},
    {12305, K::ComboBox, 252, 188, 65, 12, ""},
    {12359, K::Static, 327, 190, 45, 8, "Shape Group"},
    {12379, K::ComboBox, 372, 188, 60, 12, ""},
    {12307, K::CheckBox, 212, 204, 105, 10, "Name is MODEL"},
    {12308, K::CheckBox, 327, 204, 105, 10, "Show Part Name"},
    {12309, K::CheckBox, 212, 215, 105, 10, "Show Value"},
    {12310, K::CheckBox, 327, 215, 105, 10, "Show MODEL"},
    {12331, K::CheckBox, 212, 226, 105, 10, "Show Pin Names"},
    {12332, K::CheckBox, 327, 226, 105, 10, "Copy Option"},
    {12356, K::Radio, 212, 240, 60, 10, "Pins"},
    {12357, K::Radio, 272, 240, 70, 10, "Attribute Texts"},
    {12358, K::Radio, 342, 240, 90, 10, "Turned Attribute Texts"},
    {12294, K::Static, 7, 326, 200, 8, "Total Components "},
    {kIdCancel, K::Button, 382, 322, 50, 14, "Close"},
};

// The editor's Add Group: the new group's name.
constexpr DialogControl kAddGroup[] = {
    {0, K::Static, 7, 9, 40, 8, "Name:"},
    {12392, K::Edit, 50, 7, 130, 12, ""},
    {kIdOk, K::DefaultButton, 76, 26, 50, 14, "OK"},
    {kIdCancel, K::Button, 130, 26, 50, 14, "Cancel"},
};

// The changed files at a close, each ticked to be saved.
constexpr DialogControl kSaveChanges[] = {
    {2091, K::Static, 7, 7, 246, 8, "These files of the %s have changed:"},
    {2093, K::ListBox, 7, 18, 246, 80, ""},
    {2092, K::Static, 7, 102, 246, 8, "Save the changes of the ticked files of the %s?"},
    {6, K::DefaultButton, 95, 116, 50, 14, "Save"},
    {7, K::Button, 149, 116, 50, 14, "Don't Save"},
    {kIdCancel, K::Button, 203, 116, 50, 14, "Cancel"},
};

// The shape and title-block editors: the name edit and the buttons of the
// left column; the tool bar, tree, drawing area and scroll bars are made
// by the editor, which lays them out below its tool bar.
constexpr DialogControl kShapeEditor[] = {
    {12101, K::Edit, 4, 4, 168, 12, ""},
    {12113, K::Button, 4, 250, 56, 14, "New Shape"},
    {12114, K::Button, 60, 250, 56, 14, "Delete"},
    {12125, K::Button, 116, 250, 56, 14, "Copy Shape"},
    {12116, K::Button, 4, 266, 84, 14, "Revert Shape"},
    {12115, K::Button, 88, 266, 84, 14, "Edit Objects"},
    {23, K::Button, 4, 282, 84, 14, "Close"},
    {9, K::Button, 88, 282, 84, 14, "Help"},
};

// The shape editor's Find Shape: a name pattern ("?" and "*") and the
// shapes of every loaded library that match it.
constexpr DialogControl kFindShape[] = {
    {0, K::Static, 7, 9, 40, 8, "Name:"},
    {17396, K::Edit, 50, 7, 130, 12, ""},
    {12421, K::ListBox, 7, 26, 173, 90, ""},
    {kIdOk, K::DefaultButton, 76, 122, 50, 14, "OK"},
    {kIdCancel, K::Button, 130, 122, 50, 14, "Cancel"},
};

// The editor's new shape: its name.
constexpr DialogControl kNewShapeName[] = {
    {0, K::Static, 7, 9, 40, 8, "Name:"},
    {12149, K::Edit, 50, 7, 130, 12, ""},
    {kIdOk, K::DefaultButton, 76, 26, 50, 14, "OK"},
    {kIdCancel, K::Button, 130, 26, 50, 14, "Cancel"},
};

// The shape editor's polygon tools ask for the number of points.
constexpr DialogControl kPolygonPoints[] = {
    {0, K::Static, 7, 9, 70, 8, "Number of points:"},
    {12145, K::Edit, 80, 7, 50, 12, ""},
    {kIdOk, K::DefaultButton, 26, 28, 50, 14, "OK"},
    {kIdCancel, K::Button, 80, 28, 50, 14, "Cancel"},
};

// The shape editor's Root tool: the shape of the library to embed.
constexpr DialogControl kInsertShape[] = {
    {0, K::Static, 7, 5, 120, 8, "Shapes:"},
    {12141, K::SortedListBox, 7, 15, 120, 110, ""},
    {kIdOk, K::DefaultButton, 134, 15, 50, 14, "OK"},
    {kIdCancel, K::Button, 134, 33, 50, 14, "Cancel"},
};

// The shape editor's block tool: the number of pins of a new block.
constexpr DialogControl kBlockPins[] = {
    {0, K::Static, 7, 9, 70, 8, "Number of pins:"},
    {12053, K::Edit, 80, 7, 50, 12, "16"},
    {kIdOk, K::DefaultButton, 26, 28, 50, 14, "OK"},
    {kIdCancel, K::Button, 80, 28, 50, 14, "Cancel"},
};

// The shape editor's object list: the objects, the coordinates of the
// selected one row by row (its tool bar, row pictures and row scroll bar
// are made by the dialog), its line and fill, Delete and Close.
constexpr DialogControl kObjectList[] = {
    {0, K::Static, 7, 18, 60, 8, "Objects:"},
    {12212, K::ListBox, 7, 28, 140, 130, ""},
    {0, K::Static, 188, 16, 40, 8, "X"},
    {0, K::Static, 232, 16, 40, 8, "Y"},
    {12244, K::Static, 172, 28, 14, 8, ""},
    {12228, K::Edit, 188, 26, 40, 12, ""},
    {12229, K::Edit, 232, 26, 40, 12, ""},
    {12245, K::Static, 172, 44, 14, 8, ""},
    {12230, K::Edit, 188, 42, 40, 12, ""},
    {12231, K::Edit, 232, 42, 40, 12, ""},
    {12246, K::Static, 172, 60, 14, 8, ""},
    {12232, K::Edit, 188, 58, 40, 12, ""},
    {12233, K::Edit, 232, 58, 40, 12, ""},
    {12247, K::Static, 172, 76, 14, 8, ""},
    {12234, K::Edit, 188, 74, 40, 12, ""},
    {12235, K::Edit, 232, 74, 40, 12, ""},
    {12248, K::Static, 172, 92, 14, 8, ""},
    {12236, K::Edit, 188, 90, 40, 12, ""},
    {12237, K::Edit, 232, 90, 40, 12, ""},
    {12249, K::Static, 172, 108, 14, 8, ""},
    {12238, K::Edit, 188, 106, 40, 12, ""},
    {12239, K::Edit, 232, 106, 40, 12, ""},
    {12250, K::Static, 172, 124, 14, 8, ""},
    {12240, K::Edit, 188, 122, 40, 12, ""},
    {12241, K::Edit, 232, 122, 40, 12, ""},
    {12251, K::Static, 172, 140, 14, 8, ""},
    {12242, K::Edit, 188, 138, 40, 12, ""},
    {12243, K::Edit, 232, 138, 40, 12, ""},
    {17878, K::Button, 292, 28, 50, 14, "Line..."},
    {17877, K::Button, 292, 46, 50, 14, "Fill..."},
    {25, K::Button, 292, 64, 50, 14, "Delete"},
    {23, K::Button, 292, 150, 50, 14, "Close"},
};

// The component information window: the text and Close.
constexpr DialogControl kComponentInfo[] = {
    {12402, K::MultiLineEdit, 7, 7, 300, 150, ""},
    {23, K::Button, 257, 162, 50, 14, "Close"},
};

// The SPICE export: dialect, analyses, switches, the subcircuit name and
// pins of Make SUBCKT, and the output file.
constexpr DialogControl kSpiceExport[] = {
    {0, K::GroupBox, 7, 4, 80, 76, "SPICE Type"},
    {19601, K::Radio, 14, 16, 66, 10, "SPICE 2G"},
    {19602, K::Radio, 14, 28, 66, 10, "PSPICE"},
    {19603, K::Radio, 14, 40, 66, 10, "SPICE 3"},
    {19604, K::Radio, 14, 52, 66, 10, "HSPICE"},
    {19605, K::Radio, 14, 64, 66, 10, "ORVXSPICE"},
    {0, K::GroupBox, 94, 4, 80, 76, "Analysis"},
    {19610, K::CheckBox, 101, 16, 66, 10, "Transient"},
    {19611, K::CheckBox, 101, 28, 66, 10, "AC"},
    {19612, K::CheckBox, 101, 40, 66, 10, "DC"},
    {19613, K::CheckBox, 101, 52, 66, 10, "TF"},
    {19615, K::CheckBox, 181, 8, 110, 10, "Expand SUBCKT"},
    {19617, K::CheckBox, 181, 20, 110, 10, "Report"},
    {19618, K::CheckBox, 181, 32, 110, 10, ".Options"},
    {19623, K::CheckBox, 181, 44, 110, 10, "Full Model Statements"},
    {19619, K::CheckBox, 7, 88, 80, 10, "Make SUBCKT"},
    {19622, K::CheckBox, 94, 88, 100, 10, "Add To Nom.Lib"},
    {0, K::Static, 7, 104, 60, 8, "Subckt Name:"},
    {19620, K::Edit, 70, 102, 100, 12, ""},
    {0, K::Static, 7, 120, 60, 8, "Pins:"},
    {19621, K::Edit, 70, 118, 221, 12, ""},
    {0, K::Static, 7, 138, 60, 8, "Output File:"},
    {116, K::Edit, 70, 136, 175, 12, ""},
    {19616, K::Button, 249, 135, 42, 14, "Browse..."},
    {kIdOk, K::DefaultButton, 181, 62, 50, 14, "OK"},
    {kIdCancel, K::Button, 241, 62, 50, 14, "Cancel"},
};

// Saving in an older version: the path with Browse and the target version.
constexpr DialogControl kSaveAsOld[] = {
    {0, K::Static, 7, 9, 30, 8, "File:"},
    {116, K::Edit, 40, 7, 170, 12, ""},
    {1363, K::Button, 214, 6, 50, 14, "Browse..."},
    {0, K::Static, 7, 28, 30, 8, "Version:"},
    {1555, K::ComboBox, 40, 26, 120, 80, ""},
    {kIdOk, K::DefaultButton, 160, 48, 50, 14, "OK"},
    {kIdCancel, K::Button, 214, 48, 50, 14, "Cancel"},
};

// Moves components or shapes between groups: the source group's items,
// the source and target group trees, a new group under the target.
constexpr DialogControl kGroupMove[] = {
    {12447, K::Static, 7, 7, 110, 8, "From group:"},
    {12446, K::ListControl, 7, 17, 110, 120, ""},
    {0, K::Static, 122, 7, 110, 8, "Items:"},
    {12442, K::ListControl, 122, 17, 110, 120, ""},
    {12448, K::Static, 237, 7, 116, 8, "To group:"},
    {12445, K::ListControl, 237, 17, 116, 120, ""},
    {12443, K::Button, 7, 144, 60, 14, "New Group..."},
    {12444, K::Button, 72, 144, 50, 14, "Move"},
    {8, K::Button, 248, 144, 50, 14, "Close"},
    {9, K::Button, 303, 144, 50, 14, "Help"},
};

// The password of a protected document and its confirmation.
constexpr DialogControl kFilePassword[] = {
    {0, K::Static, 7, 9, 60, 8, "Password:"},        {116, K::Edit, 70, 7, 120, 12, ""},
    {1129, K::Static, 7, 27, 60, 8, "Confirm:"},     {118, K::Edit, 70, 25, 120, 12, ""},
    {kIdOk, K::DefaultButton, 86, 46, 50, 14, "OK"}, {kIdCancel, K::Button, 140, 46, 50, 14, "Cancel"},
};

// The bill of materials: the output file, per column slot a header button
// (the column's format), a number label (dragged to move the column), the
// column's show check box or user attribute combo and its sort button; the
// options, the column order text, the delimiter and the commands. The
// column controls are placed by the dialog's code.
constexpr DialogControl kBillOfMaterials[] = {
    {0, K::Static, 7, 7, 60, 8, "Output file:"},
    {116, K::Edit, 7, 17, 480, 12, ""},
    {1363, K::Button, 492, 16, 50, 14, "Browse..."},
    {1501, K::Button, 7, 34, 40, 12, ""},
    {1526, K::Static, 7, 48, 40, 10, "1"},
    {1469, K::CheckBox, 10, 60, 34, 12, "Show"},
    {1514, K::Radio, 10, 75, 34, 10, "Sort"},
    {1502, K::Button, 50, 34, 40, 12, ""},
    {1527, K::Static, 50, 48, 40, 10, "2"},
    {1470, K::CheckBox, 53, 60, 34, 12, "Show"},
    {1515, K::Radio, 53, 75, 34, 10, "Sort"},
    {1503, K::Button, 93, 34, 40, 12, ""},
    {1528, K::Static, 93, 48, 40, 10, "3"},
    {1471, K::CheckBox, 96, 60, 34, 12, "Show"},
    {1516, K::Radio, 96, 75, 34, 10, "Sort"},
    {1504, K::Button, 136, 34, 40, 12, ""},
    {1529, K::Static, 136, 48, 40, 10, "4"},
    {1472, K::CheckBox, 139, 60, 34, 12, "Show"},
    {1517, K::Radio, 139, 75, 34, 10, "Sort"},
    {1505, K::Button, 179, 34, 40, 12, ""},
    {1530, K::Static, 179, 48, 40, 10, "5"},
    {1473, K::CheckBox, 182, 60, 34, 12, "Show"},
    {1518, K::Radio, 182, 75, 34, 10, "Sort"},
    {1506, K::Button, 222, 34, 40, 12, ""},
    {1531, K::Static, 222, 48, 40, 10, "6"},
    {1474, K::CheckBox, 225, 60, 34, 12, "Show"},
    {1519, K::Radio, 225, 75, 34, 10, "Sort"},
    {1507, K::Button, 265, 34, 40, 12, ""},
    {1532, K::Static, 265, 48, 40, 10, "7"},
    {1475, K::CheckBox, 268, 60, 34, 12, "Show"},
    {1520, K::Radio, 268, 75, 34, 10, "Sort"},
    {1508, K::Button, 308, 34, 62, 12, ""},
    {1533, K::Static, 308, 48, 62, 10, "8"},
    {1476, K::ComboBox, 311, 60, 56, 12, ""},
    {1521, K::Radio, 311, 75, 56, 10, "Sort"},
    {1509, K::Button, 373, 34, 62, 12, ""},
    {1534, K::Static, 373, 48, 62, 10, "9"},
    {1477, K::ComboBox, 376, 60, 56, 12, ""},
    {1522, K::Radio, 376, 75, 56, 10, "Sort"},
    {1510, K::Button, 438, 34, 62, 12, ""},
    {1535, K::Static, 438, 48, 62, 10, "10"},
    {1478, K::ComboBox, 441, 60, 56, 12, ""},
    {1523, K::Radio, 441, 75, 56, 10, "Sort"},
    {1511, K::Button, 503, 34, 62, 12, ""},
    {1536, K::Static, 503, 48, 62, 10, "11"},
    {1479, K::ComboBox, 506, 60, 56, 12, ""},
    {1524, K::Radio, 506, 75, 56, 10, "Sort"},
    {1512, K::Button, 568, 34, 40, 12, ""},
    {1537, K::Static, 568, 48, 40, 10, "12"},
    {1480, K::CheckBox, 571, 60, 34, 12, "Show"},
    {0, K::GroupBox, 7, 90, 535, 26, "Options"},
    {1525, K::CheckBox, 14, 101, 110, 10, "Expand macros"},
    {1551, K::CheckBox, 130, 101, 80, 10, "Expand defines"},
    {1540, K::CheckBox, 216, 101, 70, 10, "View report"},
    {1548, K::CheckBox, 292, 101, 70, 10, "Group parts"},
    {0, K::Static, 7, 124, 52, 8, "Column order:"},
    {1539, K::Edit, 60, 122, 150, 12, ""},
    {1538, K::Button, 214, 121, 40, 14, "Apply"},
    {0, K::Static, 7, 142, 40, 8, "Delimiter:"},
    {15505, K::Radio, 50, 141, 30, 10, "Tab"},
    {15506, K::Radio, 82, 141, 24, 10, ";"},
    {15507, K::Radio, 108, 141, 24, 10, ","},
    {15508, K::Radio, 134, 141, 36, 10, "Blank"},
    {15509, K::Radio, 172, 141, 36, 10, "Other"},
    {15510, K::Edit, 210, 140, 16, 12, ""},
    {kIdOk, K::DefaultButton, 276, 162, 50, 14, "OK"},
    {kIdCancel, K::Button, 330, 162, 50, 14, "Cancel"},
    {1025, K::Button, 384, 162, 50, 14, "Update"},
    {1550, K::Button, 438, 162, 50, 14, "Spreadsheet"},
    {1348, K::Button, 492, 162, 50, 14, "Defaults"},
};

// The format of one bill-of-materials column.
constexpr DialogControl kBomFormat[] = {
    {0, K::GroupBox, 7, 4, 70, 40, "Type"},
    {1543, K::Radio, 14, 16, 56, 10, "Text"},
    {1544, K::Radio, 14, 28, 56, 10, "Number"},
    {0, K::GroupBox, 84, 4, 70, 52, "Alignment"},
    {1545, K::Radio, 91, 16, 56, 10, "Left"},
    {1546, K::Radio, 91, 28, 56, 10, "Center"},
    {1547, K::Radio, 91, 40, 56, 10, "Right"},
    {0, K::Static, 7, 64, 30, 8, "Width:"},
    {1541, K::Edit, 40, 62, 30, 12, ""},
    {0, K::Static, 84, 64, 30, 8, "Digits:"},
    {1542, K::Edit, 117, 62, 30, 12, ""},
    {kIdOk, K::DefaultButton, 162, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 162, 26, 50, 14, "Cancel"},
    {1348, K::Button, 162, 44, 50, 14, "Defaults"},
};

// The tip of the day: the tip's text, Next and Previous, whether it opens
// at start-up, and Close (which moves on to the next tip).
constexpr DialogControl kTipOfTheDay[] = {
    {2021, K::RichEdit, 7, 7, 226, 100, ""},
    {6502, K::CheckBox, 7, 114, 120, 10, "Show tips at start-up"},
    {6503, K::Button, 130, 112, 50, 14, "< &Previous"},
    {6501, K::Button, 183, 112, 50, 14, "&Next >"},
    {8, K::DefaultButton, 183, 130, 50, 14, "Close"},
};

// The About box: the program's name and version, then OK.
constexpr DialogControl kAbout[] = {
    {101, K::Static, 7, 7, 186, 10, ""},
    {kIdOk, K::DefaultButton, 143, 24, 50, 14, "OK"},
};

// The welcome of a first start: four ways forward, then OK.
constexpr DialogControl kWelcome[] = {
    {0, K::Static, 7, 7, 246, 10, "Welcome to ORVX 11."},
    {0, K::Static, 7, 18, 246, 10, "Take over an older installation, see what is new, or look for updates."},
    {2573, K::Button, 7, 32, 120, 14, "&Migrate Settings..."},
    {2576, K::Button, 133, 32, 120, 14, "Migration &Notes"},
    {2574, K::Button, 7, 50, 120, 14, "What's &New"},
    {2575, K::Button, 133, 50, 120, 14, "Check for &Updates"},
    {kIdOk, K::DefaultButton, 203, 72, 50, 14, "OK"},
};

// The properties new graphic objects start from, with their sample.
constexpr DialogControl kGraphicDefaults[] = {
    // Three palettes (line, fill, text): their labels and the cells of their
    // first colour buttons; each grid lays out the rest from its cell.
    {0, K::Static, 7, 4, 80, 8, "Line Color"},
    {19800, K::Button, 7, 40, 10, 8, ""},
    {0, K::Static, 95, 4, 80, 8, "Fill Color"},
    {19866, K::Button, 95, 40, 10, 8, ""},
    {0, K::Static, 183, 4, 80, 8, "Text Color"},
    {19932, K::Button, 183, 40, 10, 8, ""},
    {0, K::Static, 7, 116, 40, 8, "Width:"},
    {18811, K::ComboBox, 50, 114, 60, 12, ""},
    {0, K::Static, 7, 132, 40, 8, "Line style:"},
    {18810, K::ComboBox, 50, 130, 60, 12, ""},
    {0, K::Static, 7, 148, 40, 8, "Pattern:"},
    {18809, K::ComboBox, 50, 146, 60, 12, ""},
    {18822, K::CheckBox, 7, 164, 120, 10, "Apply border to text"},
    {18823, K::CheckBox, 7, 176, 120, 10, "Apply fill to text"},
    {1217, K::Static, 120, 114, 140, 72, ""},
    {1348, K::Button, 7, 192, 50, 14, "Defaults"},
    {kIdOk, K::DefaultButton, 155, 192, 50, 14, "OK"},
    {kIdCancel, K::Button, 210, 192, 50, 14, "Cancel"},
};

// A drawn object of a schematic: its pen, its fill and, for a region-enable
// box, the formula that enables the region, whether the page shows it and
// its font and colour.
constexpr DialogControl kEditElement[] = {
    {19800, K::Button, 7, 7, 70, 14, "Line Color..."},
    {19866, K::Button, 80, 7, 70, 14, "Fill Color..."},
    {0, K::Static, 7, 28, 40, 8, "Width:"},
    {18811, K::ComboBox, 50, 26, 60, 12, ""},
    {0, K::Static, 7, 44, 40, 8, "Style:"},
    {18810, K::ComboBox, 50, 42, 60, 12, ""},
    {0, K::Static, 7, 60, 40, 8, "Pattern:"},
    {18809, K::ComboBox, 50, 58, 60, 12, ""},
    {18804, K::CheckBox, 120, 28, 90, 10, "Rounded corners"},
    {0, K::Static, 7, 78, 40, 8, "Formula:"},
    {116, K::Edit, 50, 76, 160, 12, ""},
    {15852, K::CheckBox, 120, 44, 90, 10, "Region enabled"},
    {15851, K::CheckBox, 7, 94, 80, 10, "Show formula"},
    {18022, K::Button, 90, 92, 50, 14, "Font..."},
    {31, K::Button, 143, 92, 67, 14, "Text Color..."},
    {18814, K::ComboBox, 120, 26, 60, 12, ""},
    {18815, K::ComboBox, 120, 42, 60, 12, ""},
    {kIdOk, K::DefaultButton, 220, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 220, 25, 50, 14, "Cancel"},
    {12321, K::Button, 220, 43, 50, 14, "Apply"},
};

// A drawn object of a plot: its line and fill, and a line's two ends.
constexpr DialogControl kEditPlotElement[] = {
    {19800, K::Button, 7, 7, 70, 14, "Line Color..."},
    {19866, K::Button, 80, 7, 70, 14, "Fill Color..."},
    {0, K::Static, 7, 28, 40, 8, "Width:"},
    {18811, K::ComboBox, 50, 26, 60, 12, ""},
    {0, K::Static, 7, 44, 40, 8, "Style:"},
    {18810, K::ComboBox, 50, 42, 60, 12, ""},
    {0, K::Static, 7, 60, 40, 8, "Pattern:"},
    {18809, K::ComboBox, 50, 58, 60, 12, ""},
    {18814, K::ComboBox, 120, 26, 60, 12, ""},
    {18815, K::ComboBox, 120, 42, 60, 12, ""},
    {111, K::CheckBox, 120, 60, 90, 10, "Bound to Curve"},
    {kIdOk, K::DefaultButton, 220, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 220, 25, 50, 14, "Cancel"},
    {12321, K::Button, 220, 43, 50, 14, "Apply"},
};

// A tag of a plot: its line, its text's colour and font, its line end,
// whether it is bound to its curve and (a point tag) names its case; the
// curve a measure belongs to, the run case of the tag, and the number
// format of its values.
constexpr DialogControl kEditPlotTag[] = {
    {19800, K::Button, 7, 7, 70, 14, "Line Color..."},
    {19866, K::Button, 80, 7, 70, 14, "Text Color..."},
    {18022, K::Button, 153, 7, 60, 14, "Font..."},
    {0, K::Static, 7, 28, 40, 8, "Width:"},
    {18811, K::ComboBox, 50, 26, 60, 12, ""},
    {0, K::Static, 7, 44, 40, 8, "Style:"},
    {18810, K::ComboBox, 50, 42, 60, 12, ""},
    {18814, K::ComboBox, 120, 26, 60, 12, ""},
    {111, K::CheckBox, 120, 44, 90, 10, "Bound to Curve"},
    {18828, K::CheckBox, 120, 58, 90, 10, "Show Case"},
    {0, K::Static, 7, 76, 40, 8, "Curve:"},
    {18816, K::ComboBox, 50, 74, 160, 12, ""},
    {3502, K::Radio, 7, 92, 60, 10, "All Cases"},
    {3503, K::Radio, 70, 92, 50, 10, "One Case:"},
    {18813, K::ComboBox, 120, 90, 90, 12, ""},
    {1767, K::Button, 7, 108, 60, 14, "Format..."},
    {31, K::Button, 70, 108, 70, 14, "Custom Color..."},
    {kIdOk, K::DefaultButton, 220, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 220, 25, 50, 14, "Cancel"},
    {12321, K::Button, 220, 43, 50, 14, "Apply"},
};

// A plot's polygon: its line and fill, and its points nine rows at a time
// (x and y, a point inserted before a row or a row deleted).
constexpr DialogControl kEditPlotPolygon[] = {
    {19800, K::Button, 7, 7, 70, 14, "Line Color..."},
    {19866, K::Button, 80, 7, 70, 14, "Fill Color..."},
    {0, K::Static, 7, 28, 40, 8, "Width:"},
    {18811, K::ComboBox, 50, 26, 60, 12, ""},
    {0, K::Static, 7, 44, 40, 8, "Style:"},
    {18810, K::ComboBox, 50, 42, 60, 12, ""},
    {0, K::Static, 120, 28, 40, 8, "Pattern:"},
    {18809, K::ComboBox, 160, 26, 60, 12, ""},
    {111, K::CheckBox, 120, 42, 100, 10, "Bound to Curve"},
    {17560, K::CheckBox, 120, 54, 100, 10, "Draw First"},
    {0, K::Static, 7, 66, 70, 8, "X"},
    {0, K::Static, 80, 66, 70, 8, "Y"},
    {17530, K::Edit, 7, 78, 70, 12, ""},
    {17550, K::Edit, 80, 78, 70, 12, ""},
    {17511, K::Button, 155, 78, 30, 12, "Insert"},
    {17520, K::Button, 188, 78, 30, 12, "Delete"},
    {17531, K::Edit, 7, 92, 70, 12, ""},
    {17551, K::Edit, 80, 92, 70, 12, ""},
    {17512, K::Button, 155, 92, 30, 12, "Insert"},
    {17521, K::Button, 188, 92, 30, 12, "Delete"},
    {17532, K::Edit, 7, 106, 70, 12, ""},
    {17552, K::Edit, 80, 106, 70, 12, ""},
    {17513, K::Button, 155, 106, 30, 12, "Insert"},
    {17522, K::Button, 188, 106, 30, 12, "Delete"},
    {17533, K::Edit, 7, 120, 70, 12, ""},
    {17553, K::Edit, 80, 120, 70, 12, ""},
    {17514, K::Button, 155, 120, 30, 12, "Insert"},
    {17523, K::Button, 188, 120, 30, 12, "Delete"},
    {17534, K::Edit, 7, 134, 70, 12, ""},
    {17554, K::Edit, 80, 134, 70, 12, ""},
    {17515, K::Button, 155, 134, 30, 12, "Insert"},
    {17524, K::Button, 188, 134, 30, 12, "Delete"},
    {17535, K::Edit, 7, 148, 70, 12, ""},
    {17555, K::Edit, 80, 148, 70, 12, ""},
    {17516, K::Button, 155, 148, 30, 12, "Insert"},
    {17525, K::Button, 188, 148, 30, 12, "Delete"},
    {17536, K::Edit, 7, 162, 70, 12, ""},
    {17556, K::Edit, 80, 162, 70, 12, ""},
    {17517, K::Button, 155, 162, 30, 12, "Insert"},
    {17526, K::Button, 188, 162, 30, 12, "Delete"},
    {17537, K::Edit, 7, 176, 70, 12, ""},
    {17557, K::Edit, 80, 176, 70, 12, ""},
    {17518, K::Button, 155, 176, 30, 12, "Insert"},
    {17527, K::Button, 188, 176, 30, 12, "Delete"},
    {17538, K::Edit, 7, 190, 70, 12, ""},
    {17558, K::Edit, 80, 190, 70, 12, ""},
    {17519, K::Button, 155, 190, 30, 12, "Insert"},
    {17528, K::Button, 188, 190, 30, 12, "Delete"},
    {kIdOk, K::DefaultButton, 240, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 240, 25, 50, 14, "Cancel"},
    {12321, K::Button, 240, 43, 50, 14, "Apply"},
};

// A text object of a shape: its text, its font and which way it reads.
constexpr DialogControl kShapeText[] = {
    {116, K::Edit, 7, 7, 200, 12, ""},
    {18022, K::Button, 7, 25, 60, 14, "Font..."},
    {12137, K::Radio, 80, 27, 60, 10, "Horizontal"},
    {12138, K::Radio, 145, 27, 60, 10, "Vertical"},
    {kIdOk, K::DefaultButton, 215, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 215, 25, 50, 14, "Cancel"},
};

// A title block's text: its text, which may name the block's fields, and
// its font.
constexpr DialogControl kTitleBlockText[] = {
    {116, K::Edit, 7, 7, 200, 12, ""},
    {18022, K::Button, 7, 25, 60, 14, "Font..."},
    {0, K::Static, 7, 45, 80, 8, "Insert field:"},
    {114, K::ListBox, 7, 55, 200, 80, ""},
    {kIdOk, K::DefaultButton, 215, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 215, 25, 50, 14, "Cancel"},
};

// A picture object on a schematic: its file or embedded bytes, a live
// picture of an analysis window, colours, width and sizing.
constexpr DialogControl kCirPicture[] = {
    {0, K::Static, 7, 9, 30, 8, "File:"},
    {116, K::Edit, 40, 7, 170, 12, ""},
    {18801, K::Button, 215, 6, 50, 14, "Browse..."},
    {18827, K::CheckBox, 7, 26, 80, 10, "Embed"},
    {18825, K::CheckBox, 100, 26, 110, 10, "Keep aspect ratio"},
    {18797, K::CheckBox, 7, 42, 160, 10, "Picture of an analysis window"},
    {18798, K::ComboBox, 7, 56, 258, 12, ""},
    {19800, K::Button, 7, 76, 70, 14, "Line Color..."},
    {19866, K::Button, 80, 76, 70, 14, "Fill Color..."},
    {0, K::Static, 160, 79, 25, 8, "Width:"},
    {18802, K::ComboBox, 188, 77, 40, 12, ""},
    {18824, K::Button, 7, 96, 90, 14, "Size to Picture"},
    {kIdOk, K::DefaultButton, 275, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 275, 25, 50, 14, "Cancel"},
    {12321, K::Button, 275, 43, 50, 14, "Apply"},
};

// A picture object on an analysis plot: as on a schematic, with the curve
// it may be tied to instead of the live picture.
constexpr DialogControl kPlotPicture[] = {
    {0, K::Static, 7, 9, 30, 8, "File:"},
    {116, K::Edit, 40, 7, 170, 12, ""},
    {18801, K::Button, 215, 6, 50, 14, "Browse..."},
    {18827, K::CheckBox, 7, 26, 80, 10, "Embed"},
    {18825, K::CheckBox, 100, 26, 110, 10, "Keep aspect ratio"},
    {3502, K::Radio, 7, 42, 120, 10, "Not tied to a curve"},
    {3503, K::Radio, 7, 56, 60, 10, "Tied to:"},
    {18813, K::ComboBox, 70, 55, 195, 12, ""},
    {19800, K::Button, 7, 76, 70, 14, "Line Color..."},
    {19866, K::Button, 80, 76, 70, 14, "Fill Color..."},
    {0, K::Static, 160, 79, 25, 8, "Width:"},
    {18802, K::ComboBox, 188, 77, 40, 12, ""},
    {18824, K::Button, 7, 96, 90, 14, "Size to Picture"},
    {kIdOk, K::DefaultButton, 275, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 275, 25, 50, 14, "Cancel"},
    {12321, K::Button, 275, 43, 50, 14, "Apply"},
};

// A title block: its shape, its fields (only the values are edited), where
// it sits, its colours, and the text macros its values may use.
constexpr DialogControl kTitleBlockProperties[] = {
    {0, K::Static, 7, 9, 40, 8, "Shape:"},
    {12810, K::ComboBox, 50, 7, 150, 12, ""},
    {12812, K::ListControl, 7, 25, 260, 110, ""},
    {0, K::Static, 7, 143, 40, 8, "Placement:"},
    {12813, K::ComboBox, 50, 141, 80, 12, ""},
    {12814, K::CheckBox, 140, 142, 90, 10, "Keep aspect ratio"},
    {12801, K::CheckBox, 140, 156, 90, 10, "One title"},
    {17878, K::Button, 7, 158, 60, 14, "Color..."},
    {17877, K::Button, 70, 158, 60, 14, "Fill..."},
    {12809, K::MultiLineEdit, 275, 25, 120, 150, ""},
    {kIdOk, K::DefaultButton, 345, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 290, 7, 50, 14, "Cancel"},
    {12321, K::Button, 7, 180, 60, 14, "Apply"},
    {12815, K::Button, 70, 180, 90, 14, "Apply and Resize"},
    {1348, K::Button, 163, 180, 60, 14, "Defaults"},
    {1349, K::Button, 226, 180, 100, 14, "Apply and Make Default"},
};

// The schematic's bus connector: its label (the line names), its part
// name, what it shows, the spacing of its lines and where its connection
// points sit.
constexpr DialogControl kDefineBus[] = {
    {0, K::Static, 7, 9, 50, 8, "Label:"},
    {5253, K::Edit, 60, 7, 150, 12, ""},
    {0, K::Static, 7, 27, 50, 8, "Part:"},
    {5254, K::Edit, 60, 25, 80, 12, ""},
    {3005, K::CheckBox, 146, 26, 70, 10, "Show part name"},
    {3009, K::CheckBox, 7, 45, 90, 10, "Show pin names"},
    {3058, K::CheckBox, 7, 59, 90, 10, "Show pin markers"},
    {1780, K::CheckBox, 7, 73, 90, 10, "Enabled"},
    {0, K::Static, 110, 46, 50, 8, "Spacing:"},
    {5255, K::Edit, 164, 44, 46, 12, ""},
    {0, K::Static, 110, 62, 50, 8, "Bus node:"},
    {5257, K::ComboBox, 164, 60, 46, 12, ""},
    {0, K::Static, 110, 78, 50, 8, "Wire nodes:"},
    {5256, K::ComboBox, 164, 76, 46, 12, ""},
    {1377, K::Button, 7, 90, 50, 14, "Color..."},
    {kIdOk, K::DefaultButton, 220, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 220, 25, 50, 14, "Cancel"},
};

// A wire's names (the node-name texts on its node), width, colour and
// whether it takes part; a bus wire has no names.
#define ORVX_WIRE_STYLE(top)                                                               \
  {0, K::Static, 7, (top) + 2, 40, 8, "Width:"}, {3301, K::ComboBox, 50, top, 60, 12, ""}, \
      {3304, K::Button, 120, (top)-1, 50, 14, "Color..."},                                 \
      {3305, K::CheckBox, 7, (top) + 18, 170, 10, "Apply to all wires alike"},             \
      {1780, K::CheckBox, 7, (top) + 32, 90, 10, "Enabled"},                               \
      {kIdOk, K::DefaultButton, 186, 7, 50, 14, "OK"}, {                                   \
    kIdCancel, K::Button, 186, 25, 50, 14, "Cancel"                                        \
  }
constexpr DialogControl kDefineWire[] = {
    {0, K::Static, 7, 9, 40, 8, "Name:"},
    {3303, K::Edit, 50, 7, 126, 12, ""},
    {3302, K::ListBox, 50, 23, 126, 50, ""},
    ORVX_WIRE_STYLE(80),
};
constexpr DialogControl kDefineBusWire[] = {
    ORVX_WIRE_STYLE(7),
};

// The schematic's Step: copies across and down, and whether grid texts
// are copied too.
constexpr DialogControl kStepSelection[] = {
    {0, K::Static, 7, 9, 70, 8, "Copies across (X):"},
    {11303, K::Edit, 80, 7, 34, 12, "1"},
    {11305, K::SpinButton, 114, 7, 10, 12, ""},
    {0, K::Static, 7, 27, 70, 8, "Copies down (Y):"},
    {11304, K::Edit, 80, 25, 34, 12, "0"},
    {11306, K::SpinButton, 114, 25, 10, 12, ""},
    {11302, K::CheckBox, 7, 45, 120, 10, "Copy grid text"},
    {kIdOk, K::DefaultButton, 140, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 140, 25, 50, 14, "Cancel"},
};

// Make Macro: the file the selection goes into.
constexpr DialogControl kMakeMacroFile[] = {
    {0, K::Static, 7, 9, 40, 8, "Macro file:"},
    {116, K::Edit, 50, 7, 170, 12, ""},
    {1363, K::Button, 224, 6, 50, 14, "Browse..."},
    {kIdOk, K::DefaultButton, 170, 28, 50, 14, "OK"},
    {kIdCancel, K::Button, 224, 28, 50, 14, "Cancel"},
};

// Make Macro: which of the node's names a pin takes.
constexpr DialogControl kMacroPinName[] = {
    {0, K::Static, 7, 7, 130, 8, "Name the macro pin after:"},
    {99, K::ListBox, 7, 18, 130, 80, ""},
    {kIdOk, K::DefaultButton, 144, 18, 50, 14, "OK"},
    {kIdCancel, K::Button, 144, 36, 50, 14, "Cancel"},
};

// The schematic's Mirror: the side the mirrored copy goes to.
constexpr DialogControl kMirrorSelection[] = {
    {0, K::GroupBox, 7, 4, 126, 40, "Mirror"},
    {11300, K::Radio, 14, 16, 110, 10, "Left to right"},
    {11301, K::Radio, 14, 29, 110, 10, "Top to bottom"},
    {11302, K::CheckBox, 7, 50, 126, 10, "Copy grid text"},
    {kIdOk, K::DefaultButton, 140, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 140, 25, 50, 14, "Cancel"},
};

// Rename Components: the order the new names follow.
constexpr DialogControl kRenameComponents[] = {
    {0, K::GroupBox, 7, 4, 166, 40, "Order"},
    {1570, K::Radio, 14, 16, 150, 10, "Top to bottom, then left to right"},
    {1571, K::Radio, 14, 29, 150, 10, "Left to right, then top to bottom"},
    {kIdOk, K::DefaultButton, 180, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 180, 25, 50, 14, "Cancel"},
};

// The flags of a circuit: one line per flag; OK goes to the one chosen.
constexpr DialogControl kGoToFlag[] = {
    {17319, K::ListBox, 7, 7, 170, 110, ""},
    {kIdOk, K::DefaultButton, 184, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 184, 25, 50, 14, "Cancel"},
};

// What the selected object's attribute layout gives the others of its kind.
constexpr DialogControl kAlignAttributes[] = {
    {1685, K::Static, 7, 7, 220, 18, ""},
    {1682, K::CheckBox, 14, 30, 200, 10, "Colors and fonts"},
    {1686, K::CheckBox, 14, 44, 200, 10, "Attribute positions"},
    {1683, K::CheckBox, 26, 58, 190, 10, "Also between parts turned a quarter turn"},
    {1684, K::CheckBox, 14, 72, 200, 10, "Attribute visibility"},
    {1691, K::CheckBox, 14, 86, 200, 10, "Display options"},
    {kIdOk, K::DefaultButton, 234, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 234, 25, 50, 14, "Cancel"},
};

// A source's waveform kept as a named preset in one of five slots.
constexpr DialogControl kSavePreset[] = {
    {0, K::Static, 7, 9, 30, 9, "Name:"},
    {1711, K::Edit, 40, 7, 130, 12, ""},
    {0, K::GroupBox, 7, 24, 163, 82, "Slot"},
    {1702, K::Radio, 14, 36, 150, 10, ""},
    {1703, K::Radio, 14, 49, 150, 10, ""},
    {1704, K::Radio, 14, 62, 150, 10, ""},
    {1705, K::Radio, 14, 75, 150, 10, ""},
    {1706, K::Radio, 14, 88, 150, 10, ""},
    {kIdOk, K::DefaultButton, 177, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 177, 25, 50, 14, "Cancel"},
};

// A stimulus kept as a named preset in one of six slots.
constexpr DialogControl kSaveStimulusPreset[] = {
    {0, K::Static, 7, 9, 30, 9, "Name:"},
    {1711, K::Edit, 40, 7, 130, 12, ""},
    {0, K::GroupBox, 7, 24, 163, 95, "Slot"},
    {1701, K::Radio, 14, 36, 150, 10, ""},
    {1702, K::Radio, 14, 49, 150, 10, ""},
    {1703, K::Radio, 14, 62, 150, 10, ""},
    {1704, K::Radio, 14, 75, 150, 10, ""},
    {1705, K::Radio, 14, 88, 150, 10, ""},
    {1706, K::Radio, 14, 101, 150, 10, ""},
    {kIdOk, K::DefaultButton, 177, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 177, 25, 50, 14, "Cancel"},
};

// The updates dialog: the versions, the file groups to bring up to date
// with their description, the progress and error lists, Download and Close.
constexpr DialogControl kUpdates[] = {
    {2080, K::Static, 7, 7, 32, 32, ""},
    {0, K::Static, 46, 7, 110, 9, "Newest version:"},
    {2072, K::Static, 160, 7, 80, 9, ""},
    {2079, K::Static, 46, 18, 110, 9, "Newest release:"},
    {2073, K::Static, 160, 18, 80, 9, ""},
    {0, K::Static, 46, 29, 110, 9, "Version running:"},
    {2074, K::Static, 160, 29, 80, 9, ""},
    {0, K::Static, 7, 44, 150, 9, "Files to update:"},
    {2075, K::ListBox, 7, 54, 150, 56, ""},
    {2076, K::MultiLineEdit, 163, 54, 160, 56, ""},
    {0, K::Static, 7, 115, 150, 9, "Progress:"},
    {115, K::ListBox, 7, 125, 150, 60, ""},
    {0, K::Static, 163, 115, 150, 9, "Errors:"},
    {2078, K::ListBox, 163, 125, 160, 60, ""},
    {2077, K::Static, 7, 190, 316, 9, ""},
    {2082, K::CheckBox, 7, 206, 150, 10, "Check for updates at start-up"},
    {2071, K::DefaultButton, 217, 203, 50, 14, "&Download"},
    {8, K::Button, 273, 203, 50, 14, "Close"},
};

// One file's download: the animation, the status texts, the progress bar
// (15231), the time left and rate, and Cancel.
constexpr DialogControl kHttpDownload[] = {
    {15228, K::Static, 7, 7, 40, 20, ""},
    {15229, K::Static, 52, 7, 190, 9, ""},
    {15230, K::Static, 52, 18, 190, 9, ""},
    {15231, K::Static, 7, 32, 235, 10, ""},
    {15232, K::Static, 7, 47, 235, 9, ""},
    {15233, K::Static, 7, 58, 235, 9, ""},
    {kIdCancel, K::Button, 192, 72, 50, 14, "Cancel"},
};

// The clean-up of generated files: the kinds (checked: deleted at exit),
// the files of the selected kinds with their total, Select All and Delete.
constexpr DialogControl kCleanup[] = {
    {0, K::Static, 7, 7, 200, 9, "Kinds of files (checked: deleted at exit):"},
    {297, K::ListBox, 7, 17, 210, 150, ""},
    {0, K::Static, 224, 7, 200, 9, "Files of the selected kinds:"},
    {1589, K::ListControl, 224, 17, 230, 136, ""},
    {1558, K::Static, 224, 157, 230, 9, "%1 files selected, %2 bytes"},
    {2310, K::CheckBox, 7, 172, 170, 10, "Show all kinds"},
    {1560, K::Button, 224, 172, 60, 14, "Select &All"},
    {1561, K::Button, 290, 172, 60, 14, "&Delete"},
    {kIdOk, K::DefaultButton, 348, 192, 50, 14, "OK"},
    {kIdCancel, K::Button, 404, 192, 50, 14, "Cancel"},
};

// The command builder: its pages are child dialogs placed at the top left;
// below them the preview, the bold button, OK and Cancel.
constexpr DialogControl kBuildCommand[] = {
    {24402, K::RichEdit, 7, 160, 336, 30, ""},
    {24403, K::Button, 7, 196, 50, 14, "&Bold"},
    {kIdOk, K::DefaultButton, 237, 196, 50, 14, "OK"},
    {kIdCancel, K::Button, 293, 196, 50, 14, "Cancel"},
};

#define ORVX_COMMAND_LIST \
  {0, K::Static, 7, 9, 40, 8, "Command:"}, { 24401, K::ComboBox, 48, 7, 80, 12, "" }

constexpr DialogControl kBuildMeasure[] = {
    ORVX_COMMAND_LIST,
    {0, K::Static, 7, 27, 40, 8, "Analysis:"},
    {24404, K::ComboBox, 48, 25, 80, 12, ""},
    {0, K::Static, 130, 27, 24, 8, "Name:"},
    {24413, K::Edit, 156, 25, 70, 12, ""},
    {0, K::Static, 7, 45, 40, 8, "Measure:"},
    {24414, K::ComboBox, 48, 43, 60, 12, ""},
    {24452, K::Static, 108, 45, 34, 8, "Of:"},
    {24415, K::Edit, 145, 43, 90, 12, ""},
    {24424, K::Static, 7, 63, 40, 8, "Condition:"},
    {24416, K::ComboBox, 48, 61, 36, 12, ""},
    {24432, K::Static, 86, 63, 4, 8, "="},
    {24425, K::Static, 90, 63, 20, 8, "Value"},
    {24417, K::Edit, 112, 61, 60, 12, ""},
    {24433, K::Static, 174, 63, 6, 8, "="},
    {24426, K::Static, 181, 63, 20, 8, "Value"},
    {24421, K::Edit, 203, 61, 60, 12, ""},
    {24422, K::Static, 7, 63, 40, 8, "From:"},
    {24427, K::Edit, 48, 61, 60, 12, ""},
    {24423, K::Static, 110, 63, 16, 8, "To:"},
    {24428, K::Edit, 128, 61, 60, 12, ""},
    {24429, K::Static, 7, 81, 16, 8, "TD"},
    {24431, K::Static, 26, 81, 6, 8, "="},
    {24420, K::Edit, 34, 79, 50, 12, ""},
    {24412, K::Static, 90, 81, 20, 8, "Edge:"},
    {24418, K::ComboBox, 112, 79, 50, 12, ""},
    {24434, K::Static, 166, 81, 24, 8, "Count"},
    {24430, K::Static, 192, 81, 6, 8, "="},
    {24419, K::Edit, 200, 79, 40, 12, ""},
    {24450, K::Static, 7, 103, 40, 8, "Then:"},
    {24436, K::ComboBox, 48, 101, 60, 12, ""},
    {24451, K::Static, 108, 103, 34, 8, "Of:"},
    {24437, K::Edit, 145, 101, 90, 12, ""},
    {24435, K::Static, 7, 121, 40, 8, "Condition:"},
    {24438, K::ComboBox, 48, 119, 36, 12, ""},
    {24449, K::Static, 86, 121, 4, 8, "="},
    {24443, K::Static, 90, 121, 20, 8, "Value"},
    {24439, K::Edit, 112, 119, 60, 12, ""},
    {24444, K::Static, 7, 139, 16, 8, "TD"},
    {24447, K::Static, 26, 139, 6, 8, "="},
    {24440, K::Edit, 34, 137, 50, 12, ""},
    {24445, K::Static, 90, 139, 20, 8, "Edge:"},
    {24441, K::ComboBox, 112, 137, 50, 12, ""},
    {24448, K::Static, 166, 139, 24, 8, "Count"},
    {24446, K::Static, 192, 139, 6, 8, "="},
    {24442, K::Edit, 200, 137, 40, 12, ""},
};

constexpr DialogControl kBuildWarning[] = {
    ORVX_COMMAND_LIST,
    {0, K::Static, 7, 27, 40, 8, "Analysis:"},
    {24404, K::ComboBox, 48, 25, 80, 12, ""},
    {0, K::Static, 7, 45, 40, 8, "Name:"},
    {24471, K::Edit, 48, 43, 120, 12, ""},
    {0, K::Static, 7, 63, 40, 8, "Message:"},
    {24472, K::Edit, 48, 61, 290, 12, ""},
    {0, K::Static, 7, 81, 40, 8, "Condition:"},
    {24473, K::Edit, 48, 79, 290, 12, ""},
    {0, K::Static, 7, 99, 40, 8, "Value:"},
    {24474, K::Edit, 48, 97, 290, 12, ""},
};

constexpr DialogControl kBuildDefine[] = {
    ORVX_COMMAND_LIST,
    {24482, K::CheckBox, 7, 27, 30, 10, "LOT"},
    {0, K::Static, 40, 27, 34, 8, "Number:"},
    {24483, K::Edit, 76, 25, 26, 12, ""},
    {0, K::Static, 106, 27, 50, 8, "Distribution:"},
    {24481, K::ComboBox, 158, 25, 64, 12, ""},
    {0, K::Static, 226, 27, 42, 8, "Tolerance:"},
    {24484, K::Edit, 270, 25, 44, 12, ""},
    {24485, K::CheckBox, 318, 27, 20, 10, "%"},
    {0, K::Static, 7, 45, 40, 8, "Name:"},
    {24487, K::Edit, 48, 43, 120, 12, ""},
    {0, K::Static, 7, 63, 40, 8, "Value:"},
    {24488, K::Edit, 48, 61, 290, 12, ""},
};

constexpr DialogControl kBuildHelp[] = {
    ORVX_COMMAND_LIST,
    {0, K::Static, 7, 27, 40, 8, "Parameter:"},
    {24491, K::ComboBox, 48, 25, 100, 12, ""},
    {0, K::Static, 7, 45, 40, 8, "Help:"},
    {24492, K::Edit, 48, 43, 290, 12, ""},
};

#define ORVX_PARAMETER_ROW(k)                                                                               \
  {24540 + (k), K::Static, 7, 27 + 16 * (k), 14, 8, "(" #k ")"},                                            \
      {24502 + (k), K::Edit, 24, 25 + 16 * (k), 90, 12, ""}, {0, K::Static, 116, 27 + 16 * (k), 6, 8, "="}, \
      {24510 + (k), K::Edit, 124, 25 + 16 * (k), 110, 12, ""},                                              \
      {24520 + (k), K::Button, 248, 25 + 16 * (k), 34, 12, "Insert"}, {                                     \
    24530 + (k), K::Button, 284, 25 + 16 * (k), 34, 12, "Delete"                                            \
  }

constexpr DialogControl kBuildParameters[] = {
    ORVX_COMMAND_LIST,     ORVX_PARAMETER_ROW(0), ORVX_PARAMETER_ROW(1),
    ORVX_PARAMETER_ROW(2), ORVX_PARAMETER_ROW(3), ORVX_PARAMETER_ROW(4),
    ORVX_PARAMETER_ROW(5), ORVX_PARAMETER_ROW(6), {24551, K::Static, 236, 27, 8, 8, ")"},
};

// Finding a component: the text, the field searched, the matches with the
// selected one's shapes, kind, memo and library file; the preview goes
// right of the list.
constexpr DialogControl kFindComponent[] = {
    {0, K::Static, 7, 9, 22, 8, "Find:"},
    {12412, K::Edit, 30, 7, 157, 12, ""},
    {12423, K::Button, 194, 6, 60, 14, "Write Results"},
    {kIdOk, K::DefaultButton, 262, 6, 30, 14, "OK"},
    {kIdCancel, K::Button, 295, 6, 30, 14, "Cancel"},
    {12416, K::Radio, 7, 26, 34, 10, "Name"},
    {12417, K::Radio, 42, 26, 34, 10, "Shape"},
    {12418, K::Radio, 77, 26, 46, 10, "Definition"},
    {12419, K::Radio, 124, 26, 32, 10, "Memo"},
    {12420, K::Radio, 157, 26, 26, 10, "All"},
    {12422, K::CheckBox, 194, 26, 100, 10, "Beginning of line"},
    {12421, K::ListBox, 7, 42, 180, 90, ""},
    {12424, K::Static, 7, 138, 40, 8, "Shapes:"},
    {12413, K::Static, 50, 138, 273, 8, ""},
    {12425, K::Static, 7, 149, 40, 8, "Definition:"},
    {12414, K::Static, 50, 149, 273, 8, ""},
    {12426, K::Static, 7, 160, 40, 8, "Memo:"},
    {12415, K::Static, 50, 160, 273, 8, ""},
    {12427, K::Static, 7, 171, 40, 8, "File:"},
    {120, K::Static, 50, 171, 273, 8, ""},
};

// Finding a package of any loaded library by a pattern of its label.
constexpr DialogControl kFindPackage[] = {
    {0, K::Static, 7, 9, 22, 8, "Find:"},
    {116, K::Edit, 30, 7, 163, 12, ""},
    {109, K::ListBox, 7, 24, 186, 80, ""},
    {1697, K::Edit, 7, 108, 186, 12, ""},
    {kIdOk, K::DefaultButton, 89, 124, 50, 14, "OK"},
    {kIdCancel, K::Button, 143, 124, 50, 14, "Cancel"},
};

// The package editor: the library combo (its tool bar beside it), the
// package's names, the pin table's heading (its rows are made at run time)
// and the bottom row of buttons.
constexpr DialogControl kPackageEditor[] = {
    {20434, K::ComboBox, 6, 4, 150, 80, ""},
    {20401, K::Static, 6, 22, 32, 8, "Package:"},
    {20420, K::ComboBox, 40, 20, 103, 80, ""},
    {20403, K::Static, 6, 36, 32, 8, "Part:"},
    {20404, K::Edit, 40, 34, 103, 12, ""},
    {20405, K::Static, 6, 50, 32, 8, "Pins:"},
    {20402, K::Edit, 40, 48, 30, 12, ""},
    {20413, K::Static, 32, 61, 24, 8, "Gate"},
    {0, K::Static, 59, 61, 50, 8, "Part pin"},
    {0, K::Static, 113, 61, 30, 8, "Name"},
    {0, K::Static, 158, 22, 26, 8, "Accel:"},
    {20421, K::Edit, 186, 20, 72, 12, ""},
    {0, K::Static, 262, 22, 26, 8, "OrCAD:"},
    {20422, K::Edit, 290, 20, 64, 12, ""},
    {0, K::Static, 158, 36, 26, 8, "Protel:"},
    {20423, K::Edit, 186, 34, 72, 12, ""},
    {0, K::Static, 262, 36, 26, 8, "PADS:"},
    {20424, K::Edit, 290, 34, 64, 12, ""},
    {20407, K::Static, 158, 50, 196, 8, ""},
    {20406, K::Button, 4, 274, 40, 14, "New"},
    {20411, K::Button, 48, 274, 40, 14, "New Gates"},
    {20414, K::Button, 92, 274, 40, 14, "Copy To"},
    {20412, K::Button, 136, 274, 40, 14, "Delete"},
    {20425, K::Button, 180, 274, 40, 14, "Find"},
    {23, K::Button, 224, 274, 40, 14, "Close"},
    {9, K::Button, 268, 274, 40, 14, "Help"},
    {20433, K::Button, 312, 274, 40, 14, "Show"},
};

// One cost and power for every part of a kind, in every loaded library.
constexpr DialogControl kCostPower[] = {
    {0, K::Static, 7, 9, 40, 8, "Type:"},
    {3147, K::ComboBox, 50, 7, 160, 80, ""},
    {3142, K::CheckBox, 7, 26, 60, 10, "Set cost"},
    {3144, K::Edit, 70, 25, 60, 12, ""},
    {3143, K::CheckBox, 7, 42, 60, 10, "Set power"},
    {3145, K::Edit, 70, 41, 60, 12, ""},
    {3148, K::CheckBox, 7, 58, 150, 10, "Only where zero"},
    {3146, K::Button, 7, 78, 50, 14, "Apply"},
    {kIdOk, K::DefaultButton, 106, 78, 50, 14, "OK"},
    {kIdCancel, K::Button, 160, 78, 50, 14, "Cancel"},
};

// The parts list: its file, delimiter, quotes, order and columns.
constexpr DialogControl kPartsList[] = {
    {0, K::Static, 7, 9, 30, 8, "File:"},
    {1152, K::Edit, 40, 7, 160, 12, ""},
    {1151, K::Button, 204, 6, 50, 14, "Browse..."},
    {0, K::GroupBox, 7, 24, 120, 62, "Delimiter"},
    {1153, K::Radio, 14, 36, 100, 10, "Tab"},
    {1154, K::Radio, 14, 48, 100, 10, "Semicolon"},
    {1155, K::Radio, 14, 60, 100, 10, "Comma"},
    {1156, K::Radio, 14, 72, 100, 10, "Blank"},
    {0, K::GroupBox, 134, 24, 120, 50, "Quotes"},
    {1167, K::Radio, 141, 36, 100, 10, "Double quote"},
    {1168, K::Radio, 141, 48, 100, 10, "Single quote"},
    {1169, K::Radio, 141, 60, 100, 10, "None"},
    {1170, K::Radio, 7, 92, 70, 10, "Alphabetical"},
    {1171, K::Radio, 80, 92, 70, 10, "By group"},
    {1164, K::CheckBox, 7, 106, 44, 10, "Shape"},
    {1163, K::CheckBox, 52, 106, 50, 10, "Definition"},
    {1165, K::CheckBox, 104, 106, 40, 10, "Cost"},
    {1166, K::CheckBox, 146, 106, 40, 10, "Power"},
    {1162, K::CheckBox, 188, 106, 40, 10, "Memo"},
    {kIdOk, K::DefaultButton, 150, 122, 50, 14, "OK"},
    {kIdCancel, K::Button, 204, 122, 50, 14, "Cancel"},
};

// The shape aliases of a part: "name:shape" lines, a name and a shape to add.
constexpr DialogControl kShapeAliases[] = {
    {1825, K::ListBox, 7, 7, 120, 100, ""},
    {0, K::Static, 134, 7, 60, 8, "Alias name:"},
    {1826, K::ComboBox, 134, 17, 100, 80, ""},
    {0, K::Static, 134, 34, 60, 8, "Shape:"},
    {1822, K::ComboBox, 134, 44, 100, 80, ""},
    {1824, K::Button, 134, 62, 48, 14, "Add"},
    {1823, K::Button, 186, 62, 48, 14, "Delete"},
    {kIdOk, K::DefaultButton, 130, 112, 50, 14, "OK"},
    {kIdCancel, K::Button, 184, 112, 50, 14, "Cancel"},
};

constexpr DialogTemplate kTemplates[] = {
    {6500, "Tip of the Day", 240, 151, kTipOfTheDay},
    {16480, "Welcome", 260, 93, kWelcome},
    {17756, "About", 200, 45, kAbout},
    {1554, "Save in an Older Version", 271, 68, kSaveAsOld},
    {3136, "Save Components in an Older Version", 271, 68, kSaveAsOld},
    {12128, "Save Shapes in an Older Version", 271, 68, kSaveAsOld},
    {12441, "Move to Group", 360, 165, kGroupMove},
    {262, "Password", 197, 66, kFilePassword},
    {13059, "Sort", 221, 124, kComponentSort},
    {12401, "Info", 314, 183, kComponentInfo},
    {12431, "Merge Components", 321, 244, kComponentMerge},
    {12289, "Component Editor", 440, 342, kComponentEditor},
    {12391, "Add Group", 187, 47, kAddGroup},
    {2090, "", 260, 136, kSaveChanges},
    {12144, "Polygon Points", 137, 49, kPolygonPoints},
    {17309, "Shape Editor", 520, 300, kShapeEditor},
    {17310, "Title Block Editor", 520, 300, kShapeEditor},
    {12148, "New Shape", 187, 47, kNewShapeName},
    {17395, "Find Shape", 187, 143, kFindShape},
    {12140, "Insert Shape", 191, 132, kInsertShape},
    {12051, "Block", 137, 49, kBlockPins},
    {17315, "Objects", 350, 170, kObjectList},
    {17324, "Objects", 350, 170, kObjectList},
    {19600, "SPICE / Subckt Export", 298, 156, kSpiceExport},
    {1935, "Tolerances", 470, 250, kTolerance},
    {369, "Tolerance Template", 200, 58, kToleranceName},
    {370, "Model Name", 221, 132, kToleranceModelName},
    {454, "Number Format", 258, 72, kSpinEdit},
    {18307, "Measurements Options", 298, 188, kMeasurementsOptions},
    {18377, "Curve Fit", 330, 198, kCurveFit},
    {462, "Data Points", 230, 82, kReducePrompt},
    {18700, "Plot Every", 230, 114, kReduceSettings},
    {24161, "Number Formats", 258, 138, kSpinEditPair},
    {24152, "Change Object", 342, 208, kChangeObject},
    {10101, "Color", 150, 110, kColorDialog},
    {10100, "Color", 150, 110, kColorPage},
    {382, "", 90, 80, kColorPopup},
    {389, "Line Effects", 206, 80, kLineEffects},
    {3691, "Fill Effects", 316, 148, kFillEffects},
    {3690, "Picture", 316, 52, kFillPictures},
    {1123, "", 200, 180, kMessage},
    {12207, "Select", 251, 134, kListSelect},
    // Probe mode's variable and bus choices are list selections too.
    {24151, "Variables", 251, 134, kListSelect},
    {5200, "Bus", 251, 134, kListSelect},
    {16089, "Add Probe Expression", 200, 58, kProbeExpression},
    {12208, "Rename", 200, 58, kRename},
    {309, "Copy", 200, 86, kCopyLibraryModel},
    {3109, "Pin", 200, 101, kInputMacroPin},
    {3110, "Pin", 200, 58, kInputConstraintPin},
    {3111, "Pin", 200, 74, kInputLogicPin},
    {3112, "Pin", 200, 74, kInputDelayPin},
    {3113, "Pin", 200, 112, kInputDelayPair},
    {3114, "Pin", 200, 112, kInputDelayPair},
    {209, "Printing", 195, 55, kPrintAbort},
    {12540, "Print Preview", 436, 300, kPagePrint},
    {12514, "Print Layout", 408, 280, kAnalysisPrintLayout},
    {11400, "New", 200, 194, kNewDocument},
    {2900, "File Name", 200, 76, kFileName},
    {304, "Numeric Output", 200, 60, kPerformanceOutput},
    {456, "Label Waveform", 200, 80, kLabelWaveform},
    {207, "Label Data Points", 257, 62, kLabelPoints},
    {461, "PCB Netlist", 254, 156, kPcbNetlist},
    {16600, "Localize", 220, 122, kLocalize},
    {350, "Fit To Standard Values", 201, 90, kFitStandardValues},
    {2691, "Standard Value", 264, 138, kCombinationAsk},
    {3203, "Transient Limits", 177, 81, kDevicePlotTransientLimits},
    {3201, "AC Limits", 177, 97, kDevicePlotACLimits},
    {3202, "DC Limits", 177, 81, kDevicePlotDCLimits},
    {276, "Bill of Materials", 549, 182, kBillOfMaterials},
    {291, "Format", 219, 82, kBomFormat},
    {453, "Title Block", 402, 200, kTitleBlockProperties},
    {12136, "Text", 272, 46, kShapeText},
    {18818, "Arc", 277, 80, kEditPlotElement},
    {18819, "Ellipse", 277, 80, kEditPlotElement},
    {18820, "Line", 277, 80, kEditPlotElement},
    {18821, "Rectangle", 277, 80, kEditPlotElement},
    {17510, "Polygon", 297, 210, kEditPlotPolygon},
    {18805, "Tag", 277, 128, kEditPlotTag},
    {18817, "Tag", 277, 128, kEditPlotTag},
    {12850, "Text", 272, 142, kTitleBlockText},
    {299, "Graphic Objects", 271, 212, kGraphicDefaults},
    {18803, "Rectangle", 277, 96, kEditElement},
    {18806, "Line", 277, 96, kEditElement},
    {18780, "Picture", 332, 116, kCirPicture},
    {18826, "Picture", 332, 116, kPlotPicture},
    {18807, "Ellipse", 277, 96, kEditElement},
    {18808, "Arc", 277, 96, kEditElement},
    {15850, "Region Enable", 277, 112, kEditElement},
    {5250, "Bus", 277, 110, kDefineBus},
    {3300, "Define Wire", 243, 128, kDefineWire},
    {24158, "Define Bus", 243, 55, kDefineBusWire},
    {17207, "Step", 197, 62, kStepSelection},
    {17208, "Mirror", 197, 66, kMirrorSelection},
    {17224, "Make Macro", 281, 49, kMakeMacroFile},
    {17226, "Macro Pin Name", 201, 105, kMacroPinName},
    {295, "Rename Components", 237, 50, kRenameComponents},
    {17318, "Go To Flag", 241, 124, kGoToFlag},
    {314, "Align Attributes", 291, 104, kAlignAttributes},
    {298, "Save Settings", 234, 113, kSavePreset},
    {316, "Save Stimulus Settings", 234, 126, kSaveStimulusPreset},
    {2070, "Check for Updates", 330, 224, kUpdates},
    {15220, "Download", 249, 93, kHttpDownload},
    {296, "Clean Up", 461, 213, kCleanup},
    {24400, "Build Command", 350, 216, kBuildCommand},
    {24410, "", 350, 156, kBuildMeasure},
    {24470, "", 350, 156, kBuildWarning},
    {24480, "", 350, 156, kBuildDefine},
    {24490, "", 350, 156, kBuildHelp},
    {24500, "", 350, 156, kBuildParameters},
    {12411, "Find Component", 330, 186, kFindComponent},
    {17316, "Find Package", 200, 144, kFindPackage},
    {20400, "Package Editor", 360, 292, kPackageEditor},
    {3141, "Set Cost and Power", 220, 98, kCostPower},
    {448, "Parts List", 261, 142, kPartsList},
    {345, "Shape Aliases", 241, 132, kShapeAliases},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& t : kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace orvx
