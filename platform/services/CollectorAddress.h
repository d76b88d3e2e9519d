// The collector's address, validated where it enters (command line or services file).
// Plain http is allowed only to this machine: events leave the machine only over TLS.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bp {

struct CollectorAddress {
    bool tls = true;
    std::string host;  // a name, an IPv4 address or a bracketed IPv6 address
    int port = 443;
    std::string path = "/";
    std::string url() const;
};

// Empty `why` and a value on success; otherwise what is wrong with `text`.
std::optional<CollectorAddress> parseCollectorAddress(std::string_view text, std::string& why);
bool isLoopbackHost(std::string_view host);

}  // namespace bp
