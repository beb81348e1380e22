// benchmark_rating [--seed N] [--players N] [--fights N]: how well the rating knows
// players of known strength. Generated players each have a true strength, drawn from a
// normal distribution of log-odds, and an activity that spreads over two orders of
// magnitude; they play on a few servers, the stronger ones mostly on the stronger
// servers, as a clan's players do. Each fight between two players on a server is won
// with the probability of the Bradley-Terry model at their true strengths. Printed:
//   - the rank correlation (Spearman) of the rating with the true strength, for the
//     players with at least 50 and at least 500 fights, beside that of the kill share;
//   - the log-loss (mean negative natural log of the probability given to the actual
//     winner) on the last fifth of the fights in time, predicted from the first four
//     fifths: by the rating, by the kill share, and by a plain per-kill Elo.
// Exit status 0 when the rating beats the kill share and every Elo on log-loss and its
// rank correlation for players with at least 500 fights is at least 0.95; 1 otherwise.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "stats/player_rating.h"
#include "tools/tool_usage.h"

namespace {

const char* const kUsage =
    "usage: benchmark_rating [--seed N] [--players N] [--fights N]\n"
    "Fits the rating to fights of generated players of known strength and prints its rank\n"
    "correlation with the truth and its log-loss beside the kill share's and Elo's.\n";

constexpr int kServers = 4;

struct Fight {
    std::uint32_t winner = 0;
    std::uint32_t loser = 0;
};

struct World {
    std::vector<double> strength;  // true log-odds
    std::vector<Fight> fights;     // in the order they happened
};

World Generate(unsigned seed, int players, long long count)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal(0, 1);
    World world;
    std::vector<double> activity(players);
    std::vector<std::vector<std::uint32_t>> members(kServers);
    for (int i = 0; i < players; ++i) {
        world.strength.push_back(normal(random));
        activity[i] = std::exp(1.6 * normal(random));
    }
    // Home servers by strength with noise: the strongest quarter mostly on server 3.
    std::vector<std::uint32_t> order(players);
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> seen(players);
    for (int i = 0; i < players; ++i) seen[i] = world.strength[i] + 0.5 * normal(random);
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return seen[a] < seen[b]; });
    for (int rank = 0; rank < players; ++rank)
        members[rank * kServers / players].push_back(order[rank]);
    // A visitor of another server, one fight in ten: the link between the servers that
    // tells how strong each server's players are.
    std::discrete_distribution<int> anyone(activity.begin(), activity.end());
    std::vector<std::discrete_distribution<int>> pick;
    for (const auto& server : members) {
        std::vector<double> weights;
        for (std::uint32_t player : server) weights.push_back(activity[player]);
        pick.emplace_back(weights.begin(), weights.end());
    }
    std::uniform_real_distribution<double> uniform(0, 1);
    for (long long f = 0; f < count; ++f) {
        const int server = static_cast<int>(random() % kServers);
        const auto& who = members[server];
        const std::uint32_t a = who[pick[server](random)];
        const bool visitor = uniform(random) < 0.1;
        std::uint32_t b = a;
        while (b == a) b = visitor ? anyone(random) : who[pick[server](random)];
        const double aWins = 1 / (1 + std::exp(world.strength[b] - world.strength[a]));
        world.fights.push_back(uniform(random) < aWins ? Fight{a, b} : Fight{b, a});
    }
    return world;
}

std::vector<PlayerStrength> FitRatings(int players, const std::vector<Fight>& fights, size_t end)
{
    std::vector<long long> counts(static_cast<size_t>(players) * players, 0);
    for (size_t f = 0; f < end; ++f) counts[fights[f].winner * players + fights[f].loser]++;
    std::vector<FightCount> pairs;
    for (int w = 0; w < players; ++w) {
        for (int l = 0; l < players; ++l) {
            if (counts[w * players + l])
                pairs.push_back({static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(l),
                                 counts[w * players + l]});
        }
    }
    return FitStrengths(players, pairs);
}

// Kill share with one kill and one death added, so that nobody stands at 0 or 1.
std::vector<double> KillShares(int players, const std::vector<Fight>& fights, size_t end)
{
    std::vector<double> kills(players, 1), deaths(players, 1);
    for (size_t f = 0; f < end; ++f) {
        kills[fights[f].winner]++;
        deaths[fights[f].loser]++;
    }
    std::vector<double> share(players);
    for (int i = 0; i < players; ++i) share[i] = kills[i] / (kills[i] + deaths[i]);
    return share;
}

// Ranks from 1, ties sharing their mean rank.
std::vector<double> Ranks(const std::vector<double>& values)
{
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<double> ranks(values.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
        for (size_t k = i; k <= j; ++k) ranks[order[k]] = (i + j) / 2.0 + 1;
        i = j + 1;
    }
    return ranks;
}

// Spearman's rank correlation: Pearson's of the ranks.
double RankCorrelation(const std::vector<double>& x, const std::vector<double>& y)
{
    const std::vector<double> rx = Ranks(x), ry = Ranks(y);
    const double n = static_cast<double>(x.size());
    const double mean = (n + 1) / 2;
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < rx.size(); ++i) {
        sxy += (rx[i] - mean) * (ry[i] - mean);
        sxx += (rx[i] - mean) * (rx[i] - mean);
        syy += (ry[i] - mean) * (ry[i] - mean);
    }
    return sxy / std::sqrt(sxx * syy);
}

template <class Probability>
double LogLoss(const std::vector<Fight>& fights, size_t from, Probability winnerProbability)
{
    double sum = 0;
    for (size_t f = from; f < fights.size(); ++f)
        sum -= std::log(winnerProbability(fights[f].winner, fights[f].loser));
    return sum / static_cast<double>(fights.size() - from);
}

// Elo's rating, moved after every kill by k points times the surprise of its outcome.
std::vector<double> PerKillElo(int players, const std::vector<Fight>& fights, size_t end,
                               double k)
{
    std::vector<double> elo(players, 1500);
    for (size_t f = 0; f < end; ++f) {
        const Fight& fight = fights[f];
        const double change = k * (1 - WinProbability(elo[fight.winner], elo[fight.loser]));
        elo[fight.winner] += change;
        elo[fight.loser] -= change;
    }
    return elo;
}

}  // namespace

int main(int argc, char** argv)
{
    if (PrintUsageIfAsked(argc, argv, kUsage)) return 0;
    unsigned seed = 1;
    int players = 300;
    long long count = 1000000;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc && !IsOption(argv[i + 1]);
        if (std::strcmp(argv[i], "--seed") == 0 && value)
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        else if (std::strcmp(argv[i], "--players") == 0 && value)
            players = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--fights") == 0 && value)
            count = std::atoll(argv[++i]);
        else
            return UsageError(kUsage, 2);
    }
    if (players < 2 * kServers || count < 10) return UsageError(kUsage, 2);
    const World world = Generate(seed, players, count);
    const size_t split = world.fights.size() * 4 / 5;
    std::printf("%d players, %lld fights on %d servers, seed %u\n", players, count, kServers, seed);

    const std::vector<PlayerStrength> all = FitRatings(players, world.fights, world.fights.size());
    const std::vector<double> share = KillShares(players, world.fights, world.fights.size());
    bool right = true;
    for (const long long least : {50LL, 500LL}) {
        std::vector<double> truth, rating, shares;
        for (int i = 0; i < players; ++i) {
            if (all[i].fights < least) continue;
            truth.push_back(world.strength[i]);
            rating.push_back(all[i].rating);
            shares.push_back(share[i]);
        }
        const double correlation = RankCorrelation(rating, truth);
        std::printf("rank correlation with the true strength, %zu players with >= %lld fights: "
                    "rating %.4f, kill share %.4f\n",
                    truth.size(), least, correlation, RankCorrelation(shares, truth));
        if (least == 500) right = right && correlation >= 0.95;
    }

    const std::vector<PlayerStrength> fitted = FitRatings(players, world.fights, split);
    const std::vector<double> trainedShare = KillShares(players, world.fights, split);
    const double ratingLoss = LogLoss(world.fights, split, [&](auto w, auto l) {
        return WinProbability(fitted[w].rating, fitted[l].rating);
    });
    // Two kill shares made into one fight's odds by the log5 rule (Bill James, "The Bill
    // James Baseball Abstract", 1981): odds(w beats l) = odds(w) / odds(l).
    const double shareLoss = LogLoss(world.fights, split, [&](auto w, auto l) {
        const double odds = trainedShare[w] * (1 - trainedShare[l]) /
                            (trainedShare[l] * (1 - trainedShare[w]));
        return odds / (1 + odds);
    });
    std::printf("log-loss on the last fifth of the fights (%zu), trained on the first four "
                "fifths:\n  rating      %.5f\n  kill share  %.5f\n",
                world.fights.size() - split, ratingLoss, shareLoss);
    right = right && ratingLoss < shareLoss;
    for (const double k : {4.0, 16.0, 32.0}) {
        const std::vector<double> elo = PerKillElo(players, world.fights, split, k);
        const double eloLoss = LogLoss(world.fights, split,
                                       [&](auto w, auto l) { return WinProbability(elo[w], elo[l]); });
        std::printf("  Elo, K=%-3.0f %.5f\n", k, eloLoss);
        right = right && ratingLoss < eloLoss;
    }
    std::printf("%s\n", right ? "the rating holds its targets" : "the rating misses a target");
    return right ? 0 : 1;
}
