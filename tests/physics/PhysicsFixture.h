// A World with physics stepped at exactly one physics step per frame, plus builders
// for the few shapes the physics tests need.
#pragma once

#include <string>
#include <vector>

#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "support/TestWorld.h"

namespace bp::test {

// Counts the physics messages its object hears, with the other object's name.
class ContactRecorder : public Component {
    BP_COMPONENT(ContactRecorder)
  public:
    std::vector<std::string> contacts, triggers;
    void OnCollisionEnter(GameObject& other) override { contacts.push_back(other.name); }
    void OnTriggerEnter(GameObject& other) override { triggers.push_back(other.name); }
};

struct PhysicsFixture {
    TestWorld w;
    PhysicsWorld physics{w.world};

    PhysicsFixture() { w.frameDelta = 0.02f; }
    void steps(int n) { w.frames(n); }

    GameObject& ground() {
        GameObject& g = w->createObject("Ground");
        ColliderDesc d;
        d.shape = ColliderShape::Plane;
        g.addComponent<Collider>(d);
        return g;
    }
    GameObject& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject& o = w->createObject(name);
        o.transform().localPosition = pos;
        ColliderDesc d;
        d.size = size;
        d.isTrigger = trigger;
        o.addComponent<Collider>(d);
        return o;
    }
    GameObject& dynamicBox(const std::string& name, Vec3 pos, Vec3 size, RigidBodyDesc body = {}) {
        GameObject& o = box(name, pos, size);
        o.addComponent<RigidBody>(body);
        return o;
    }
};

}  // namespace bp::test
