// The dialog templates (data only) of the program's general dialogs: number
// formats, colours, line and fill effects, messages, list selections, the
// small prompts (one field, a pin's fields), printing, New, file names,
// saving, passwords, the dialogs of a start and the updates; and the lookup
// over every part of the templates (dialog_template_parts.h).
#include <array>
#include <initializer_list>
#include <iterator>

#include "desktop/gui/dialog_template_parts.h"

namespace orvx {
namespace {

using K = ControlKind;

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
#define ORVX_PIN_BUTTONS(top)                                                                            \
  {kIdOk, K::DefaultButton, 14, top, 50, 14, "OK"}, {kIdCancel, K::Button, 74, top, 50, 14, "Cancel"}, { \
    25, K::Button, 134, top, 50, 14, "Delete"                                                            \
  }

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

// The changed files at a close, each ticked to be saved.
constexpr DialogControl kSaveChanges[] = {
    {2091, K::Static, 7, 7, 246, 8, "These files of the %s have changed:"},
    {2093, K::ListBox, 7, 18, 246, 80, ""},
    {2092, K::Static, 7, 102, 246, 8, "Save the changes of the ticked files of the %s?"},
    {6, K::DefaultButton, 95, 116, 50, 14, "Save"},
    {7, K::Button, 149, 116, 50, 14, "Don't Save"},
    {kIdCancel, K::Button, 203, 116, 50, 14, "Cancel"},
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

// The password of a protected document and its confirmation.
constexpr DialogControl kFilePassword[] = {
    {0, K::Static, 7, 9, 60, 8, "Password:"},        {116, K::Edit, 70, 7, 120, 12, ""},
    {1129, K::Static, 7, 27, 60, 8, "Confirm:"},     {118, K::Edit, 70, 25, 120, 12, ""},
    {kIdOk, K::DefaultButton, 86, 46, 50, 14, "OK"}, {kIdCancel, K::Button, 140, 46, 50, 14, "Cancel"},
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

constexpr DialogTemplate kTemplates[] = {
    {6500, "Tip of the Day", 240, 151, kTipOfTheDay},
    {16480, "Welcome", 260, 93, kWelcome},
    {17756, "About", 200, 45, kAbout},
    {1554, "Save in an Older Version", 271, 68, kSaveAsOld},
    {3136, "Save Components in an Older Version", 271, 68, kSaveAsOld},
    {12128, "Save Shapes in an Older Version", 271, 68, kSaveAsOld},
    {262, "Password", 197, 66, kFilePassword},
    {2090, "", 260, 136, kSaveChanges},
    {454, "Number Format", 258, 72, kSpinEdit},
    {24161, "Number Formats", 258, 138, kSpinEditPair},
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
    {2070, "Check for Updates", 330, 224, kUpdates},
    {15220, "Download", 249, 93, kHttpDownload},
    {296, "Clean Up", 461, 213, kCleanup},
};

}  // namespace

std::span<const DialogTemplate> dialog_templates::General() { return kTemplates; }

const DialogTemplate* FindDialogTemplate(int id) {
  for (std::span<const DialogTemplate> part : {dialog_templates::General(), dialog_templates::Analysis(),
                                               dialog_templates::Schematic(), dialog_templates::Editors()})
    for (const DialogTemplate& t : part)
      if (t.id == id) return &t;
  return nullptr;
}

}  // namespace orvx
