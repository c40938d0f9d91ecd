// Writing values found by the tools (optimizer, sliders, standard-value
// fitting, tolerances, Monte Carlo cases, the model program) back into the
// circuit's own text: a .define/.param value, a part's value or one item of
// it, or a .MODEL parameter (in place, or in a copy under a new name when
// other parts share the model). Edits go through the page editors and the
// attribute store as a user's edit would.
#pragma once

#include <string>
#include <string_view>

#include "engine/analysis/value_change_list.h"

namespace orvx {

class CCTDoc;
class CThread;

// The warning for a target inside a macro whose text other instances share.
inline constexpr const char* kBackAnnotateScopeWarning =
    "Warning...Can not update the values for %s.  If the subcircuit/macro is not local or there is more than one "
    "instance being used in the circuit, the values can not be updated.";
// The name of a shared model's changed copy.
inline constexpr const char* kOptimizedModelName = "%s_OPT%d";

// CThread::BackAnnotate on the document's first context: every enabled
// change that resolves is written; problems are warnings, never returned.
// The changes' targets are left in their normal form ("RES RMOD(R)").
void BackAnnotate(CCTDoc* document, ValueChangeList& list);
void BackAnnotate(CThread& context, ValueChangeList& list);

// A macro instance whose macro comes from the circuit's own file and that
// no other instance expands.
int IsLocalInstance(CThread& context, int instance);

// The initial-condition element a name stands for on a part of the
// component definition; -1 when none.
int IcIndexOf(int definition, std::string_view name);

// The value-text edits, on a text and exposed for their rules:
// the item NAME=value replaced or appended ("area" also takes a first
// positional field); element k of the comma list of an item; the LOT
// tolerance item removed.
void SetValueItem(std::string& text, std::string_view name, std::string_view value);
void SetValueListItem(std::string& text, std::string_view name, int element, std::string_view value);
void RemoveLotItem(std::string& text);

// The text of one parameter of a .MODEL parameter text: its value and the
// LOT and DEV items after it ("1K LOT=10%"); empty when it is not there.
std::string ModelParameterText(const std::string& parameters, std::string_view name);

}  // namespace orvx
