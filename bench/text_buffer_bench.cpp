// The text buffer on long texts: loading and indexing grow linearly with the
// text; an edit with a line query after it moves only the index entries after
// the edited line (no rescan of the text), so typing stays cheap at 100k lines.
#include <benchmark/benchmark.h>

#include <string>

#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_document_undo.h"

namespace orvx {
namespace {

std::string Deck(int lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 24);
  for (int i = 0; i < lines; ++i) text += "R" + std::to_string(i) + " n" + std::to_string(i) + " 0 1k\n";
  return text;
}

void BM_LoadAndIndex(benchmark::State& state) {
  const std::string text = Deck(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TextBuffer b;
    b.SetText(text.c_str());  // bare LF: every line end is rewritten
    benchmark::DoNotOptimize(b.GetLineCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadAndIndex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Typing in the middle: one character, then the caret line is asked for.
void BM_TypeInTheMiddle(benchmark::State& state) {
  TextBuffer b;
  b.SetText(Deck(static_cast<int>(state.range(0))).c_str());
  b.MoveCaret(b.LineIndex(b.GetLineCount() / 2));
  for (auto _ : state) {
    b.InsertChar('x');
    benchmark::DoNotOptimize(b.LineFromChar(b.caret));
  }
}
BENCHMARK(BM_TypeInTheMiddle)->Arg(10000)->Arg(100000);

// Enter and Delete at the line end in turn: a line break is added and joined.
void BM_SplitAndJoinLines(benchmark::State& state) {
  TextBuffer b;
  b.SetText(Deck(static_cast<int>(state.range(0))).c_str());
  const std::int64_t at = b.LineIndex(b.GetLineCount() / 2) + 3;
  for (auto _ : state) {
    b.MoveCaret(at);
    b.InsertChar('\r');
    b.InsertChar('\n');
    benchmark::DoNotOptimize(b.GetLineCount());
    b.MoveCaret(at);
    b.DeleteForward();
    benchmark::DoNotOptimize(b.LineIndex(b.GetLineCount() - 1));
  }
}
BENCHMARK(BM_SplitAndJoinLines)->Arg(10000)->Arg(100000);

// Recording 4000 typed characters into one record and undoing and redoing
// it (a line break would start a new record).
void BM_UndoLargeGroup(benchmark::State& state) {
  CDoc doc;
  TextDocumentUndo undo(&doc);
  TextBuffer b;
  b.SetText(Deck(static_cast<int>(state.range(0))).c_str());
  undo.AddPage(&b, 0, 0);
  b.MoveCaret(b.LineIndex(b.GetLineCount() / 2));
  for (int i = 0; i < 4000; ++i) b.InsertChar('y');
  for (auto _ : state) {
    undo.Undo();
    undo.Redo();
  }
}
BENCHMARK(BM_UndoLargeGroup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvx
