#pragma once
// What rooms need of the physics world and the GUI layer: hooks the owning
// subsystems install. Null hooks: no physics world is made (a room keeps only
// its physics settings), and the GUI settings are left alone.

#include <cstdint>

struct PhysicsWorld;

struct RoomServices {
    // A new world with gravity (0, 10), or null.
    PhysicsWorld* (*physicsWorldCreate)(float pixelsToMetres, int32_t roomSpeed);
    // A new world with the source world's settings, or null.
    PhysicsWorld* (*physicsWorldCopy)(PhysicsWorld* source);
    void (*physicsWorldSetGravity)(PhysicsWorld* world, float x, float y);
    void (*physicsWorldFree)(PhysicsWorld* world);
    // The GUI layer's size, scale and offsets back to unset, and the
    // application-surface scale factors to 1 (Room_Init).
    void (*resetGuiSettings)();
};
extern RoomServices g_RoomServices;

void RoomServices_Reset();
