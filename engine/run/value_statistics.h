// Run statistics of device and node values: during a transient run of a
// schematic the running RMS, average and peak of every followed device
// current, voltage and power and of the node voltages of the followed macro
// instances. A program-wide table of the followed statistics blocks is built
// at the start of the run and updated at every accepted time point.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/context/statistics_settings.h"

namespace orvx {

class CDevice;
class CThread;
class CCTDoc;

// Layout of a statistics block (5 doubles): RMS, average, peak, previous
// value, present value.
inline constexpr int kStatRms = 0;
inline constexpr int kStatAverage = 1;
inline constexpr int kStatPeak = 2;
inline constexpr int kStatPrevious = 3;
inline constexpr int kStatPresent = 4;

// Kinds of an entry: 1 RMS, average and peak; 0 average and peak only.
struct StatisticsEntry {
  double* block = nullptr;
  std::int32_t kind = 1;
};

// The node block of a node of a followed macro instance.
struct NodeStatistics {
  std::int32_t instance = 0;
  std::int32_t node = 0;      // index in the section's node table
  std::int32_t equation = 0;  // index of its value in the solution
  double block[5] = {0, 0, 0, 0, 0};
};

// The program-wide table (one run with statistics at a time).
struct StatisticsTable {
  std::vector<StatisticsEntry> entries;
  std::vector<NodeStatistics> nodes;
  std::int32_t Count() const { return static_cast<std::int32_t>(entries.size()); }
};
StatisticsTable& RunStatisticsTable();
// Frees the table (end of run); the count becomes 0.
void FreeStatisticsTable();
// The node block of a node of a followed instance, or null.
double* FindNodeStatistics(int instance, int node);

// One update of a block at time t after t0 (rms, average and peak by the
// switches; an entry of kind 0 keeps no RMS). Values within 1e-50 of zero
// (but not zero) are moved to 1e-50 with their sign before the RMS sum.
void UpdateStatisticsBlock(double* block, int kind, bool rms, bool average, bool peak, double t, double t0);

// What the statistics need of the device families and the expression layer;
// each member has a default (see value_statistics.cpp).
struct RunStatisticsHooks {
  // The block (5 doubles) of a pin current of a record, by the current's
  // name ("I", "IA", "IB" ...); null for names the type does not have.
  double* (*findDeviceCurrent)(CThread& context, CDevice* record, int componentType, const char* name,
                               int* node) = nullptr;
  // The current blocks a semiconductor or source family keeps for a record
  // (1 to 6); returns how many were put into blocks.
  int (*familyCurrentBlocks)(CDevice* record, int componentType, double** blocks, int capacity) = nullptr;
  // The voltage blocks of a record (followed with RMS on); how many.
  int (*voltageBlocks)(CDevice* record, int componentType, double** blocks, int capacity) = nullptr;
  // Stores the terminal voltage differences the voltage blocks follow.
  void (*computeVoltages)(CThread& context, CDevice* record, int componentType) = nullptr;
  // The instance's parts and nodes are followed (instance mark 22).
  bool (*followsInstance)(CThread& context, int instance) = nullptr;
  // The value word whose product with the RMS of the fourth block gives the
  // RMS of the record's power block (first block of R, C and L records, third
  // of the source records); false when the record has none.
  bool (*scaleWord)(CDevice* record, int family, double* word) = nullptr;
};
RunStatisticsHooks SetRunStatisticsHooks(const RunStatisticsHooks& hooks);  // returns the previous

}  // namespace orvx
