// The Info page of a circuit: after each netlist generation a listing of what
// the generated circuit defines and uses (definitions, arrays and variables,
// models per scope), the files it used and its node counts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/report/report_message.h"

namespace orvx {

class CThread;
class CTxtEdit;
struct SourcePos;

// What the circuit document's Info properties ask for.
struct InfoListingOptions {
  bool listing = true;
  bool heading = true;
  bool warnings = true;     // the parts' WARNING texts
  bool definitions = true;  // .DEFINE, .PARAM, .FUNC and passed parameters
  bool systemInformation = false;
  bool arrays = true;
  bool models = true;
  bool measurements = true;
  bool instances = true;  // the contents of macro and subcircuit instances
  bool listAll = false;   // items not used as well
  bool componentCounts = false;
};

// Files the generated devices read, as the device layers report them.
struct InfoDataFiles {
  std::vector<std::string> files;
  struct WavSource {
    std::string description;
    std::string file;  // added to the used files when it exists
  };
  std::vector<WavSource> wavSources;
};

// Services of the document and program layers; the headless defaults list
// with the options above, suppress nothing and know no system information,
// component counts, measurements or device data files.
struct InfoListingHooks {
  std::function<InfoListingOptions(CThread&)> options;
  // A program-wide flag or the document suppresses output.
  std::function<bool(CThread&)> suppressed;
  std::function<std::vector<std::string>()> systemInformation;
  std::function<std::vector<std::string>(CThread&)> componentCounts;
  // The .MEASURE lines of a scope (already formatted, without indent).
  std::function<std::vector<std::string>(CThread&, int scope)> measurements;
  // After a run: its information (run times, iteration statistics, data
  // points and notes), already formatted; empty when nothing is to be added.
  std::function<std::string(CThread&)> runInformation;
  // The macro instance the view shows (1 or less: the top level).
  std::function<int(CThread&)> shownInstance;
  // The data files of the generated devices the device layers keep (N-port
  // data, digital stimuli, user sources whose file exists, programmable
  // logic) and the WAV file sources; `instances`: devices inside macro
  // instances count too.
  std::function<InfoDataFiles(CThread&, bool instances)> dataFiles;
  // The editor of the Info page the user sees for a section of the top
  // level, when it is not the context's own page (a run of a copy of the
  // drawing lists into the drawing's page); null: the context's own.
  std::function<CTxtEdit*(CThread&, int section)> infoEditor;
};
InfoListingHooks SetInfoListingHooks(InfoListingHooks hooks);

inline constexpr int kStrListingHeading = 10595;
inline constexpr int kStrUsed = 10596;
inline constexpr int kStrNotUsed = 10597;
inline constexpr int kStrLocation = 10598;
inline constexpr int kStrLocationInFile = 10599;
inline constexpr int kStrPassedAt = 10600;
inline constexpr int kStrFromFile = 10601;
inline constexpr int kStrCircuitHeading = 10604;
inline constexpr int kStrGlobalHeading = 10605;
inline constexpr int kStrInstanceHeading = 10606;
inline constexpr int kStrPageMissing = 10607;
inline constexpr int kStrComponentCounts = 10608;
inline constexpr int kStrFilesUsed = 10609;
inline constexpr int kStrAnalogNodes = 10610;
inline constexpr int kStrDigitalNodes = 10611;
inline constexpr int kStrInterfacePart = 10602;
inline constexpr int kStrInterfaceDescription = 10603;
inline constexpr int kStrPassedLabel = 10612;
inline constexpr int kStrSystemInformation = 10613;
inline constexpr int kStrPartWarnings = 10616;

// The language string of the id used as a printf format.
std::string FormatWithStringId(int id, std::initializer_list<ReportArg> args = {});

// The working state of one listing: the used files (unique, compared
// without regard to case) and the options.
struct InfoListing {
  InfoListingOptions options;
  std::vector<std::string> usedFiles;
  std::string circuitFile;  // the top-level circuit's file
  void AddUsedFile(const std::string& name);
  // The entries of the model and array lists by scope, in list order, made
  // at the first use (the lists do not change while a listing is written):
  // each scope's section then reads its own entries only.
  std::vector<std::vector<int>> modelsByScope, arraysByScope;
  bool modelsIndexed = false, arraysIndexed = false;
};

// CThread::DescribeLocation: the page of a place ("%s:%s" with the section
// when the circuit has two or more), string 10607 when it is gone.
std::string DescribeLocation(CThread& context, int scope, int section, int page);
// CThread::DescribeSource: the location or file of an item for an owner
// whose file is `ownerFile`.
void DescribeSource(CThread& context, std::string& out, const SourcePos& place, const std::string& ownerFile);

// Section writers for one scope (0 global, 1 top level, 2 and up instances)
// and, in scope 0, one source file (-1: the circuit's own items).
void ListDefinitions(CThread& context, InfoListing& listing, std::string& out, int scope, int sourceIndex);
void ListArrays(CThread& context, InfoListing& listing, std::string& out, int scope, int sourceIndex);
void ListModels(CThread& context, InfoListing& listing, std::string& out, int scope, int sourceIndex);

// CThread::WriteInfoPage: the listing into the Info page of the top level's
// active section ("Out of Memory" for result 15002). Returns the text.
std::string WriteInfoPage(CThread& context, int result);

// CThread::AppendRunInfo: the text after the listing becomes the run's
// information; then copied to the shown macro instance.
void AppendRunInfo(CThread& context);
// CThread::CopyInfoToShownMacro: the top-level Info text into the Info page
// of the shown instance's active section.
void CopyInfoToShownMacro(CThread& context);

// Registers the listing as the generation's listing pass.
void InstallInfoListing();

}  // namespace orvx
