// Runs a program with an argument list (never through a shell, so no argument can
// change what runs) and waits a bounded time for it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bp {

class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // The exit status, or -1 when it could not be started, died or ran past the limit.
    virtual int run(const std::vector<std::string>& argv) = 0;
};

class SpawnRunner : public CommandRunner {
  public:
    explicit SpawnRunner(std::chrono::milliseconds limit = std::chrono::seconds(5)) : limit_(limit) {}
    int run(const std::vector<std::string>& argv) override;

  private:
    std::chrono::milliseconds limit_;
};

}  // namespace bp
