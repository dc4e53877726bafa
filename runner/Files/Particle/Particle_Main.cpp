/*
 * Ties the particle module's start, step, room-start, drawing and shutdown work to the runner
 * through three service tables and the depth hooks. Start and shutdown share one routine that
 * frees the types, then the systems; shutdown then frees the textures too.
 */
#include "Files/Particle/Particle_Main.h"

#include "Files/Graphics/Graphics_BuiltinPictures.h"
#include "Files/Particle/Particle_Draw.h"
#include "Files/Particle/Particle_Effect.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"

void Particle_CreateTextures() { GR_BuiltinPictures_CreateParticleTextures(); }

void Particle_FreeAll() {
    Particle_TypeFreeAll();
    Particle_SystemDestroyAll();
}

void Particle_Shutdown() {
    // The loop runs over slots, not live systems: the clear returns at once for an id without a
    // system.
    for (int32_t id = 0; id < Particle_SystemSlotCount(); ++id) Particle_SystemClear(id);
    Particle_FreeAll();
    GR_BuiltinPictures_FreeParticleTextures();
}

void Particle_InstallServices() {
    g_RunServices.particlesInit = Particle_FreeAll;
    g_RunServices.particleCreateTextures = Particle_CreateTextures;
    g_RunServices.particlesFree = Particle_Shutdown;
    g_StepServices.particlesUpdate = ParticleSystem_UpdateAll;
    g_RoomRunServices.clearEffectParticles = Effect_ClearAll;
    g_GRDepthSystemHooks = GRDepthSystemHooks{Particle_MaxSystemDepth, Particle_NextSystemDepthBelow,
                                              Particle_DrawSystemsAtDepth};
}
