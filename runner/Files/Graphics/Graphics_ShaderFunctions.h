#pragma once
// The shader built-ins (the Shaders family's first part): selecting shaders,
// uniform look-ups and uploads, binding textures on sampler stages and their
// texel sizes. Argument errors are non-fatal reports; the built-in then
// changes nothing and returns its default result.

void Function_Shader_Register();
