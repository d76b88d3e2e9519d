/*
 * Builds a lot to drive in: ground, obstacles with colliders, a bay with a trigger, then the bus,
 * its chase camera and the driving controls. The lot comes first because the ground and bay it
 * returns get their components here, and the bus comes before the camera and CarsController, which
 * both take its address.
 */
#include "scenes/Sandbox.h"

#include "core/GameObject.h"
#include "game/art/ArtLot.h"
#include "game/levels/SandboxBay.h"
#include "game/vehicle/BusFactory.h"
#include "game/vehicle/VehicelController.h"
#include "physics/Collider.h"
#include "render/ConfettiEmitter.h"
#include "render/MeshRenderer.h"
#include "scenes/DrivingKit.h"
#include "ui/Canvas.h"

namespace bp {

namespace {

// A static box around each obstacle's mesh, so the bus bumps into what it sees.
void addObstacleColliders(GameObject& obstacles) {
    for (const auto& child : obstacles.children()) {
        auto* mr = child->getComponent<MeshRenderer>();
        // Children without a mesh have no bounds to size a box from.
        if (!mr || !mr->mesh) continue;
        ColliderDesc box;
        box.center = mr->mesh->boundsCenter();
        // Keeps at least 0.05 on each axis, so a flat mesh still gets a box with some thickness.
        box.size = glm::max(mr->mesh->boundsMax - mr->mesh->boundsMin, Vec3(0.05f));
        child->addComponent<Collider>(box);
    }
}

}  // namespace

void buildSandbox(World& world) {
    buildSandbox(world, SandboxOptions{});
}

void buildSandbox(World& world, const SandboxOptions& options) {
    World::BuildScope scope(world);
    art::ArtLotDesc lotDesc;
    lotDesc.theme = options.theme;
    lotDesc.size = {44.f, 70.f};
    lotDesc.bayCenter = {0.f, 0.f, 20.f};
    lotDesc.baySize = {3.9f, 13.f};
    art::ArtLot lot = art::buildArtLot(world, lotDesc);

    GameObject* ground = lot.root->findChild("Ground");
    ColliderDesc plane;
    plane.shape = ColliderShape::Plane;
    ground->addComponent<Collider>(plane);
    ground->tag = "Ground";
    if (lot.obstacles) addObstacleColliders(*lot.obstacles);

    // The bay: a trigger the length of the bus and the confetti it sets off.
    ColliderDesc bayVolume;
    bayVolume.isTrigger = true;
    bayVolume.center = {0.f, 1.5f, 0.f};
    // Slightly smaller than the bay: 3.9 - 0.4 = 3.5 wide and 13 - 0.6 = 12.4 long. With height 3
    // and its centre at 1.5, it stands on the ground.
    bayVolume.size = {lotDesc.baySize.x - 0.4f, 3.f, lotDesc.baySize.y - 0.6f};
    lot.bay->addComponent<Collider>(bayVolume);
    GameObject& confettiObj = world.createObject("Confetti", lot.bay);
    confettiObj.transform().localPosition = {0.f, 0.5f, lotDesc.baySize.y * 0.5f};
    auto& confetti = confettiObj.addComponent<ConfettiEmitter>();
    confetti.burstOnEnable = false;
    lot.bay->addComponent<SandboxBay>().confetti = &confetti;

    BusSpawn spawn;
    // The bay is centred at z 20, so the bus starts 32 units away from it.
    spawn.position = {0.f, 0.f, -12.f};
    GameObject& bus = spawnDressedBus(world, spawn, options.engineSound);
    buildChaseCamera(world, &bus, 600.f);

    GameObject& controlsObj = world.createObject("Controls");
    auto& cars = controlsObj.addComponent<CarsController>();
    cars.player = &bus;
    GameObject& canvas = world.createObject("SandboxCanvas");
    canvas.addComponent<Canvas>().matchShortSide = true;
    buildDrivingControls(world, canvas, cars);
}

}  // namespace bp
