// The 2D plot defaults as the plot property sheet's pages use them: the
// display switches of the user's 2D plot defaults, read and stored for the
// scope page's Defaults and Set As Default buttons and its page in the
// preferences.
#pragma once

namespace orvx {

class CPropertySheet2;

// Registers the user's defaults with the plot sheet's pages.
void InstallPlotSheetDefaults();
// The preferences' page of the 2D plot display switches (the scope page
// without a document).
void AddPlotDefaultsPages(CPropertySheet2& sheet);

}  // namespace orvx
