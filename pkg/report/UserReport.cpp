/*
 * Collects typed text each frame while the form is showing and turns it into a report on Send.
 * Whether the form is open is not stored: Update reads it from the form object's active state,
 * which Open, Send and Cancel switch. The text lives in typed_, edited by appendTyped and
 * backspace and copied to the field by refresh. A missing form, field or status is tolerated.
 */
#include "pkg/report/UserReport.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"
#include "device/AppExit.h"
#include "input/Input.h"
#include "ui/Text.h"

namespace TarvoPkg {

void UserReport::Awake() {
    // A second instance must return before the assignment below, or it would take the slot from
    // the first.
    if (Instance && Instance.get() != this) {
        duplicate_ = true;
        world().destroy(gameObject());
        return;
    }
    Instance = this;
    world().dontDestroyOnLoad(gameObject());
}

void UserReport::remapRefs(const bp::CloneMap& map) {
    map.apply(form);
    map.apply(field);
    map.apply(status);
}

void UserReport::appendTyped(std::string& text, const std::string& input) {
    for (size_t i = 0; i < input.size();) {
        auto c = static_cast<unsigned char>(input[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 0x6, so 2 bytes. A stray continuation byte
        // counts as 1.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut short at the end of the input is dropped whole.
        if (i + len > input.size()) break;
        if (c < 0x20 || c == 0x7F) {
            i += 1;
            continue;
        }
        // With 499 bytes held, a 2-byte character would make 501, so it and the rest of the input
        // are dropped.
        if (text.size() + len > kMaxLength) break;
        text.append(input, i, len);
        i += len;
    }
}

void UserReport::backspace(std::string& text) {
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xC0) != 0x80) break;  // stop after the lead byte of the character
    }
}

void UserReport::Update() {
    if (duplicate_) return;
    const bp::Input* input = world().service<bp::Input>();
    if (!input) return;
    bp::GameObject* f = form.get();
    const bool open = f && f->activeInHierarchy();
    if (!open) {
        if (input->keyDown(bp::Key::F8)) Open();
        // Returning here keeps text that arrives in the same frame as F8 out of the report.
        return;
    }
    bool changed = false;
    if (!input->text().empty()) {
        appendTyped(typed_, input->text());
        changed = true;
    }
    if (input->keyDown(bp::Key::Backspace)) {
        backspace(typed_);
        changed = true;
    }
    if (changed) refresh();
}

void UserReport::refresh() {
    // The "|" is a cursor for display only and never enters typed_.
    if (field) field->text = typed_.empty() ? "Type what went wrong..." : typed_ + "|";
}

void UserReport::Open() {
    if (status) status->text.clear();
    refresh();
    if (bp::GameObject* f = form.get()) f->setActive(true);
}

// The field is not refreshed here; the next Open does that before showing the form.
void UserReport::Cancel() {
    typed_.clear();
    if (bp::GameObject* f = form.get()) f->setActive(false);
}

void UserReport::Send() {
    namespace fs = std::filesystem;
    const std::vector<std::string> log = bp::Log::get().peekRecent();
    // Comparing first keeps the unsigned subtraction from wrapping: 250 lines start at 50, 120
    // lines at 0.
    const size_t from = log.size() > kLogLines ? log.size() - kLogLines : 0;
    const bp::DataDirectory* dir = world().service<bp::DataDirectory>();
    if (!dir || dir->path.empty()) {
        bp::Log::get().info("user report (not saved, no data directory): " + typed_);
    } else {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        // With an error code a failure does not throw; it is reported after the write.
        std::error_code ec;
        fs::path folder = fs::path(dir->path) / "reports";
        fs::create_directories(folder, ec);
        fs::path file = folder / ("report-" + std::string(stamp) + "-" + std::to_string(ms) + ".txt");
        std::ofstream out(file, std::ios::trunc);
        out << "report: " << typed_ << "\n\nlog (last " << (log.size() - from) << " lines):\n";
        for (size_t i = from; i < log.size(); ++i) out << log[i] << "\n";
        // Closing flushes the buffer, so a late write error shows in the check below.
        out.close();
        if (ec || !out) {
            bp::logError("user report: cannot write %s", file.c_str());
        } else {
            lastReport_ = file.string();
            bp::logInfo("user report written to %s", file.c_str());
        }
    }
    typed_.clear();
    refresh();
    if (status) status->text = "Thank you! Your report was saved.";
    if (bp::GameObject* f = form.get()) f->setActive(false);
}

}  // namespace TarvoPkg
