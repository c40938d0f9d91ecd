// What the limits dialog's files share (not part of its interface): the
// one open dialog with what other threads may read of it, and texts of the
// string table that have a wording of their own.
#pragma once

#include <QPointer>
#include <QString>
#include <atomic>

#include "desktop/windows/analysis/analysis_limits_dlg.h"

namespace orvx::limits_dlg {

// The one open dialog.
inline QPointer<CAnalysisLimitsDlg> g_open;
// What other threads may read of it: its document and its row capacity.
inline std::atomic<CAnalysisLimitsDoc*> g_openDoc{nullptr};
inline std::atomic<int> g_capacity{30};

// A text of the string table, or the given wording when the table has none.
QString Text(int id, const char* fallback);

}  // namespace orvx::limits_dlg
