// The bus's whole physics step (controller, wheel model, Bullet, contact scan, pose
// write-back, wheel poses, the frame around it) against a bare Bullet world with the
// same bodies (the bus chassis on Bullet's own ray-cast vehicle, the ground, 80 static
// boxes) stepped alone with the same two sub-steps. Read full/fair as the overhead.
//
// Two bare worlds: Bullet as it comes (the old floor), and the fair floor, which is
// given every setting our physics world uses that makes Bullet cheaper on the same
// bodies:
//   - static bounds are not re-derived every sub-step (setForceUpdateAllAabbs(false),
//     every static body kept asleep so Bullet counts it as inactive);
//   - the ground plane has a bounded box and joins the broadphase after the other
//     statics (an unbounded plane added first throws the bounding tree off and every
//     wheel ray visits most of the level);
//   - statics never pair with statics (Bullet's static filter, as our world sets it).
// Our physics system stepped alone (no frame loop, no components) is measured too, so
// the frame's share of the full step reads as full minus system.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/host/DriveHarness.h"
#include "core/Log.h"
#include "game/vehicle/VehicelController.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"

namespace {

constexpr int kObstacles = 80;

// Obstacles on a ring well outside the bus's full-lock circle, so both worlds do the
// same broadphase work and no solver work for them.
bp::Vec3 obstacleAt(int i) {
    const float a = float(i) / kObstacles * 2.f * bp::kPi;
    return {40.f * std::cos(a), 1.f, 40.f * std::sin(a)};
}

// The bus rolling on its circle among the obstacles, as every step benchmark starts.
void startRolling(bp::DriveHarness& h) {
    {
        bp::World::BuildScope scope(h.world());
        for (int i = 0; i < kObstacles; ++i) {
            bp::GameObject& o = h.world().createObject("Cone");
            o.tag = "probe";
            o.transform().localPosition = obstacleAt(i);
            bp::ColliderDesc d;
            d.size = {1.f, 2.f, 1.f};
            o.addComponent<bp::Collider>(d);
        }
    }
    h.run(1.f);
    h.controls().Accelerate = true;
    h.controls().Right = true;
    h.run(3.f);
}

void BM_FullBusStep(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    bp::DriveHarness h;
    startRolling(h);
    for (auto _ : state) h.step();
    state.counters["steps_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullBusStep)->MinTime(2.0);

// Bullet's plane with bounds a few kilometres wide, as our world's ground has.
class BoundedPlane : public btStaticPlaneShape {
  public:
    BoundedPlane() : btStaticPlaneShape(btVector3(0, 1, 0), 0) {}
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        const btVector3 r(5000, 5000, 5000);
        lo = t.getOrigin() - r;
        hi = t.getOrigin() + r;
    }
};

// The full step without the frame around it: the physics world's own fixed step.
void BM_PhysicsSystemStep(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    bp::DriveHarness h;
    startRolling(h);
    const float dt = h.world().time().fixedDeltaTime;
    for (auto _ : state) h.physics().fixedStep(h.world(), dt);
    state.counters["steps_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsSystemStep)->MinTime(2.0);

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> objects;
    std::unique_ptr<btRigidBody> chassis;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    bool fair;

    explicit BareWorld(bool fairFloor) : fair(fairFloor) {
        world.setGravity({0, -9.81f, 0});
        if (fair) world.setForceUpdateAllAabbs(false);
        std::unique_ptr<btCollisionShape> plane;
        if (fair)
            plane = std::make_unique<BoundedPlane>();
        else
            plane = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
        if (!fair) addStatic(plane.get(), btVector3(0, 0, 0));
        auto cone = std::make_unique<btBoxShape>(btVector3(0.5f, 1.f, 0.5f));
        for (int i = 0; i < kObstacles; ++i) {
            bp::Vec3 p = obstacleAt(i);
            addStatic(cone.get(), btVector3(p.x, p.y, p.z));
        }
        if (fair) addStatic(plane.get(), btVector3(0, 0, 0));
        shapes.push_back(std::move(plane));
        shapes.push_back(std::move(cone));

        auto box = std::make_unique<btBoxShape>(btVector3(1.25f, 1.45f, 6.f));
        auto compound = std::make_unique<btCompoundShape>();
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.8f, 0.3f)),
                                box.get());
        btVector3 inertia;
        compound->calculateLocalInertia(11000.f, inertia);
        chassis = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(11000.f, nullptr, compound.get(), inertia));
        chassis->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.0f, 0)));
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());
        shapes.push_back(std::move(box));
        shapes.push_back(std::move(compound));

        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        tuning.m_suspensionStiffness = 180000.f / 11000.f * 4;
        tuning.m_maxSuspensionForce = 60000.f;
        tuning.m_frictionSlip = 1.2f;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        world.addAction(vehicle.get());
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        for (float z : {3.6f, -2.4f})
            for (float x : {1.05f, -1.05f})
                vehicle->addWheel(btVector3(x, -0.7f, z), down, axle, 0.3f, 0.5f, tuning, z > 0);
        for (int i = 2; i < 4; ++i) vehicle->applyEngineForce(2600.f / 0.5f, i);
        for (int i = 0; i < 2; ++i) vehicle->setSteeringValue(0.5f, i);
    }
    // Static rigid bodies of mass 0: Bullet's vehicle ray caster only stands on rigid bodies.
    void addStatic(btCollisionShape* s, const btVector3& at) {
        auto o = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.f, nullptr, s));
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // Bullet files a body of mass 0 under its static filter, colliding with all but statics.
        world.addRigidBody(o.get());
        if (fair) o->setActivationState(ISLAND_SLEEPING);
        objects.push_back(std::move(o));
    }
    ~BareWorld() {
        world.removeAction(vehicle.get());
        world.removeRigidBody(chassis.get());
        for (auto& o : objects) world.removeRigidBody(o.get());
    }
};

// Bullet as it comes (static bodies of mass 0, default settings), or the fair floor.
void bareSteps(benchmark::State& state, bool fair) {
    BareWorld w(fair);
    for (int i = 0; i < 200; ++i) w.world.stepSimulation(0.02f, 2, 0.01f);
    for (auto _ : state) {
        w.world.stepSimulation(0.02f, 2, 0.01f);
        // Bullet's own wheel transforms, as the full step updates its wheel models.
        for (int i = 0; i < 4; ++i) w.vehicle->updateWheelTransform(i, true);
        benchmark::DoNotOptimize(w.vehicle->getWheelTransformWS(0));
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_BareBulletStep(benchmark::State& state) {
    bareSteps(state, false);
}
BENCHMARK(BM_BareBulletStep)->MinTime(2.0);

void BM_FairBulletStep(benchmark::State& state) {
    bareSteps(state, true);
}
BENCHMARK(BM_FairBulletStep)->MinTime(2.0);

// The full step and the fair floor taken in turns, 200 steps of each (a few ms) per
// iteration, so that whatever else the machine does lands on both alike: on a shared
// machine two benchmarks run seconds apart differ by a third on their own. Runs much
// shorter than that let each world evict the other's data from the caches and slow
// both. Reports the ratio of the two sums (full_over_fair) and each side's mean step.
void BM_FullStepAgainstFairFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    bp::Log::get().setEcho(false);
    bp::DriveHarness h;
    startRolling(h);
    BareWorld w(true);
    for (int i = 0; i < 200; ++i) w.world.stepSimulation(0.02f, 2, 0.01f);
    constexpr int kRun = 200;
    Clock::duration full{}, fair{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRun; ++i) h.step();
        auto t1 = Clock::now();
        for (int i = 0; i < kRun; ++i) {
            w.world.stepSimulation(0.02f, 2, 0.01f);
            for (int k = 0; k < 4; ++k) w.vehicle->updateWheelTransform(k, true);
            benchmark::DoNotOptimize(w.vehicle->getWheelTransformWS(0));
        }
        auto t2 = Clock::now();
        full += t1 - t0;
        fair += t2 - t1;
    }
    const double steps = double(state.iterations()) * kRun;
    state.counters["full_over_fair"] =
        std::chrono::duration<double>(full) / std::chrono::duration<double>(fair);
    state.counters["full_ns"] = std::chrono::duration<double, std::nano>(full).count() / steps;
    state.counters["fair_ns"] = std::chrono::duration<double, std::nano>(fair).count() / steps;
}
BENCHMARK(BM_FullStepAgainstFairFloor)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
