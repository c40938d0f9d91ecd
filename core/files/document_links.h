// The links of schematic items: the web search address of a part (its
// name inserted into the search pattern of the settings) and the target a
// link text names (a web address, or a document of the document folders),
// with the check that keeps a link from starting a program.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

// Percent-encodes everything but the unreserved characters (letters,
// digits, "-", ".", "_", "~"): "%" -> "%25", "+" -> "%2B", "," -> "%2C",
// " " -> "%20" and any other reserved or non-ASCII byte likewise.
std::string EscapeUrlText(std::string_view text);
// The search address of a name: the pattern's first "%s" replaced by the
// encoded name ("%%" is one "%"; a pattern from the settings is never a
// format, so a second "%s" or a "%n" stays text); in the pattern's own
// text "%", "+", "," and " " are escaped as "%25", "%2B", "%2C", "%20".
std::string BuildWebSearchUrl(std::string_view pattern, std::string_view name);

// True for a text that names a web address ("http:", "https:", "www.",
// any case).
bool IsWebAddress(std::string_view text);
// The link of a text: trimmed (at most 260 characters); a web address as it
// stands, otherwise the file found in the document folders (the name as
// given when none is found).
std::string ResolveLinkTarget(std::string_view text);
// Whether a resolved link may be handed to the desktop opener: web
// addresses, and local files that are documents, never programs or
// scripts (an executable file, or one whose extension runs code). reason
// receives why not.
bool LinkMayBeOpened(const std::string& link, std::string* reason = nullptr);

}  // namespace orvx
