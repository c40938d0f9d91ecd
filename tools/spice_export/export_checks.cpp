/*
 * Answers the export command's questions from the arguments given: which path to propose, whether
 * a target or subcircuit name is acceptable, which dialog controls apply and how a pin list
 * splits. The functions keep no state and report nothing themselves; OnFileCirToSpice takes the
 * proposal, lets the dialog change it and then checks the result.
 */
#include "tools/spice_export/export_checks.h"

#include <algorithm>
#include <cctype>

#include "core/folders/folders.h"

namespace orvx {

std::string ProposedExportPath(const std::string& documentPath, const std::string& lastExportPath) {
  if (!lastExportPath.empty()) return lastExportPath;
  std::string path = documentPath;
  SetFileExtension(path, "CKT");
  return path;
}

int CheckSpiceExportTarget(const std::string& target, const std::string& documentPath, bool openAsNonText) {
  // The length test must come first: std::equal reads documentPath as far as target is long.
  const bool same =
      target.size() == documentPath.size() &&
      std::equal(target.begin(), target.end(), documentPath.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      });
  if (same) return 13510;
  if (openAsNonText) return 12530;
  return 0;
}

SubcktNameCheck CheckSubcktName(const std::string& name, bool definitionExists, bool placedInOpenSchematic) {
  // A name of blanks alone counts as missing, like an empty one.
  if (name.find_first_not_of(' ') == std::string::npos) return SubcktNameCheck::kMissingName;
  if (!definitionExists) return SubcktNameCheck::kAccept;
  return placedInOpenSchematic ? SubcktNameCheck::kPlacedInCircuit : SubcktNameCheck::kAskToReplace;
}

SpiceExportControlStates SpiceExportControlsFor(bool makeSubckt) {
  SpiceExportControlStates s;
  s.analyses = s.options = !makeSubckt;
  s.addToNomLib = s.subcktName = s.pinList = makeSubckt;
  return s;
}

std::string SpiceExportFileNameFor(bool makeSubckt, const std::string& currentPath,
                                   const std::string& proposedPath) {
  if (!makeSubckt) return proposedPath;
  std::string name = GetFileTitle(currentPath);
  if (name.empty()) return name;
  return name + ".LIB";
}

std::vector<std::string> SplitPinNames(const std::string& pinList) {
  std::vector<std::string> names;
  std::string current;
  // The added blank ends the last name, so "IN, OUT" gives IN and OUT; the empty piece between
  // comma and blank is dropped.
  for (char c : pinList + " ") {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  return names;
}

}  // namespace orvx
