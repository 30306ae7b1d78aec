#include "net/httpresponse.h"
#include "net/proxysettings.h"
#include "net/weburl.h"

#include "support/tempcollection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

using pk::HttpResponse;
using pk::ProxySettings;
using pk::WebUrl;

namespace {

struct NormaliseCase
{
    const char *in;
    const char *out;
};

void PrintTo(const NormaliseCase &c, std::ostream *os)
{
    *os << '"' << c.in << '"';
}

class NormaliseTest : public testing::TestWithParam<NormaliseCase>
{};

TEST_P(NormaliseTest, GivesTheExpectedUrl)
{
    EXPECT_EQ(WebUrl::normalise(GetParam().in), GetParam().out) << "input: " << GetParam().in;
}

INSTANTIATE_TEST_SUITE_P(Table,
                         NormaliseTest,
                         testing::Values(NormaliseCase{"site", "http://site/"},
                                         NormaliseCase{"http://site/a b", "http://site/a%20b"},
                                         NormaliseCase{"http://site/dir", "http://site/dir"},
                                         NormaliseCase{"site\\dir\\page.htm",
                                                       "http://site/dir/page.htm"},
                                         NormaliseCase{"HTTPS://Site", "HTTPS://Site/"},
                                         NormaliseCase{"http://site:8080", "http://site:8080/"},
                                         NormaliseCase{"site/x   ", "http://site/x"},
                                         NormaliseCase{"   ", ""},
                                         NormaliseCase{"", ""},
                                         NormaliseCase{"ftp://site/x", "http://ftp://site/x"}));

TEST(WebUrl, NormaliseCapsTheLength)
{
    const std::string longUrl = "http://site/" + std::string(3000, 'a');
    EXPECT_EQ(WebUrl::normalise(longUrl).size(), WebUrl::MaxUrlLength);
}

struct HostCase
{
    const char *url;
    bool secure;
    const char *host;
    int port;
};

void PrintTo(const HostCase &c, std::ostream *os)
{
    *os << c.url;
}

class HostFromUrlTest : public testing::TestWithParam<HostCase>
{};

TEST_P(HostFromUrlTest, SplitsHostAndPort)
{
    const auto [url, secure, host, port] = GetParam();
    const auto result = WebUrl::hostFromUrl(url, secure);
    EXPECT_EQ(result.host, host) << url;
    EXPECT_EQ(result.port, port) << url;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    HostFromUrlTest,
    testing::Values(HostCase{"https://site/x", true, "site", 443},
                    HostCase{"http://site:8080/x", false, "site", 8080},
                    HostCase{"http://site:/x", false, "site", 80},
                    HostCase{"http://site/x", false, "site", 80},
                    HostCase{"HTTP://Site.Example/a:b", false, "Site.Example", 80},
                    HostCase{"https://127.0.0.1:8443/", true, "127.0.0.1", 8443},
                    HostCase{"http://site:99999/", false, "site", 0},
                    HostCase{"http://site:abc/", false, "site", 0}));

TEST(WebUrl, RequestTargetDependsOnTheProxy)
{
    EXPECT_EQ(WebUrl::requestTarget("http://site:8080/a", false), "/a");
    EXPECT_EQ(WebUrl::requestTarget("http://site:8080/a", true), "http://site:8080/a");
    EXPECT_EQ(WebUrl::requestTarget("https://site", false), "/");
    EXPECT_EQ(WebUrl::requestTarget("http://site/a/b?q=1", false), "/a/b?q=1");
}

TEST(WebUrl, RedirectTargetsResolveAgainstTheCurrentUrl)
{
    EXPECT_EQ(WebUrl::resolveRedirect("http://site:81/a/b", "/c"), "http://site:81/c");
    EXPECT_EQ(WebUrl::resolveRedirect("https://site/a", "//other/x"), "https://other/x");
    EXPECT_EQ(WebUrl::resolveRedirect("http://site/a", "http://other/"), "http://other/");
    // Anything else is left for the normaliser, which puts "http://" in front.
    EXPECT_EQ(WebUrl::resolveRedirect("http://site/a", "other.example/x"), "other.example/x");
}

TEST(WebUrl, EncodeAndDecode)
{
    EXPECT_EQ(WebUrl::encode("a b/c?d=é*_@-."), "a%20b%2Fc%3Fd%3D%C3%A9*_@-.");
    EXPECT_EQ(WebUrl::decode("a+b%2Fc%3F%C3%A9%zz%4"), "a b/c?é%zz%4");
    EXPECT_EQ(WebUrl::decode(WebUrl::encode("x y&z=1")), "x y&z=1");
    // The length cap never leaves half an escape behind.
    const std::string encoded = WebUrl::encode(std::string(10000, ' '));
    EXPECT_LE(encoded.size(), WebUrl::MaxEncodedLength);
    EXPECT_EQ(encoded.size() % 3, 0u);
    EXPECT_EQ(WebUrl::decode(std::string(9000, 'x')).size(), WebUrl::MaxDecodedLength);
}

TEST(ProxySettings, ParsesListsAndGuessesThePort)
{
    auto p = ProxySettings::parse("http=gate:3128;ftp=other:21");
    EXPECT_EQ(p.host, "gate");
    EXPECT_EQ(p.port, 3128);
    EXPECT_EQ(p.log.back(), "Proxy is gate:3128");

    p = ProxySettings::parse("ftp=other:21;HTTP=http://gate2:8080");
    EXPECT_EQ(p.host, "gate2");
    EXPECT_EQ(p.port, 8080);

    p = ProxySettings::parse("gate");
    EXPECT_EQ(p.host, "gate");
    EXPECT_EQ(p.port, 80);
    EXPECT_EQ(p.log.front(), "Having to guess Port of the Proxy (80)");

    p = ProxySettings::parse("gate:");
    EXPECT_EQ(p.port, 80);
    EXPECT_EQ(p.log.front(), "(2)Having to guess Port of the Proxy (80)");
}

/// Clears the proxy variables for one test and puts them back afterwards.
class ProxyLookupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY"}) {
            if (const char *v = std::getenv(name))
                m_saved.emplace_back(name, v);
            unsetenv(name);
        }
        QDir().mkpath(m_config.configHome() + QStringLiteral("/pathkeep"));
    }
    void TearDown() override
    {
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
        for (const auto &[name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    void writeRegistry(const QByteArray &text)
    {
        QFile f(m_config.configHome() + QStringLiteral("/pathkeep/registry.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    pk::test::TempCollection m_config;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(ProxyLookupTest, ReadsTheRegistryFileOnlyWhenEnabled)
{
    EXPECT_FALSE(ProxySettings::lookup().found);

    writeRegistry("[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n"
                  "ProxyServer=wrong:1\n"
                  "[software\\microsoft\\windows\\currentversion\\internet settings]\n"
                  "proxyenable=1\nProxyServer = \"http=gate:3128;ftp=other:21\"\n");
    auto found = ProxySettings::lookup();
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.text, "http=gate:3128;ftp=other:21");

    writeRegistry("[Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\n"
                  "ProxyEnable=0\nProxyServer=gate:3128\n");
    found = ProxySettings::lookup();
    EXPECT_FALSE(found.found);
    EXPECT_FALSE(found.enableNonZero);

    writeRegistry("[Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\n"
                  "ProxyEnable=dword:00000001\n");
    found = ProxySettings::lookup();
    EXPECT_FALSE(found.found);
    EXPECT_TRUE(found.enableNonZero);
}

TEST_F(ProxyLookupTest, EnvironmentWinsOverTheRegistryFile)
{
    writeRegistry("[Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\n"
                  "ProxyEnable=1\nProxyServer=gate:3128\n");
    setenv("HTTP_PROXY", "http://user:secret@envgate:8123/", 1);
    auto found = ProxySettings::lookup();
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.text, "envgate:8123");

    setenv("http_proxy", "lower:1", 1);
    EXPECT_EQ(ProxySettings::lookup().text, "lower:1");
}

TEST(HttpResponse, FindsTheHeaderEndAndItsFields)
{
    const std::string header = "HTTP/1.1 301 Moved Permanently\r\n"
                               "X-Note: content-length: 7\r\n"
                               "Location:   http://site/new  \r\n"
                               "Set-Cookie: a=1; path=/\r\n"
                               "Set-Cookie: b=2\r\n"
                               "content-LENGTH:\t1234\r\n\r\nbody";
    EXPECT_EQ(HttpResponse::headerEnd(header), header.size() - 4);
    EXPECT_EQ(HttpResponse::headerEnd("HTTP/1.0 200 OK\r\n\r"), 0u);
    EXPECT_EQ(HttpResponse::statusCode(header), 301);
    EXPECT_EQ(HttpResponse::field(header, "location: "), "http://site/new");
    EXPECT_EQ(HttpResponse::field(header, "Set-Cookie: ", 2), "b=2");
    EXPECT_EQ(HttpResponse::field(header, "Expires: "), "");

    std::int64_t length = 0;
    ASSERT_TRUE(HttpResponse::contentLength(header, length));
    EXPECT_EQ(length, 1234); // not the text inside X-Note
    EXPECT_FALSE(HttpResponse::contentLength("HTTP/1.0 200 OK\r\n\r\n", length));
    ASSERT_TRUE(
        HttpResponse::contentLength("\r\nContent-Length: 99999999999999999999999\r\n", length));
    EXPECT_EQ(length, std::numeric_limits<std::int64_t>::max());
}

TEST(HttpResponse, StatusLineVariants)
{
    EXPECT_EQ(HttpResponse::statusCode("HTTP/1.0 404\r\n"), 404);
    EXPECT_EQ(HttpResponse::statusCode("http/1.1 200 OK\r\n"), 200);
    EXPECT_EQ(HttpResponse::statusCode("HTTP/2 200 OK\r\n"), 0);
    EXPECT_EQ(HttpResponse::statusCode("\r\nHTTP/1.0 200 OK\r\n"), 0);
    EXPECT_EQ(HttpResponse::statusCode("<html>"), 0);
    // Anything but three digits after the version is no status line.
    for (const char *odd : {"HTTP/1.1 -200 OK\r\n",
                            "HTTP/1.1 20 OK\r\n",
                            "HTTP/1.1 2000 OK\r\n",
                            "HTTP/1.1 200OK\r\n",
                            "HTTP/1.1 099 Low\r\n",
                            "FOO 200 OK\r\n",
                            "garbage\r\n"})
        EXPECT_EQ(HttpResponse::statusCode(odd), 0) << odd;
    EXPECT_TRUE(HttpResponse::endsWithHtmlEndTag("<html>x</HTML>"));
    EXPECT_FALSE(HttpResponse::endsWithHtmlEndTag("<html>x</html>\r\n"));
}

} // namespace
