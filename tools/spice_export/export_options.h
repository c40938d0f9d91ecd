// The option record of the SPICE export: which analyses and sections are
// written, the target dialect, and the run fields of one export. One record
// serves the whole program; it is kept in the "ToSpice" settings section.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CProfileFile;
struct ComponentDef;

// The component library that receives the components of exported subcircuits.
inline constexpr const char* kSubcktLibraryFile = "Subckt.cmp";

struct SpiceExportOptions {
  std::int32_t Transient = 1;
  std::int32_t AC = 0;
  std::int32_t DC = 0;
  std::int32_t TF = 0;
  std::int32_t SpiceType = 19602;  // PSPICE
  std::int32_t Report = 0;
  std::int32_t Options = 0;
  std::int32_t ExpandSubckt = 1;
  std::int32_t MakeSubckt = 0;
  std::int32_t AddToNomLib = 0;
  std::int32_t FullModelStatements = 0;
  // Run fields, never stored.
  std::string sourcePath;
  std::string outputPath;
  std::string subcktName;
  std::string pinList;
  ComponentDef* foundComponent = nullptr;  // the definition of the subcircuit name, or none
  std::int32_t subcktWritten = 0;
  std::int32_t noOriginComments = 0;
};

// The program's one record.
SpiceExportOptions& SpiceExportSettings();

// Factory defaults: Transient on, PSPICE, Expand SUBCKT on, the rest off.
void SetSpiceExportDefaults(SpiceExportOptions& options);
// What the start-up load sets before the settings file is read: the factory
// defaults and .Options on.
void SetSpiceExportStartupDefaults(SpiceExportOptions& options);

// Reads or writes the "ToSpice" section (the file's mode decides); the
// switches are "True"/"False", the dialect its name.
int ExchangeSpiceExportSection(CProfileFile& file, SpiceExportOptions& options);

}  // namespace orvx
