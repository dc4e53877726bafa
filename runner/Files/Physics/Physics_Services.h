#pragma once
// Hands the physics world to the modules that wait for it: rooms make, copy
// and free their worlds; instances bind their objects' shapes and give their
// bodies back; the phy_ variables read and move bodies; the step runs the
// world; -debug routes the checks to the error reporter.

class CInstance;
struct PhysicsWorld;
struct PhysicsBody;
struct PhysicsFixtureDef;

// Installs every physics hook.
void Physics_InstallServices();
// Deletes the fixture and joint tables (shutdown).
void Physics_Free();

// An object's shape bound to the instance (CInstance::CreatePhysicsFixture):
// a fixture made from the description, bound with the offset in pixels and
// deleted. The instance's body, or null when nothing was bound.
PhysicsBody* Physics_AddInstanceFixture(PhysicsWorld* world, const PhysicsFixtureDef* def, CInstance* instance,
                                        float offsetX, float offsetY);
