#include "app/UiMapWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ui/UiBinding.h"
#include "ui/UiSystem.h"

UiMapWriter::UiMapWriter(bp::World& world, bp::UiSystem& ui, std::string path)
    : world_(world), ui_(ui), path_(std::move(path)) {
    world_.addSystem(this);
    // Pointer-driven bindings only: those are what a click can reach.
    // One tap runs each of its widget's bindings in turn: they are kept together.
    ui_.events().onBinding = [this](const std::string& source, const bp::UiBinding& b) {
        const long frame = world_.time().frameCount;
        if (source != lastTap_ || frame != tapFrame_) {
            ++taps_;
            lastTap_ = source;
            lastCalls_.clear();
            tapFrame_ = frame;
        }
        lastCalls_.push_back(b.call());
    };
}

UiMapWriter::~UiMapWriter() {
    ui_.events().onBinding = nullptr;
    world_.removeSystem(this);
}

void UiMapWriter::endFrame(bp::World& world) {
    nlohmann::json m;
    m["scene"] = world.activeSceneName();
    m["taps"] = taps_;
    m["lastTap"] = {{"path", lastTap_}, {"calls", lastCalls_}};
    const float h = ui_.screenSize().y;
    nlohmann::json buttons = nlohmann::json::array();
    for (const bp::UiWidgetInfo& w : ui_.widgets()) {
        if (!w.button || !w.interactable) continue;
        nlohmann::json calls = nlohmann::json::array();
        for (const auto& b : w.bindings)
            if (b.event == "click") calls.push_back(b.call);
        // Only buttons a press at their centre would reach, so covered ones are left out.
        if (ui_.events().pressTargetAt(w.center) != w.object) continue;
        buttons.push_back(
            {{"path", w.path}, {"calls", calls}, {"x", int(w.center.x)}, {"y", int(h - w.center.y)}});
    }
    m["buttons"] = buttons;
    std::string text = m.dump();
    if (text == last_) return;
    last_ = text;
    const std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << text << "\n";
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path_, ec);
}
