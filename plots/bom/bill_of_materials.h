// The bill of materials of a circuit: its listed parts (one row per part or
// per group of equal parts) with the columns, formats, order, sorting and
// delimiter of the circuit's BomSettings, written as a delimited text file
// (opened in a text window) or into a worksheet of a workbook.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "circuit/bom_settings.h"

namespace orvx {

class CThread;
struct ComponentItem;

// What the list keeps of each listed part while it exists.
struct BomPartRecord {
  double unitCost = 0;
  double unitPower = 0;
  std::string value;
  // The sort key of the last build: the count of equal parts, or the sum of
  // their power or cost.
  double sortKey = 0;
};

// The dialog's part list: collected once, again when it is marked not valid
// (expansion changed).
struct BomPartList {
  std::vector<ComponentItem*> parts;
  std::map<const ComponentItem*, BomPartRecord> records;
  bool valid = false;
  bool generated = false;
  // The circuit's file (its name is the second title line).
  std::string circuitPath;
  // The file written (the circuit's name with the extension "bom" at first).
  std::string outputPath;
  // The file the list's text window shows; empty when none is open.
  std::string textWindowPath;
};

// What the list asks of the program around it.
struct BomBuildHooks {
  // Generates the circuit's active section (expand: macros and subcircuits
  // listed by their insides); 0, or the code of a failure it reported.
  std::function<int(CThread& context, bool expand)> generate;
  // Releases what the last generation made.
  std::function<void(CThread& context)> resetGenerated;
  // The user and company names the title lines show.
  std::function<void(std::string& user, std::string& company)> names;
  // Closes the list's text window (list.textWindowPath names its file),
  // when it shows another file than the one to write.
  std::function<void(const std::string& path)> closeTextWindow;
  // Opens the written file in a text window, or reads it anew into the
  // window that shows it (hadWindow: the list had one).
  std::function<void(const std::string& path, bool hadWindow)> openTextWindow;
  // The wait cursor on or off.
  std::function<void(bool on)> waitCursor;
};

// Builds and writes the list (into settings.workbook when one is set, else
// into list.outputPath); 0, 1 when nothing was written because no part is
// listed, or the code of a failure already reported (generation, "PE" for
// a file that cannot be written).
int BuildBillOfMaterials(CThread& context, BomSettings& settings, BomPartList& list,
                         const BomBuildHooks& hooks);

// Collects the listed parts (generating the circuit again when the list is
// not valid) and their cost, power and value texts: 0, 1 when no part is
// listed, or the generation's code.
int CollectBomParts(CThread& context, BomSettings& settings, BomPartList& list, const BomBuildHooks& hooks);
// 1 when b belongs in the row of a.
int BomPartsMatch(const BomSettings& settings, CThread& context, BomPartList& list, const ComponentItem* a,
                  const ComponentItem* b);
// The attribute that gives a part's value text.
std::uint64_t BomValueAttribute(const ComponentItem* part);
// One cell of the text output: the column's text cell, then the delimiter.
void WriteBomTextCell(const BomSettings& settings, std::string& out, int column, const std::string& text);
void WriteBomNumberCell(const BomSettings& settings, std::string& out, int column, double value);
// The natural width of a user column showing the attribute: the longest of
// the name and its values over the listed parts, at most 30.
int BomUserColumnWidth(const BomPartList& list, const std::string& attribute);
// The workbook alignment of a column.
int BomExcelAlignment(const BomSettings& settings, int column);
// The text of a part's attribute of that name ("Component Memo": the
// definition's memo when the part carries no attribute of that name).
std::string BomAttributeText(const ComponentItem* part, const std::string& name);
// The default output file: the circuit's path with the extension "bom".
std::string DefaultBomPath(const std::string& circuitPath);
// Drops the part records and the list.
void FreeBomPartRecords(BomPartList& list);

}  // namespace orvx
