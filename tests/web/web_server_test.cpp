// fragora-stats serve as a process, asked through real sockets: its statuses, its
// escaping of nicknames that try to become markup, its JSON against the command
// line's for the same question, a database that is away, and hostile requests.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <filesystem>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_database.h"
#include "web/serve_process.h"

namespace fs = std::filesystem;

namespace {

// Each nickname attacks another spot: a tag with an event handler, quotes and an ampersand that
// could end an attribute, and an end tag that would leave a table cell before its script.
const CString kImgNick = "<img src=x onerror=alert(1)>";
const CString kTomNick = "Tom & \"Jerry\"";
const CString kCellNick = "</td><script>alert(2)</script>";

// Asks the command line the question a test asked the server. Given the same program folder it
// reads the same settings and database, so its standard output can be compared with a response
// body byte for byte.
std::string RunStatsJson(const QStringList& arguments, const std::string& programDir)
{
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment(programDir));
    process.start(FRAGORA_STATS_PROGRAM, arguments + QStringList{"--format", "json"});
    // EXPECT and not ASSERT here and in RawExchange: an ASSERT returns without a value, which a
    // function returning a string cannot do.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

using Server = ServeProcess;

// A request as raw bytes, and everything the server sends until it closes.
std::string RawExchange(int port, const std::string& request)
{
    // The last argument is the patience in seconds.
    LoopbackConnection connection(port, "127.0.0.1", 10);
    EXPECT_TRUE(connection.Connected());
    // A server may answer and close before it read everything; the rest is dropped.
    connection.Send(request);
    // Reads until the server closes, so a request should ask for that or be one that gets its
    // connection closed; otherwise the exchange lasts as long as the server keeps the connection
    // open.
    return connection.ReceiveUntilClosed();
}

// Takes the three digits after "HTTP/1.1 ", which is nine characters long: "HTTP/1.1 404 Not
// Found" gives 404. An answer too short for a status line, such as none at all, gives 0, which is
// no HTTP status.
int StatusOf(const std::string& answer)
{
    return answer.size() > 12 ? std::atoi(answer.substr(9, 3).c_str()) : 0;
}

class WebServer : public testing::Test {
protected:
    WebServer()
    {
        // Two sessions on two days. The byte \xE9 is the single-byte form of the letter that
        // requests write as %C3%A9, so the server has to convert between the two. The last kill is
        // a suicide, which the sort by suicides needs.
        m_database.InsertKills({
            {20240301, 100000, kImgNick, kTomNick, "Gun"},
            {20240301, 100100, kImgNick, kCellNick, "Knife"},
            {20240301, 100200, kTomNick, kImgNick, "Gun"},
            {20240301, 100300, kCellNick, kTomNick, "Gun"},
            {20240302, 200000, "Jos\xE9", "AC/DC", "Rock'n'Roll"},
            {20240302, 200100, "AC/DC", "Jos\xE9", "Gun"},
            {20240302, 200200, "Jos\xE9", "Jos\xE9", "Grenade"},
        });
        // The window's data source and database, on either engine.
        m_database.folder().write("Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\nDB_USER=admin\r\n");
    }

    const std::string& ProgramDir() const { return m_database.folder().path(); }

    TestDatabase m_database;
};

TEST_F(WebServer, PagesShowHostileNicknamesAsTextOnly)
{
    // No database argument is passed, so the server finds its database through the settings in the
    // program folder. As a local object it is stopped before the fixture's database goes.
    Server server({}, ProgramDir());
    const std::string img = "/player/%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E";
    const std::string imgText = "&lt;img src=x onerror=alert(1)&gt;";
    const std::string tomText = "Tom &amp; &quot;Jerry&quot;";
    const std::string cellText = "&lt;/td&gt;&lt;script&gt;alert(2)&lt;/script&gt;";
    // Targets are percent-encoded, since a raw space or quote would break the request line. The
    // versus case gives beginnings of nicknames, and the page must show the full ones, escaped.
    const struct {
        std::string target;
        std::vector<std::string> escaped;  // the nicknames of the page, as it must show them
    } cases[] = {
        {"/", {imgText, tomText, cellText}},
        {img, {imgText, tomText}},
        {img + "?from=2024-03-01", {imgText, tomText}},
        {"/player/Tom%20%26%20%22Jerry%22", {tomText, imgText}},
        {"/player/%3C%2Ftd%3E%3Cscript%3Ealert%282%29%3C%2Fscript%3E", {cellText, imgText}},
        {"/versus/%3Cimg/Tom", {imgText, tomText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto response = server.Get(c.target);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200) << response->body;
        const std::string& page = response->body;
        // The only markup is the page's own: one script element, by URL.
        EXPECT_EQ(page.find("<img"), std::string::npos);
        // The cell nickname in its raw form would put these two tags side by side.
        EXPECT_EQ(page.find("</td><script"), std::string::npos);
        // First and last occurrence are the same, so there is at most one script element; the next
        // check proves that it is there and is the page's own.
        EXPECT_EQ(page.find("<script"), page.rfind("<script"));
        EXPECT_NE(page.find("<script src=\"/sort.js\" defer></script>"), std::string::npos);
        // Within an attribute a raw quote would end the value even without any angle bracket, so
        // quotes are checked apart from tags.
        EXPECT_EQ(page.find("\"Jerry\""), std::string::npos);
        for (const std::string& text : c.escaped)
            EXPECT_NE(page.find(text), std::string::npos) << text;
        // Searching backwards from position 0 can match at the start alone, so this tests for a
        // prefix and leaves room for further directives.
        EXPECT_EQ(response->Header("Content-Security-Policy").rfind("default-src 'self'", 0), 0u);
    }
    // Links carry nicknames percent-encoded, and lead to their pages.
    const std::string ranking = server.Get("/")->body;
    // The nickname's own slash has to become %2F as well, or the link would fall into several path
    // segments.
    EXPECT_NE(ranking.find("href=\"/player/%3C%2Ftd%3E%3Cscript%3Ealert%282%29%3C%2Fscript%3E\""),
              std::string::npos);
    // With a plain slash the link would be /player/AC/DC, a path of the same shape as /player/a/b,
    // which is answered 404.
    EXPECT_NE(ranking.find("href=\"/player/AC%2FDC\""), std::string::npos);
    const auto slash = server.Get("/player/AC%2FDC");
    ASSERT_TRUE(slash);
    EXPECT_EQ(slash->status, 200);
    EXPECT_NE(slash->body.find("<h1>AC/DC</h1>"), std::string::npos);
    // The chart's texts are escaped too (its tooltips and title).
    const std::string chart = server.Get(img)->body;
    // The searches below start at the chart, so that an escaped nickname in the heading or a table
    // cannot satisfy them.
    const size_t svg = chart.find("<svg");
    ASSERT_NE(svg, std::string::npos);
    EXPECT_NE(chart.find("aria-label=\"&lt;img src=x onerror=alert(1)&gt;, per session\"", svg),
              std::string::npos);
    // The player wins at 10:00 and 10:01 and loses at 10:02, so the session shows 2 kills and 1
    // death, and 2 of 3 is 66.7 %. The session is labelled with the time of its first kill.
    EXPECT_NE(chart.find("<title>2024-03-01 10:00: kills 2, deaths 1, skill 66.7 %</title>", svg),
              std::string::npos);
}

TEST_F(WebServer, EveryApiAnswersWithTheCommandLinesJson)
{
    Server server({}, ProgramDir());
    // Each pair puts one question in both forms. Times are written with a space in some and with a
    // T in others, with and without seconds, and the two sides may differ in this:
    // 2024-03-02T20:00 in a URL is compared with "2024-03-02 20:00" as an argument.
    const struct {
        std::string target;
        QStringList arguments;
    } cases[] = {
        {"/api/weapons", {"weapons"}},
        {"/api/weapons?winner=tom&from=2024-03-01&to=2024-03-01%2023:59",
         {"weapons", "--winner", "tom", "--from", "2024-03-01", "--to", "2024-03-01 23:59"}},
        {"/api/weapons?winner=Jos%C3%A9&loser=ac",
         {"weapons", "--winner", "Jos\u00e9", "--loser", "ac"}},
        {"/api/enemies?winner=%3Cimg", {"enemies", "--winner", "<img"}},
        {"/api/nicks", {"nicks"}},
        {"/api/nicks?victims-of=Tom%20%26%20%22Jerry%22",
         {"nicks", "--victims-of", "Tom & \"Jerry\""}},
        {"/api/nicks?victims-of=jos", {"nicks", "--victims-of", "jos"}},  // a beginning
        {"/api/weapons?winner=jos&from=2024-03-02T20:00&to=2024-03-02T20:01:00",
         {"weapons", "--winner", "jos", "--from", "2024-03-02 20:00", "--to",
          "2024-03-02T20:01:00"}},
        {"/api/players", {"players"}},
        {"/api/players?min-kills=0&sort=suicides&to=2024-03-02",
         {"players", "--min-kills", "0", "--sort", "suicides", "--to", "2024-03-02"}},
        {"/api/trend?winner=jos", {"trend", "--winner", "jos"}},
        {"/api/trend?winner=%3Cimg&loser=tom", {"trend", "--winner", "<img", "--loser", "tom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto response = server.Get(c.target);
        ASSERT_TRUE(response);
        // Checked before the comparison, so that an error shows its own message and not merely a
        // difference between two texts.
        EXPECT_EQ(response->status, 200) << response->body;
        EXPECT_EQ(response->Header("Content-Type"), "application/json; charset=utf-8");
        const std::string expected = RunStatsJson(c.arguments, ProgramDir());
        // Two answers without content would be equal too and prove nothing: an empty list with its
        // line end, "[]\n", is 3 bytes, so more is asked for.
        EXPECT_GT(expected.size(), 3u);
        EXPECT_EQ(response->body, expected);
    }
}

// Answers are kept and named by the database's version until it changes: a browser that
// has one is told so (304) without a body, and a commit is seen within moments by every
// request, with a new version.
TEST_F(WebServer, AnswersAreKeptAndRevalidatedUntilTheDatabaseChanges)
{
    Server server({}, ProgramDir());
    const auto nicks = server.Get("/api/nicks");
    const auto ranking = server.Get("/");
    ASSERT_TRUE(nicks && ranking);
    // The name must be absent at first, or finding it after the insert below would not show that
    // the answer was renewed.
    EXPECT_EQ(nicks->body.find("Newcomer"), std::string::npos);
    const std::string etag = ranking->Header("ETag");
    const std::string lastModified = ranking->Header("Last-Modified");
    EXPECT_EQ(etag.front(), '"');
    EXPECT_NE(lastModified.find(" GMT"), std::string::npos);
    EXPECT_EQ(nicks->Header("ETag"), etag);                  // one version for every answer
    EXPECT_EQ(server.Get("/api/nicks")->body, nicks->body);  // answered again, from what is kept

    // The tag as it was sent, the same tag marked weak within a list, and the date alone.
    // If-None-Match compares tags weakly, so the W/ prefix makes no difference to the match.
    for (const std::string& condition :
         {"If-None-Match: " + etag, "If-None-Match: W/" + etag + ", \"other\"",
          "If-Modified-Since: " + lastModified}) {
        SCOPED_TRACE(condition);
        // The player page was not asked for before, yet the ranking's tag is good for it: the
        // version belongs to the database and not to one address.
        for (const char* target : {"/", "/api/nicks", "/player/tom?from=2024-03-01"}) {
            const auto revalidated = server.Get(target, {condition});
            ASSERT_TRUE(revalidated);
            EXPECT_EQ(revalidated->status, 304) << target;
            EXPECT_EQ(revalidated->body, "");
            EXPECT_EQ(revalidated->Header("ETag"), etag);
        }
    }
    // A tag that does not match must bring the whole page again, or a browser with a stale copy
    // would keep showing it.
    const auto other = server.Get("/", {"If-None-Match: \"some-other-version\""});
    EXPECT_EQ(other->status, 200);
    EXPECT_EQ(other->body, ranking->body);
    // The site's files have versions of their own, which no import changes.
    const auto style = server.Get("/style.css");
    EXPECT_EQ(server.Get("/style.css", {"If-None-Match: " + style->Header("ETag")})->status, 304);

    // Written through the test's own database object while the server runs, as an import by
    // another process would be. The server is not told and has to notice by itself.
    m_database.InsertKills({{20240303, 100000, "Newcomer", "Ann", "Gun"}});
    bool seen = false;
    // Up to 100 tries with a pause of 100 ms give the server some ten seconds; the loop ends at
    // the first answer with the new name.
    for (int wait = 0; wait < 100 && !seen; ++wait) {
        seen = server.Get("/api/nicks")->body.find("\"Newcomer\"") != std::string::npos;
        if (!seen) QThread::msleep(100);
    }
    ASSERT_TRUE(seen);
    // From then on every request sees it, and what the browser kept is stale.
    for (int i = 0; i < 6; ++i) {
        // Asked several times, since one fresh answer does not show that the next will not come
        // from something older.
        EXPECT_NE(server.Get("/api/nicks")->body.find("\"Newcomer\""), std::string::npos) << i;
        // Sends the tag from before the insert: a 304 here would leave the browser with a ranking
        // that lacks the new player.
        const auto fresh = server.Get("/", {"If-None-Match: " + etag});
        EXPECT_EQ(fresh->status, 200) << i;
        EXPECT_NE(fresh->body.find(">Newcomer</a>"), std::string::npos) << i;
        EXPECT_NE(fresh->Header("ETag"), etag);
    }
    // The style sheet's tag was taken before the insert and must still be good after it.
    EXPECT_EQ(server.Get("/style.css", {"If-None-Match: " + style->Header("ETag")})->status, 304);
}

TEST_F(WebServer, AnswersEveryRequestWithTheRightStatus)
{
    Server server({}, ProgramDir());
    // Unknown pages and players are 404, parameters that cannot be understood 400, other methods
    // 405. Pages show a quote in a message as &#39;, whereas the JSON errors keep it plain, so the
    // expected texts differ by target.
    const struct {
        std::string method;
        std::string target;
        int status;
        std::string body;  // a part of the body
    } cases[] = {
        {"GET", "/", 200, "Ranking of all players"},
        {"GET", "/?sort=kills&min-kills=2&from=2024-03-01", 200, "Ranking of all players"},
        {"GET", "/player/tom", 200, "Shown: <strong>Tom &amp; &quot;Jerry&quot;</strong>"},
        {"GET", "/player/Nobody", 404, "no player named &#39;Nobody&#39;"},
        {"GET", "/versus/Tom/Nobody", 404, "no player named &#39;Nobody&#39;"},
        {"GET", "/player/", 404, "/player/NICKNAME"},
        {"GET", "/player/a/b", 404, "/player/NICKNAME"},
        {"GET", "/versus/Jos%C3%A9", 404, "/versus/WINNER/LOSER"},
        {"GET", "/versus/Jos%C3%A9/AC%2FDC", 200, "Rock&#39;n&#39;Roll"},
        {"GET", "/style.css", 200, "table"},
        {"GET", "/sort.js", 200, "sortable"},
        {"GET", "/favicon.svg", 200, "<svg xmlns"},
        {"GET", "/nothing", 404, "There is no page"},
        {"GET", "/?from=2024-02-30", 400, "is no time"},
        {"GET", "/?min-kills=-1", 400, "is no number of kills"},
        {"GET", "/?sort=name", 400, "unknown column"},
        {"GET", "/?from=2024-03-01&from=2024-03-02", 400, "given twice"},
        {"GET", "/player/tom?winner=x", 400, "unknown parameter &#39;winner&#39;"},
        {"GET", "/api/enemies", 400, "{\"error\": \"parameter 'winner' is required\"}"},
        {"GET", "/api/trend?winner=a&bogus=1", 400, "{\"error\": \"unknown parameter 'bogus'\"}"},
        {"GET", "/api/nothing", 404, ""},
        {"GET", "/api/weapons?winner=Nobody", 404, "{\"error\": \"no player named 'Nobody'\"}"},
        {"GET", "/api/nicks?victims-of=Nobody", 404, "no player named 'Nobody'"},
        {"GET", "/api/players?from=2024-03-02&to=2024-03-01", 400, "ends before it begins"},
        {"HEAD", "/", 200, ""},
        {"POST", "/", 405, "Only GET and HEAD"},
        {"PUT", "/api/players", 405, ""},
        {"DELETE", "/player/tom", 405, ""},
        {"OPTIONS", "/", 405, ""},
        {"PATCH", "/", 405, ""},
        // No file is ever read by its URL path.
        {"GET", "/../../../../etc/passwd", 404, ""},
        {"GET", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", 404, ""},
        {"GET", "/style.css/../../../etc/passwd", 404, ""},
        {"GET", "/..%2F..%2F..%2Fetc%2Fpasswd", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        // Written to the socket as raw text, so the dots and the unusual methods reach the server
        // unchanged. "Connection: close" lets RawExchange finish as soon as the answer is sent,
        // and the length of 0 says that no body follows, for POST and PUT too.
        const std::string answer =
            RawExchange(server.port(), c.method + " " + c.target +
                                           " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                           "Content-Length: 0\r\n\r\n");
        EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 600);
        EXPECT_NE(answer.find(c.body), std::string::npos) << answer.substr(0, 600);
        // The passwd file usually begins with "root:", so finding it would mean that a path had
        // led out to the file system.
        EXPECT_EQ(answer.find("root:"), std::string::npos);
        // Asked of every case, so refusals must carry the policy as well as pages: they too repeat
        // text from the request.
        EXPECT_NE(answer.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
        // HTTP requires a 405 to name the methods that are allowed.
        if (c.status == 405) {
            EXPECT_NE(answer.find("Allow: GET, HEAD\r\n"), std::string::npos);
        }
        // HEAD gets the headers of a GET without its body. The 4 skips the blank line that ends
        // the head, and nothing may follow it.
        if (c.method == "HEAD") {
            EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "");
        }
    }
    // One line per request on standard error.
    EXPECT_NE(server.Log().find("\"POST / HTTP/1.1\" 405"), std::string::npos);
}

TEST_F(WebServer, RefusesOversizedAndMalformedRequestsAndStaysUp)
{
    Server server({}, ProgramDir());
    // At 64 KiB each, a single header and a single target are made too long separately, as
    // different limits may apply to them.
    const std::string longHeader = "X-Filler: " + std::string(64 * 1024, 'a') + "\r\n";
    const std::string longTarget = "/?from=" + std::string(64 * 1024, 'a');
    const struct {
        std::string request;
        // A range, since a refusal may be the general 400 or the more exact status: 431 for the
        // headers, 414 for the target, 413 for the body, 405 for the method. A 200 or a 5xx falls
        // outside each range.
        int least, most;  // the status is a refusal of the client's request
    } cases[] = {
        {"GET / HTTP/1.1\r\nConnection: close\r\n" + longHeader + "\r\n", 400, 431},
        {"GET " + longTarget + " HTTP/1.1\r\nConnection: close\r\n\r\n", 400, 414},
        {"GET / HTTP/1.1\r\nConnection: close\r\nContent-Length: 100000000\r\n\r\nabc", 400, 413},
        {"BREW /pot HTTP/1.1\r\nConnection: close\r\n\r\n", 400, 405},
        {"GET\r\n\r\n", 400, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 60));
        const int status = StatusOf(RawExchange(server.port(), c.request));
        // Closing without an answer is a refusal too.
        if (status != 0) {
            EXPECT_GE(status, c.least);
            EXPECT_LE(status, c.most);
        }
    }
    // The same process has to answer an ordinary request after all of these; a crash in between
    // would show here.
    const auto after = server.Get("/api/nicks");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

// Starts the server before its database exists and then lets the database appear, without a
// restart in between.
TEST(WebServerDatabase, AnswersUnavailableWhileTheDatabaseIsAwayAndRecovers)
{
    // The test copies the database as a file, so it needs an engine that keeps it in one.
    SKIP_WITHOUT_DATABASE_FILE();
    const TestDatabase database;
    database.InsertKills({{20240301, 100000, "Ann", "Bob", "Gun"}});
    // Declared before the server and so destroyed after it: the process has ended by the time its
    // folder goes.
    const TempDir folder;
    // Nothing is at this path yet. The server must start and announce its port all the same, or
    // the requests below could not be sent.
    const std::string file = folder.path() + "/away.db";
    Server server({"--database", QString::fromStdString(file)}, folder.path());
    // Two pages and an API address, as both kinds must report 503 and not an empty ranking or an
    // unknown player.
    for (const char* target : {"/", "/api/players", "/player/Ann"}) {
        const auto response = server.Get(target);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 503) << target;
    }
    EXPECT_NE(server.Get("/api/nicks")->body.find("\"error\": \"the database cannot be reached\""),
              std::string::npos);
    // The finished database, kill included, appears under the name the server was given at its
    // start.
    fs::copy_file(database.file(), file);
    // Asked once, without a wait loop: the first request after the file is there must already
    // succeed, so an earlier failure may not be remembered.
    const auto back = server.Get("/api/players");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200);
    EXPECT_NE(back->body.find("\"nick\": \"Ann\""), std::string::npos);
}

}  // namespace
