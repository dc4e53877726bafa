// Binding an instance to the room's physics world: the fixture built from the
// object's shape and settings at the instance's scale.

#include <cmath>
#include <cstdio>

#include "Files/Code/Code_Error.h"
#include "Files/Instance/Instance_Class.h"

namespace {

// Describes an object's collision shape and physical settings in a PhysicsFixtureDef, sized by the
// instance's image scale and the world's scale, and has the physics service turn it into a body
// kept in m_pPhysicsBody. CreatePhysicsFixture overwrites that pointer without releasing an
// earlier body, so RecreatePhysicsFixture drops the old one first. Shape problems are reported and
// building goes on with fallback values.
void ReportShapeProblem(const char* format, const char* objectName) {
    char text[512];
    std::snprintf(text, sizeof text, format, objectName);
    Error_Display(text, false);
}

// The body leaves the world before it is freed. With no room only the freeing is done, and the
// pointer is cleared in either case.
void DropPhysicsBody(CInstance* inst, CRoom* room) {
    if (inst->m_pPhysicsBody == nullptr) return;
    if (room != nullptr && g_InstanceServices.physicsDestroyBody != nullptr)
        g_InstanceServices.physicsDestroyBody(room->m_pPhysicsWorld, inst->m_pPhysicsBody);
    if (g_InstanceServices.physicsFreeBody != nullptr) g_InstanceServices.physicsFreeBody(inst->m_pPhysicsBody);
    inst->m_pPhysicsBody = nullptr;
}

}  // namespace

void CInstance::CreatePhysicsFixture(CRoom* room) {
    const CObject* object = m_pObject;
    if (object == nullptr || !object->m_UsesPhysics) return;
    InstanceSpriteInfo sprite{};
    // The sprite's data is not used below; its existence alone is a condition for getting a
    // fixture.
    if (!Instance_SpriteInfo(sprite_index, &sprite)) return;
    if (room == nullptr || room->m_pPhysicsWorld == nullptr) return;

    PhysicsWorld* world = room->m_pPhysicsWorld;
    float scale = g_InstanceServices.physicsWorldScale != nullptr ? g_InstanceServices.physicsWorldScale(world) : 1.0f;
    const char* name = object->m_pName != nullptr ? object->m_pName : "<undefined>";
    const CObjectShapePoint* points = object->m_pShapePoints;
    // A missing array or a negative count becomes 0, so the count guards every point lookup below.
    int32_t count = (points != nullptr && object->m_ShapePointCount > 0) ? object->m_ShapePointCount : 0;

    PhysicsFixtureDef def;
    float offsetX = 0.0f, offsetY = 0.0f;
    switch (object->m_PhysicsShape) {
        case kPhysicsShapeCircle: {
            // Point 0 is the centre, point 1's x the radius. Missing points read as 0.
            if (count < 2) ReportShapeProblem("Corrupt shape data for %s\n", name);
            float k = image_xscale;
            // A circle has a single radius, so differing scales cannot be honoured: 2 and 2 give k
            // = 2, while 1 and 1.5 are reported and give k = 1. The negated test also catches NaN.
            if (!(std::fabs(image_xscale - image_yscale) < 0.0001f)) {
                ReportShapeProblem(
                    "Image scale for physics object using circle collision should not vary across axes: %s\n", name);
                k = 1.0f;
            }
            float x0 = count > 0 ? points[0].x : 0.0f;
            float y0 = count > 0 ? points[0].y : 0.0f;
            float x1 = count > 1 ? points[1].x : 0.0f;
            // The offset stays out of the world scale, unlike the radius: centre (16, 16), radius
            // 10, k 2 and world scale 0.1 give offset (-32, -32) and radius 2.
            offsetX = -x0 * k;
            offsetY = -y0 * k;
            def.shape = PhysicsFixtureDef::Circle;
            def.radius = x1 * scale * k;
            break;
        }
        case kPhysicsShapeBox:
        case kPhysicsShapePolygon: {
            // A mirror reverses the winding; taking the points backwards restores it.
            def.shape = PhysicsFixtureDef::Polygon;
            // Two negative scales make a half turn, which keeps the winding, so only a negative
            // product counts as a mirror.
            bool mirrored = image_xscale * image_yscale < 0.0f;
            for (int32_t i = 0; i < count; ++i) {
                const CObjectShapePoint& p = points[mirrored ? count - 1 - i : i];
                PhysicsFixtureDef_AddPoint(&def, p.x * scale * image_xscale, p.y * scale * image_yscale);
            }
            break;
        }
        default:
            break;
    }
    def.linearDamping = object->m_LinearDamping;
    def.angularDamping = object->m_AngularDamping;
    def.sensor = object->m_Sensor;
    def.collisionGroup = object->m_CollisionGroup;
    def.density = object->m_Density;
    def.restitution = object->m_Restitution;
    def.friction = object->m_Friction;
    def.awake = object->m_Awake;
    if (object->m_Kinematic) def.kinematic = true;

    if (g_InstanceServices.physicsAddInstanceFixture != nullptr)
        m_pPhysicsBody = g_InstanceServices.physicsAddInstanceFixture(world, &def, this, offsetX, offsetY);
}

void CInstance::RecreatePhysicsFixture(CRoom* room) {
    // The drop comes before the object is checked, so an instance whose object does not use
    // physics ends up with no body.
    DropPhysicsBody(this, room);
    if (m_pObject != nullptr && m_pObject->m_UsesPhysics) CreatePhysicsFixture(room);
}
