/*
 * Walks a family's device blocks from one block's first device to the next, writing no heading
 * when the family has none listed.
 */
#include "engine/devices/operating_point_listing.h"

namespace orvx {

void OperatingPointListing::Frame(LoadContext& context, const CDeviceHeader& family, int type,
                                  const std::string& title, int width, const Rows& rows) {
  CDevice* first = FirstListedDevice(family, type);
  if (!first) return;
  ListFamilyHeading(context, title);
  SetLabelWidth(width);
  for (CDevice* d = first; d; d = SkipDevices(d, type)) {
    WriteDeviceHeads(context, d, type, false);
    rows(d);
    // Leaving here also skips the three line ends.
    if (SingleDevice()) break;
    Put("\n\n\n");
  }
}

}  // namespace orvx
