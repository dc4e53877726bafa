#pragma once
// The particle module's life in the run: its tables emptied when the modules
// start, the shape textures made at "Part Create Textures", everything freed
// at shutdown, and its hooks handed to the run loop, the room changes and
// the room render. Main thread only.

// Makes the fourteen shape textures (the graphics device exists).
void Particle_CreateTextures();
// Frees every type and every system: the module starts with both tables empty.
void Particle_FreeAll();
// Shutdown: the particles and emitters of every system, every type, every
// system, then the shape textures.
void Particle_Shutdown();
// Installs the module's start, shutdown, step, room-start and depth-merge
// hooks (the runner's start-up calls it once).
void Particle_InstallServices();
