// .MODEL statements written from values: the one formatter that turns a
// model type and its value slots into a statement with the parameters that
// matter, wrapped to a line width; the text of a named model of a section;
// the regeneration of an entry's statement and of a .MODEL line for export.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/context/run_messages.h"

namespace orvx {

class CThread;
struct GridTextItem;

// Flags of FormatModelStatement.
inline constexpr int kModelTextPlusBreak = 0x02;  // continuation lines begin with "+ "
inline constexpr int kModelTextSelected = 0x04;   // only parameters whose selection byte is set
inline constexpr int kModelTextIgnoreAll = 0x08;  // writeAll is ignored
inline constexpr int kModelTextListOnly = 0x10;   // no header and no closing parenthesis
inline constexpr int kModelTextOneLine = 0x20;    // no wrapping

inline constexpr std::size_t kModelTextCapacity = 200;
inline constexpr std::size_t kModelTextItemMax = 384;

// The statement of a model. values holds one slot per parameter (a text
// parameter's slot points at its text); texts, when not empty, the texts as
// typed ("undefined" for not given); selection, when not empty, one byte per
// parameter. Empty on running out of memory (reported, 15002).
std::string FormatModelStatement(int modelType, int lineWidth, int flags, std::span<const double> values,
                                 std::string_view modelName, bool writeAll,
                                 std::span<const std::uint8_t> selection, std::span<const std::string> texts);

// The program settings the writer reads.
int& SortModelParametersSetting();
// Whether the model library grids show the binning parameters of the BSIM3
// and BSIM4 types (the "Show Binning" setting).
int& ShowBinningSetting();
int& ModelTextWidth();

// Where FormatModelText found its model.
struct ModelTextSource {
  std::string fileName;
  std::string comment;
  int isProtected = 0;
  int index = -1;
};
// The statement of the named model of the current section: its own text, or
// a statement of the type's defaults when there is none. A protected model
// gives no text (isProtected set).
std::string FormatModelText(CThread& context, int scope, int modelType, std::string_view modelName,
                            bool continuation, std::span<const std::string> texts, ModelTextSource* source);

// Rebuilds an entry's statement from its bound values (AKO models keep
// theirs) into the entry's statement text. The binding's result or 15002.
int RegenerateModelText(CThread& context, int modelIndex, int flags);

// Replaces a .MODEL line by the regenerated statement of the model it names
// (export); lines of AKO models and of unknown types stay. 0 or a result.
int NormalizeModelLine(CThread& context, const SourcePos& place, std::string& line);

// Rebuilds an entry's parameter text with every parameter of its type (the
// given ones as typed, the others with their values), formatted with the
// flags (kModelTextListOnly | kModelTextOneLine for a bare list). AKO models
// keep theirs. 0, the binding's result, or 15002.
int BuildFullModelText(CThread& context, int modelIndex, int flags);

// Replaces a .MODEL line by the full statement of the model it names (every
// parameter) and a line end; lines of AKO models, of unknown types and of
// models the section does not have stay. 0 or a result code.
int ExpandModelStatement(CThread& context, const SourcePos& place, std::string& line);

// What model text asks of higher layers: the window layer redraws a grid
// text whose text changed and shows the page that holds a statement; the
// SPICE translators put a model's own parameter text into the context's
// dialect. Headless: nothing redrawn or shown, the text as it stands.
struct ModelTextHooks {
  std::function<void(CThread&, GridTextItem*)> redrawText;
  std::function<void(CThread&, int section, int page)> showPage;
  std::function<std::string(CThread&, std::string_view parameterText)> dialectText;
};
// Installs the hooks; returns the previous ones.
ModelTextHooks SetModelTextHooks(ModelTextHooks hooks);
// The hooks installed now.
const ModelTextHooks& CurrentModelTextHooks();
// The program setting "Show Model Page".
int& ShowModelPageSetting();

// Writes the statement of entry nameIndex (its own text, or the defaults)
// over the statement of entry targetIndex: in a text page the statement's
// lines (with their "+" continuations) are replaced, the new text selected
// when select is set, and the lines of the model statements after it
// shifted; a part's text gets the statement with plain line breaks for its
// "+" continuations, a grid text shown in a page the statement as it is.
// quiet keeps the window from being redrawn; with highlight a schematic
// shows the statement's page ("Show Model Page"). 0, 15055 when the target
// stands nowhere writable, 15002.
int WriteModelText(CThread& context, int scope, int modelType, int targetIndex, int nameIndex, bool select,
                   bool quiet, bool highlight);

// Lines of a page's text (CR LF or LF): the offset where a line (0-based)
// starts, npos past the end; and the end of the statement that starts at
// `start` (before its last line break, "+" continuation lines included),
// with the number of lines it spans.
std::size_t LineStart(std::string_view text, int line);
std::size_t StatementEnd(std::string_view text, std::size_t start, int* lines);

// The grid text a place names: the text itself, or the one whose own place
// (a text bound to a part or a page object) is that place; null when none.
GridTextItem* GridTextOfPlace(CThread& context, const SourcePos& place);

}  // namespace orvx
