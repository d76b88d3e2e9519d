// The user-report facility: once switched on it stays for the whole run, and F8 (or a
// button bound to Open) brings up its form, where the player types a short report.
// Sending writes the report with the tail of the log into "reports" under the data
// directory; on a run without a data directory the report goes to the log instead.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class Text;
}

namespace TarvoPkg {

class UserReport : public bp::Component {
    BP_COMPONENT(UserReport)
    BP_OPS(UserReport, BP_OP(UserReport, Open), BP_OP(UserReport, Send), BP_OP(UserReport, Cancel))

  public:
    static constexpr size_t kMaxLength = 500;  // bytes of report text
    static constexpr size_t kLogLines = 200;   // lines of log written with it

    static inline bp::Ref<UserReport> Instance;

    bp::Ref<bp::GameObject> form;  // the panel with the text box, hidden until opened
    bp::Ref<bp::Text> field;       // shows what was typed
    bp::Ref<bp::Text> status;      // "Thank you" after sending

    void Awake() override;
    void Update() override;
    void remapRefs(const bp::CloneMap& map) override;

    void Open();
    void Send();
    void Cancel();

    const std::string& typed() const { return typed_; }
    // The file the last report went to (empty when none was written).
    const std::string& lastReport() const { return lastReport_; }

    // Appends typed text: control characters dropped, cut at kMaxLength without
    // splitting a UTF-8 sequence. Backspace removes the last whole character.
    static void appendTyped(std::string& text, const std::string& input);
    static void backspace(std::string& text);

  private:
    void refresh();
    std::string typed_;
    std::string lastReport_;
    bool duplicate_ = false;
};

}  // namespace TarvoPkg
