#include "shell/state/run_session.h"

namespace bv::shell {

void RunSession::clear_results() {
    last_results.clear();
    last_run_dna.reset();
    last_run_dna_cards.clear();
    run_game.clear();
}

}  // namespace bv::shell
