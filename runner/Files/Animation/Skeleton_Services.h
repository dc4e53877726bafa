#pragma once
// Installs the skeleton runtime into the sprite hooks (reading skeleton
// sprites from SPRT records and ".json" files, freeing and drawing them) and
// the instance hooks (skeleton states, their animation length, bounds and
// collision tests). Start-up, before the game data is read.

void Skeleton_Install();
