// Run-time warning conditions of a circuit (".WARNING" statements): an
// optional analysis keyword, an optional quoted name, a quoted message, a
// condition and an optional value expression after a comma. Generation reads
// the statements into the context's records and compiles them after the
// circuit is expanded; a condition that names parts by a pattern ending in
// "@" becomes one warning per matching part. Testing the conditions at the
// run's points and listing those that fire come with the run side.
#pragma once

#include <string>
#include <string_view>

#include "engine/context/run_messages.h"

namespace orvx {

class CThread;

inline constexpr int kMsgWarningWithoutCondition = 10410;
inline constexpr int kMsgWarningQuotes = 15048;

// CThread::ParseWarningCommand: one ".WARNING" line read at the place. 0,
// 15002, or 15055 after a report (15048 a text without its quotes, 10410 no
// condition). A statement for another analysis than the one running is
// passed over.
int ParseWarningCommand(CThread& context, std::string_view line, const SourcePos& place);

// CThread::ExpandWarningPatterns (the .WARNING compile of the generation):
// every condition, with the definitions of its scope expanded, and every
// value expression compiled; a part pattern in a condition gives one warning
// per matching part. A failure ends the pass unless the error window
// collects the errors (out of memory always ends it). 0 or a code.
int ExpandWarningPatterns(CThread& context);

// CThread::FreeWarningConditions: the context's records, texts and compiled
// expressions.
void FreeWarningConditions(CThread& context);

// 0 when the name matches the pattern: letters compare without regard to
// case up to the pattern's first "@" (which matches any rest, also none) or
// its end.
int MatchesPartPattern(std::string_view pattern, std::string_view name);
// Every occurrence of `find` (without regard to case) replaced.
void ReplaceAllNoCase(std::string& text, std::string_view find, std::string_view replacement);

// Registers the reader, the compile pass and the freeing with generation.
void InstallWarningConditions();

}  // namespace orvx
