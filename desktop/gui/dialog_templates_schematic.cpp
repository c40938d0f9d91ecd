// The dialog templates (data only) of circuit windows: tolerances, the PCB
// netlist, Localize, standard values, the device plot's limits, the SPICE
// export, the bill of materials and parts list, drawn objects, pictures and
// title blocks, buses and wires, Step, Mirror, Make Macro, Rename
// Components, flags, Align Attributes, presets, the command builder,
// finding a component and a part's shape aliases.
#include "desktop/gui/dialog_template_parts.h"

namespace orvx {
namespace {

using K = ControlKind;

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

// The two macro calls give LOT the ids 1946 to 1951 and DEV 1952 to 1957, in the order Set, Keep,
// Remove, tracking, distribution, value. The ranges touch each other and the "Save as template..."
// button at 1958, so a seventh id inside the macro would collide at once: first + 6 is 1952 for
// LOT and 1958 for DEV. The x arguments keep the boxes apart: LOT covers 7 to 179, DEV 185 to 357,
// which is also the right edge of the Parameters list, and the template column starts at 364. The
// macro ends without a comma, so each use supplies its own.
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

// Edit 117 is also the name field of kToleranceName, so that id tells a reader of the dialog
// nothing about which of the two names was typed; the template id does, 369 for the template name
// and 370 for the model name. List box 115 starts empty and has to be filled with the parts before
// the user can judge the name. The commands stand at the right here instead of below, which is why
// the registered width is 221: the buttons end at 164 + 50 = 214, plus a margin of 7. The list
// ends at 126 in a height of 132.
constexpr DialogControl kToleranceModelName[] = {
    {0, K::Static, 7, 7, 150, 8, "Model name:"},
    {117, K::Edit, 7, 18, 150, 12, ""},
    {0, K::Static, 7, 36, 150, 8, "Parts that get the model:"},
    {115, K::ListBox, 7, 46, 150, 80, ""},
    {kIdOk, K::DefaultButton, 164, 7, 50, 14, "OK"},
    {kIdCancel, K::Button, 164, 24, 50, 14, "Cancel"},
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

// Fitting to standard values: the method, the report switch and the
// settings page; and the question that shows one fit's report.
constexpr DialogControl kFitStandardValues[] = {
    {0, K::GroupBox, 7, 4, 130, 40, "Method"},         {1851, K::Radio, 14, 16, 116, 10, "Combinations"},
    {1852, K::Radio, 14, 29, 116, 10, "Single Part"},  {1849, K::CheckBox, 7, 52, 130, 10, "Create Report"},
    {1850, K::Button, 7, 68, 60, 14, "Settings..."},   {kIdOk, K::DefaultButton, 144, 8, 50, 14, "OK"},
    {kIdCancel, K::Button, 144, 26, 50, 14, "Cancel"},
};

// The question in 2693 has its wording here, while 2692 is blank, so the report text must be set
// at run time through that id. Its box is 96 high, which is twelve lines at the height of 8 used
// for the one-line labels. A static control has no scroll bar, so a report that grows beyond this
// needs a taller box, and then the buttons and the registered height must move with it: the box
// ends at 18 + 96 = 114, the buttons start at 118 and end at 132, and the dialog is 138 high.
constexpr DialogControl kCombinationAsk[] = {
    {2693, K::Static, 7, 6, 250, 8, "Use this standard value?"},
    {2692, K::Static, 7, 18, 250, 96, ""},
    {kIdOk, K::DefaultButton, 146, 118, 50, 14, "OK"},
    {kIdCancel, K::Button, 207, 118, 50, 14, "Cancel"},
};

// The device plot's limits: the shown plot's range, step or points,
// temperature and maximum change, by analysis kind.
constexpr DialogControl kDevicePlotTransientLimits[] = {
    {0, K::Static, 7, 9, 70, 8, "Time Range"},         {17131, K::Edit, 80, 7, 90, 12, ""},
    {0, K::Static, 7, 25, 70, 8, "Maximum Time Step"}, {17132, K::Edit, 80, 23, 90, 12, ""},
    {0, K::Static, 7, 41, 70, 8, "Temperature"},       {17133, K::Edit, 80, 39, 90, 12, ""},
    {1071, K::DefaultButton, 7, 60, 50, 14, "Apply"},  {1073, K::Button, 63, 60, 56, 14, "Default Limits"},
    {kIdCancel, K::Button, 125, 60, 45, 14, "Close"},
};

// The edit ids of the three limits dialogs number the rows, not the meanings. 17131 is a range in
// all three, but 17132 is the time step for transient, the number of points here and the
// temperature for DC; 17133 is the temperature for transient and here, but the maximum change for
// DC. Code that reads or fills these fields must therefore know the analysis kind first. Only this
// template has a fourth row, 17134. Rows are 16 apart, so the extra one moves the buttons from 60
// to 76 and raises the registered height from 81 to 97.
constexpr DialogControl kDevicePlotACLimits[] = {
    {0, K::Static, 7, 9, 70, 8, "Frequency Range"},   {17131, K::Edit, 80, 7, 90, 12, ""},
    {0, K::Static, 7, 25, 70, 8, "Number of Points"}, {17132, K::Edit, 80, 23, 90, 12, ""},
    {0, K::Static, 7, 41, 70, 8, "Temperature"},      {17133, K::Edit, 80, 39, 90, 12, ""},
    {0, K::Static, 7, 57, 70, 8, "Maximum Change %"}, {17134, K::Edit, 80, 55, 90, 12, ""},
    {1071, K::DefaultButton, 7, 76, 50, 14, "Apply"}, {1073, K::Button, 63, 76, 56, 14, "Default Limits"},
    {kIdCancel, K::Button, 125, 76, 45, 14, "Close"},
};

// With no points or step field, temperature moves up to 17132 and maximum change to 17133; a
// lookup of 17134 finds no control here. As in the other two limits dialogs there is no kIdOk: the
// default button is Apply with id 1071, and kIdCancel carries the label Close. A handler that
// waits for kIdOk would thus miss the user's changes, and one that treats kIdCancel as undoing
// values already applied would contradict its label. "Default Limits" shares the id 1073 across
// the three, so one command handler can serve them once it knows which rows it must refill.
constexpr DialogControl kDevicePlotDCLimits[] = {
    {0, K::Static, 7, 9, 70, 8, "Variable 1 Range"},  {17131, K::Edit, 80, 7, 90, 12, ""},
    {0, K::Static, 7, 25, 70, 8, "Temperature"},      {17132, K::Edit, 80, 23, 90, 12, ""},
    {0, K::Static, 7, 41, 70, 8, "Maximum Change %"}, {17133, K::Edit, 80, 39, 90, 12, ""},
    {1071, K::DefaultButton, 7, 60, 50, 14, "Apply"}, {1073, K::Button, 63, 60, 56, 14, "Default Limits"},
    {kIdCancel, K::Button, 125, 60, 45, 14, "Close"},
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

// The argument 80 is the top of the style rows and leaves room for the name edit and the list,
// which ends at 23 + 50 = 73. From it follow the width combo at 80, the colour button at 79,
// "Apply to all wires alike" at 98 and "Enabled" at 112, ending at 122 in a dialog 128 high. A
// taller name list needs a larger argument and a larger registered height. OK and Cancel do not
// follow the argument: the macro fixes them at 186, 7 and 186, 25, so the controls on the left
// must stay clear of x = 186.
constexpr DialogControl kDefineWire[] = {
    {0, K::Static, 7, 9, 40, 8, "Name:"},
    {3303, K::Edit, 50, 7, 126, 12, ""},
    {3302, K::ListBox, 50, 23, 126, 50, ""},
    ORVX_WIRE_STYLE(80),
};

// The same macro with top 7 puts the check boxes at 25 and 39, ending at 49 in a height of 55.
// Width, colour, "Apply to all wires alike" and "Enabled" keep the ids they have in kDefineWire,
// so shared code can use them in both, but 3302 and 3303 do not exist here and must not be read or
// filled. Mind the titles as well: this array is registered as 24158, "Define Bus", whereas
// kDefineBus, the connector with spacing and nodes, is registered as 5250 with the title "Bus".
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
    {0, K::Static, 7, 9, 40, 8, "Macro file:"},        {116, K::Edit, 50, 7, 170, 12, ""},
    {1363, K::Button, 224, 6, 50, 14, "Browse..."},    {kIdOk, K::DefaultButton, 170, 28, 50, 14, "OK"},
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

// The command builder: its pages are child dialogs placed at the top left;
// below them the preview, the bold button, OK and Cancel.
constexpr DialogControl kBuildCommand[] = {
    {24402, K::RichEdit, 7, 160, 336, 30, ""},
    {24403, K::Button, 7, 196, 50, 14, "&Bold"},
    {kIdOk, K::DefaultButton, 237, 196, 50, 14, "OK"},
    {kIdCancel, K::Button, 293, 196, 50, 14, "Cancel"},
};

// Puts the command choice in the first row of each page of the builder, at one position and with
// one id, so that it stays in place when another page is shown. Since 24401 occurs in five pages,
// it has to be looked up in the page concerned, not in the builder's own dialog, whose array has
// no such id. The row takes y 7 to 19, and the pages start their own rows at 25. The macro yields
// two array entries and ends without a comma, so the use adds it; a third control added here would
// appear on each page.
#define ORVX_COMMAND_LIST \
  {0, K::Static, 7, 9, 40, 8, "Command:"}, { 24401, K::ComboBox, 48, 7, 80, 12, "" }

// Two sets of controls share the row at y = 61: the condition with its two values, and the From
// and To range. Labels 24424 and 24422 even have the same rectangle, so just one set can be
// visible at a time and the other has to be hidden. The "Then" half repeats the rows 58 lower, for
// example 43 becomes 101 and 79 becomes 137, but without a second value or a range. Its ids have
// no fixed offset: 24416 pairs with 24438, a difference of 22, but 24420 with 24440 and 24418 with
// 24441. Pair them by name, not by arithmetic.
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

// The analysis combo has the id 24404 and the rectangle it has on the measure page, so it seems to
// stay put when the command changes, yet it is a separate control and a choice made on one page
// does not carry over by itself. The labels have id 0 and cannot be told apart by id, which suits
// a page whose labels do not change; a label that must be hidden or reworded needs an id of its
// own, as on the measure page. Rows are 18 apart, the last ending at 109 of 156, so two more would
// fit.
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

// The first own row is packed from edge to edge: the LOT box starts at 7, the tolerance edit ends
// at 270 + 44 = 314, and the percent box runs from 318 to 338, the same right edge as the value
// edit at 48 + 290. The gaps are only 2 to 4 units, so widening one control means shifting those
// to its right. The ids do not follow the screen order, since the distribution combo, 24481,
// stands after 24482 and 24483. There is no analysis combo, so code common to the pages must not
// expect 24404 here.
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

// The parameter combo stands in the row that other pages use for the analysis, but it is a
// different control with its own id, 24491, so a handler for 24404 does not see its changes. It
// starts without entries in the template and needs filling at run time. The page's controls end at
// 43 + 12 = 55, yet it is registered at the full 350 by 156 like its sister pages: with equal
// sizes, a page covers the same area whichever command is chosen and stops above the preview,
// which starts at 160.
constexpr DialogControl kBuildHelp[] = {
    ORVX_COMMAND_LIST,
    {0, K::Static, 7, 27, 40, 8, "Parameter:"},
    {24491, K::ComboBox, 48, 25, 100, 12, ""},
    {0, K::Static, 7, 45, 40, 8, "Help:"},
    {24492, K::Edit, 48, 43, 290, 12, ""},
};

// Row k adds k to each id base and 16 * k to each y. For k = 3 the label is 24543, the left edit
// 24505, the right edit 24513, Insert 24523 and Delete 24533, with the edits at 25 + 48 = 73. The
// label text comes from #k, which copies the argument as written, so k must be a plain digit: 2 +
// 1 would show as "(2 + 1)". The highest usable k is 7, which ends at 149 of 156; with k = 8 the
// left edit would become 24510, the id of the right edit in row 0, and the row would leave the
// page.
#define ORVX_PARAMETER_ROW(k)                                                                               \
  {24540 + (k), K::Static, 7, 27 + 16 * (k), 14, 8, "(" #k ")"},                                            \
      {24502 + (k), K::Edit, 24, 25 + 16 * (k), 90, 12, ""}, {0, K::Static, 116, 27 + 16 * (k), 6, 8, "="}, \
      {24510 + (k), K::Edit, 124, 25 + 16 * (k), 110, 12, ""},                                              \
      {24520 + (k), K::Button, 248, 25 + 16 * (k), 34, 12, "Insert"}, {                                     \
    24530 + (k), K::Button, 284, 25 + 16 * (k), 34, 12, "Delete"                                            \
  }

// Seven rows, 0 to 6, with labels that count from zero; the last ends at 121 + 12 = 133. Code that
// walks the rows can get an index back by subtracting the base, for example Delete 24534 minus
// 24530 is row 4, and must stop at 6. The closing bracket has its own id, 24551, outside the row
// ranges, unlike the equals signs with id 0. It is placed in row 0, at x = 236 between the right
// edit, which ends at 234, and Insert at 248; that gap has to stay free in the other rows too if
// the bracket is to follow the last parameter.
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

// Each row gives id, title, width, height and controls. The sizes are typed by hand, so moving a
// control near an edge means changing them here too. Ids are not sorted, so a lookup has to scan,
// and a new id must not repeat one in use. Five ids share kEditElement: "Region Enable" is 112
// high, the other four 96, so the row with Font and Text Color, from 92 to 106, fits only there.
// The shared array also holds overlapping controls, such as 18804 and 18814, so the code must
// choose by id what to show.
constexpr DialogTemplate kTemplates[] = {
    {19600, "SPICE / Subckt Export", 298, 156, kSpiceExport},
    {1935, "Tolerances", 470, 250, kTolerance},
    {369, "Tolerance Template", 200, 58, kToleranceName},
    {370, "Model Name", 221, 132, kToleranceModelName},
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
    {299, "Graphic Objects", 271, 212, kGraphicDefaults},
    {18803, "Rectangle", 277, 96, kEditElement},
    {18806, "Line", 277, 96, kEditElement},
    {18780, "Picture", 332, 116, kCirPicture},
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
    {24400, "Build Command", 350, 216, kBuildCommand},
    {24410, "", 350, 156, kBuildMeasure},
    {24470, "", 350, 156, kBuildWarning},
    {24480, "", 350, 156, kBuildDefine},
    {24490, "", 350, 156, kBuildHelp},
    {24500, "", 350, 156, kBuildParameters},
    {12411, "Find Component", 330, 186, kFindComponent},
    {448, "Parts List", 261, 142, kPartsList},
    {345, "Shape Aliases", 241, 132, kShapeAliases},
};

}  // namespace

// Hands out a view of the table, not a copy. The table is a constexpr array at namespace scope and
// lives as long as the program, so callers may keep the span and the references into it but cannot
// change the entries. The length comes from the array type, so a new row needs no count to be
// updated. The name kTemplates is also used by the editors' table; the unnamed namespaces keep the
// two apart, and this function is the way to reach this one from other source files, which is why
// it stands after that namespace is closed.
std::span<const DialogTemplate> dialog_templates::Schematic() { return kTemplates; }

}  // namespace orvx
