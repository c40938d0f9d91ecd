#include "catalog/program_globals.h"

#include <strings.h>

#include <cmath>

#include "core/profile/font_faces.h"

namespace orvx {

// Sections as the lists' owners store them: the two lists that share the
// prefix "REPLACETEXT_" live in different sections.
const RecentListDefinition kRecentListDefinitions[kRecentListCount] = {
    {"SEARCHTEXT_", nullptr, 10, "Last Used Text Area Search Text", false},
    {"REPLACETEXT_", nullptr, 10, "Last Used Text Area Replace Text", false},
    {"COMPONENT_", nullptr, 10, "Last Used Components", false},
    {"REPLACETEXT_", nullptr, 10, "Last Used Schematic Replace Text", false},
    {"SEARCH_", "TYPE_", 10, "Last Used Schematic Search Text", false},
    {"Paths_", nullptr, 50, "FindInFile", true},
    {"Text_", nullptr, 50, "FindInFile", true},
    {"Types_", nullptr, 50, "FindInFile", true},
    {"FILE_", nullptr, 30, "Last Loaded Files", false},
};

const ProgramConstants& GetProgramConstants() {
  static const ProgramConstants constants = [] {
    ProgramConstants c{};
    c.sqrt2 = std::sqrt(2.0);
    c.e = std::exp(1.0);
    // 1.0359431399069999e-10 F/m in F/cm.
    c.siliconPermittivity = 1.0359431399069999e-10 * 0.01;
    c.steppingStep = (15 - 5) * 0.001;
    // |log10(0.5) x 20 x 0.5| rounds one unit in the last place higher in
    // double arithmetic than the value the program has always used; the
    // stored value is kept so filter designs come out as before.
    c.halfPowerDecibels = 3.0102999566398116;
    return c;
  }();
  return constants;
}

ProgramGlobals::ProgramGlobals()
    : sourceNames(GetSourceNameTable()),
      openDocuments(GetOpenDocumentList()),
      sidePanels{{
          {2041, "Browse", 1, "CBrowsePanel", nullptr},
          {2051, "Search", 2, "CSearchPanel", nullptr},
          {2045, "Favorites", 16, "CFavoritesPanel", nullptr},
          {2039, "Model", 4, "CMDLPanel", nullptr},
      }},
      commandBuilders{{
          {24410, "CBuildMeasureDlg", 23},
          {24470, "CBuildWarningDlg", 28},
          {24480, "CBuildDefineDlg", 3},
          {24490, "CBuildHelpDlg", 19},
          {24500, "CBuildParametersDlg", 2},
      }},
      // The title-block extension is never the shape extension; the shape
      // extension always is.
      titleBlockShapes(strcasecmp("tbk", "shp") == 0),
      shapeLibraryShapes(strcasecmp("shp", "shp") == 0) {
  InitPlacements();
  for (const RecentListDefinition& d : kRecentListDefinitions)
    recentLists_.push_back(
        std::make_unique<CRecentList>(d.capacity, d.keyPrefix, kRecentListMaximum, d.companionPrefix, 0));
  for (CNodeList& list : clipboardLists) list.Init();
  defaultFont.SetDefault();
  InitTextStyle(&defaultTextStyle);
}

ProgramGlobals& GetProgramGlobals() {
  static ProgramGlobals globals;
  return globals;
}

}  // namespace orvx
