/*
 * Splits a collector address into its parts and refuses one that breaks a rule.
 * parseCollectorAddress checks length, scheme and characters first, then cuts the rest into
 * authority and path, and the authority into host and port. validHostName judges the spelling of
 * the host, and isLoopbackHost decides whether plain http may stay. The first broken rule fills
 * `why` and ends the parse.
 */
#include "services/CollectorAddress.h"

#include <cctype>
#include <charconv>

namespace bp {

// The port is written even when it is the scheme's default. An IPv6 host already carries its
// brackets, so none are added.
std::string CollectorAddress::url() const {
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(port) + path;
}

bool isLoopbackHost(std::string_view host) {
    return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

namespace {

bool validHostName(std::string_view h) {
    if (h.empty() || h.size() > 253) return false;
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') return false;
        for (char c : h.substr(1, h.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        return true;
    }
    for (char c : h)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    return h.front() != '-' && h.front() != '.';
}

}  // namespace

std::optional<CollectorAddress> parseCollectorAddress(std::string_view text, std::string& why) {
    why.clear();
    CollectorAddress a;
    std::string_view rest = text;
    if (rest.size() > 2000) {
        why = "longer than 2000 characters";
        return std::nullopt;
    }
    if (rest.starts_with("https://")) {
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        a.tls = false;
        a.port = 80;
        rest.remove_prefix(7);
    } else {
        why = "it must start with https:// (or http:// for this machine)";
        return std::nullopt;
    }
    for (unsigned char c : rest) {
        if (c <= 0x20 || c >= 0x7f) {
            why = "it holds a space, a control or a non-ASCII character";
            return std::nullopt;
        }
    }
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    a.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (authority.find('@') != std::string_view::npos) {
        why = "user names and passwords do not belong in the address";
        return std::nullopt;
    }
    std::string_view host = authority;
    const size_t colon = authority.rfind(':');
    // In "[::1]:8080" no ']' follows the last colon, so the port starts there. In a bare "[::1]"
    // the last colon lies inside the brackets, so the scheme's default port stays.
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view port = authority.substr(colon + 1);
        int p = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
        // from_chars stops at the first non-digit, so "80x" fails on `end`, an empty port on `ec`
        // and 70000 on the range.
        if (ec != std::errc() || end != port.data() + port.size() || p < 1 || p > 65535) {
            why = "the port is not a number from 1 to 65535";
            return std::nullopt;
        }
        a.port = p;
    }
    if (!validHostName(host)) {
        why = "the host name is missing or malformed";
        return std::nullopt;
    }
    a.host = std::string(host);
    if (!a.tls && !isLoopbackHost(a.host)) {
        why = "plain http is only allowed to this machine (127.0.0.1, localhost, [::1]); use https";
        return std::nullopt;
    }
    return a;
}

}  // namespace bp
