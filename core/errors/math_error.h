// The program's one exception type, CMathErrorStr, raised only by the
// floating-point guard (fp_guard.h), and the routines every catch block uses
// to annotate a caught exception and turn it into result code 15060.
//
// Catch-block protocol (the first statement of every handler is
// AppendErrorStack):
//   catch (std::exception& e) { AppendErrorStack(e, "CThread::Solve"); throw; }
//   catch (std::exception& e) {
//     AppendErrorStack(e, "CDeviceHeader::LoadDevices");
//     return ReportRunException(context, view, e, device_source);
//   }
// Rethrow with a bare "throw;" so the same object keeps collecting lines.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "core/errors/result_codes.h"

namespace orvx {

class CThread;       // simulation context (engine)
struct DrawingItem;  // a placed part (circuit data model)

class CMathErrorStr : public std::exception {
 public:
  CMathErrorStr(std::string message, int result_code, std::int32_t detail_code)
      : text(std::move(message)), code(result_code), detail(detail_code) {}
  const char* what() const noexcept override { return text.c_str(); }

  std::string text;     // may begin with "#E" or "#W"; grows by stack lines
  int code;             // result code of the failure
  std::int32_t detail;  // hardware exception code, 3 overflow, 4 underflow, or math-library type 1-6
};

// Floating-point guard depth of one thread (see fp_guard.h).
struct ThreadRecord {
  std::thread::id thread;  // owning thread
  int depth = 0;
};

// The part of a simulation context that error reporting uses. The engine's
// context derives from it; its worker thread binds threadRecord and the
// math-error record of threadIndex (BindContextThread) when it starts.
struct ErrorContext {
  std::string ErrorText;  // last run error, shown later through code 15060
  // The simulation context this record is part of (set by the context), so
  // that a run's report names its own circuit, not whichever is current.
  CThread* runContext = nullptr;
  int threadIndex = 0;    // selects the context's math-error record
  ThreadRecord threadRecord;
};

// The context of the calling thread's current document, or null. The engine
// registers the lookup; until then there is none.
ErrorContext* GetCurrentContext();
void SetCurrentContextLookup(ErrorContext* (*lookup)());

// Appends "\nStack:\n" (once) and "\t<method>\n" to the text of a crash
// (CMathErrorStr with code 15159); any other exception is left alone.
void AppendErrorStack(std::exception& e, const char* method);

// Sets out to the exception's message and returns 15060. Exceptions other
// than CMathErrorStr get the error mark "#E" in front of their message;
// std::bad_alloc gives "#E" and the out-of-memory text.
int GetExceptionText(std::string& out, const std::exception& e);
// The same for whatever catch (...) caught.
int GetExceptionText(std::string& out, std::exception_ptr e);

// Composes the run error into context.ErrorText (never onto the screen, so a
// worker thread never opens a dialog), keeps a leading "#E"/"#W" of text in
// front of it, and returns 15060. The message belongs to the run's own
// context. part is the failing device's part (marked, and named on the
// "Part:" line); source_ref names the device when the part cannot be
// named (its netlist line or part name); both may be empty. view ties the
// message to a plot view (may be null).
int ReportRunError(ErrorContext& context, const void* view, std::string_view text,
                   std::string_view source_ref = {}, DrawingItem* part = nullptr);
int ReportRunException(ErrorContext& context, const void* view, const std::exception& e,
                       std::string_view source_ref = {}, DrawingItem* part = nullptr);

}  // namespace orvx
