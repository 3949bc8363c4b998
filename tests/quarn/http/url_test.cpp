#include "quarn/http/url.h"

#include <random>
#include <regex>

#include "quarn/http/signurl.h"
#include "quarn/text/base64.h"
#include "support/support.h"

namespace quarn {
namespace {

using namespace std::string_literals;

TEST(Url, IsSplitIntoItsParts) {
    const struct {
        std::string url, noQuery, scheme, hostPort, path, query, host;
        int port;
    } cases[] = {
        {"HTTP://h:8080/a/b?x=1&y=2", "HTTP://h:8080/a/b", "http", "h:8080", "/a/b?x=1&y=2", "x=1&y=2", "h", 8080},
        {"host", "host", "", "host", "/", "", "host", -1},
        {"https://h?x=a/b", "https://h", "https", "h", "/?x=a/b", "x=a/b", "h", 443},
        {"smtp://h?", "smtp://h", "smtp", "h", "/", "", "h", 25},
        {"ws://h/a:b?", "ws://h/a:b", "ws", "h", "/a:b?", "", "h", -1},
        {"http://h:70000", "http://h:70000", "http", "h:70000", "/", "", "h", 70000},
        {"http://", "http://", "http", "", "/", "", "", 80},
        {"/a/b", "/a/b", "", "/a/b", "/", "", "/a/b", -1},
        {"?x=1", "?x=1", "", "?x=1", "/", "", "?x=1", -1},
    };
    for (const auto& c : cases) {
        tagHTTP_URL_T u;
        ASSERT_EQ(parseHttpUrl(c.url, u), 0) << c.url;
        EXPECT_EQ(std::tie(u.sUrl, u.sUrlNoQuery, u.sScheme, u.sHostPort, u.sPath, u.sQuery, u.sHost, u.nPort),
                  std::tie(c.url, c.noQuery, c.scheme, c.hostPort, c.path, c.query, c.host, c.port));
    }
}

TEST(Url, ARefusalLeavesTheRecordAlone) {
    tagHTTP_URL_T url;
    ASSERT_EQ(parseHttpUrl("http://kept/?a=1&b=x-y", url), 0);
    EXPECT_EQ(parseHttpUrl("http://h/?a=1&a=2", url), -3);
    for (const char* text : {"http://h:80a/", "http://h:/", "://h"}) EXPECT_EQ(parseHttpUrl(text, url), -4) << text;
    EXPECT_EQ(url.sHost, "kept");
    EXPECT_EQ(url.mapParams, (UrlParams{{"a", "1"}, {"b", "x"}}));
}

TEST(UrlParams, AreWhatThePatternOfTheSignaturesFinds) {
    const std::regex pattern(R"(\s*([\w\.]+)\s*=\s*([\w\.]+)\s*\&*)");
    const std::string alphabet = "aaZ9_.===&& \t-%\xE4";
    std::mt19937 random(1);
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 24, ' ');
        for (char& unit : text) unit = alphabet[random() % alphabet.size()];
        UrlParams expected;
        bool repeated = false;
        for (std::sregex_iterator match(text.begin(), text.end(), pattern), end; match != end; ++match) {
            repeated |= !expected.emplace(match->str(1), match->str(2)).second;
        }

        const UrlParams before = {{"old", "1"}};
        UrlParams lenient = before, strict = before;
        ASSERT_EQ(parseHttpUrlParams(text, lenient), 0);
        ASSERT_EQ(lenient, expected) << text;
        ASSERT_EQ(parseUrlParams(text, strict), repeated ? -1 : 0) << text;
        ASSERT_EQ(strict, repeated ? before : expected) << text;
    }
}

TEST(UrlParams, AreJoinedInNameOrderWithoutCoding) {
    std::string text = "old";
    EXPECT_EQ(joinUrlParams({{"b", "x y"}, {"a", ""}, {"Z", "1"}}, text), 0);
    EXPECT_EQ(text, "Z=1&a=&b=x y");
}

TEST(PercentCoding, DecodesWhateverFollowsThePercentSign) {
    const std::pair<std::string, std::string> cases[] = {
        {"a+b%41%4", "a bA\4"}, {"%", "\0"s}, {"%e4%B8%2B", "\xE4\xB8+"}, {"%zz!", "\0!"s}, {"%-1% 7%4g", "\xFF\7\4"},
    };
    for (auto [text, expected] : cases) {
        EXPECT_EQ(decodeUrl(text, text), 0);
        EXPECT_EQ(text, expected);
    }
}

TEST(PercentCoding, EncodesEveryByteAsPythonDoes) {
    std::string bytes, encoded;
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    const auto quoted = [](const std::string& safe) {
        return support::outputOf("/usr/bin/python3 -c \"import urllib.parse as p; print(p.quote(bytes(range(256)), '" +
                                 safe + "'), end='')\"");
    };
    EXPECT_EQ(encodeUrl(bytes, encoded), 0);
    EXPECT_EQ(encoded, quoted(R"(?/!*\'();:@&=+\$,#)"));
    EXPECT_EQ(encodeUrlComponent(bytes, encoded), 0);
    EXPECT_EQ(encoded, quoted(""));
}

TEST(SignUrl, SignsTheValuesAsThePatternReadsThem) {
    const std::string url = "http://h/p?b=x-y&a=1";
    // Python's hashlib: the MD5 in hex of "1secretx", three times over.
    const std::string signature = "38a1b20c47243f9c34f1d4c1df042647";
    std::string signedUrl;
    EXPECT_EQ(signUrl(url, "secret", signedUrl, "mac"), 0);
    EXPECT_EQ(signedUrl, url + "&mac=" + signature);
    EXPECT_EQ(signUrl(url, "secret", signedUrl, ""), 0);

    EXPECT_EQ(support::printedBy([&] { EXPECT_EQ(signUrl(signedUrl, "secret", signedUrl, ""), -3); }),
              "have exist sign field\n");
    EXPECT_EQ(signUrl("", "secret", signedUrl, ""), -1);
    EXPECT_EQ(signUrl(url, "", signedUrl, ""), -1);
    EXPECT_EQ(signedUrl, url + "&sign=" + signature);
}

TEST(Base64, GivesTheVectorsOfRfc4648) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foobar", "Zm9vYmFy"},
        {"\x14\xfb\x9c\x03\xd9\x7e\xff", "FPucA9l+/w=="},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(base64Encode(bytes), text);
}

TEST(ContentType, HasNoTextForAnUnknownCode) {
    std::string text;
    EXPECT_EQ(contentTypeText(2, text), 0);
    for (const int code : {-1, 5}) EXPECT_EQ(contentTypeText(code, text), -1);
    EXPECT_EQ(text, "application/json");
}

}  // namespace
}  // namespace quarn
