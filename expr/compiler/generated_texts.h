// Generated expression texts of a chosen size, for the tests and the
// benchmark that check compile time and memory grow linearly with the text
// (header only; not built into the library). Every text but the runaway one
// compiles in transient mode without a circuit.
#pragma once

#include <string>

namespace orvx::generated {

// (T>1?1:0)+(T>2?2:0)+..., `count` conditionals side by side. (A chain
// T>1?1:T>2?2:... nests one call per conditional and meets the nesting
// limit of the conversion after some 70.)
inline std::string ConditionalSum(int count) {
  std::string text = "0";
  for (int i = 1; i <= count; ++i) text += "+(T>" + std::to_string(i) + "?" + std::to_string(i) + ":0)";
  return text;
}

// `count` conditionals in sequence, each without its own else part inside
// brackets, so the pre-pass supplies one else part per bracket level.
inline std::string MissingElseParts(int count) {
  std::string text = "0";
  for (int i = 1; i <= count; ++i) text += "+(T>" + std::to_string(i) + "?T>1?2:3)";
  return text;
}

// A long sum of products with functions.
inline std::string LongSum(int count) {
  std::string text = "T";
  for (int i = 1; i <= count; ++i) text += "+SIN(T*" + std::to_string(i) + ")*2";
  return text;
}

// T - + - ... 1: a run of `count` signs the pre-pass folds into one.
inline std::string SignRun(int count) {
  std::string text = "T";
  for (int i = 0; i < count; ++i) text += (i % 2) ? " +" : " -";
  return text + "1";
}

// `count` copies of "T????:(": every level lacks three else parts, and each
// level's copies hold the copies of the levels inside it.
inline std::string RunawayElseParts(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "T????:(";
  return text;
}

}  // namespace orvx::generated
