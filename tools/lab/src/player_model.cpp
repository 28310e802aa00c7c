/*
 * Keeps the table of simulated players and draws one swap as such a player would: one without
 * randomness goes straight to the greedy choice, the others pick from the ranked list of swaps.
 */
#include "player_model.h"

#include <algorithm>
#include <cmath>

namespace lab {

const std::vector<PlayerModel>& playerModels() {
    static const std::vector<PlayerModel> models = {
        {"expert", 0.0, 0.0, 0.0, false},
        {"average", 2.0, 0.1, 1.2, false},
        {"newcomer", 3.0, 0.0, 0.0, true},
    };
    return models;
}

int playerIndex(const std::string& name) {
    const auto& models = playerModels();
    for (size_t i = 0; i < models.size(); ++i)
        if (name == models[i].name) return int(i);
    return -1;
}

std::optional<PlayerModel> findPlayerModel(const std::string& name) {
    int i = playerIndex(name);
    if (i < 0) return std::nullopt;
    return playerModels()[size_t(i)];
}

std::optional<Swap> choose(const PlayerModel& player, const BoardView& board, std::mt19937& rng) {
    if (!player.anyMove && player.slip <= 0 && player.temperature <= 0)
        return chooseSwap(board, rng);
    std::vector<Swap> ranked = rankedSwaps(board, rng);
    // any() relies on this check: size() - 1 would wrap round on an empty list.
    if (ranked.empty()) return std::nullopt;
    auto any = [&] {
        return ranked[std::uniform_int_distribution<size_t>(0, ranked.size() - 1)(rng)];
    };
    if (player.anyMove) return any();
    if (std::uniform_real_distribution<double>(0, 1)(rng) < player.slip) return any();
    // Weights fall with the rank: at temperature 1.2 they run 1, 0.43, 0.19. The floor of 1e-6
    // covers a player with a slip but no temperature: rank 0 weighs 1 and the rest underflow to 0.
    std::vector<double> weights(ranked.size());
    for (size_t r = 0; r < ranked.size(); ++r)
        weights[r] = std::exp(-double(r) / std::max(1e-6, player.temperature));
    return ranked[std::discrete_distribution<size_t>(weights.begin(), weights.end())(rng)];
}

}  // namespace lab
