/*
 * Answers a request in a fixed series of steps, several of which may end it with a refusal. Assets
 * are looked up first, then the route and its parameters are checked, and only then is a pooled
 * connection taken and the cache asked. What is still unknown is computed by an ApiRoute's
 * function or by one of the page branches. The connection comes after the checks so that a
 * malformed request never waits for the database, and the cache is keyed by the target as sent.
 */
#include "web/routes.h"

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "export/table_text.h"
#include "report/latin1_text.h"
#include "report/question_text.h"
#include "report/statistics_answers.h"
#include "stats/nick_lists.h"
#include "web/html_text.h"
#include "web/pages.h"
#include "web/site_assets.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";

// Stops a computation at its next safe point once the request's time is up.
class DeadlineReporter : public StatisticsReporter {
public:
    explicit DeadlineReporter(std::chrono::milliseconds limit) : m_deadline(Clock::now() + limit) {}
    bool StopRequested() override { return Clock::now() > m_deadline; }

private:
    Clock::time_point m_deadline;
};

// A failure of a request, answered as a page or as JSON.
struct Refusal {
    int status;
    std::string message;
};

struct ParsedRequest {
    StatisticsQuestion question;
    PageForm form;
};

// The query's parameters as a question: only the named ones are taken, each at most
// once; an empty value counts as not given (a form sends its empty fields).
std::optional<Refusal> Parse(const WebRequest& request, const std::set<std::string>& allowed,
                             ParsedRequest& parsed)
{
    // Names are recorded before the empty-value test, so a parameter given twice is refused even
    // when one of the two is empty.
    std::set<std::string> seen;
    for (const auto& [name, value] : request.parameters) {
        if (!allowed.count(name)) return Refusal{400, "unknown parameter '" + name + "'"};
        if (!seen.insert(name).second) return Refusal{400, "parameter '" + name + "' given twice"};
        if (value.empty()) continue;
        StatisticsQuestion& q = parsed.question;
        if (name == "winner") q.winner = Utf8ToLatin1(value);
        if (name == "loser") q.loser = Utf8ToLatin1(value);
        if (name == "victims-of") q.victimsOf = Utf8ToLatin1(value);
        if (name == "from" || name == "to") {
            // The flag tells MomentKeyFromText which end of the range the text stands for, and
            // selects below which key and which form field are filled. The form gets the text
            // itself, not the key.
            const bool to = name == "to";
            const auto key = MomentKeyFromText(value, to);
            if (!key)
                return Refusal{400, name + ": '" + value + "' is no time (" + kMomentForms + ")"};
            (to ? q.toKey : q.fromKey) = key;
            (to ? parsed.form.to : parsed.form.from) = value;
        }
        if (name == "min-kills") {
            const auto count = CountFromText(value);
            if (!count) return Refusal{400, "min-kills: '" + value + "' is no number of kills"};
            q.minKills = *count;
            parsed.form.minKills = value;
        }
        if (name == "sort") {
            const auto order = PlayerOrderFromName(value);
            if (!order)
                return Refusal{400, "sort: unknown column '" + value +
                                        "' (rating, skill, kills, deaths, suicides, last-seen or nick)"};
            q.order = *order;
            parsed.form.sort = value;
        }
    }
    // The order is tested after the loop because from and to may come in either sequence. Equal
    // keys pass, and a range open at one end is not compared.
    const StatisticsQuestion& q = parsed.question;
    if (q.fromKey && q.toKey && *q.toKey < *q.fromKey)
        return Refusal{400, "the time range ends before it begins (from is after to)"};
    return std::nullopt;
}

std::string JsonError(const std::string& message)
{
    return "{\"error\": " + JsonString(message) + "}\n";
}

// Any status besides 400 and 404 gets the last title, which suits the 503 used here; a new kind of
// refusal needs its own case.
WebResponse PageRefusal(const Refusal& refusal)
{
    const char* title = refusal.status == 400   ? "Bad request"
                        : refusal.status == 404 ? "Not found"
                                                : "Statistics not available";
    return {refusal.status, kHtml, ErrorPage(title, refusal.message)};
}

WebResponse ApiRefusal(const Refusal& refusal)
{
    return {refusal.status, kJson, JsonError(refusal.message)};
}

const Refusal kTooLong{503, "the statistics took too long; try a shorter time range"};

// What an /api/ route found: the command line's table, or why there is none.
struct ApiAnswer {
    std::optional<ResultTable> table;
    std::optional<CString> nobody;  // a typed nickname that names no player
};

// An answer that shows nothing, of nicknames of which one names no player, is that
// player's absence, as on the command line.
template <class View>
ApiAnswer Checked(CKillDb& db, const View& view, ResultTable table,
                  const std::vector<std::optional<CString>>& typed)
{
    // A view with rows skips the lookup. An empty one may still be a right answer: two known
    // players without a kill between them in the range get the empty table, and only an unknown
    // nickname turns it into a 404.
    if (ShowsNothing(view)) {
        if (const auto nobody = NickNamingNobody(db, typed)) return {std::nullopt, nobody};
    }
    return {std::move(table), std::nullopt};
}

// The JSON of every /api/ route is the command line's for the same question. A route
// without a table and without a nickname naming nobody was stopped or failed.
struct ApiRoute {
    std::set<std::string> parameters;
    const char* required;  // a parameter that must be given, or null
    std::function<ApiAnswer(CKillDb&, const StatisticsQuestion&, StatisticsReporter&)> answer;
};

const std::map<std::string, ApiRoute>& ApiRoutes()
{
    // Built on the first call and kept for good. Answer compares the iterator from find with end()
    // of a later call, which works only because every call returns this same map.
    static const std::map<std::string, ApiRoute> routes = {
        {"/api/weapons",
         {{"winner", "loser", "from", "to"},
          nullptr,
          [](CKillDb& db, const StatisticsQuestion& q, StatisticsReporter& r) -> ApiAnswer {
              const WeaponsAnswer answer = AnswerWeapons(db, q, r);
              // A stopped answer must not pass for a complete one: the empty ApiAnswer makes it a
              // 503, which also stays out of the cache.
              if (answer.view.stopped) return {};
              return Checked(db, answer.view, WeaponsTable(answer.view), {q.winner, q.loser});
          }}},
        {"/api/enemies",
         {{"winner", "from", "to"},
          "winner",
          [](CKillDb& db, const StatisticsQuestion& q, StatisticsReporter& r) -> ApiAnswer {
              const EnemiesAnswer answer = AnswerEnemies(db, q, r);
              if (answer.view.stopped) return {};
              return Checked(db, answer.view, EnemiesTable(answer.view), {q.winner});
          }}},
        {"/api/nicks",
         {{"victims-of", "from", "to"},
          nullptr,
          [](CKillDb& db, const StatisticsQuestion& q, StatisticsReporter&) -> ApiAnswer {
              const NicksAnswer answer = AnswerNicks(db, q);
              return Checked(db, answer.nicks, NicksTable(answer.nicks), {q.victimsOf});
          }}},
        {"/api/players",
         {{"min-kills", "sort", "from", "to"},
          nullptr,
          [](CKillDb& db, const StatisticsQuestion& q, StatisticsReporter&) -> ApiAnswer {
              const auto rows = AnswerPlayers(db, q);
              if (!rows) return {};
              return {PlayersTable(*rows), std::nullopt};
          }}},
        {"/api/trend",
         {{"winner", "loser", "from", "to"},
          "winner",
          [](CKillDb& db, const StatisticsQuestion& q, StatisticsReporter&) -> ApiAnswer {
              const TrendAnswer answer = AnswerTrend(db, q);
              if (!answer.trend) return {};
              return Checked(db, *answer.trend, TrendTable(*answer.trend), {q.winner, q.loser});
          }}},
    };
    return routes;
}

Refusal NobodyRefusal(const CString& nick)
{
    return {404, "no player named '" + Latin1ToUtf8(nick).str() + "'"};
}

// The nickname segments of /player/NICK and /versus/WINNER/LOSER, decoded one by one
// from the path as sent, so that a nickname may hold a slash.
std::optional<std::vector<std::string>> NickSegments(const std::string& target, size_t prefix,
                                                     size_t count)
{
    // Splitting before decoding keeps an encoded slash inside its nickname: "/player/a%2Fb" gives
    // the one segment "a/b", while "/player/a/b" gives two and fails the count.
    const std::string path = target.substr(0, target.find('?'));
    std::vector<std::string> segments;
    size_t start = prefix;
    while (true) {
        const size_t slash = path.find('/', start);
        segments.push_back(PercentDecoded(path.substr(start, slash - start)));
        // An empty segment refuses the whole path, so "/player/" is no player's page and
        // "/versus/a/b/" with its closing slash no pair's.
        if (segments.back().empty()) return std::nullopt;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (segments.size() != count) return std::nullopt;
    return segments;
}

}  // namespace

// Takes no connection, and so can't notice a changed database itself: it relies on ForgetAnswers
// or on the check in Answer to have emptied the cache.
std::optional<WebResponse> StatisticsRoutes::Kept(const WebRequest& request)
{
    return m_cache.Find(request.target);
}

WebResponse StatisticsRoutes::Answer(const WebRequest& request)
{
    if (const SiteAsset* asset = FindSiteAsset(request.path))
        return {200, asset->contentType, asset->body};

    const auto api = ApiRoutes().find(request.path);
    const bool ranking = request.path == "/";
    const bool player = request.path.rfind("/player/", 0) == 0;
    const bool versus = request.path.rfind("/versus/", 0) == 0;
    if (api == ApiRoutes().end() && !ranking && !player && !versus)
        return PageRefusal({404, "There is no page '" + request.path + "'."});
    std::optional<std::vector<std::string>> nicks;
    // 8 is the length of "/player/" and also of "/versus/"; a route with another prefix needs its
    // own number.
    if (player) nicks = NickSegments(request.target, 8, 1);
    if (versus) nicks = NickSegments(request.target, 8, 2);
    if ((player || versus) && !nicks)
        return PageRefusal({404, player ? "A player's page is /player/NICKNAME."
                                        : "A pair's page is /versus/WINNER/LOSER."});

    ParsedRequest parsed;
    const std::set<std::string> pageParameters =
        ranking ? std::set<std::string>{"from", "to", "min-kills", "sort"}
                : std::set<std::string>{"from", "to"};
    if (const auto refusal = Parse(
            request, api != ApiRoutes().end() ? api->second.parameters : pageParameters, parsed))
        return api != ApiRoutes().end() ? ApiRefusal(*refusal) : PageRefusal(*refusal);
    // Only winner is known to this test, so a route that requires another parameter needs a case
    // here, or each of its requests is refused. An empty winner was skipped by Parse and counts as
    // missing.
    if (api != ApiRoutes().end() && api->second.required &&
        !(std::string(api->second.required) == "winner" && parsed.question.winner))
        return ApiRefusal(
            {400, "parameter '" + std::string(api->second.required) + "' is required"});

    std::string why;
    // The lease lives to the end of the method, so the connection stays taken through the
    // computation and the storing. When none can be had, why carries the reason into the 503.
    std::optional<ConnectionPool::Lease> lease = m_pool.Acquire(m_limits.connectionWait, why);
    if (!lease) return api != ApiRoutes().end() ? ApiRefusal({503, why}) : PageRefusal({503, why});
    // The target as sent names the whole question. An answer kept from before the
    // database changed is dropped first.
    if (lease->DatabaseChanged()) m_cache.Clear();
    // Another request may have stored this answer while this one waited for its connection, so a
    // look here can save the whole computation.
    if (std::optional<WebResponse> kept = m_cache.Find(request.target)) return *kept;
    // Read before computing and handed to Store afterwards, so that the cache is told which
    // generation the answer was begun in, even if a Clear comes in between.
    const std::uint64_t generation = m_cache.Generation();

    const auto compute = [&]() -> WebResponse {
        CKillDb& db = lease->db();
        // The limit counts from here, after the wait for a connection: with the defaults a request
        // may wait 5 seconds and then compute for 10.
        DeadlineReporter reporter(m_limits.computeTime);
        StatisticsQuestion& question = parsed.question;

        if (api != ApiRoutes().end()) {
            const ApiAnswer answer = api->second.answer(db, question, reporter);
            // Tested before the table, since an answer with nobody has no table either and would
            // otherwise be reported as taking too long.
            if (answer.nobody) return ApiRefusal(NobodyRefusal(*answer.nobody));
            if (!answer.table) return ApiRefusal(kTooLong);
            return {200, kJson, FormatResult(*answer.table, OutputFormat::Json)};
        }
        if (ranking) {
            const auto rows = AnswerPlayers(db, question);
            if (!rows) return PageRefusal({503, "the database could not rank the players"});
            return {200, kHtml, RankingPage(*rows, parsed.form)};
        }
        if (player) {
            PlayerPageContent content;
            content.typed = nicks->front();
            // Matched first, as the window matches it, so that the page names the player as
            // his nickname list does, and every view is of that one nickname.
            question.winner =
                ResolveWinnerNick(db, TimeFilter(question), Utf8ToLatin1(content.typed));
            content.weapons = AnswerWeapons(db, question, reporter);
            content.enemies = AnswerEnemies(db, question, reporter);
            // The trend takes no reporter and tells of failure by being absent, which the test
            // below joins with the two stopped flags. That test must come before the trend is
            // dereferenced.
            const TrendAnswer trend = AnswerTrend(db, question);
            if (content.weapons.view.stopped || content.enemies.view.stopped || !trend.trend)
                return PageRefusal(kTooLong);
            content.trend = *trend.trend;
            const auto strengths = ComputePlayerStrengths(db, TimeFilter(question));
            if (!strengths) return PageRefusal({503, "the database could not rate the players"});
            content.strength = StrengthOf(*strengths, content.weapons.winner.value_or(CString()));
            // The typed nickname is looked up here, not question.winner, which by now holds what
            // ResolveWinnerNick made of it.
            if (ShowsNothing(content.weapons.view)) {
                if (const auto nobody = NickNamingNobody(db, {Utf8ToLatin1(content.typed)}))
                    return PageRefusal(NobodyRefusal(*nobody));
            }
            return {200, kHtml, PlayerPage(content, parsed.form)};
        }
        // Only a pair's page gets here, as the other routes have returned, and NickSegments has
        // made sure of exactly two nicknames.
        VersusPageContent content;
        content.typedWinner = (*nicks)[0];
        content.typedLoser = (*nicks)[1];
        question.winner = Utf8ToLatin1(content.typedWinner);
        question.loser = Utf8ToLatin1(content.typedLoser);
        content.weapons = AnswerWeapons(db, question, reporter);
        if (content.weapons.view.stopped) return PageRefusal(kTooLong);
        if (ShowsNothing(content.weapons.view)) {
            if (const auto nobody = NickNamingNobody(db, {question.winner, question.loser}))
                return PageRefusal(NobodyRefusal(*nobody));
        }
        return {200, kHtml, VersusPage(content, parsed.form)};
    };
    // Assets and the refusals from before the computation never reach this point. A 404 for an
    // unknown player does and is kept like a page, under the same target.
    const WebResponse response = compute();
    // Refusals for a moment (503) are asked again; everything else stands until a change.
    if (response.status != 503)
        m_cache.Store(request.target, generation, response,
                      request.target.size() + response.body.size());
    return response;
}
