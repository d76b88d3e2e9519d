// The remote-configuration service: fetches the game's configuration document (a JSON
// object of entries, see docs/ads.md), keeps the last good one and notifies when a fetch
// completes, on the network thread. Documents are size-limited and validated; a bad one
// changes nothing and logs one line.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Notification.h"
#include "net/HttpClient.h"

namespace bp::ads {

struct RemoteConfigSettings {
    std::string url;  // empty: no configuration; every fetch completes with none
    std::string caFile;
    long connectTimeoutMs = 3000;
    long totalTimeoutMs = 5000;
};

inline constexpr size_t kMaxRemoteConfigBytes = 32 * 1024;
inline constexpr size_t kMaxRemoteConfigEntries = 512;

// A value is a string, or present but not a string (it reads as the empty text).
using ConfigEntries = std::map<std::string, std::optional<std::string>>;
std::optional<ConfigEntries> parseRemoteConfig(std::string_view text, std::string& error);

struct FetchResponse {
    bool ok = false;  // a valid document arrived
    std::string error;
};

class RemoteConfig : public std::enable_shared_from_this<RemoteConfig> {
  public:
    RemoteConfig(HttpClient* http, RemoteConfigSettings settings);

    Notification<FetchResponse> FetchCompleted;

    // The attribute records are sent with the fetch (they carry nothing today).
    void FetchAsync(const std::map<std::string, std::string>& userAttributes,
                    const std::map<std::string, std::string>& appAttributes);

    // The configuration of the last good fetch.
    std::vector<std::string> Keys() const;
    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& def = {}) const;

    void shutdown();

  private:
    void complete(const HttpResponse& r);
    mutable std::mutex mutex_;
    HttpClient* http_;
    const RemoteConfigSettings settings_;
    ConfigEntries entries_;
};

}  // namespace bp::ads
