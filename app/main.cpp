// ORVX 11 program entry. Without windows the program runs AutoRun batches:
// "orvx @commands.txt" runs the decks and analyses the command file lists
// and writes the batch report; the exit code is the batch's.
#include "app/program_main.h"

int main(int argc, char** argv) { return orvx::RunProgram(argc, argv, nullptr); }
