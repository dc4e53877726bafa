// The Physics family's particle rows, registered in their place so the family
// keeps its 98 entries and their indices. Until LiquidFun particles are built
// they answer as without a world ([physics-particles]).

#include <cmath>
#include <iterator>
#include <utility>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/Physics_World.h"

namespace {

// --- particles: no world ---

struct ParticleRow {
    const char* name;
    int32_t argumentCount;
    const char* report;  // the missing-world text
    bool minusOne;       // the result without a world is -1 (else none)
};

#define NO_WORLD(who) who "() The current room does not have a physics world representation"

const ParticleRow kParticles[] = {
    {"physics_particle_create", 8, NO_WORLD("physics_particle_create"), true},                       // (flags, x, y, xv, yv, colour, alpha, category) -> index
    {"physics_particle_delete", 1, NO_WORLD("physics_particle_delete"), false},                      // (index)
    {"physics_particle_delete_region_circle", 3, NO_WORLD("physics_particle_delete_region_circle"), false},  // (x, y, radius)
    {"physics_particle_delete_region_box", 4, NO_WORLD("physics_particle_delete_region_box"), false},        // (x, y, half w, half h)
    {"physics_particle_delete_region_poly", 1, NO_WORLD("physics_particle_delete_region_poly"), false},      // (list)
    {"physics_particle_set_flags", 2, NO_WORLD("physics_particle_set_flags"), false},                // (index, flags)
    {"physics_particle_set_category_flags", 2, NO_WORLD("physics_particle_set_category_flags"), false},      // (category, flags)
    {"physics_particle_draw", 4, NO_WORLD("physics_particles_draw"), false},                         // (mask, category, sprite, image)
    {"physics_particle_draw_ext", 9, NO_WORLD("physics_particles_draw"), false},                     // (mask, category, sprite, image, xs, ys, angle, colour, alpha)
    {"physics_particle_count", 0, NO_WORLD("physics_particle_count"), true},                         // () -> count
    {"physics_particle_get_data", 2, NO_WORLD("physics_particle_data"), true},                       // (buffer, flags)
    {"physics_particle_get_data_particle", 2, NO_WORLD("physics_particle_get_data_particle"), true}, // (index, buffer, flags)
    {"physics_particle_group_begin", 12, NO_WORLD("physics_particle_group_begin"), false},           // (flags, group flags, x, y, angle, xv, yv, av, colour, alpha, strength, category)
    {"physics_particle_group_circle", 2, NO_WORLD("physics_particle_group_circle"), false},          // (radius, unused)
    {"physics_particle_group_box", 3, NO_WORLD("physics_particle_group_box"), false},                // (half w, half h, unused)
    {"physics_particle_group_polygon", 1, NO_WORLD("physics_particle_group_polygon"), false},        // (unused)
    {"physics_particle_group_add_point", 3, NO_WORLD("physics_particle_group_add_point"), false},    // (x, y, unused)
    {"physics_particle_group_end", 0, NO_WORLD("physics_particle_group_end"), true},                 // () -> group
    {"physics_particle_group_join", 2, NO_WORLD("physics_particle_group_join"), false},              // (group a, group b)
    {"physics_particle_group_delete", 1, NO_WORLD("physics_particle_group_delete"), false},          // (group)
    {"physics_particle_group_count", 1, NO_WORLD("physics_particle_group_count"), true},             // (group) -> count
    {"physics_particle_group_get_data", 3, NO_WORLD("physics_particle_group_get_data"), true},       // (group, buffer, flags)
    {"physics_particle_group_get_mass", 1, NO_WORLD("physics_particle_group_get_mass"), true},       // (group) -> mass
    {"physics_particle_group_get_inertia", 1, NO_WORLD("physics_particle_group_get_inertia"), true}, // (group) -> inertia
    {"physics_particle_group_get_centre_x", 1, NO_WORLD("physics_particle_group_get_centre_x"), true},       // (group) -> x
    {"physics_particle_group_get_centre_y", 1, NO_WORLD("physics_particle_group_get_centre_y"), true},       // (group) -> y
    {"physics_particle_group_get_vel_x", 1, NO_WORLD("physics_particle_group_get_vel_x"), true},     // (group) -> x velocity
    {"physics_particle_group_get_vel_y", 1, NO_WORLD("physics_particle_group_get_vel_y"), true},     // (group) -> y velocity
    {"physics_particle_group_get_ang_vel", 1, NO_WORLD("physics_particle_group_get_ang_vel"), true}, // (group) -> degrees per second
    {"physics_particle_group_get_x", 1, NO_WORLD("physics_particle_group_get_x"), true},             // (group) -> x
    {"physics_particle_group_get_y", 1, NO_WORLD("physics_particle_group_get_y"), true},             // (group) -> y
    {"physics_particle_group_get_angle", 1, NO_WORLD("physics_particle_group_get_angle"), true},     // (group) -> degrees
    {"physics_particle_set_group_flags", 2, NO_WORLD("physics_particle_set_group_flags"), false},    // (group, flags)
    {"physics_particle_get_group_flags", 1, NO_WORLD("physics_particle_get_group_flags"), true},     // (group) -> flags
    {"physics_particle_get_max_count", 0, NO_WORLD("physics_particle_max_count"), true},             // () -> count
    {"physics_particle_get_radius", 0, NO_WORLD("physics_particle_radius"), true},                   // () -> radius
    {"physics_particle_get_density", 0, NO_WORLD("physics_particle_density"), true},                 // () -> density
    {"physics_particle_get_damping", 0, NO_WORLD("physics_particle_damping"), true},                 // () -> damping
    {"physics_particle_get_gravity_scale", 0, NO_WORLD("physics_particle_gravity_scale"), true},     // () -> scale
    {"physics_particle_set_max_count", 1, NO_WORLD("physics_particle_set_max_count"), false},        // (count)
    {"physics_particle_set_radius", 1, NO_WORLD("physics_particle_set_radius"), false},              // (radius)
    {"physics_particle_set_density", 1, NO_WORLD("physics_particle_set_density"), false},            // (density)
    {"physics_particle_set_damping", 1, NO_WORLD("physics_particle_set_damping"), false},            // (damping)
    {"physics_particle_set_gravity_scale", 1, NO_WORLD("physics_particle_set_gravity_scale"), false},        // (scale)
};
// clang-format on

template <size_t N>
GAME_BUILTIN(F_ParticleNoWorld) {
    if (kParticles[N].minusOne) ScriptValue_SetReal(result, -1.0);
    Error_Report(kParticles[N].report, false);
}

template <size_t... N>
void RegisterParticles(std::index_sequence<N...>) {
    (Code_Function_Add(kParticles[N].name, F_ParticleNoWorld<N>, kParticles[N].argumentCount, false), ...);
}

}  // namespace

void Function_Physics_RegisterParticles() {
    RegisterParticles(std::make_index_sequence<std::size(kParticles)>{});
}
