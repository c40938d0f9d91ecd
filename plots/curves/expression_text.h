// The texts of curve expressions as the curve set-up handles them: the
// comment after a ';' cut off, blanks squeezed out for compiling, two texts
// compared as the same curve, and the small texts of plot rows (plot
// numbers, automatic ranges).
#pragma once

#include <string>
#include <string_view>

namespace orvx {

// Cuts the text at its first ';' outside double quotes (a ';' first leaves
// it empty), then trims white space at both ends.
void StripExpressionComment(std::string& text);

// Upper-cases the ASCII letters outside double quotes and removes every
// space except those inside double quotes and those between two name
// characters (letters, digits, '_'). Quoted texts (file names) keep their
// case: distinct files may differ only in case.
void SqueezeExpressionText(std::string& text);

// Compares two expression texts as the same curve: case ignored; when the
// parts before the first ';' outside quotes differ in length, only the
// first max(length a, length b) characters count. Negative, 0 or positive.
int CompareExpressionText(std::string_view a, std::string_view b);

// A plot-number text starting with the digit 0 gets a blank for that digit
// ("0" becomes " ", "05" becomes " 5"): such a row is not plotted.
void BlankLeadingZero(char* plotNumber);

// The range texts "Auto" and "AutoAlways", in any case.
bool IsAutomaticRangeText(std::string_view text);

}  // namespace orvx
