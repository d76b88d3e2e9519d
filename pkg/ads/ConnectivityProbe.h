// The connectivity probe: the first few characters of a known page, read on the network
// thread with the client's time-outs. The answer comes back through the main-thread
// queue: empty when offline (or the page answered outside 200..298), otherwise exactly
// `length` characters, zero-filled past the end of a short body.
#pragma once

#include <functional>
#include <string>

namespace bp {
class MainThreadQueue;
}

namespace TarvoPkg {

struct AdPlatform;

void probePage(AdPlatform* platform, const std::string& url, size_t length, bp::MainThreadQueue& mainThread,
               std::function<void(std::string)> done);

}  // namespace TarvoPkg
