#pragma once
// The frame the room draws into, until the frame render with its views,
// events and layers arrives: the viewport and camera over the whole back
// buffer, then the room's clear (its background colour when it shows one,
// the depth buffer in 3-D mode). It runs in the draw phase of the step.

void DrawRoom();
