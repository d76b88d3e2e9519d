// Opening a web address in the player's browser (world.service<bp::UrlOpener>()).
// Only plain http and https addresses are let through: the address comes from scene
// settings, and the desktop's opener would as happily run a local file or another
// scheme's handler. The real opener starts xdg-open with the address as its one
// argument (no shell involved); the recording one keeps what it was asked, for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bp {

// http:// or https:// followed by a host, with no spaces, quotes or control characters
// anywhere, at most 2048 bytes.
bool isOpenableUrl(std::string_view url);

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // False (with a log line naming the address) when it is refused or cannot be started.
    bool open(std::string_view url);

  protected:
    virtual bool launch(const std::string& url) = 0;
};

// xdg-open, started with an argument list and not waited for.
class DesktopUrlOpener : public UrlOpener {
  protected:
    bool launch(const std::string& url) override;

  private:
    std::vector<int> children_;
};

class RecordingUrlOpener : public UrlOpener {
  public:
    std::vector<std::string> opened;

  protected:
    bool launch(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

}  // namespace bp
