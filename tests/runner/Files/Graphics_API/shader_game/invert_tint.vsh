#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 pf_Matrices[5];
out vec4 v_Colour;
out vec2 v_TextureCoord;
void main() {
    v_Colour = in_Colour;
    v_TextureCoord = in_TextureCoord;
    gl_Position = pf_Matrices[4] * vec4(in_Position, 1.0);
}
