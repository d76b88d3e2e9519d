// A headless world with input, the UI system and a 1920x1080 canvas, plus a recorder
// component that widgets bind to, for the UI tests.
#pragma once

#include <string>
#include <vector>

#include "TestWorld.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

namespace bp::test {

// Writes "click:3", "down:1", "up:1", "value:0.25" into a shared log.
class UiRecorder : public Component {
    BP_COMPONENT(UiRecorder)
    BP_OPS(UiRecorder, BP_OP_INT(UiRecorder, Click), BP_OP_INT(UiRecorder, Down), BP_OP_INT(UiRecorder, Up),
           BP_OP_FLOAT(UiRecorder, Value))
  public:
    std::vector<std::string>* log = nullptr;
    void Click(int i) { add("click:" + std::to_string(i)); }
    void Down(int i) { add("down:" + std::to_string(i)); }
    void Up(int i) { add("up:" + std::to_string(i)); }
    void Value(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "value:%.3f", double(v));
        add(buf);
    }

  private:
    void add(std::string s) {
        if (log) log->push_back(std::move(s));
    }
};

struct UiFixture {
    TestWorld w;
    InputSystem inputSystem{w.world};
    ScriptedInput input;
    UiSystem ui{w.world};
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    UiRecorder* recorder = nullptr;
    std::vector<std::string> log;

    explicit UiFixture(Vec2 screen = {1920.f, 1080.f}) {
        inputSystem.addBackend(&input);
        ui.setScreenSize(screen);
        canvasObject = &w->createObject("Canvas");
        canvas = &canvasObject->addComponent<Canvas>();
        recorder = &w->createObject("Recorder").addComponent<UiRecorder>();
        recorder->log = &log;
    }
    ~UiFixture() { inputSystem.removeBackend(&input); }

    // A rectangle of `size` centred at `center` (canvas units from the canvas's bottom-left).
    GameObject& panel(const std::string& name, Vec2 center, Vec2 size, GameObject* parent = nullptr,
                      bool image = true) {
        GameObject& o = w->createObject(name, parent ? parent : canvasObject);
        o.addComponent<RectTransform>().place(Vec2(0.f), center, size);
        if (image) o.addComponent<Image>();
        return o;
    }
    // A button whose click, down and up each call the recorder with `tag`.
    Button& button(const std::string& name, Vec2 center, Vec2 size, int tag, GameObject* parent = nullptr) {
        Button& b = panel(name, center, size, parent).addComponent<Button>();
        b.onClick.push_back({recorder, "Click", OpArg::ofInt(tag)});
        b.onPointerDown.push_back({recorder, "Down", OpArg::ofInt(tag)});
        b.onPointerUp.push_back({recorder, "Up", OpArg::ofInt(tag)});
        return b;
    }

    void frame() { w.frames(1); }
    void tap(Vec2 p, int id = 0) {
        input.touchDown(id, p);
        frame();
        input.touchUp(id, p);
        frame();
    }
    std::vector<std::string> takeLog() {
        auto out = log;
        log.clear();
        return out;
    }
};

}  // namespace bp::test
