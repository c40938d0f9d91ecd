// The simulation context as the expression evaluator's context.
//
// Each CThread owns one ExprContext (its `expression` member): the
// evaluation stack with its top and depth, and the run variables that only
// the evaluator keeps (F and the previous frequencies, the sweep and range
// values, the logic levels, the point-cache switches ...). These exist once,
// in that member.
//
// Some of the evaluator's fields name values the context already holds in
// its own fields: the thread index, the real and the complex solution, the
// state vector, T, TMAX, TSTART, CASE and the case index. For those the
// context's own field is the one copy: the evaluator's field is overwritten
// from it whenever a compiled record bound to the context looks up its
// evaluation context, that is at the start of every evaluation, nested ones
// included. Code that changes these values writes the CThread's field; a
// value written into the evaluator's copy is lost at the next evaluation.
// Copying (rather than pointing) keeps the evaluator's hot loop free of
// indirections and lets vectors of the context be reallocated between
// evaluations without leaving a stale pointer behind.
//
// Compiled records also hold raw addresses of stored variables (T, F, CASE,
// the options ...); CThreadExprCircuit::VariableAddress gives the address of
// the one field that holds each.
#pragma once

#include <cstdint>

#include "engine/context/context_expr_circuit.h"
#include "engine/context/thread.h"
#include "expr/compiler/expr_circuit.h"
#include "expr/expr_symbol.h"

namespace orvx {

// The expression compiler's view of a device record of the context: part,
// component type and class, family, terminals, branch and state block.
ExprDevice DescribeDevice(CDevice& device);

// Brings the evaluator's copies of the context's own fields up to date and
// returns the context's evaluation context.
ExprContext& RefreshExprContext(CThread& thread);

// Registers the lookup by which compiled records bound to a context are
// evaluated on that context's ExprContext. Idempotent; every CThread
// constructor calls it, so it is in place before any record can be bound.
void InstallExprContextLookup();

// Address of the field of the context that holds a stored variable of the
// simulation-context home, when its type matches the width the symbol asks
// for (double, or int32 for the integer kinds); null when the context holds
// no such value.
void* ContextVariableAddress(CThread& thread, StoredVariable variable, bool integer);

// The digital engine registers where a digital node's present state word
// lives (null when the context has no digital network or no such node), so
// D(name) reads the state the run drives.
using DigitalStateAddressRoutine = std::int16_t* (*)(CThread& context, int node);
void RegisterDigitalStateAddress(DigitalStateAddressRoutine routine);

}  // namespace orvx
