// Device listings of the numeric output: one column per device of a family,
// one row per quantity, in blocks of as many columns as fit the page. A
// listing runs twice (a measuring pass that finds the column width, then a
// printing pass). The same writers build the operating-point text of one
// device for the schematic (single-device mode). A family's rows are its
// own listing routine's, reached through its descriptor; the kit families
// are listed here from their kit definitions. This file also holds the
// operating-point tables (nodes, inductor currents, digital states), the
// model-parameter tables and the noise report.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/math/complex_value.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

class CDevice;
class CDeviceHeader;
class CG2DDoc;
class CCTDoc;
class CThread;
struct LoadContext;
struct NodeNameEntry;

// String ids of the listings' headings beyond the families' own.
inline constexpr int kStrKitGroupS = 20912;
inline constexpr int kStrKitGroupU = 20913;
inline constexpr int kStrKitGroupOther = 20914;
inline constexpr int kStrHeadingTail = 20915;
inline constexpr int kStrFamilyTitle = 20916;
inline constexpr int kStrDynamicFamilyTitle = 20917;
inline constexpr int kStrNodeTableTitle = 20918;
inline constexpr int kStrDynamicNodeTableTitle = 20919;
inline constexpr int kStrUnnamedNode = 15082;

// The name of a region code 1-10 ("SAT" ... "ACC"); "" for any other.
const char* RegionName(int code);
// The letter of a digital node's state word: one of "0RF1XZ?" by its level
// (bits 0-2) when a strength bit (3-8) is set, else "Z".
char DigitalStateChar(unsigned stateWord);
// Sort order of the compact-model formatter's parameter names: "weff" and
// "leff" (exactly) compare as "zweff" and "zleff", then case ignored.
int CompareParamNamesWLLast(const char* a, const char* b);
// The scoped name a device is listed under: its part's name, or its own
// name under its owner's ("%s.%s").
std::string DeviceScopedName(CThread& context, CDevice* device);
// Protected models simulate while their text stays unreadable: the
// outermost password-protected instance a device, or a node's name entry,
// lies in (0 when none), and the name an output gives it then: that
// instance's own name, never a name of the body.
int ProtectedInstanceOf(CThread& context, CDevice* device);
int ProtectedInstanceOfNode(const CThread& context, const NodeNameEntry* entry);
std::string ProtectedInstanceName(const CThread& context, int instance);
// The names outputs give a device and a node (of a class): the scoped name
// or the node's name, the protected instance's name inside one, "" for a
// node without a name.
std::string ShownDeviceName(CThread& context, CDevice* device);
std::string ShownNodeName(const CThread& context, int node, int nodeClass);

// The dynamic-AC value of a row as text for the dynamic display (the
// circuit window installs its own; the default writes the magnitude and
// the phase in degrees with the listing's number format).
using DynamicValueFormatter = std::string (*)(CCTDoc* circuit, double re, double im, int precision,
                                              char format);
void SetDynamicValueFormatter(DynamicValueFormatter formatter);
std::string FormatDynamicValue(CCTDoc* circuit, double re, double im, int precision, char format);
// The names of the quantities the dynamic display shows ("Mag, Degrees"
// by default), for the family titles of a dynamic-AC listing.
using DynamicFormatDescriber = std::string (*)(CCTDoc* circuit);
void SetDynamicFormatDescriber(DynamicFormatDescriber describer);
std::string DynamicFormatDescription(CCTDoc* circuit);

// The kit type name of a code ("JC_1" for 201 ...), "" for a code without one.
const char* KitTypeName(int code);

class DeviceListing : public OperatingPointListing {
 public:
  DeviceListing(CG2DDoc* plot, char separator);

  std::int32_t columnsPerBlock = 0;
  std::int32_t pass = 1;  // 0 measures, 1 prints
  std::int32_t columnWidth = 0;
  std::int32_t labelWidth = 12;
  CDevice* singleDevice = nullptr;
  std::string text;  // single-device mode
  std::int32_t modelType = -1;
  std::int32_t withModelOnly = 0;
  // The block filter is a kit type code, not a model type.
  bool kitFilter = false;
  CCTDoc* circuitDocument = nullptr;
  CG2DDoc* plotDocument = nullptr;
  char separator = ' ';

  // ---- the writer the families' listings draw on
  CDevice* SingleDevice() const override { return singleDevice; }
  bool DynamicAC() const override;
  void SetLabelWidth(int width) override { labelWidth = width; }

  // ---- device selection
  bool Counts(CDevice* device, int type) const;
  CDevice* FirstListedDevice(const CDeviceHeader& family, int type) const override;
  // The first device of a model table: counted with its model, and not from
  // a global library.
  CDevice* FirstModelDevice(CThread& context, const CDeviceHeader& family, int type);
  // From device, passes over columnsPerBlock counted devices; the next
  // counted one, or null at the end of the family.
  CDevice* SkipDevices(CDevice* device, int type) const override;
  CDevice* NextDeviceBlock(CDevice* device) const { return SkipDevices(device, modelType); }
  // The counted devices of the block starting at first (at most columnsPerBlock).
  std::vector<CDevice*> BlockDevices(CDevice* first, int type) const;

  // ---- rows shared by every listing
  void ListDeviceHeads(CThread& context, std::string& target, CDevice* first, int type, bool valueSuffixes);
  void WriteDeviceHeads(LoadContext& context, CDevice* first, int type, bool valueSuffixes) override;
  void ListFamilyHeading(LoadContext& context, const std::string& familyWord) override;
  void ListPowerHeading(LoadContext& context, bool isAC, bool addBlankLine) override;
  void ListPinCurrentHeading(LoadContext& context, bool isAC) override;
  void ListSectionBreak(LoadContext& context, int stringId) override;
  void ListValueRow(LoadContext& context, const char* label, CDevice* first, const Value& value) override;
  void ListNodeDifferenceRow(LoadContext& context, const char* label, CDevice* first,
                             const std::function<int(CDevice*)>& nodeA,
                             const std::function<int(CDevice*)>& nodeB) override;
  void ListStateRow(LoadContext& context, CDevice* first, bool blankLine,
                    const std::function<int(CDevice*)>& region) override;
  void ListValueRowIfListed(LoadContext& context, const char* label, CDevice* first,
                            const Value& value) override;
  void ListAcDcRow(LoadContext& context, const char* label, CDevice* first, const Value& dc,
                   const ComplexOf& ac) override;
  void ListDeviceVariables(LoadContext& context, CDevice* first, const std::vector<DeviceVariableRow>& rows,
                           bool withHeading = true) override;
  void ListValueCell(double value);
  void ListTextCell(const std::string& cell);
  std::string FormatValueText(double value) const;
  std::string ValueText(double value) const;  // a file listing's number text
  double NodeVoltage(LoadContext& context, int node) const override;

  // ---- the report (the numeric output's operating-point part)
  void WriteReport(CThread& context);
  void ListOperatingPointTables(CThread& context);
  void ListModelTables(CThread& context);
  // One table: the devices of a model type, or with type -1 the kit
  // devices of kitCode.
  void ListModelTable(CThread& context, const CDeviceHeader& family, int type, int kitCode = 0);
  // Every family's listing in report order, each through its descriptor.
  void ListFamilies(CThread& context);
  void ListKitFamily(LoadContext& context, const CDeviceHeader& family, const int* codes, int count) override;

  // ---- noise report: one family table (the sum of its TOTAL row); the
  // value of source k of a device by value(device, k).
  using NoiseValue = std::function<double(CDevice*, int)>;
  double ListNoiseTable(CThread& context, const CDeviceHeader& family, int type,
                        const std::vector<std::string>& sources, const std::string& title,
                        const NoiseValue& value);
  // One source's row of a block, and its TOTAL row over source count
  // sources (the sum of its cells).
  void ListNoiseRow(CThread& context, const std::string& label, CDevice* first, const NoiseValue& value,
                    int source);
  double ListNoiseTotalRow(CThread& context, CDevice* first, const NoiseValue& value, int sourceCount);
  // The kit devices of each code in turn (kit source names and values).
  double ListKitNoiseTables(CThread& context, const CDeviceHeader& family, const std::vector<int>& codes);
  // Where the noise tables are built (null: the listing's own output).
  std::string* target = nullptr;

  // The listing's output: the stream in a file listing, the text in
  // single-device mode (or the target text when set).
  void Put(const std::string& piece) override;

 private:
  std::FILE* stream_ = nullptr;
  int precision_ = 5;
  char format_ = 'E';
  void LabelCell(const char* label);
  void EndBlock();
};

// Asks the loads of every device for the currents and powers the
// operating-point report lists (device marks; the junction devices' keep
// flags).
void MarkDevicesForOperatingPointReport(CThread& context);

// A node's voltage for the one-device text, as the schematic's node table
// shows it: the first analog entry of the context's active section that
// stands for the run's node (interface entries only tie a pin to it); 0 when
// the table has no such node. Without a schematic node table (a text deck)
// the run's solution gives it.
double NodeVoltageOfPin(CThread& context, int node);

// The operating-point text of one device for the schematic; empty without
// an operating point. A null plot: the circuit's current plot document,
// else its plot of the running analysis kind, else its first.
void DeviceInfoText(CThread& context, CG2DDoc* plot, std::string& out, CDevice* device);

// The noise report of the context's current frequency point into its noise
// side file (made on the first point).
void WriteNoisePoint(CG2DDoc& plot, CThread& context);

}  // namespace orvx
