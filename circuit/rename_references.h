// References to names in the texts of a circuit: when a part or a defined
// name gets a new name, the texts that refer to it are rewritten. A name is
// replaced only where it stands as a whole name, and only in the texts that
// refer to names: command lines of text pages and command grid texts
// (.DEFINE, .IC, .NODESET, .PARAM, .WARNING) and the attributes of parts,
// never a part's own name.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvx {

class CCirThread;

// Replaces every whole-name occurrence of `old` (case ignored) by `renamed`.
// A name is whole when it starts the text or follows a delimiter, is not
// preceded by a full stop and is followed by a delimiter or the end. With a
// shadow (a copy of the text), spans already replaced are blanked in it and
// never replaced again, so pairs applied in turn can swap names. With
// `comments`, ";" comments, "*" comment lines and "+" continuation marks are
// passed over. Nothing happens for an empty old name or when both are equal.
void ReplaceNameInText(std::string* text, std::string* shadow, const char* old, const char* renamed,
                       bool comments);

// Whether a text begins with .DEFINE, .IC, .NODESET, .PARAM or .WARNING
// (case ignored) followed by a separator.
bool IsRenameCommandText(const char* text);

// The rename passes of one section of the top-level circuit (-1 all
// sections) for one explicit pair of names: every attribute but PART of the
// parts that take part, the command grid texts, and the command lines of the
// Text pages. The text-page pass returns 0, or 15002 when a page could not
// be rewritten (that page is left as it was).
void RenameRefsInComponentAttributes(CCirThread& circuit, int section, const char* old, const char* renamed);
void RenameRefsInGridTexts(CCirThread& circuit, int section, const char* old, const char* renamed);
int RenameRefsInTextPages(CCirThread& circuit, int section, const char* old, const char* renamed);

// Pairs of (old, new) names applied to one text in turn through a shadow,
// so that a name one pair produced is never replaced by a later pair (R1 to
// R2 and R2 to R1 swap). Pairs whose old name does not begin with a name
// start character, or whose new name is empty, are passed over. True when
// the text changed.
using NamePairs = std::vector<std::pair<std::string, std::string>>;
bool ApplyNameMap(std::string* text, const NamePairs& pairs, bool comments);

// The passes over several pairs at once: the expressions of the parts that
// take part (their value, FREQ, LAPLACE and INDUCTORS attributes), the
// command grid texts and the command lines of the Text pages of a section
// (-1 all). The text-page pass returns 0 or 15002 as above.
void RenameRefsInComponentAttributes(CCirThread& circuit, int section, const NamePairs& pairs);
void RenameRefsInGridTexts(CCirThread& circuit, int section, const NamePairs& pairs);
int RenameRefsInTextPages(CCirThread& circuit, int section, const NamePairs& pairs);

// A part takes part in renaming: a top-level component of a type with a
// node array (not blank), switched on, on an existing schematic page of the
// section (-1 any).
bool TakesPartInRename(const CCirThread& circuit, const struct DrawingItem* item, int section);

}  // namespace orvx
