// Appending a line of the program's own text (".IC" lines, options, results
// written back) at the end of a circuit's text page: the line starts on a
// line of its own, and the user's selection and the page's protection stay
// as they were.
#pragma once

#include <string_view>

namespace orvx {

class CThread;

// CCirThread::AppendTextLine: the text becomes a new last line of the page
// of the section (a CR LF ends it; lone line breaks inside it become CR LF).
// With keepGrouped the document's grouped-edit flag is set meanwhile, so the
// edit joins the undo step the caller recorded. The index of the line the
// text went to; -1 for a page without an editor.
int AppendTextLine(CThread& context, int section, int page, std::string_view text, bool keepGrouped);

}  // namespace orvx
