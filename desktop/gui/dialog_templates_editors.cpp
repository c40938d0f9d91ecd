// The dialog templates (data only) of the library editors: the component
// editor with its sort, merge, groups, information and cost and power; the
// shape and title-block editors with their shapes, objects and texts; and
// the package editor with Find Package.
#include "desktop/gui/dialog_template_parts.h"

namespace orvx {
namespace {

using K = ControlKind;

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

// Moves components or shapes between groups: the source group's items,
// the source and target group trees, a new group under the target.
constexpr DialogControl kGroupMove[] = {
    {12447, K::Static, 7, 7, 110, 8, "From group:"},    {12446, K::ListControl, 7, 17, 110, 120, ""},
    {0, K::Static, 122, 7, 110, 8, "Items:"},           {12442, K::ListControl, 122, 17, 110, 120, ""},
    {12448, K::Static, 237, 7, 116, 8, "To group:"},    {12445, K::ListControl, 237, 17, 116, 120, ""},
    {12443, K::Button, 7, 144, 60, 14, "New Group..."}, {12444, K::Button, 72, 144, 50, 14, "Move"},
    {8, K::Button, 248, 144, 50, 14, "Close"},          {9, K::Button, 303, 144, 50, 14, "Help"},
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

constexpr DialogTemplate kTemplates[] = {
    {12441, "Move to Group", 360, 165, kGroupMove},
    {13059, "Sort", 221, 124, kComponentSort},
    {12401, "Info", 314, 183, kComponentInfo},
    {12431, "Merge Components", 321, 244, kComponentMerge},
    {12289, "Component Editor", 440, 342, kComponentEditor},
    {12391, "Add Group", 187, 47, kAddGroup},
    {12144, "Polygon Points", 137, 49, kPolygonPoints},
    {17309, "Shape Editor", 520, 300, kShapeEditor},
    {17310, "Title Block Editor", 520, 300, kShapeEditor},
    {12148, "New Shape", 187, 47, kNewShapeName},
    {17395, "Find Shape", 187, 143, kFindShape},
    {12140, "Insert Shape", 191, 132, kInsertShape},
    {12051, "Block", 137, 49, kBlockPins},
    {17315, "Objects", 350, 170, kObjectList},
    {17324, "Objects", 350, 170, kObjectList},
    {12136, "Text", 272, 46, kShapeText},
    {12850, "Text", 272, 142, kTitleBlockText},
    {17316, "Find Package", 200, 144, kFindPackage},
    {20400, "Package Editor", 360, 292, kPackageEditor},
    {3141, "Set Cost and Power", 220, 98, kCostPower},
};

}  // namespace

std::span<const DialogTemplate> dialog_templates::Editors() { return kTemplates; }

}  // namespace orvx
