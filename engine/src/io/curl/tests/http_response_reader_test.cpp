// The plain http response reader fed from a buffer (whole, and a byte at a time: the outcome may
// not depend on how the bytes arrive), and the URL helpers that take the server's Location.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer_byte_source.h"
#include "http_response_reader.h"
#include "plain_http_get.h"

namespace engine {
namespace {

// Checks the plain HTTP reader and the URL helpers with tables of input and expected result,
// without opening a connection. Each reader row holds the raw bytes of an answer; expectOutcome
// feeds them through a BufferByteSource into readHttpResponse and compares the result with the
// row. Failures and stops of the source itself are tested apart, as they cannot be written as
// answer bytes. The URL tests call parseHttpUrl and resolveLocation directly on strings. The rows
// share no state, so one can be added or moved freely.
struct AnswerCase {
    const char* name;
    std::string answer;
    // True means that a whole answer arrived, whatever its status: the 404 and 500 rows succeed
    // too.
    bool succeeded;
    // 0 in every failing row, even where the status line had already been read as 200.
    long status;
    std::string body;        // or the start of the error
    std::string redirectTo;  // empty: none
};

// Only the body limit is set; the other limits keep their defaults.
HttpLimits limitOf(size_t maxBodyBytes) {
    HttpLimits limits;
    limits.maxBodyBytes = maxBodyBytes;
    return limits;
}

void expectOutcome(const AnswerCase& c, const HttpLimits& limits) {
    // An empty list hands over the answer in one go, while {1} cuts it into single bytes, so every
    // line end and chunk size is also met split in two.
    for (std::vector<size_t> pieces : {std::vector<size_t>{}, std::vector<size_t>{1}}) {
        SCOPED_TRACE(pieces.empty() ? "whole" : "a byte at a time");
        // Built anew in each pass, so that both passes read from the first byte.
        BufferByteSource source(c.answer, pieces);
        PlainHttpResult r = readHttpResponse(source, limits);
        EXPECT_EQ(r.response.succeeded, c.succeeded) << r.response.error;
        EXPECT_EQ(r.response.status, c.status);
        EXPECT_EQ(r.redirectTo, c.redirectTo);
        if (c.succeeded) {
            EXPECT_EQ(r.response.body, c.body);
            EXPECT_EQ(r.response.error, "");
        } else {
            // Nothing of a partial body may leak out: the row that declares 100 bytes and delivers
            // "1700" must still end with an empty body.
            EXPECT_EQ(r.response.body, "");
            // With position 0, rfind can match only at the start, so this is a prefix test. An
            // empty expected text would match any error, so a failing row needs its message filled
            // in.
            EXPECT_EQ(r.response.error.rfind(c.body, 0), 0u) << r.response.error;
        }
    }
}

TEST(HttpResponseReaderTest, ReadsEachKindOfAnswer) {
    // The two header rows meet at the bound of 65536 bytes. The status line with its line end
    // takes 17 bytes and "X: " takes 3, so 65536 - 20 filler bytes fill the bound exactly, not
    // counting the "\r\n\r\n" that ends the headers. One more byte fails.
    const AnswerCase cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", true, 200, "hello",
         ""},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=1\r\n "
         "world\r\n0\r\n\r\n",
         true, 200, "hello world", ""},
        {"to the close", "HTTP/1.0 404 Not Found\n\nnot here", true, 404, "not here", ""},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\nignored", true, 204, "", ""},
        {"interim answers skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\nHTTP/1.1 500 Oops\r\n"
         "Content-Length: 2\r\n\r\nno",
         true, 500, "no", ""},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /next?a=1\r\nContent-Length: 3\r\n\r\nbye",
         true, 302, "bye", "/next?a=1"},
        {"3xx without a Location", "HTTP/1.1 301 Moved\r\nContent-Length: 0\r\n\r\n", true, 301, "",
         ""},
        {"not http", "SSH-2.0-OpenSSH\r\n\r\n", false, 0, "transfer failed: not an HTTP response",
         ""},
        // A status under 100 would pass as a response of status 0, which reads as none.
        {"status 000", "HTTP/1.1 000 Zero\r\nContent-Length: 0\r\n\r\n", false, 0,
         "transfer failed: not an HTTP response", ""},
        {"status 099", "HTTP/1.1 099 Low\r\n\r\nbody", false, 0,
         "transfer failed: not an HTTP response", ""},
        {"closed inside the headers", "HTTP/1.1 200 OK\r\nContent-Le", false, 0,
         "transfer failed: the connection closed inside the headers", ""},
        {"closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n1700", false, 0,
         "transfer failed: the connection closed inside the body", ""},
        {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",
         false, 0, "transfer failed: the connection closed inside the body", ""},
        {"bad chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n0\r\n\r\n", false, 0,
         "transfer failed: a malformed chunk", ""},
        // Limits on what is not read hold however the bytes arrive.
        {"a long chunk extension",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(1100, 'x') +
             "\r\nhello\r\n0\r\n\r\n",
         false, 0, "transfer failed: a malformed chunk", ""},
        {"headers at the bound",
         "HTTP/1.1 200 OK\r\nX: " + std::string(64 * 1024 - 20, 'x') + "\r\n\r\nhi", true, 200,
         "hi", ""},
        {"headers over it",
         "HTTP/1.1 200 OK\r\nX: " + std::string(64 * 1024 - 19, 'x') + "\r\n\r\nhi", false, 0,
         "transfer failed: headers too large", ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         false, 0, "transfer failed: two different Content-Lengths", ""},
        {"other coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
         false, 0, "transfer failed: an unsupported Transfer-Encoding", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(c, HttpLimits{});
    }
}

// The limit is inclusive: 10 bytes pass and 11 fail. For chunks the sum counts, not the single
// chunk: 6 + 5 = 11 is refused although each chunk would fit.
TEST(HttpResponseReaderTest, TheBodyLimitHoldsForEveryFraming) {
    const std::string ten = "0123456789";
    const AnswerCase cases[] = {
        {"length at the limit", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + ten, true, 200,
         ten, ""},
        {"length over it", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n" + ten + "x", false, 0,
         "response body larger than 10 bytes", ""},
        {"chunks over it",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
         "chunked\r\n\r\n6\r\n012345\r\n5\r\n6789x\r\n0\r\n\r\n",
         false, 0, "response body larger than 10 bytes", ""},
        {"to the close at the limit", "HTTP/1.1 200 OK\r\n\r\n" + ten, true, 200, ten, ""},
        {"to the close over it", "HTTP/1.1 200 OK\r\n\r\n" + ten + "x", false, 0,
         "response body larger than 10 bytes", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(c, limitOf(10));
    }
}

TEST(HttpResponseReaderTest, AFailureOrAStopEndsTheAnswerAsNoResponse) {
    // Only 3 of the 9 declared bytes are there, so the answer is incomplete when the source fails.
    // The source's own error must come through, not the message about a connection closed inside
    // the body.
    const std::string cut = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc";
    BufferByteSource reset(cut, {}, "transfer failed: receiving: Connection reset by peer");
    EXPECT_EQ(readHttpResponse(reset, HttpLimits{}).response.error,
              "transfer failed: receiving: Connection reset by peer");
    // To the close, the end of the bytes is the body's end, but a stop is not.
    BufferByteSource stopped("HTTP/1.1 200 OK\r\n\r\nabc", {}, {}, true);
    // These bytes alone would make a complete answer with the body "abc", so only the stop can
    // turn it into a failure.
    PlainHttpResult r = readHttpResponse(stopped, HttpLimits{});
    EXPECT_FALSE(r.response.succeeded);
    EXPECT_EQ(r.response.error, kHttpErrorCancelled);
}

TEST(HttpUrlTest, ParsesHttpUrlsAndRefusesWhatARequestLineCannotCarry) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        const char* port;
        // What goes into the request line: path and query without the fragment, with "/" put in
        // front when the URL has no path, as "?action=create" becomes "/?action=create".
        const char* target;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/brisk/checkin.php?a=1#top", true, "127.0.0.1", "8080",
         "/brisk/checkin.php?a=1"},
        {"HTTP://example.com", true, "example.com", "80", "/"},
        {"http://[::1]:81?action=create", true, "::1", "81", "/?action=create"},
        {"https://example.com/", false, "", "", ""},
        {"http://user@example.com/", false, "", "", ""},
        {"http://example.com:65536/", false, "", "", ""},
        {"http://example.com:/", false, "", "", ""},
        {"http://[::1/", false, "", "", ""},
        {"http://example.com/a b", false, "", "", ""},
        {"http://example.com/a\r\nX: 1", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh value for each row, so that no field of an earlier URL can satisfy a later
        // check.
        HttpUrl u;
        // ASSERT ends the whole test at the first mismatch, so the rows after it are not tried.
        ASSERT_EQ(parseHttpUrl(c.url, u), c.ok);
        // The fields are not compared after a refusal; the empty strings in those rows are only
        // fillers.
        if (!c.ok) continue;
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.target, c.target);
    }
}

// Resolving does not filter schemes: an https Location comes back unchanged, though parseHttpUrl
// refuses it. A relative name replaces what follows the last '/' of the path, so "/a/b.php" with "
// c.php " gives "/a/c.php", the spaces trimmed. A bare query keeps the path, and an empty Location
// gives the base without its fragment.
TEST(HttpUrlTest, ALocationIsTakenAgainstTheUrlThatAnswered) {
    struct Case {
        const char* base;
        const char* location;
        const char* resolved;
    };
    const Case cases[] = {
        {"http://h:8080/a/b.php?x=1", "https://other/x", "https://other/x"},
        {"http://h:8080/a/b.php?x=1", "//other:81/x", "http://other:81/x"},
        {"http://h:8080/a/b.php?x=1", "/c?y=2", "http://h:8080/c?y=2"},
        {"http://h:8080/a/b.php?x=1", " c.php ", "http://h:8080/a/c.php"},
        {"http://h:8080/a/b.php?x=1", "?y=2", "http://h:8080/a/b.php?y=2"},
        // A colon after the first '/' or '?' starts no scheme.
        {"http://h/a/b.php", "?t=10:30", "http://h/a/b.php?t=10:30"},
        {"http://h/a/b.php", "c/d:e", "http://h/a/c/d:e"},
        // No path in the URL that answered: a relative Location may not run into the host name.
        {"http://h?x=1", "evil.example/x", "http://h/evil.example/x"},
        {"http://h:81", "b", "http://h:81/b"},
        {"http://h/a/b.php?x=1#f", "", "http://h/a/b.php?x=1"},
    };
    for (const auto& c : cases) {
        // The std::string comes first because two plain char pointers cannot be joined with +.
        SCOPED_TRACE(std::string(c.base) + " + " + c.location);
        EXPECT_EQ(resolveLocation(c.base, c.location), c.resolved);
    }
}

}  // namespace
}  // namespace engine
