// The program's one version: the title, "--version", the settings and
// circuit files, the usage file, the language catalogues' check and the
// update test all read it from here, so they cannot disagree.
#pragma once

namespace orvx {

inline constexpr char kProgramVersion[] = "11.2.0.3";

}  // namespace orvx
