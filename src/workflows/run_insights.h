#pragma once

#include "workflows/generation_run.h"
#include "workflows/run_report.h"

namespace bv {

// The Draw DNA and analytics steps of a generation run, after its result cards: when
// the run has lines, the "AI Draw DNA" section with its insight cards and the report's
// `dna` and `dna_cards`; always the analytics context and the snapshot text.
void add_run_insights(RunReport& report, const RunInputs& inputs);

}  // namespace bv
