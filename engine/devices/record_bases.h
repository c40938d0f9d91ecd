// Record bases shared by several families between CDevice and the family's
// own record type. Everything they add is zero or empty at construction and
// freed by their destructors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lists/node_list.h"
#include "core/str/compact_text.h"
#include "engine/devices/device.h"

namespace orvx {

class CRPNHeader;  // a compiled expression of the expression layer

// Values a record reaches only in some runs, made (value-initialised) when
// first reached: the records of a large circuit that never reach them
// carry one pointer instead. Reaching them allocates, so every writer and
// every bound address sees the same start as a record that always held
// them; Peek and Find read without making them.
template <class T>
class FirstUseBlock {
 public:
  T* operator->() { return &Get(); }
  T& operator*() { return Get(); }
  T& Get() {
    if (!held_) held_ = std::make_unique<T>();
    return *held_;
  }
  // The values, or those of a new block when none were made.
  const T& Peek() const { return held_ ? *held_ : Empty(); }
  // The values; null when none were made.
  T* Find() { return held_.get(); }
  // 1 once the values exist.
  int Allocated() const { return held_ != nullptr; }

 private:
  static const T& Empty() {
    static const T none{};
    return none;
  }
  std::unique_ptr<T> held_;
};

// A compiled expression held by a record, with the text it was compiled
// from. The expression layer owns the compiled form and registers how it is
// released; until then there is nothing to release.
struct RecordExpression {
  CRPNHeader* compiled = nullptr;
  CompactText text;  // empty for most records of a large circuit (a plain value)
  RecordExpression() = default;
  ~RecordExpression();
  RecordExpression(const RecordExpression&) = delete;
  RecordExpression& operator=(const RecordExpression&) = delete;
};
// An expression few records of a family hold (a FREQ or CHARGE value): its
// room is made when it is first written, so the other records carry only a
// pointer.
class OptionalExpression {
 public:
  // The expression, made (empty) when absent.
  RecordExpression& Make() {
    if (!held_) held_ = std::make_unique<RecordExpression>();
    return *held_;
  }
  // The expression, or an empty one when absent.
  const RecordExpression& Get() const { return held_ ? *held_ : None(); }
  CRPNHeader* Compiled() const { return held_ ? held_->compiled : nullptr; }
  // The empty expression an absent one reads as.
  static const RecordExpression& None();

 private:
  std::unique_ptr<RecordExpression> held_;
};
using ReleaseCompiledExpression = void (*)(CRPNHeader*);
void RegisterExpressionRelease(ReleaseCompiledExpression release);

// The compiled expressions a record holds, as the run-time services (state
// passes, random values, running extremes) reach them through
// CDevice::HeldExpression. Resistors, capacitors and inductors hold their
// value expression (absent for a plain number); Laplace sources, function
// sources and timers one embedded expression; sample-and-hold devices two.
// This is the expression at a place of a record; null when it holds none.
inline CRPNHeader* HeldExpressionOf(CDevice* record, int place) {
  return record ? record->HeldExpression(place) : nullptr;
}

// A record with one value expression (the families above with one). A
// field class beside CDevice, without a table pointer of its own (8 bytes
// of every resistor): each record class deriving from it answers
// CDevice::HeldExpression with ValueExpressionAt.
class CValueExpressionRecord {
 protected:
  ~CValueExpressionRecord() = default;

 public:
  RecordExpression expression;
  CRPNHeader* ValueExpressionAt(int place) const { return place == 0 ? expression.compiled : nullptr; }
};

// "Spice Source", the Sample and Hold base and other source-like records.
class CSourceRecordBase : public CDevice {
 public:
  std::int32_t node1 = 0;
  std::int32_t node2 = 0;
  std::intptr_t words[3] = {};
  std::intptr_t block[5] = {};
};

class CSampleHoldRecordBase : public CSourceRecordBase {
 public:
  RecordExpression expressions[2];
  CRPNHeader* HeldExpression(int place) const override {
    return place == 0 || place == 1 ? expressions[place].compiled : nullptr;
  }
};

class CTableRecordBase : public CDevice {
 public:
  std::int32_t node1 = 0;
  std::int32_t node2 = 0;
  std::intptr_t words[8] = {};
};

// The frequency step of a frequency-domain source (Laplace, frequency
// table, N-port); set-up gives a step that is not positive the value 1.
// Records reach it through the base of their family, whatever else they
// derive from.
class CFrequencyStepRecord {
 public:
  double step = 0;
};
inline CFrequencyStepRecord* FrequencyStepOf(CDevice* device) { return dynamic_cast<CFrequencyStepRecord*>(device); }

class CTableSourceRecordBase : public CTableRecordBase, public CFrequencyStepRecord {
 public:
  CTableSourceRecordBase() { step = 0.1; }
  std::int32_t mode = 0;
  std::uint8_t flag = 0;
  void* pointers[3] = {};
  std::vector<double> buffers[2];  // [0]: the point table, (input, output) per entry
  std::int32_t tableCount = 0;     // entries of the table: points + 2 (both ends repeated)
  std::intptr_t block[8] = {};
};

class CTable3SourceRecordBase : public CTableRecordBase, public CFrequencyStepRecord {
 public:
  // The second base part: a small object with its own virtual destructor.
  struct SecondPart {
    virtual ~SecondPart() = default;
    void* first = nullptr;
    void* second = nullptr;
  };
  SecondPart secondPart;
  std::vector<double> buffer;  // (frequency, magnitude, phase) per entry
  std::int32_t tableCount = 0;  // entries of the table: points + 2 (both ends repeated)
  std::intptr_t block[11] = {};
};

// One parameter of a lossy line: its text, compiled expression and three
// integers.
struct LineParameterRecord {
  RecordExpression expression;
  std::int32_t values[3] = {};
};

class CLossyLineRecordBase : public CDevice {
 public:
  std::intptr_t leadingWords[4] = {};
  LineParameterRecord parameters[4];
  std::intptr_t trailingWords[4] = {};
};

class CLineRecordBase : public CDevice {
 public:
  CLineRecordBase();
  ~CLineRecordBase() override;
  CNodeList entries;
  void* pointers[3] = {};
  std::intptr_t block[8] = {};
};

struct NamedPair {
  std::string first;
  std::string second;
};

class CLogicRecordBase : public CDevice {
 public:
  std::string text1;
  std::string text2;
  std::vector<std::string> strings;
  std::vector<std::string> pairs;  // one owned text per pair entry
};

class CPinDelayRecordBase : public CDevice {
 public:
  std::vector<std::string> texts;
  std::vector<std::string> strings;
  std::vector<NamedPair> entries;
};

class CConstraintRecordBase : public CDevice {
 public:
  struct Check {
    std::int32_t kind = 0;
    std::string first;
    std::string second;
    std::string third;  // kind 2 only
  };
  std::string text1;
  std::string text2;
  std::vector<std::string> strings;
  std::vector<Check> checks;
  std::string text3;
};

}  // namespace orvx
