// The dialog templates (data only) of analysis and plot windows: a
// performance tag, curve fits, the measurements bar's options, thinning
// stored points, the performance plot's numeric output, waveform and data
// point labels, and the drawn objects, tags, polygons and pictures of a
// plot.
#include "desktop/gui/dialog_template_parts.h"

namespace orvx {
namespace {

using K = ControlKind;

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

constexpr DialogTemplate kTemplates[] = {
    {18307, "Measurements Options", 298, 188, kMeasurementsOptions},
    {18377, "Curve Fit", 330, 198, kCurveFit},
    {462, "Data Points", 230, 82, kReducePrompt},
    {18700, "Plot Every", 230, 114, kReduceSettings},
    {24152, "Change Object", 342, 208, kChangeObject},
    {304, "Numeric Output", 200, 60, kPerformanceOutput},
    {456, "Label Waveform", 200, 80, kLabelWaveform},
    {207, "Label Data Points", 257, 62, kLabelPoints},
    {18818, "Arc", 277, 80, kEditPlotElement},
    {18819, "Ellipse", 277, 80, kEditPlotElement},
    {18820, "Line", 277, 80, kEditPlotElement},
    {18821, "Rectangle", 277, 80, kEditPlotElement},
    {17510, "Polygon", 297, 210, kEditPlotPolygon},
    {18805, "Tag", 277, 128, kEditPlotTag},
    {18817, "Tag", 277, 128, kEditPlotTag},
    {18826, "Picture", 332, 116, kPlotPicture},
};

}  // namespace

std::span<const DialogTemplate> dialog_templates::Analysis() { return kTemplates; }

}  // namespace orvx
