#include "net/proxysettings.h"

#include "net/weburl.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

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

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && WebUrl::startsWithNoCase(a, b);
}

/// A registry number: decimal, or "dword:" followed by hexadecimal digits.
bool parseNumber(std::string_view text, long &value)
{
    int base = 10;
    if (WebUrl::startsWithNoCase(text, "dword:")) {
        text.remove_prefix(6);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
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
        (void)end;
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

std::string ProxySettings::registryFilePath()
{
    std::string config;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        config = std::string(home) + "/.config";
    else
        config = ".config";
    return config + "/pathkeep/registry.ini";
}

bool ProxySettings::readRegistryValue(const std::string &filePath, std::string_view section,
                                      std::string_view key, std::string &value)
{
    std::ifstream in(filePath);
    if (!in)
        return false;
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text = trim(line);
        if (text.empty() || text.front() == ';' || text.front() == '#')
            continue;
        if (text.front() == '[') {
            const auto close = text.rfind(']');
            inSection = close != std::string_view::npos
                        && equalNoCase(trim(text.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection)
            continue;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos || !equalNoCase(trim(text.substr(0, equals)), key))
            continue;
        std::string_view found = trim(text.substr(equals + 1));
        if (found.size() >= 2 && found.front() == '"' && found.back() == '"')
            found = found.substr(1, found.size() - 2);
        value = std::string(found);
        return true;
    }
    return false;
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

    const std::string file = registryFilePath();
    std::string enable;
    long enabled = 0;
    if (!readRegistryValue(file, RegistrySection, "ProxyEnable", enable)
        || !parseNumber(enable, enabled))
        return result;
    result.enableNonZero = enabled != 0;
    if (enabled != 1)
        return result;
    std::string text;
    if (!readRegistryValue(file, RegistrySection, "ProxyServer", text))
        return result;
    result.text = text.substr(0, MaxProxyText);
    result.found = !trim(result.text).empty();
    return result;
}

} // namespace pk
