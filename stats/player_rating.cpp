#include "stats/player_rating.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "db/kill_statements.h"

namespace {

// The prior: every rating is drawn from a normal distribution around the average player,
// its standard deviation one unit of log-odds (174 Elo points, between a kill share of
// 50% and 73% against the average player). It keeps a player of a few fights near the
// average and gives the ratings their common level.
constexpr double kPriorVariance = 1.0;
// Elo's scale: 400 points for ten to one odds.
const double kEloPerUnit = 400 / std::log(10.0);
constexpr double kEloAverage = 1500;
// The fit ends when no rating moves by more than this (in log-odds) in a sweep.
constexpr double kConvergence = 1e-9;
constexpr int kMostNewtonSteps = 100;

// Fights between two players a < b, both directions added.
struct Pairing {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    double fights = 0;
};

std::vector<Pairing> Pairings(std::vector<FightCount>& fights)
{
    for (FightCount& f : fights) {
        if (f.winner > f.loser) std::swap(f.winner, f.loser);
    }
    std::sort(fights.begin(), fights.end(), [](const FightCount& x, const FightCount& y) {
        return x.winner != y.winner ? x.winner < y.winner : x.loser < y.loser;
    });
    std::vector<Pairing> pairings;
    for (const FightCount& f : fights) {
        if (f.winner == f.loser || f.kills <= 0) continue;
        if (pairings.empty() || pairings.back().a != f.winner || pairings.back().b != f.loser)
            pairings.push_back({f.winner, f.loser, 0});
        pairings.back().fights += static_cast<double>(f.kills);
    }
    return pairings;
}

// log(exp(x) + exp(y)) without overflow.
double LogSumExp(double x, double y)
{
    const double high = std::max(x, y);
    return high + std::log1p(std::exp(-std::fabs(x - y)));
}

// The log-posterior up to a constant: the log-likelihood of the fights and the prior.
double LogPosterior(const std::vector<double>& theta, const std::vector<double>& wins,
                    const std::vector<Pairing>& pairings)
{
    double sum = 0;
    for (size_t i = 0; i < theta.size(); ++i)
        sum += wins[i] * theta[i] - theta[i] * theta[i] / (2 * kPriorVariance);
    for (const Pairing& p : pairings) sum -= p.fights * LogSumExp(theta[p.a], theta[p.b]);
    return sum;
}

// The negative Hessian of the log-posterior: the prior's curvature on its diagonal, and for
// every pair its fights times the variance of one fight's outcome, as a weighted graph.
struct Curvature {
    const std::vector<Pairing>& pairings;
    std::vector<double> weight;    // per pairing: fights * p * (1 - p)
    std::vector<double> diagonal;  // per player

    std::vector<double> Times(const std::vector<double>& x) const
    {
        std::vector<double> y(x.size());
        for (size_t i = 0; i < x.size(); ++i) y[i] = diagonal[i] * x[i];
        for (size_t k = 0; k < pairings.size(); ++k) {
            const Pairing& p = pairings[k];
            y[p.a] -= weight[k] * x[p.b];
            y[p.b] -= weight[k] * x[p.a];
        }
        return y;
    }
};

double Dot(const std::vector<double>& x, const std::vector<double>& y)
{
    double sum = 0;
    for (size_t i = 0; i < x.size(); ++i) sum += x[i] * y[i];
    return sum;
}

// Solves curvature * step = gradient by conjugate gradients, preconditioned by the
// diagonal. The matrix is positive definite (the prior sees to that) and as sparse as the
// pairs of players who met, so that each round costs one pass over those pairs.
std::vector<double> NewtonStep(const Curvature& curvature, const std::vector<double>& gradient)
{
    const size_t n = gradient.size();
    std::vector<double> step(n, 0.0), residual = gradient, preconditioned(n), direction(n);
    for (size_t i = 0; i < n; ++i) preconditioned[i] = residual[i] / curvature.diagonal[i];
    direction = preconditioned;
    double product = Dot(residual, preconditioned);
    // An inexact step: Newton's method then still gains four digits a step.
    const double enough = Dot(gradient, gradient) * 1e-8;
    for (size_t round = 0; round < 4 * n + 10 && Dot(residual, residual) > enough; ++round) {
        const std::vector<double> image = curvature.Times(direction);
        const double length = product / Dot(direction, image);
        for (size_t i = 0; i < n; ++i) {
            step[i] += length * direction[i];
            residual[i] -= length * image[i];
            preconditioned[i] = residual[i] / curvature.diagonal[i];
        }
        const double next = Dot(residual, preconditioned);
        for (size_t i = 0; i < n; ++i)
            direction[i] = preconditioned[i] + next / product * direction[i];
        product = next;
    }
    return step;
}

}  // namespace

CString RatingText(double points)
{
    return FormatString("%.0f", points);
}

double WinProbability(double a, double b)
{
    return 1 / (1 + std::pow(10.0, (b - a) / 400));
}

// The Bradley-Terry model (Bradley and Terry, "Rank analysis of incomplete block designs",
// Biometrika 39, 1952): player i beats player j with probability g_i / (g_i + g_j), here
// with g_i = exp(theta_i), Elo's logistic curve, and theta_i ~ N(0, kPriorVariance) a
// priori. The model is a logistic regression on the fights (Agresti, "Categorical Data
// Analysis", 2nd ed., section 10.6), so the mode of the posterior is found as for one with
// a ridge penalty: by Newton's method, each step solved by preconditioned conjugate
// gradients and halved while it would lower the posterior (Nocedal and Wright, "Numerical
// Optimization", 2nd ed., sections 3.1 and 7.1). The log-posterior is strictly concave, so
// its mode is unique. The standard error is that of the normal approximation at the mode,
// from the curvature of the log-posterior in the player's own rating, the others held at
// theirs (the Hessian's diagonal): a player of few fights gets a wide one.
std::vector<PlayerStrength> FitStrengths(std::uint32_t players, std::vector<FightCount> fights)
{
    std::vector<double> wins(players, 0.0), played(players, 0.0);
    for (const FightCount& f : fights) {
        if (f.winner == f.loser || f.kills <= 0) continue;
        wins[f.winner] += static_cast<double>(f.kills);
    }
    const std::vector<Pairing> pairings = Pairings(fights);
    for (const Pairing& p : pairings) {
        played[p.a] += p.fights;
        played[p.b] += p.fights;
    }
    double moved = 0;
    std::vector<double> theta(players, 0.0);
    Curvature curvature{pairings, std::vector<double>(pairings.size()), {}};
    for (int round = 0; round < kMostNewtonSteps; ++round) {
        std::vector<double> gradient(players);
        curvature.diagonal.assign(players, 1 / kPriorVariance);
        for (std::uint32_t i = 0; i < players; ++i)
            gradient[i] = wins[i] - theta[i] / kPriorVariance;
        for (size_t k = 0; k < pairings.size(); ++k) {
            const Pairing& p = pairings[k];
            const double win = 1 / (1 + std::exp(theta[p.b] - theta[p.a]));
            gradient[p.a] -= p.fights * win;
            gradient[p.b] -= p.fights * (1 - win);
            curvature.weight[k] = p.fights * win * (1 - win);
            curvature.diagonal[p.a] += curvature.weight[k];
            curvature.diagonal[p.b] += curvature.weight[k];
        }
        if (round > 0 && moved < kConvergence) break;
        const std::vector<double> step = NewtonStep(curvature, gradient);
        // A full step may overshoot far from the mode: halve it until the posterior rises.
        const double before = LogPosterior(theta, wins, pairings);
        std::vector<double> next(players);
        for (double share = 1; share > 1e-6; share /= 2) {
            for (std::uint32_t i = 0; i < players; ++i) next[i] = theta[i] + share * step[i];
            if (LogPosterior(next, wins, pairings) >= before) break;
        }
        moved = 0;
        for (std::uint32_t i = 0; i < players; ++i)
            moved = std::max(moved, std::fabs(next[i] - theta[i]));
        theta = next;
    }
    std::vector<PlayerStrength> result(players);
    for (std::uint32_t i = 0; i < players; ++i) {
        result[i].rating = kEloAverage + kEloPerUnit * theta[i];
        result[i].uncertainty = kEloPerUnit / std::sqrt(curvature.diagonal[i]);
        result[i].fights = static_cast<long long>(played[i]);
    }
    return result;
}

std::string RatingKey(const CString& nick)
{
    std::string key = nick.str();
    for (char& ch : key) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return key;
}

PlayerStrength StrengthOf(const PlayerStrengths& strengths, const CString& nick)
{
    const auto found = strengths.find(RatingKey(nick));
    if (found != strengths.end()) return found->second;
    return FitStrengths(1, {}).front();
}

std::optional<PlayerStrengths> ComputePlayerStrengths(CKillDb& db, const StatisticsFilter& filter)
{
    if (!db.Execute(FightCountsStatement(TimeRangeClause(filter), TimeRangeDays(db, filter)))) {
        db.CloseCursor();
        return std::nullopt;
    }
    // Numbered in the order of their keys, so that the numbers, and with them the order of
    // every sum of the fit, do not depend on the order the engine hands the rows over in.
    std::map<std::string, std::uint32_t> numbers;
    struct Named {
        std::string winner, loser;
        long long kills;
    };
    std::vector<Named> rows;
    while (db.Fetch()) {
        Named row{RatingKey(db.GetColumn(1)), RatingKey(db.GetColumn(2)),
                  std::atoll(db.GetColumn(3))};
        numbers.emplace(row.winner, 0);
        numbers.emplace(row.loser, 0);
        rows.push_back(std::move(row));
    }
    db.CloseCursor();
    std::uint32_t next = 0;
    for (auto& [key, number] : numbers) number = next++;
    std::vector<FightCount> fights;
    fights.reserve(rows.size());
    for (const Named& row : rows)
        fights.push_back({numbers[row.winner], numbers[row.loser], row.kills});
    const std::vector<PlayerStrength> fitted = FitStrengths(next, std::move(fights));
    PlayerStrengths strengths;
    for (const auto& [key, number] : numbers) strengths.emplace(key, fitted[number]);
    return strengths;
}
