/*
 * Builds the descriptor through which the frequency-table sources hand the engine their link,
 * load, setup, AC, history-reset and listing functions. The object is a function-local static,
 * made on the first call, so later callers get a reference to that same one.
 */
#include "devices/ftable/ftable_family.h"

#include "devices/common/state_records.h"
#include "devices/convolution/convolution.h"
#include "devices/ftable/table3_source.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& Table3SourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamTable3Source,
      .name = "Table3 Source",
      .header = {SourceExchangeStates, Table3DeclareNodeLinks, Table3Load, Table3Setup},
      .acStamp = Table3AC,
      // A case that starts afresh clears the last and accepted values.
      .resetHistory = [](LoadContext& c) { Table3SyncStates(c, 0); },
      .opListing = ListTable3Sources,
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

}  // namespace orvx
