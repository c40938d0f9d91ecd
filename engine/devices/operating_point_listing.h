// The writer a family's operating-point listing draws on: blocks of device
// columns under a family heading, rows of values, headings between them.
// The numeric output implements it (a file listing, or the text of one
// device for the schematic); each family's listing routine, reached
// through its descriptor, says which rows it has.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/math/complex_value.h"

namespace orvx {

class CDevice;
class CDeviceHeader;
struct LoadContext;

// String ids of the listings' headings.
inline constexpr int kStrConductances = 20901;
inline constexpr int kStrCapacitances = 20902;
inline constexpr int kStrCurrents = 20903;
inline constexpr int kStrResistances = 20904;
inline constexpr int kStrVoltages = 20905;
inline constexpr int kStrCharges = 20906;
inline constexpr int kStrExternalVoltages = 20907;
inline constexpr int kStrInternalVoltages = 20908;
inline constexpr int kStrPower = 20909;
inline constexpr int kStrCurrentGains = 20910;
inline constexpr int kStrFrequency = 20911;

// One row of the "Device Variables:" section: its label, its value and
// the bit of the device's given word that says the netlist gave it (-1:
// shown in single-device mode whether given or not).
struct DeviceVariableRow {
  const char* label;
  std::function<double(CDevice*)> value;
  std::function<bool(CDevice*)> given;  // null: always shown
};

class OperatingPointListing {
 public:
  virtual ~OperatingPointListing() = default;

  using Value = std::function<double(CDevice*)>;
  using ComplexOf = std::function<ComplexValue(CDevice*)>;
  using Rows = std::function<void(CDevice* first)>;

  // The one device whose text is built, or null for a file listing.
  virtual CDevice* SingleDevice() const = 0;
  // The listing shows dynamic-AC values (phasors, no DC rows).
  virtual bool DynamicAC() const = 0;
  virtual void SetLabelWidth(int width) = 0;

  // ---- device selection and block heads
  virtual CDevice* FirstListedDevice(const CDeviceHeader& family, int type) const = 0;
  // From device, passes over one block of counted devices; the next counted
  // one, or null at the end of the family.
  virtual CDevice* SkipDevices(CDevice* device, int type) const = 0;
  virtual void WriteDeviceHeads(LoadContext& context, CDevice* first, int type, bool valueSuffixes) = 0;
  virtual void ListFamilyHeading(LoadContext& context, const std::string& familyWord) = 0;
  // A compact-model kit family's devices, one block group per kit type code
  // in turn (the rows are the kit's operating-point variables); ends at the
  // first code the kit has no definition for.
  virtual void ListKitFamily(LoadContext& context, const CDeviceHeader& family, const int* codes,
                             int count) = 0;

  // ---- rows and headings
  virtual void ListPowerHeading(LoadContext& context, bool isAC, bool addBlankLine) = 0;
  virtual void ListPinCurrentHeading(LoadContext& context, bool isAC) = 0;
  virtual void ListSectionBreak(LoadContext& context, int stringId) = 0;
  virtual void ListValueRow(LoadContext& context, const char* label, CDevice* first, const Value& value) = 0;
  virtual void ListNodeDifferenceRow(LoadContext& context, const char* label, CDevice* first,
                                     const std::function<int(CDevice*)>& nodeA,
                                     const std::function<int(CDevice*)>& nodeB) = 0;
  virtual void ListStateRow(LoadContext& context, CDevice* first, bool blankLine,
                            const std::function<int(CDevice*)>& region) = 0;
  // As ListValueRow, but the label comes just before the first value cell,
  // so a block without listed devices gets no such row.
  virtual void ListValueRowIfListed(LoadContext& context, const char* label, CDevice* first,
                                    const Value& value) = 0;
  // Power and pin-current rows: the DC value, or in dynamic AC mode the
  // complex value as the dynamic display's text.
  virtual void ListAcDcRow(LoadContext& context, const char* label, CDevice* first, const Value& dc,
                           const ComplexOf& ac) = 0;
  virtual void ListDeviceVariables(LoadContext& context, CDevice* first,
                                   const std::vector<DeviceVariableRow>& rows, bool withHeading = true) = 0;
  // A node's voltage as the listing reads it (the schematic's node table
  // for one device's text, else the run's solution).
  virtual double NodeVoltage(LoadContext& context, int node) const = 0;
  virtual void Put(const std::string& piece) = 0;

  // A family block: the heading, then per block the device heads, the
  // rows and three line ends (single-device mode: the first block only).
  void Frame(LoadContext& context, const CDeviceHeader& family, int type, const std::string& title, int width,
             const Rows& rows);
};

}  // namespace orvx
