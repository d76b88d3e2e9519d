/*
 * Plays a JSON script against the running game and writes dumps of its state. Loading checks the
 * text through readScript before any step runs; after that beforeFrame() has to be called every
 * frame. startStep() either completes a step at once or leaves a condition in waiting_, which
 * later frames poll before moving index_ on. A step that fails goes through fail(), which records
 * the message, sets exit status 3 and stops the script. Fingers put down by a press step stay in
 * held_ until a matching release step lifts them.
 */
#include "app/automation/ScriptRunner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"
#include "prefs/PrefStore.h"

using nlohmann::json;

namespace automation {

// Takes a snapshot that also consumes: takeEvents() hands over the events since its previous call,
// so two dumps in a row do not repeat them.
json buildDump(bp::World& world, AutomationHost& host, const std::string& label) {
    json d;
    d["label"] = label;
    d["frame"] = world.time().frameCount;
    d["time"] = world.time().time;
    d["scene"] = world.activeSceneName();
    d["timeScale"] = world.time().timeScale;
    json prefs = json::object();
    // Without a preference store the dump still has "prefs", as an empty object.
    if (auto* store = world.service<bp::PrefStore>()) {
        for (auto& e : store->entries()) {
            if (e.isFloat)
                prefs[e.key] = e.f;
            else
                prefs[e.key] = e.i;
        }
    }
    d["prefs"] = prefs;
    json active = json::array();
    world.forEachObject([&](bp::GameObject& o) { active.push_back(o.path()); });
    d["active"] = active;
    json buttons = json::array();
    for (auto& w : host.widgets()) {
        json b;
        b["path"] = w.path;
        b["binding"] = w.binding;
        if (w.arg) b["arg"] = *w.arg;
        b["interactable"] = w.interactable;
        if (w.isSlider) b["value"] = w.value;
        // A single binding is already in "binding"; the list appears only when the widget triggers
        // several.
        if (w.allBindings.size() > 1) b["bindings"] = w.allBindings;
        buttons.push_back(b);
    }
    d["buttons"] = buttons;
    json texts = json::array();
    for (auto& [path, content] : host.texts()) texts.push_back({{"path", path}, {"text", content}});
    d["texts"] = texts;
    d["events"] = host.takeEvents();
    d["log"] = bp::Log::get().takeRecent();
    // Runs last, so the host sees the finished dump and can add to it or replace a field.
    host.extendDump(d);
    return d;
}

ScriptRunner::ScriptRunner(bp::World& world, AutomationHost& host, std::ostream& out)
    : world_(world), host_(host), out_(out) {}

bool ScriptRunner::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "script " + path + ": cannot be read";
        return false;
    }
    std::string text;
    char buf[65536];
    // A short last block makes read() fail while gcount() still holds its bytes. A file of 100000
    // bytes arrives as 65536 and then 34464, and the next pass gets 0 and ends the loop. Checking
    // the size inside the loop keeps an oversized file from being read whole.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes) {
            error_ = "script " + path + ": larger than " + std::to_string(kMaxScriptBytes) + " bytes";
            return false;
        }
    }
    return load(text, path);
}

bool ScriptRunner::load(const std::string& text, const std::string& sourceName) {
    source_ = sourceName;
    ScriptRead read = readScript(text, sourceName);
    if (!read.ok) {
        error_ = read.error;
        // Status 1, text that is no script at all, leaves exitCode_ at 0, so the caller has to go
        // by the false return and the error; status 3 is passed on.
        exitCode_ = read.status == 1 ? 0 : read.status;
        return false;
    }
    steps_ = std::move(read.steps);
    index_ = 0;
    exitCode_ = 0;
    // An empty array is a valid script that is over before its first frame.
    finished_ = steps_.empty();
    return true;
}

// Names the step at index_, counted from 1, so it must be called before index_ moves on: index 3
// is reported as step 4.
void ScriptRunner::fail(const std::string& message) {
    error_ = "script " + truncateUtf8(source_, 200) + ": step " + std::to_string(index_ + 1) + " " +
             describeStep(steps_[index_]) + ": " + message;
    // The message quotes script text, which may hold percent signs, so it is passed as an argument
    // and not as the format.
    bp::logError("%s", error_.c_str());
    exitCode_ = 3;
    finished_ = true;
}

// Runs as many steps as complete at once within a single frame and stops at the first that has to
// wait. A wait that ends lets the following steps start in the same frame.
void ScriptRunner::beforeFrame() {
    if (finished_) return;
    if (waiting_) {
        if (!waiting_()) return;
        // Cleared only after the call has returned, since the function object must not be
        // destroyed while it runs. If the condition called fail(), finished_ is set and the loop
        // below is skipped.
        waiting_ = nullptr;
        ++index_;
    }
    while (!finished_ && index_ < steps_.size()) {
        bool done = true;
        try {
            done = startStep(steps_[index_]);
        } catch (const json::exception& e) {
            // The load-time checks should leave nothing for this; a step that still trips
            // the JSON library ends the run like any other bad step instead of aborting.
            fail(std::string("cannot be played: ") + e.what());
        }
        // A failed step also reports done, so this test comes first and keeps the script from
        // going on.
        if (finished_) return;
        if (!done) return;  // waits across frames
        ++index_;
    }
    // A wait in the last step returns above, so the script counts as finished only once that
    // condition has been met.
    if (index_ >= steps_.size() && !waiting_) finished_ = true;
}

namespace {

// Identifies a held finger by what the step says: press "A.B" with arg 2 and object "Left" gives
// "A.B:2@Left". A release finds it only with the same name, arg and object.
std::string bindingKey(const json& step, const std::string& verb) {
    std::string k = step[verb].get<std::string>();
    if (step.contains("arg")) k += ":" + step["arg"].dump();
    if (step.contains("object")) k += "@" + step["object"].get<std::string>();
    return k;
}

// Leaves `out` untouched when the value is not a pair of numbers.
bool readPoint(const json& v, bp::Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

}  // namespace

// The result points into a per-thread cache that the next call replaces, so callers copy what they
// need, such as the centre, before anything else looks up a widget. On null, `why` holds the
// reason.
const WidgetInfo* ScriptRunner::findWidget(const json& step, std::string& why) {
    static thread_local std::vector<WidgetInfo> cache;
    cache = host_.widgets();
    const char* verb = step.contains("tap")       ? "tap"
                       : step.contains("press")   ? "press"
                       : step.contains("release") ? "release"
                                                  : "drag";
    // operator[] on a const object requires the key to exist; callers get here only with a step
    // that has one of the four verbs.
    const json& target = step[verb];
    if (!target.is_string()) {
        why = std::string("\"") + verb + "\" must name Class.Operation";
        return nullptr;
    }
    std::string want = target.get<std::string>();
    std::optional<int> arg;
    if (step.contains("arg")) {
        if (!step["arg"].is_number_integer()) {
            why = "\"arg\" must be an integer";
            return nullptr;
        }
        arg = step["arg"].get<int>();
    }
    std::string object =
        step.contains("object") && step["object"].is_string() ? step["object"].get<std::string>() : "";
    // Topmost first: the last drawn is what a finger would hit.
    for (auto it = cache.rbegin(); it != cache.rend(); ++it) {
        const WidgetInfo& w = *it;
        bool pathMatch = w.path == want;
        bool bindingMatch = false;
        for (size_t i = 0; i < w.allBindings.size(); ++i) {
            const std::string& b = w.allBindings[i];
            // Bindings may carry an argument, so "A.B:2" is compared as "A.B" and the argument is
            // taken from allArgs at the same index. A step without "arg" accepts whichever
            // argument the binding has.
            std::string name = b.substr(0, b.find(':'));
            if (name == want && (!arg || (i < w.allArgs.size() && w.allArgs[i] == arg))) bindingMatch = true;
        }
        // Covers a widget whose host filled in only the first binding and not the full list.
        if (!bindingMatch && w.binding == want && (!arg || w.arg == arg)) bindingMatch = true;
        if (!pathMatch && !bindingMatch) continue;
        // Applies to path matches too, whereas "arg" has no influence on them.
        if (!object.empty() && w.objectName != object) continue;
        return &w;
    }
    why = "no active button or slider bound to " + want + (arg ? " with arg " + std::to_string(*arg) : "") +
          (object.empty() ? "" : " on object " + object);
    return nullptr;
}

// Returns true when the step is over, whether it worked or failed, and false when it left a
// condition in waiting_. The `return fail(...), true` form does both parts of a failure in one
// statement. Verbs are tried in the order below.
bool ScriptRunner::startStep(const json& step) {
    bp::Time& t = world_.time();
    if (step.contains("wait")) {
        if (!step["wait"].is_number()) return fail("\"wait\" must be a number of game seconds"), true;
        double until = t.time + step["wait"].get<double>();
        // The small tolerance keeps a rounding error in the clock from costing an extra frame.
        waiting_ = [this, until] { return world_.time().time + 1e-9 >= until; };
        return false;
    }
    if (step.contains("frames")) {
        if (!step["frames"].is_number_integer()) return fail("\"frames\" must be an integer"), true;
        // At frame 100, "frames": 5 waits for frame 105. Even 0 gives up the current frame,
        // because the condition is first polled on the next call.
        long until = t.frameCount + step["frames"].get<long>();
        waiting_ = [this, until] { return world_.time().frameCount >= until; };
        return false;
    }
    if (step.contains("realtime")) {
        if (!step["realtime"].is_number()) return fail("\"realtime\" must be a number of seconds"), true;
        // Real seconds on the wall clock: the frames keep running meanwhile.
        auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(step["realtime"].get<double>());
        // Sleeps 1 ms per poll so that a run with very short frames does not spin at full load.
        waiting_ = [until] {
            if (std::chrono::steady_clock::now() >= until) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        };
        return false;
    }
    if (step.contains("tap") || step.contains("press") || step.contains("release")) {
        std::string why;
        const char* verb = step.contains("tap") ? "tap" : step.contains("press") ? "press" : "release";
        if (std::string(verb) == "release") {
            // Lifts the same finger at the place where it went down, even if the widget has moved
            // or gone since.
            std::string key = bindingKey(step, verb);
            for (auto it = held_.begin(); it != held_.end(); ++it) {
                if (it->key != key) continue;
                host_.pointer(it->id, PointerPhase::Up, it->at);
                held_.erase(it);
                return true;
            }
            // Not held by this script: release at the widget's centre as a fresh finger.
            const WidgetInfo* w = findWidget(step, why);
            if (!w) return fail(why), true;
            host_.pointer(nextPointerId_++, PointerPhase::Up, w->centre);
            return true;
        }
        const WidgetInfo* w = findWidget(step, why);
        if (!w) return fail(why), true;
        // Each new finger gets its own id, so a tap does not disturb one that is still held.
        int id = nextPointerId_++;
        bp::Vec2 at = w->centre;
        host_.pointer(id, PointerPhase::Down, at);
        if (std::string(verb) == "press") {
            held_.push_back({bindingKey(step, verb), id, at});
            return true;
        }
        // A tap lifts the finger on the next frame, so the press is seen on its own frame.
        long downFrame = t.frameCount;
        // Pressed on frame 10, the finger goes up on frame 11 at the earliest. The values are
        // captured by copy because this call's locals are gone by then.
        waiting_ = [this, id, at, downFrame] {
            if (world_.time().frameCount <= downFrame) return false;
            host_.pointer(id, PointerPhase::Up, at);
            return true;
        };
        return false;
    }
    if (step.contains("call")) {
        if (!step["call"].is_string()) return fail("\"call\" must name Class.Operation"), true;
        std::string what = step["call"].get<std::string>();
        size_t dot = what.find('.');
        if (dot == std::string::npos) return fail("\"call\" must name Class.Operation"), true;
        // Splits at the first dot: "A.B.C" gives class "A" and operation "B.C".
        std::string cls = what.substr(0, dot), op = what.substr(dot + 1);
        bp::Component* c = world_.findComponentByClass(cls);
        if (!c) c = world_.findComponentByClass(cls, true);
        if (!c) return fail("no live instance of " + cls), true;
        bp::OpArg arg;
        if (step.contains("arg") && step["arg"].is_number())
            arg = bp::OpArg::ofFloat(step["arg"].get<float>());
        // An integer also passes the is_number test above, so this comes second and overrides it:
        // 2 is sent as an int, 2.0 as a float.
        if (step.contains("arg") && step["arg"].is_number_integer())
            arg = bp::OpArg::ofInt(step["arg"].get<int>());
        if (!c->callOp(op, arg)) return fail(cls + " has no operation " + op), true;
        return true;
    }
    if (step.contains("key")) {
        if (!step["key"].is_string()) return fail("\"key\" must name a key"), true;
        // Without "down" the key is pressed; letting it go takes a step with "down": false.
        bool down = !step.contains("down") || step["down"].get<bool>();
        if (!host_.setKey(step["key"].get<std::string>(), down)) return fail("unknown key"), true;
        return true;
    }
    if (step.contains("tilt")) {
        if (!step["tilt"].is_number()) return fail("\"tilt\" must be a number (g)"), true;
        host_.setTilt(step["tilt"].get<float>());
        return true;
    }
    if (step.contains("touch")) {
        std::vector<bp::Vec2> pts;
        if (!step["touch"].is_array()) return fail("\"touch\" must be a list of [x, y]"), true;
        for (auto& p : step["touch"]) {
            bp::Vec2 v;
            if (!readPoint(p, v)) return fail("\"touch\" must be a list of [x, y]"), true;
            pts.push_back(v);
        }
        // Sent only after every point has been read, so a bad point changes nothing; an empty list
        // is passed on as no touches.
        host_.setTouches(pts);
        return true;
    }
    if (step.contains("drag")) {
        bp::Vec2 from, to;
        if (!step.contains("to") || !readPoint(step["to"], to))
            return fail("\"drag\" needs \"to\": [x, y]"), true;
        if (step.contains("from")) {
            if (!readPoint(step["from"], from)) return fail("\"from\" must be [x, y]"), true;
        } else {
            std::string why;
            const WidgetInfo* w = findWidget(step, why);
            if (!w) return fail(why), true;
            from = w->centre;
        }
        if (step.contains("from") && step["drag"].is_string() && !step["drag"].get<std::string>().empty()) {
            // Name given with explicit points: still check the target exists.
            std::string why;
            std::string name = step["drag"].get<std::string>();
            // With an explicit start the name only has to exist, as a widget or as any object the
            // world finds; an empty name skips the check.
            bool exists = findWidget(step, why) != nullptr || world_.find(name) != nullptr;
            if (!exists) return fail("nothing named " + name), true;
        }
        double seconds =
            step.contains("seconds") && step["seconds"].is_number() ? step["seconds"].get<double>() : 0.3;
        int id = nextPointerId_++;
        host_.pointer(id, PointerPhase::Down, from);
        double start = t.unscaledTime;
        waiting_ = [this, id, from, to, start, seconds] {
            // With 0.3 seconds, 0.15 s after the start gives k = 0.5, so a drag from (0, 0) to
            // (100, 40) is at (50, 20). A duration of 0 goes straight to the end and avoids the
            // division.
            double k = seconds <= 0 ? 1.0 : (world_.time().unscaledTime - start) / seconds;
            if (k >= 1.0) {
                // Frames rarely land exactly on k = 1, so the finger is moved to the target before
                // it is lifted.
                host_.pointer(id, PointerPhase::Move, to);
                host_.pointer(id, PointerPhase::Up, to);
                return true;
            }
            host_.pointer(id, PointerPhase::Move, from + (to - from) * static_cast<float>(k));
            return false;
        };
        return false;
    }
    if (step.contains("autopilot")) {
        // readScript has no rule for this verb, so its value is first checked here, when the step
        // is reached.
        if (!step["autopilot"].is_boolean()) return fail("\"autopilot\" must be true or false"), true;
        std::string why;
        if (!host_.setAutopilot(step["autopilot"].get<bool>(), why)) return fail(why), true;
        return true;
    }
    if (step.contains("until")) {
        // Waits for an active object (by path or name), or for a scene with "scene:NAME".
        if (!step["until"].is_string()) return fail("\"until\" must name an object or scene:NAME"), true;
        const double timeout =
            step.contains("timeout") && step["timeout"].is_number() ? step["timeout"].get<double>() : 60.0;
        // Written as a negation so that NaN would be refused as well.
        if (!(timeout > 0)) return fail("\"timeout\" must be a positive number of seconds"), true;
        const std::string what = step["until"].get<std::string>();
        const double deadline = t.unscaledTime + timeout;
        waiting_ = [this, what, deadline] {
            // "scene:X" compares the active scene with "X", the text after the six-character
            // prefix.
            const bool met = what.starts_with("scene:") ? world_.activeSceneName() == what.substr(6)
                                                        : world_.find(what) != nullptr;
            if (met) return true;
            // Tested after the condition, so a target that appears on the very frame the time runs
            // out still counts.
            if (world_.time().unscaledTime > deadline) {
                fail("\"" + what + "\" did not come within the timeout");
                return true;
            }
            return false;
        };
        return false;
    }
    if (step.contains("dump")) {
        const std::string& label = step["dump"].get_ref<const std::string&>();
        out_ << dumpText(buildDump(world_, host_, label)) << "\n";
        // Flushed per dump so that a program reading the output gets each one while the script is
        // still running.
        out_.flush();
        return true;
    }
    // readScript lets unknown verbs through, so one is reported only here, after the steps before
    // it have already been played.
    fail("unknown step");
    return true;
}

}  // namespace automation
