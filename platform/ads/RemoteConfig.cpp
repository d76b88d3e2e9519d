/*
 * Posts the attributes to the configured URL and replaces the stored entries when a valid document
 * comes back. FetchAsync() sends, complete() judges the reply with parseRemoteConfig(), and both
 * finish by raising FetchCompleted with the mutex released, so a handler may call the getters. The
 * getters read whatever the last good fetch left, or nothing before one.
 */
#include "ads/RemoteConfig.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace bp::ads {

// All or nothing: one bad key rejects the whole document. On failure error holds the reason; on
// success it is left untouched.
std::optional<ConfigEntries> parseRemoteConfig(std::string_view text, std::string& error) {
    // Checked before parsing, so an oversized text costs no parsing work.
    if (text.size() > kMaxRemoteConfigBytes) {
        error = "the document is larger than " + std::to_string(kMaxRemoteConfigBytes) + " bytes";
        return std::nullopt;
    }
    // With exceptions turned off, malformed text yields a discarded value instead of a throw.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "the document is not JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "the document is not a JSON object";
        return std::nullopt;
    }
    if (doc.size() > kMaxRemoteConfigEntries) {
        error = "the document has more than " + std::to_string(kMaxRemoteConfigEntries) + " entries";
        return std::nullopt;
    }
    ConfigEntries out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key().empty() || it.key().size() > 64) {
            error = "an entry's key is empty or longer than 64 bytes";
            return std::nullopt;
        }
        if (it->is_string())
            out[it.key()] = it->get<std::string>();
        else
            out[it.key()] = std::nullopt;
    }
    return out;
}

RemoteConfig::RemoteConfig(HttpClient* http, RemoteConfigSettings settings)
    : http_(http), settings_(std::move(settings)) {}

void RemoteConfig::FetchAsync(const std::map<std::string, std::string>& userAttributes,
                              const std::map<std::string, std::string>& appAttributes) {
    // Held through the send, so shutdown() can't clear http_ between the check and its use.
    std::unique_lock lock(mutex_);
    if (!http_ || settings_.url.empty()) {
        lock.unlock();
        // This completion is raised on the caller's thread, before FetchAsync() returns.
        FetchCompleted.raise(FetchResponse{false, "no remote configuration is set up"});
        return;
    }
    nlohmann::json body{{"user", userAttributes}, {"app", appAttributes}};
    HttpRequest req{.method = "POST",
                    .url = settings_.url,
                    .body = body.dump(),
                    .connectTimeoutMs = settings_.connectTimeoutMs,
                    .totalTimeoutMs = settings_.totalTimeoutMs,
                    .maxBodyBytes = kMaxRemoteConfigBytes,
                    .caFile = settings_.caFile};
    std::weak_ptr<RemoteConfig> weak = weak_from_this();
    http_->send(std::move(req), [weak](HttpResponse r) {
        if (auto self = weak.lock()) self->complete(r);
    });
}

void RemoteConfig::complete(const HttpResponse& r) {
    FetchResponse out;
    if (!r.ok) {
        out.error = r.error;
    } else if (r.status != 200) {
        out.error = "HTTP status " + std::to_string(r.status);
    } else if (auto entries = parseRemoteConfig(r.body, out.error)) {
        std::lock_guard lock(mutex_);
        // Replaces the whole map, so keys missing from the new document disappear.
        entries_ = std::move(*entries);
        out.ok = true;
    }
    if (!out.ok)
        logWarn("remote config: %s: %s; keeping the previous configuration", settings_.url.c_str(),
                out.error.c_str());
    FetchCompleted.raise(out);
}

std::vector<std::string> RemoteConfig::Keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [k, v] : entries_) keys.push_back(k);
    return keys;
}

bool RemoteConfig::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return entries_.count(key) != 0;
}

// The default applies to absent keys only. With {"a":"x","b":5}, "a" gives "x", "b" gives empty
// text and "c" gives def.
std::string RemoteConfig::GetString(const std::string& key, const std::string& def) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return def;
    return it->second.value_or(std::string());
}

// Later fetches complete with an error, while stored entries stay readable.
void RemoteConfig::shutdown() {
    std::lock_guard lock(mutex_);
    http_ = nullptr;
}

}  // namespace bp::ads
