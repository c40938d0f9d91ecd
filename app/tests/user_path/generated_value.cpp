/*
 * Evaluates one part attribute inside the schematic's run document, where a failed step leaves the
 * result NaN and whatever was generated is reset before returning.
 */
#include "app/tests/user_path/generated_value.h"

#include <limits>

#include "circuit/cir_thread.h"
#include "core/numbers/evaluate_text.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "shell/documents/schematic_run.h"

namespace orvx::testing {

double GeneratedPartValue(CCirDoc& schematic, int section, const DrawingItem* part, std::uint64_t attribute,
                          std::string* error) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  CSchematicRunDoc* run = SchematicRunDocumentOf(schematic);
  if (!run || run->TakeSchematic() != 0) return kNone;
  CThread* context = GetDocThread(run);
  if (!context) return kNone;
  double value = kNone;
  if (GenerateSection(*context, section, nullptr, 13) == 0) {
    int rc = 0;
    const std::string text = GetPartAttribute(*context, part, attribute, &rc);
    if (rc == 0) value = EvaluateTextWithResult(text.c_str(), error, context, 0);
    // Appended even on success, so text "2*RV" adds " (2*RV)": callers must test the value for
    // NaN, not *error for emptiness.
    if (error) *error += " (" + text + ")";
  } else if (error) {
    *error = context->ErrorText;
  }
  // Runs after failed generation too, and only once the value and error text are copied out.
  ResetGenerated(*context, 0);
  run->ForgetBorrowedLists();
  return value;
}

}  // namespace orvx::testing
