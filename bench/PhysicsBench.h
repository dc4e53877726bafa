#pragma once
// Benchmark support for the physics world: library fixtures with the engine's
// part (category 1 colliding with category 1, as bound fixtures are), kept
// alive as long as the scene.

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "Files/Physics/Physics_Body.h"

class PhysicsBenchParts {
public:
    b2Fixture* Add(b2Body* body, const b2Shape& shape, float density) {
        parts_.push_back(std::make_unique<PhysicsFixturePart>(PhysicsFixturePart{nullptr, nullptr, 1, 1, 0}));
        PhysicsFixturePart* part = parts_.back().get();
        b2FixtureDef def;
        def.shape = &shape;
        def.density = density;
        def.userData.pointer = reinterpret_cast<uintptr_t>(part);
        part->fixture = part->key = body->CreateFixture(&def);
        return part->fixture;
    }

private:
    std::vector<std::unique_ptr<PhysicsFixturePart>> parts_;
};
