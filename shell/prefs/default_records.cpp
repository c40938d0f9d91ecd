/*
 * Holds the program's factory preferences and moves them to the places that use them. Two
 * function-local singletons carry the state: NamedColors(), a table of fonts and colours found by
 * entry name, and Defaults(), the records for plots, formats, FFT windows, grid text and objects.
 * The reset functions write factory values into one group of these, and SetDefaultPreferences runs
 * them all in a working order. The publish functions then copy the results into the circuit
 * environment and the program globals, and GatherPageColourDefaults brings page settings back. A
 * change to either singleton reaches those copies only when the matching publish function runs
 * again.
 */
#include "shell/prefs/default_records.h"

#include <array>
#include <cstring>
#include <string_view>

#include "catalog/program_globals.h"
#include "circuit/circuit_services.h"
#include "engine/context/numeric_output.h"
#include "core/files/spice_dialect.h"
#include "core/profile/palette.h"
#include "engine/context/run_host.h"
#include "engine/spice/model_text.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/preferences_section.h"
#include "shell/settings/settings_file.h"
#include "shell/prefs/rainbow_colors.h"
#include "shell/prefs/slider_preferences.h"

namespace orvx {

const char* const kPatchColorNames[kPatchColorCount] = {"Clear", "Spectrum", "Gray", "Blue", "Red", "Green"};

namespace {

// An entry's position here is its index in the fonts and names of NamedColors(), so inserting or
// moving a name shifts every later entry. The text is a key as well: the factory colours, the page
// slots and the special cases in ResetEntries look entries up by exact spelling, and the prefix
// decides which reset group an entry belongs to. Index 16 has no name, so code that walks the
// table has to allow for null. Too few names for kNamedColorCount would compile and leave null
// entries at the end.
constexpr const char* kColorNames[kNamedColorCount] = {"Status Bar Text",
                                                       "Circuit Background",
                                                       "Select",
                                                       "Block Select",
                                                       "Select Box",
                                                       "CIR Node Highlight",
                                                       "Component",
                                                       "Wire",
                                                       "Bus",
                                                       "Node Number",
                                                       "Pin",
                                                       "Node Voltage",
                                                       "Dynamic AC Voltage",
                                                       "Grid Text",
                                                       "Digital Path",
                                                       "Attribute Text",
                                                       nullptr,
                                                       "Title Block Border",
                                                       "Text Banner Text",
                                                       "Text Banner Background",
                                                       "CIR Current",
                                                       "CIR Power",
                                                       "Digital 0",
                                                       "Digital R",
                                                       "Digital F",
                                                       "Digital 1",
                                                       "Digital X",
                                                       "Digital Z",
                                                       "CIR Disabled",
                                                       "CIR Text Search",
                                                       "CIR Grid",
                                                       "CIR Graph Paper",
                                                       "Anchor",
                                                       "Pin Markers",
                                                       "Circuit Text Area",
                                                       "Circuit Text Area Background",
                                                       "Circuit Text Area Comment",
                                                       "CIR KeyWord",
                                                       "CIR Error",
                                                       "CIR Text Area Disabled",
                                                       "CIR Text Area Search",
                                                       "MC Window Background",
                                                       "MC Font",
                                                       "MCL Select",
                                                       "MCL Anchor",
                                                       "MCL Select Box",
                                                       "MC Grid",
                                                       "MC Graph Background",
                                                       "MC Bar Front",
                                                       "MC Bar Top/Side",
                                                       "3D Window Background",
                                                       "3D Font",
                                                       "G3D Select",
                                                       "G3D Anchor",
                                                       "G3D Select Box",
                                                       "3D Grid",
                                                       "3D X Axis Plain Color",
                                                       "3D Y Axis Plain Color",
                                                       "3D Z Axis Plain Color",
                                                       "3D Wire Grid Color",
                                                       "G3D Color 1",
                                                       "G3D Color 2",
                                                       "Text Background",
                                                       "Text Text",
                                                       "Text Comment",
                                                       "Text KeyWord",
                                                       "Text Error",
                                                       "Text Disabled",
                                                       "Text Search",
                                                       "Text Encrypt",
                                                       "MDL Window Background",
                                                       "MDL Curve",
                                                       "MDL Data Points",
                                                       "MDL Grid",
                                                       "MDL Graph Background",
                                                       "MDL Scale"};

// Factory colours; every entry not named stays black.
struct FactoryColor {
  // Must match a name in kColorNames exactly, since a misspelt one matches nothing and its entry
  // silently stays black.
  const char* name;
  // Blue is the high byte and red the low one: 0x800000 is navy and 0x0000FF is red.
  ColorValue color;
};
// The order carries no meaning except for a repeated name, where the first row wins. The rows are
// read while compiling, so a change here needs no other table to be updated.
constexpr FactoryColor kFactoryColors[] = {
    {"Circuit Background", 0xFFFFFF},
    {"Circuit Text Area Background", 0xFFFFFF},
    {"MC Graph Background", 0xFFFFFF},
    {"MC Bar Front", 0xFFFFFF},
    {"3D Window Background", 0xFFFFFF},
    {"3D X Axis Plain Color", 0xFFFFFF},
    {"3D Y Axis Plain Color", 0xFFFFFF},
    {"3D Z Axis Plain Color", 0xFFFFFF},
    {"Text Background", 0xFFFFFF},
    {"MDL Grid", 0xFFFFFF},
    {"Select", 0x0000FF},
    {"Pin", 0x0000FF},
    {"Digital Path", 0x0000FF},
    {"CIR Power", 0x0000FF},
    {"Digital 1", 0x0000FF},
    {"CIR Error", 0x0000FF},
    {"MCL Select", 0x0000FF},
    {"G3D Select", 0x0000FF},
    {"G3D Color 2", 0x0000FF},
    {"Text Error", 0x0000FF},
    {"MDL Data Points", 0x0000FF},
    {"Component", 0xFF0000},
    {"CIR Current", 0xFF0000},
    {"CIR KeyWord", 0xFF0000},
    {"MC Font", 0xFF0000},
    {"3D Font", 0xFF0000},
    {"G3D Color 1", 0xFF0000},
    {"Text KeyWord", 0xFF0000},
    {"Wire", 0x008000},
    {"Bus", 0x008000},
    {"Pin Markers", 0x008000},
    {"Attribute Text", 0x008000},
    {"Circuit Text Area Comment", 0x008000},
    {"Text Comment", 0x008000},
    {"Select Box", 0x800000},
    {"MCL Select Box", 0x800000},
    {"G3D Select Box", 0x800000},
    {"MDL Curve", 0x800000},
    {"MDL Scale", 0x800000},
    {"Text Banner Background", 0xC0C0C0},
    {"Digital X", 0xC0C0C0},
    {"CIR Disabled", 0xC0C0C0},
    {"CIR Text Area Disabled", 0xC0C0C0},
    {"MC Window Background", 0xC0C0C0},
    {"MC Bar Top/Side", 0xC0C0C0},
    {"Text Disabled", 0xC0C0C0},
    {"MDL Graph Background", 0xC0C0C0},
    {"Digital R", 0x00FFFF},
    {"Digital F", 0x00FFFF},
    {"CIR Text Search", 0x00FFFF},
    {"CIR Text Area Search", 0x00FFFF},
    {"Text Search", 0x00FFFF},
    {"Digital Z", 0x808080},
    {"MC Grid", 0x808080},
    {"3D Grid", 0x808080},
    {"Dynamic AC Voltage", 0xE4E4E4},
    {"CIR Graph Paper", 0xE4E4E4},
    {"Block Select", 0x98F951},
    {"CIR Node Highlight", 0xFFFF00},
    {"Node Number", 0xFF00FF},
    {"Text Banner Text", 0x000080},
    {"Text Encrypt", 0x800080},
};

// A null name has no prefix, so the group tests built on this can be given the unnamed entry
// directly.
bool HasPrefix(const char* name, const char* prefix) {
  return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}
// The trailing space and the exception matter: "Text Banner Text" also begins with "Text " but is
// drawn on schematic pages, so it falls through to the circuit group.
bool IsTextWindowEntry(const char* n) { return HasPrefix(n, "Text ") && !HasPrefix(n, "Text Banner"); }
bool IsMonteCarloEntry(const char* n) { return HasPrefix(n, "MC ") || HasPrefix(n, "MCL "); }
bool Is3DEntry(const char* n) { return HasPrefix(n, "3D ") || HasPrefix(n, "G3D "); }
bool IsModelProgramEntry(const char* n) { return HasPrefix(n, "MDL "); }
// The circuit group is whatever the other four tests leave over, so a new name without one of
// their prefixes lands here. The null check is needed because those tests are all false for null,
// which would otherwise count the unnamed entry as a circuit entry and pass null on to a
// string_view.
bool IsCircuitEntry(const char* n) {
  return n && !IsTextWindowEntry(n) && !IsMonteCarloEntry(n) && !Is3DEntry(n) && !IsModelProgramEntry(n);
}

// The colour is assigned after SetDefault, so it holds whatever colour SetDefault leaves in the
// font.
FontDesc DefaultFontIn(ColorValue color) {
  FontDesc font;
  font.SetDefault();
  font.colour = color;
  return font;
}

// The factory colour of each entry (black when the table names none),
// matched by name when the program is compiled: every start resets all the
// entries, and a search of the table by name for each was most of the cost.
constexpr std::array<ColorValue, kNamedColorCount> kFactoryColorOfEntry = [] {
  // The braces zero every element, which makes black the result for entries without a factory row.
  std::array<ColorValue, kNamedColorCount> colors{};
  for (int i = 0; i < kNamedColorCount; ++i) {
    // Building a string_view from null is undefined and would stop this constant expression from
    // compiling.
    if (kColorNames[i] == nullptr) continue;
    for (const FactoryColor& c : kFactoryColors)
      if (std::string_view(kColorNames[i]) == c.name) {
        colors[static_cast<std::size_t>(i)] = c.color;
        break;
      }
  }
  return colors;
}();

// The entry must be a valid index with a name, because the name is turned into a string_view
// unchecked. ResetEntries meets this by calling only for entries its predicate accepted.
ColorValue FactoryColorOf(int entry) {
  // The model program's window takes the system's button face.
  if (std::string_view(kColorNames[entry]) == "MDL Window Background")
    return ProgramColor(kColorSlotButtonFace);
  // A plain array read. For example, index 10 is "Pin", whose element was filled with 0x0000FF
  // during compilation.
  return kFactoryColorOfEntry[static_cast<std::size_t>(entry)];
}

// Factory font and colour of the entries a predicate selects.
void ResetEntries(bool (*select)(const char*)) {
  // Works directly on the shared table, so entries outside the selected group keep the user's
  // settings.
  NamedColorTable& table = NamedColors();
  // The special sizes below are fractions of this height, so they follow the program's default
  // font rather than being fixed.
  const int height = ProgramDefaultFontHeight();
  for (int i = 0; i < kNamedColorCount; ++i) {
    const char* name = kColorNames[i];
    // This test also screens out the unnamed entry, as each of the predicates used here rejects
    // null. A new predicate must do the same, since the name is used as a string below.
    if (!select(name)) continue;
    FontDesc& font = table.fonts[static_cast<std::size_t>(i)];
    // Replaces the whole font, including any face or height the user chose. It has to come before
    // the special cases, which adjust single fields of the fresh font.
    font = DefaultFontIn(FactoryColorOf(i));
    const std::string_view n = name;
    // These labels get six eighths of the default height. MulDiv rounds to the nearest whole
    // number, so a height of 13 gives 78 / 8 = 9.75, stored as 10.
    if (n == "Node Number" || n == "Node Voltage" || n == "CIR Current" || n == "CIR Power")
      font.height = static_cast<std::int16_t>(MulDiv(height, 6, 8));
    if (n == "Attribute Text") {
      font.face = static_cast<std::int16_t>(FontFaceIndex("Verdana"));
      font.height = static_cast<std::int16_t>(MulDiv(height, 7, 8));
    }
    // Integer arithmetic truncates here, unlike MulDiv above: a height of 13 gives 26 / 3, stored
    // as 8.
    if (n == "Pin") font.height = static_cast<std::int16_t>(height * 2 / 3);
    if (n == "Circuit Text Area" || n == "Text Text")
      font.face = static_cast<std::int16_t>(FontFaceIndex("Courier New"));
  }
}

void SetFormat(FormatSpec& spec, const char* text) { SetFormatSpec(&spec, text); }

// Optional callback that supplies shape group names; while it is null, ResetShapeGroups yields
// "Main" alone.
std::vector<std::string> (*g_shapeGroups)() = nullptr;

}  // namespace

// The table is created on the first call and lives until the program ends, so references and
// pointers to its fonts stay usable. All callers share and change the same table.
NamedColorTable& NamedColors() {
  static NamedColorTable table;
  return table;
}

namespace {

// Each named entry of Default Properties and the page-default slot it
// gives new pages; visit(name, slot) for a colour or a font slot.
template <class Visit>
void VisitPageColourDefaults(CircuitEnvironment& env, Visit&& visit) {
  // One list serves both directions: PublishSlot writes the slots from the table and GatherSlot
  // reads them back, so a pair added here is handled both ways. The slot's type picks the
  // overload, a 32-bit slot exchanging only the colour and a FontDesc slot the complete font.
  CircuitDisplaySettings& s = env.schematicPageDefaults;
  visit("Circuit Background", s.background);
  visit("Select", s.selectColor);
  visit("Block Select", s.blockSelectColor);
  visit("Select Box", s.selectBoxColor);
  visit("CIR Node Highlight", s.highlightColor);
  visit("Component", s.componentColor);
  visit("Wire", s.wireColor);
  visit("Bus", s.busColor);
  visit("Node Number", s.nodeNumberFont);
  visit("Pin", s.pinConnectionFont);
  visit("Node Voltage", s.nodeVoltageFont);
  visit("Dynamic AC Voltage", s.dynamicACVoltageColor);
  visit("Digital Path", s.digitalPathColor);
  visit("Attribute Text", s.attributeFont);
  visit("Title Block Border", s.titleBlockBorder);
  visit("Text Banner Text", s.textBannerFont);
  visit("Text Banner Background", s.titleBlockBackground);
  visit("CIR Current", s.currentFont);
  visit("CIR Power", s.powerConditionFont);
  // The order must agree with the index of digitalColors: element 0 belongs to "Digital 0",
  // element 3 to "Digital 1" and element 5 to "Digital Z".
  const char* digital[6] = {"Digital 0", "Digital R", "Digital F", "Digital 1", "Digital X", "Digital Z"};
  for (int i = 0; i < 6; ++i) visit(digital[i], s.digitalColors[i]);
  visit("CIR Disabled", s.disabledText);
  visit("CIR Text Search", s.searchColor);
  visit("CIR Grid", s.gridColor);
  visit("CIR Graph Paper", s.graphPaper);
  visit("Anchor", s.anchorColor);
  visit("Pin Markers", s.pinMarkerColor);
  // From here the slots belong to the text pages of circuits, and further down to text documents.
  // The same members, such as background and textFont, are fed from different entries in each of
  // the three settings blocks.
  CircuitDisplaySettings& t = env.circuitTextPageDefaults;
  visit("Circuit Text Area", t.textFont);
  visit("Circuit Text Area Background", t.background);
  visit("Circuit Text Area Comment", t.commentColor);
  visit("CIR KeyWord", t.keywordColor);
  visit("CIR Error", t.errorColor);
  visit("CIR Text Area Disabled", t.disabledText);
  visit("CIR Text Area Search", t.searchColor);
  CircuitDisplaySettings& d = env.textDocumentDefaults;
  visit("Text Background", d.background);
  visit("Text Text", d.textFont);
  visit("Text Comment", d.commentColor);
  visit("Text KeyWord", d.keywordColor);
  visit("Text Error", d.errorColor);
  visit("Text Disabled", d.disabledText);
  visit("Text Search", d.searchColor);
  visit("Text Encrypt", d.encryptedColor);
}

// Returns a pointer into the shared table, or null for an unknown name. Each call searches the
// names in order, which is fine for the occasional publish or gather.
FontDesc* NamedFont(const char* name) {
  const int i = NamedColorIndex(name);
  return i < 0 ? nullptr : &NamedColors().fonts[static_cast<std::size_t>(i)];
}

// Copies from the table to a page slot. A name the table lacks still writes the slot, with black
// or a default-constructed FontDesc, so no slot keeps a stale value.
struct PublishSlot {
  void operator()(const char* name, std::uint32_t& colour) const {
    const FontDesc* f = NamedFont(name);
    colour = f ? static_cast<std::uint32_t>(f->colour) : 0;
  }
  void operator()(const char* name, FontDesc& font) const {
    const FontDesc* f = NamedFont(name);
    font = f ? *f : FontDesc{};
  }
};

// Copies from a page slot back to the table. Unlike PublishSlot, it does nothing for a name the
// table lacks.
struct GatherSlot {
  void operator()(const char* name, const std::uint32_t& colour) const {
    // A colour slot knows nothing about fonts, so only the colour member changes and the entry's
    // face and height survive.
    if (FontDesc* f = NamedFont(name)) f->colour = static_cast<ColorValue>(colour);
  }
  void operator()(const char* name, const FontDesc& font) const {
    if (FontDesc* f = NamedFont(name)) *f = font;
  }
};

}  // namespace

// Overwrites the environment's page defaults with the current table and records. Call it after
// they change and not before, or the new values stay out of the environment.
void PublishPageColourDefaults() {
  CircuitEnvironment& env = CircuitServices::Environment();
  VisitPageColourDefaults(env, PublishSlot{});
  // New documents' graphic objects start from the Graphic Objects record.
  const DefaultObjectStyle& object = Defaults().object;
  env.defaultObjectPen = object.style;
  env.defaultObjectFont = object.font;
  env.defaultObjectBorderToText = object.applyBorderToText;
  env.defaultObjectFillToText = object.applyFillToText;
  // New grid texts of schematic pages take the preferences' style.
  const GridTextStyle& g = Defaults().gridText;
  CircuitDisplaySettings& s = env.schematicPageDefaults;
  s.gridTextFont = g.font;
  s.gridTextAngle = g.angle;
  s.gridTextSnap = g.gridSnap;
  s.gridTextPinIt = g.pinIt;
  s.gridTextJustifyH = g.justifyH;
  s.gridTextJustifyV = g.justifyV;
}

// The reverse of PublishPageColourDefaults for the named entries and the grid text style. The
// default object pen, font and flags are not read back, so the object record keeps what it had,
// and so does the grid text's rtf member.
void GatherPageColourDefaults() {
  CircuitEnvironment& env = CircuitServices::Environment();
  VisitPageColourDefaults(env, GatherSlot{});
  GridTextStyle& g = Defaults().gridText;
  const CircuitDisplaySettings& s = env.schematicPageDefaults;
  g.font = s.gridTextFont;
  g.angle = s.gridTextAngle;
  g.gridSnap = s.gridTextSnap;
  g.pinIt = s.gridTextPinIt;
  g.justifyH = s.gridTextJustifyH;
  g.justifyV = s.gridTextJustifyV;
}

// Exact, case-sensitive search that returns the first match, or -1 for null or an unknown name. It
// reads kColorNames rather than the names stored in NamedColors(), so it already works before
// SetDefaultPreferences has filled those in. "Pin" gives 10 and is not confused with "Pin
// Markers".
int NamedColorIndex(const char* name) {
  for (int i = 0; i < kNamedColorCount; ++i)
    if (name && kColorNames[i] && std::strcmp(kColorNames[i], name) == 0) return i;
  return -1;
}

// Only the listed options are switched on here; the margin and Nyquist flags of the 2D plots are
// added separately by G2DDefaults::SetDefaultColors.
PlotOptionFlags::PlotOptionFlags() {
  for (int f : {kPlotXAxisGrids, kPlotYAxisGrids, kPlotMinorLogGrids, kPlotTrackerCursor, kPlotTrackerMouse,
                kPlotAlignZ, kPlotAlignCursors})
    flags[static_cast<std::size_t>(f)] = 1;
}

// Repairs values in place instead of rejecting them. A switch other than 0 or 1 becomes 0, so both
// -1 and 7 turn it off.
void ScalingOptions::Validate(ScalingOptions& options) {
  for (int i : {kSameYScales, kEnableX, kEnableY, kKeepXSame, kStaticGrids, kScalingSpare}) {
    std::int32_t& v = options.values[static_cast<std::size_t>(i)];
    if (v != 0 && v != 1) v = 0;
  }
  // Grid counts have a lower limit only: 0 or a negative count becomes 2, while 40 stays 40.
  for (int i : {kGridsX, kGridsY}) {
    std::int32_t& v = options.values[static_cast<std::size_t>(i)];
    if (v < 2) v = 2;
  }
}

// Copies both axes. Without withNumericOutput the destination keeps its own third formats, which
// are the ones the numeric output resets fill in.
void CopyAxisFormats(AxisFormats& d, const AxisFormats& s, bool withNumericOutput) {
  for (int i = 0; i < 2; ++i) {
    SetFormatSpec(&d.formats.first[i], s.formats.first[i].text);
    SetFormatSpec(&d.formats.second[i], s.formats.second[i].text);
    if (withNumericOutput) SetFormatSpec(&d.formats.third[i], s.formats.third[i].text);
    d.scaleFactor[static_cast<std::size_t>(i)] = s.scaleFactor[static_cast<std::size_t>(i)];
    d.scaleUnit[static_cast<std::size_t>(i)] = s.scaleUnit[static_cast<std::size_t>(i)];
    // An empty source text does not erase the destination's, so whatever was there before stays.
    // The scale factor and unit above are copied even when empty.
    if (!s.further[static_cast<std::size_t>(i)].empty())
      d.further[static_cast<std::size_t>(i)] = s.further[static_cast<std::size_t>(i)];
  }
}

// Swapping with a temporary gives the string's storage back at once, which clear() need not do.
// The format specs are left alone.
void FreeAxisFormatTexts(AxisFormats& formats) {
  for (auto* texts : {&formats.scaleFactor, &formats.scaleUnit, &formats.further})
    for (std::string& t : *texts) std::string().swap(t);
}

void PlotFormat::SetDefaultScaling(PlotFormat& f) {
  // The values are positional and are addressed elsewhere through index constants such as kGridsX,
  // so renumbering those constants changes what this line sets.
  f.scaling.values = {1, 1, 1, 1, 0, 5, 5, 0};
  for (int i = 0; i < 2; ++i) {
    // Only the first and second formats are set; the third ones come from the numeric output
    // resets, so a full reset needs both.
    SetFormat(f.axis.formats.first[i], "2");
    SetFormat(f.axis.formats.second[i], "3");
    f.axis.scaleFactor[static_cast<std::size_t>(i)] = "None";
    f.axis.scaleUnit[static_cast<std::size_t>(i)] = "Auto";
  }
}

// Resets fonts, colours, line styles, all curves and the tag and formula formats. Scaling, axis
// formats and option flags are untouched, so a colour reset leaves the user's scales alone.
void PlotFormat::SetDefaultColors(PlotFormat& f) {
  // Every window font goes back to its default first; the assignments that follow change single
  // members and would be lost if this loop ran after them.
  for (FontDesc& font : f.windowFonts) font.SetDefault();
  f.windowFonts[kWindowBackground].colour = 0xFFFFFF;
  f.windowFonts[kWindowText].colour = 0xFF0000;
  f.windowFonts[kWindowText].height = static_cast<std::int16_t>(PointsToFontHeight(14));
  f.windowFonts[kWindowSelect].colour = 0x0000FF;
  f.windowFonts[kWindowSelectBox].colour = 0x800000;
  f.grid = {0x808080, 1, 7};
  f.graphBackground = DefaultFontIn(0xFFFFFF);
  f.trackerFore = DefaultFontIn(0);
  f.trackerBack = 0x00FFFF;
  f.baseline = {0xFF0000, 1, 0};
  f.labelBackground = 0xFFFFFF;
  f.curveFit = {0x0000FF, 2, 1};
  static const ColorValue kCurveColors[5] = {0xFF0000, 0x0000FF, 0x008000, 0xFF00FF, 0x000000};
  for (std::size_t i = 0; i < f.curves.size(); ++i) {
    CurveStyle c;
    // Five colours repeat over the curves: curve 7 takes index 7 % 5 = 2, which is 0x008000. Line
    // and text share the colour.
    c.lineColor = c.textColor = kCurveColors[i % 5];
    c.lineWidth = 1;
    c.linePattern = 0;
    c.rainbow = 0;
    c.dataPointStyle = 3;
    // FFT windows need 0 instead, which ResetFftWindowColors writes over this value afterwards.
    c.curveKind = -1;
    f.curves[i] = c;
  }
  SetFormat(f.tagX, "3");
  SetFormat(f.tagY, "3");
  SetFormat(f.formula, "2");
}

void FreeAxisFormatTexts(PlotFormat& format) { FreeAxisFormatTexts(format.axis); }

void CopyScalingOptions(PlotFormat& d, const PlotFormat& s) { d.scaling = s.scaling; }

// Copies the grid, graph, tracker, label and fit styles with the three text formats. Curves,
// window fonts, scaling, axis formats and option flags stay as they are in the destination; some
// have copy functions of their own.
void CopyPlotStyleBlock(PlotFormat& d, const PlotFormat& s) {
  d.grid = s.grid;
  d.graphBackground = s.graphBackground;
  d.trackerFore = s.trackerFore;
  d.trackerBack = s.trackerBack;
  d.baseline = s.baseline;
  d.labelBackground = s.labelBackground;
  SetFormatSpec(&d.tagX, s.tagX.text);
  SetFormatSpec(&d.tagY, s.tagY.text);
  SetFormatSpec(&d.formula, s.formula.text);
  d.curveFit = s.curveFit;
}

void CopyWindowFonts(PlotFormat& d, const PlotFormat& s) { d.windowFonts = s.windowFonts; }
void CopyCursorStyles(CursorStyles& d, const CursorStyles& s) { d = s; }

void SetFftDefaults(FFTParameters& p) { p.Reset(); }

void CompleteFftParameters(FFTParameters& p) { p.FillMissing(); }

void G2DDefaults::SetDefaultColors(G2DDefaults& d) {
  PlotFormat::SetDefaultColors(d.format);
  // A colour reset of the 2D plots therefore also switches these four options back on, even if the
  // user had turned them off.
  for (int f : {kPlotMarginLine, kPlotMarginArrow, kPlotMarginText, kPlotNyquistText})
    d.format.options.flags[static_cast<std::size_t>(f)] = 1;
  CursorStyles& c = d.cursors;
  c.primary = 0xC0C0C0;
  c.secondary = 0x0000FF;
  c.dataLabel = DefaultFontIn(0);
  c.dataLabelBack = 0x00FFFF;
  c.marginLine = {0xFF0000, 2, 7};
  c.marginArrow = {0x0000FF, 2, 0};
  c.marginText = DefaultFontIn(0x008000);
  c.marginText.height = static_cast<std::int16_t>(PointsToFontHeight(26));
  c.marginTextBack = 0xFFFFFF;
}

// The style is rebuilt from an empty GraphicStyle first, so members not set below return to their
// constructed values rather than keeping old ones.
void ResetObjectDefaults(DefaultObjectStyle& r) {
  // A new object: width 1, no fill colour, fill pattern 10, navy lines.
  r.style = GraphicStyle();
  r.style.width = 1;
  r.style.fillColor = ColorNone;
  r.style.fillPattern = 10;
  r.style.lineColor = 0x800000;
  r.font = DefaultFontIn(0x800000);
  r.applyBorderToText = 0;
  r.applyFillToText = 0;
}

// Reads the program globals while constructing, which for the shared instance happens on the first
// call to Defaults().
DefaultRecords::DefaultRecords() : numericOutput(GetProgramGlobals().numericOutputDefaults) {}

DefaultRecords& Defaults() {
  static DefaultRecords records;
  return records;
}

// Only stores the function. The list changes at the next ResetShapeGroups, so set the source
// before SetDefaultPreferences for its groups to appear there.
void SetShapeGroupSource(std::vector<std::string> (*source)()) { g_shapeGroups = source; }

void ResetShapeGroups() {
  StringList& list = Defaults().shapeGroups;
  // Discards the old list and leaves "Main" as the first item. A source that returns "A" and "B"
  // gives "Main", "A", "B"; duplicates are not removed.
  list.items.assign(1, "Main");
  if (g_shapeGroups)
    for (const std::string& group : g_shapeGroups()) list.items.push_back(group);
}

void SetDefaultCircuitColors() { ResetEntries(IsCircuitEntry); }

// Sets the Grid Text record, which is separate from the "Grid Text" entry of the named table. New
// schematic pages see it only after PublishPageColourDefaults.
void SetDefaultGridTextStyle() {
  GridTextStyle& g = Defaults().gridText;
  g.font = DefaultFontIn(0xFF0000);
  g.font.face = static_cast<std::int16_t>(FontFaceIndex("Verdana"));
  g.font.height = static_cast<std::int16_t>(MulDiv(ProgramDefaultFontHeight(), 7, 8));
  g.rtf = 0;
  g.angle = 0;
  g.gridSnap = 1;
  g.pinIt = 0;
  g.justifyH = 2;
  g.justifyV = 2;
}

void ResetTextWindowColors() { ResetEntries(IsTextWindowEntry); }
void ResetG2DColors() { G2DDefaults::SetDefaultColors(Defaults().g2d); }
void ResetPerformanceColors() { PlotFormat::SetDefaultColors(Defaults().performance); }
void ResetFftWindowColors() {
  PlotFormat::SetDefaultColors(Defaults().fftWindow.format);
  // Must follow SetDefaultColors, which gives every curve the kind -1.
  for (CurveStyle& c : Defaults().fftWindow.format.curves) c.curveKind = 0;
}

// Also resets the operating point format, which shares this reset with the 2D plots. The
// performance and FFT versions below touch only their own window's record and use a different
// factory format.
void ResetG2DNumericOutput() {
  DefaultRecords& d = Defaults();
  ResetNumericOutputOptions(d.numericOutput[kNumOut2D]);
  SetFormat(d.operatingPoint, kFactoryOperatingPointFormat);
  SetFormat(d.g2d.format.axis.formats.third[0], kFactoryNumOutFormat2D);
  SetFormat(d.g2d.format.axis.formats.third[1], kFactoryNumOutFormat2D);
}
void ResetPerformanceNumericOutput() {
  DefaultRecords& d = Defaults();
  ResetNumericOutputOptions(d.numericOutput[kNumOutPerformance]);
  SetFormat(d.performance.axis.formats.third[0], kFactoryNumOutFormat);
  SetFormat(d.performance.axis.formats.third[1], kFactoryNumOutFormat);
}
void ResetFftNumericOutput() {
  DefaultRecords& d = Defaults();
  ResetNumericOutputOptions(d.numericOutput[kNumOutFft]);
  SetFormat(d.fftWindow.format.axis.formats.third[0], kFactoryNumOutFormat);
  SetFormat(d.fftWindow.format.axis.formats.third[1], kFactoryNumOutFormat);
}

void ResetG3DColors() {
  ResetEntries(Is3DEntry);
  Defaults().g3dPatchColor = 1;
}

void ResetG3DFormats() {
  DefaultRecords& d = Defaults();
  for (FormatSpec& f : d.g3dScale) SetFormat(f, "2");
  for (FormatSpec& f : d.g3dValue) SetFormat(f, "3");
  d.g3dSlopeMode = 0;
}

void ResetMonteCarloColors() { ResetEntries(IsMonteCarloEntry); }
void ResetModelProgramColors() { ResetEntries(IsModelProgramEntry); }
void ResetModelProgramFormats() {
  DefaultRecords& d = Defaults();
  SetFormat(d.mdlScaleX, "2");
  SetFormat(d.mdlScaleY, "2");
  SetFormat(d.mdlParam, "3");
}

// Asks the run host for the processor count, so the defaults depend on the machine the program
// runs on.
void SetThreadDefaults() { SetDefaultThreadCounts(ThreadSettings(), GetRunHost().ProcessorCount()); }

// Hands new plot rows their curve styles, slope mode and the first two axis formats. The third
// formats are not copied, so the rows keep their own.
void PublishPlotRowDefaults() {
  const DefaultRecords& d = Defaults();
  PrefPlotDefaults& rows = GetProgramGlobals().prefAnalysisDefaults.plot;
  rows.curves = d.g2d.format.curves;
  rows.slopeCalculation = d.g2dSlopeMode;
  for (int axis = 0; axis < 2; ++axis) {
    rows.formats.first[axis] = d.g2d.format.axis.formats.first[axis];
    rows.formats.second[axis] = d.g2d.format.axis.formats.second[axis];
  }
  // The performance plots' and FFT windows' rows take theirs.
  GetProgramGlobals().prefPlotDefaults[0].curves = d.performance.curves;
  GetProgramGlobals().prefPlotDefaults[1].curves = d.fftWindow.format.curves;
}

void PublishFftDefaults() {
  const DefaultRecords& d = Defaults();
  ProgramGlobals& globals = GetProgramGlobals();
  // Each record keeps its kind.
  const auto publish = [](FFTParameters& to, const FFTParameters& from) {
    // Saved before the copy and written back after it, so the target's value survives whatever
    // CopyFrom does: a target holding 2 still holds 2 when the source holds 0.
    const std::int32_t kind = to.value;
    to.CopyFrom(from);
    to.value = kind;
  };
  publish(globals.prefAnalysisDefaults.fft, d.g2d.fft);
  publish(globals.prefPlotFft, d.fftWindow.fft);
}

// The full factory reset, which discards the user's values in all the groups it covers. The order
// matters in several places: broad resets come before the narrower ones that refine them, and each
// publish call comes after the resets it copies from.
void SetDefaultPreferences() {
  DefaultRecords& d = Defaults();
  // Every key of the section takes its default: a refused settings file
  // must not decide the update server, the update key or the update check.
  MainWindowSettings() = MainWindowPreferences{};
  // Replaces the complete flag set, so it has to precede G2DDefaults::SetDefaultColors, which
  // switches further flags on.
  d.g2d.format.options = PlotOptionFlags{};
  ShowBinningSetting() = 0;
  SetDefaultSpiceType(kSpiceTypeNotStated);
  SetCustomColors({});
  Settings().englishShortcutKeys = false;
  Settings().statusBarShown = true;
  ResetRainbowColors();
  d.g2dSlopeMode = 0;
  SetFormat(d.optimize, "6");
  SetFormat(d.watch, "3");
  // Scaling is set for all three plot formats before their numeric output resets; the two write
  // different axis formats and together cover all three kinds.
  PlotFormat::SetDefaultScaling(d.g2d.format);
  PlotFormat::SetDefaultScaling(d.performance);
  ResetG3DFormats();
  PlotFormat::SetDefaultScaling(d.fftWindow.format);
  ResetG2DNumericOutput();
  ResetPerformanceNumericOutput();
  ResetFftNumericOutput();
  ResetModelProgramFormats();
  SetFftDefaults(d.fftWindow.fft);
  SetFftDefaults(d.g2d.fft);
  SetFormat(d.calculator, "3e");
  // Gives every entry a plain black font, including the unnamed one and "Status Bar Text". The
  // group resets below then overwrite their own entries, so running this later would wipe the
  // factory colours.
  for (FontDesc& font : NamedColors().fonts) font = DefaultFontIn(0);
  for (FormatSpec* f : {&d.nodeVoltage, &d.pathDelay, &d.warning, &d.gridTextFormula}) SetFormat(*f, "3");
  d.calcRms = d.calcAvg = d.calcPeak = 0;
  d.calcVoltage = 1;
  d.measureMode = 0;
  d.userGrid = 10;
  d.graphPaper = 6;
  ResetShapeGroups();
  ResetObjectDefaults(d.object);
  SetDefaultCircuitColors();
  SetDefaultGridTextStyle();
  ResetMonteCarloColors();
  G2DDefaults::SetDefaultColors(d.g2d);
  ResetG3DColors();
  PlotFormat::SetDefaultColors(d.performance);
  ResetFftWindowColors();
  ResetTextWindowColors();
  // Placed after the circuit, grid text, object and text window resets because it copies their
  // results. The model program colours have no page slot, so they may be reset afterwards.
  PublishPageColourDefaults();
  ResetModelProgramColors();
  ResetPreferenceOptions(kPrefAllGroups);
  ResetSliderDefaults();
  SetThreadDefaults();
  for (int i = 0; i < kNamedColorCount; ++i)
    NamedColors().names[static_cast<std::size_t>(i)] = kColorNames[i];
  // Last, because these two copy the curves, formats and FFT parameters that the steps above have
  // just set.
  PublishPlotRowDefaults();
  PublishFftDefaults();
}

}  // namespace orvx
