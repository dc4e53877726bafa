#version 330 core
// The texture's colour inverted, then scaled by u_tint.
uniform sampler2D pf_BaseTexture;
uniform vec4 u_tint;
in vec4 v_Colour;
in vec2 v_TextureCoord;
out vec4 out_Colour;
void main() {
    vec4 texel = texture(pf_BaseTexture, v_TextureCoord) * v_Colour;
    out_Colour = vec4((vec3(1.0) - texel.rgb) * u_tint.rgb, texel.a);
}
