// Output variables of .PRINT and .PLOT statements read from the statement's
// fields: the text as written and the text in the program's own form.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvx {

class CThread;
class TokenLine;

// True when the text begins with a run of digits, "+", "-" and "." that
// holds at least one digit.
bool StartsWithNumber(std::string_view text);

// Turns one field of an output variable into the program's own form; the
// default keeps it.
using OutputFieldTranslator = std::function<std::string(CThread&, std::string_view field)>;
void SetOutputFieldTranslator(OutputFieldTranslator translator);

// ReadOutputVariable: one variable from field `first`; the index of the
// field after it.
int ReadOutputVariable(CThread& context, const TokenLine& tokens, std::string& translated,
                       std::string* written, int first);

}  // namespace orvx
