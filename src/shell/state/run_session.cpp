#include "shell/state/run_session.h"

namespace bv::shell {

void RunSession::clear_results() {
    last_results.clear();
    last_run_dna.reset();
    last_run_dna_cards.clear();
    run_game.clear();
}

bool RunSession::results_are_for_another_game(const std::string& selected_game) const {
    return !last_results.empty() && !run_game.empty() && run_game != selected_game;
}

}  // namespace bv::shell
