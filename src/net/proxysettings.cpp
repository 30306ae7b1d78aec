#include "net/proxysettings.h"

#include "net/netlibrary.h"
#include "net/weburl.h"

#include <charconv>
#include <cstdlib>

namespace pk {

namespace {

std::string_view trim(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

/// "http://user:secret@gate:3128/" -> "gate:3128": the environment's URL form reduced to
/// the host:port form the registry uses.
std::string fromEnvironmentUrl(std::string_view url)
{
    url = trim(url);
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find('/'));
    if (const auto at = url.rfind('@'); at != std::string_view::npos)
        url.remove_prefix(at + 1);
    return std::string(url);
}

} // namespace

ProxySettings::Proxy ProxySettings::parse(std::string_view text)
{
    Proxy proxy;
    std::string_view rest = text;
    if (const auto list = WebUrl::findNoCase(rest, "http="); list != std::string_view::npos) {
        rest.remove_prefix(list + 5);
        rest = rest.substr(0, rest.find(';'));
    }
    if (WebUrl::startsWithNoCase(rest, "http://"))
        rest.remove_prefix(7);

    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) {
        proxy.host = std::string(trim(rest));
        proxy.port = 80;
        proxy.log.emplace_back("Having to guess Port of the Proxy (80)");
    } else {
        proxy.host = std::string(trim(rest.substr(0, colon)));
        const std::string_view digits = trim(rest.substr(colon + 1));
        int port = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        (void) end;
        if (digits.empty() || ec != std::errc() || port <= 0 || port > 65535) {
            proxy.port = 80;
            proxy.log.emplace_back("(2)Having to guess Port of the Proxy (80)");
        } else {
            proxy.port = port;
        }
    }
    proxy.log.push_back("Proxy is " + proxy.host + ":" + std::to_string(proxy.port));
    return proxy;
}

ProxySettings::Lookup ProxySettings::lookup()
{
    Lookup result;
    for (const char *name : {"http_proxy", "HTTP_PROXY"}) {
        const char *env = std::getenv(name);
        if (env && *env) {
            result.enableNonZero = true;
            result.text = fromEnvironmentUrl(env);
            result.found = !result.text.empty();
            return result;
        }
    }

    int found = 0;
    const std::string enable = NetGetRegistry(NetRegistryCurrentUser,
                                              NetRegistryNumber,
                                              found,
                                              "ProxyEnable",
                                              RegistrySection);
    if (!found)
        return result;
    const long enabled = std::strtol(enable.c_str(), nullptr, 10);
    result.enableNonZero = enabled != 0;
    if (enabled != 1)
        return result;
    const std::string text = NetGetRegistry(NetRegistryCurrentUser,
                                            NetRegistryText,
                                            found,
                                            "ProxyServer",
                                            RegistrySection);
    if (!found)
        return result;
    result.text = text.substr(0, MaxProxyText);
    result.found = !trim(result.text).empty();
    return result;
}

} // namespace pk
