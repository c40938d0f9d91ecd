// Localize: the model statements, subcircuit definitions and macro circuits
// a circuit takes from libraries and files are copied into the circuit, so
// that it runs on its own. The circuit is generated first, so every part's
// model, subcircuit and macro is found by the normal search; then each one
// whose source is not the circuit's own file is copied.
#pragma once

#include <functional>
#include <vector>

#include "engine/spice_edits/model_insertion.h"

namespace orvx {

class CThread;
struct DrawingItem;

inline constexpr const char* kLocalizeUndoLabel = "Localize";
inline constexpr const char* kSubcktFileComment = "***  From file %s";
// Selected parts in more than one section.
inline constexpr int kMsgLocalizeSections = 16609;
// Generation flags of the two passes; the replace mode adds 16 (macros and
// subcircuits then come from their files, not from copies in the circuit).
inline constexpr int kLocalizeSectionFlags = 13;
inline constexpr int kLocalizeMacroFlags = 4;
inline constexpr int kLocalizeReplaceFlag = 16;

// The options dialog (template 16600): shown with the stored options; false
// when it is not confirmed. The headless default confirms them as they are.
using LocalizeDialog = std::function<bool(CThread& context, LocalizeOptions& options, bool haveSelection,
                                          bool& selectedOnly)>;
LocalizeDialog SetLocalizeDialog(LocalizeDialog dialog);

// LocalizeMacro: the macro circuit a part's instance expands becomes
// sections of the circuit (its main section named after the macro file's
// title, the part's FILE naming it); an existing section is refilled only
// with replace and when this run has not filled it yet. Whether it copied.
// The sections filled this run are noted in `copied`.
bool LocalizeMacro(CThread& context, DrawingItem& part, bool replace, std::vector<int>& copied);

// CThread::Localize. noDialog: every kind is copied, existing copies kept,
// no selection (a tool making a self-contained copy of a file). withUndo
// records the undo step "Localize". 0, or the generation's error.
int Localize(CThread& context, bool noDialog, bool withUndo);

}  // namespace orvx
