/*
 * Makes the table an exit code, in which a run without any benchmark counts as failure.
 */
#include "comparison.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::Table table;
    return benchmark::RunSpecifiedBenchmarks(&table) > 0 && table.allMet() ? 0 : 1;
}
