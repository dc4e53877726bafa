// The drawing-state, colour, blend, clear, pixel, shape and script-primitive
// built-ins of the Graphic family. Coordinates, alphas and amounts are read
// as 32-bit floats, colours and modes as 32-bit integers; "colour" is a
// script colour 0x00BBGGRR.

#include <vector>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Internal.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Draw_Primitive.h"
#include "Files/Graphics/Draw_Settings.h"
#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Path/Path_Main.h"
#include "Files/Run/Run_Main.h"

namespace {

using GraphicsBuiltins::Add;
using GraphicsBuiltins::Colour;
using GraphicsBuiltins::F;

bool Bool(const ScriptValue* args, int32_t n) { return Arg_GetBool(args, n); }
// The outline flags that some shapes read as reals: true above 0.
bool Positive(const ScriptValue* args, int32_t n) { return Arg_GetReal(args, n) > 0.0; }

// --- state and colour ---

GAME_BUILTIN(F_DrawSetColour) { GAME_NEED_ARGS(1); Draw_SetColour(Colour(args, 0)); }
GAME_BUILTIN(F_DrawSetAlpha) { GAME_NEED_ARGS(1); Draw_SetAlpha(F(args, 0)); }
GAME_BUILTIN(F_DrawGetColour) { ScriptValue_SetReal(result, Draw_GetColour() & 0xFFFFFFu); }
GAME_BUILTIN(F_DrawGetAlpha) { ScriptValue_SetReal(result, Draw_CurrentAlphaByte() / 255.0); }

GAME_BUILTIN(F_MakeColourRGB) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, Graphics_MakeColourRGB(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

GAME_BUILTIN(F_MakeColourHSV) {
    GAME_NEED_ARGS(3);
    uint8_t hsv[3];
    GR_Colour_MakeTriple(hsv, static_cast<uint8_t>(Arg_GetInt32(args, 0)), static_cast<uint8_t>(Arg_GetInt32(args, 1)),
                         static_cast<uint8_t>(Arg_GetInt32(args, 2)));
    ScriptValue_SetReal(result, GR_Colour_FromHSV(hsv));
}

// Channels by division and remainder with the dividend's sign, as scripts expect of negative colours.
GAME_BUILTIN(F_ColourGetRed) { GAME_NEED_ARGS(1); ScriptValue_SetReal(result, Arg_GetInt32(args, 0) % 256); }
GAME_BUILTIN(F_ColourGetGreen) { GAME_NEED_ARGS(1); ScriptValue_SetReal(result, (Arg_GetInt32(args, 0) / 256) % 256); }
GAME_BUILTIN(F_ColourGetBlue) { GAME_NEED_ARGS(1); ScriptValue_SetReal(result, (Arg_GetInt32(args, 0) / 65536) % 256); }

template <int32_t kByte>
GAME_BUILTIN(F_ColourGetHSV) {
    GAME_NEED_ARGS(1);
    uint8_t hsv[3];
    GR_Colour_ToHSV(hsv, Colour(args, 0));
    ScriptValue_SetReal(result, hsv[kByte]);
}

GAME_BUILTIN(F_MergeColour) { GAME_NEED_ARGS(3); ScriptValue_SetReal(result, GR_Colour_Merge(Colour(args, 0), Colour(args, 1), F(args, 2))); }

GAME_BUILTIN(F_DrawSetBlendMode) { GAME_NEED_ARGS(1); GR_SetBlendMode(Arg_GetInt32(args, 0)); }
GAME_BUILTIN(F_DrawSetBlendModeExt) { GAME_NEED_ARGS(2); GR_SetBlendModeExt(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
GAME_BUILTIN(F_DrawSetColourWriteEnable) {
    GAME_NEED_ARGS(4);
    GR_SetColourWriteEnable(Bool(args, 0), Bool(args, 1), Bool(args, 2), Bool(args, 3));
}
GAME_BUILTIN(F_DrawSetAlphaTest) { GAME_NEED_ARGS(1); GR_SetAlphaTest(Bool(args, 0)); }
GAME_BUILTIN(F_DrawSetAlphaTestRef) { GAME_NEED_ARGS(1); GR_SetAlphaTestRef(Arg_GetInt32(args, 0)); }
GAME_BUILTIN(F_DrawGetAlphaTest) { ScriptValue_SetReal(result, GR_GetAlphaTest() ? 1 : 0); }
GAME_BUILTIN(F_DrawGetAlphaTestRef) { ScriptValue_SetReal(result, GR_GetAlphaTestRef()); }
GAME_BUILTIN(F_DrawSetCirclePrecision) { GAME_NEED_ARGS(1); Draw_SetCirclePrecision(Arg_GetInt32(args, 0)); }
GAME_BUILTIN(F_DrawEnableDrawEvent) { GAME_NEED_ARGS(1); g_DrawEnabled = Bool(args, 0); }
GAME_BUILTIN(F_DrawEnableSwfAA) { GAME_NEED_ARGS(1); g_DrawVectorSpriteAA.on = Bool(args, 0); }

GAME_BUILTIN(F_DrawSetSwfAALevel) {
    GAME_NEED_ARGS(1);
    float level = F(args, 0);
    if (!(level >= 0.0f)) level = 0.0f;
    if (level > 1.0f) level = 1.0f;
    g_DrawVectorSpriteAA.level = level;
}

GAME_BUILTIN(F_DrawGetSwfAALevel) { ScriptValue_SetReal(result, g_DrawVectorSpriteAA.level); }
GAME_BUILTIN(F_ShaderEnableCornerId) { GAME_NEED_ARGS(1); GR_TextureDraw_SetCornerIds(Bool(args, 0)); }

// --- clears and pixels ---

GAME_BUILTIN(F_DrawClear) { GAME_NEED_ARGS(1); Draw_Clear(Colour(args, 0) | 0xFF000000u); }
GAME_BUILTIN(F_DrawClearAlpha) { GAME_NEED_ARGS(2); Draw_ClearAlpha(Colour(args, 0), F(args, 1)); }

// The pixel under a room position of the view being drawn, as 0xAABBGGRR;
// 0 when it lies outside the target or nothing can be read.
uint32_t PixelAt(float x, float y) {
    int32_t px = 0, py = 0;
    GR_ViewMap_RoomToWindow(g_GRFrame.currentView, x, y, &px, &py);
    if (px < 0 || py < 0) return 0;
    int32_t screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(&screenWidth, &screenHeight);
    int32_t width = 1, height = 1;
    std::vector<uint32_t> pixel;
    if (!GR_Screen_ReadPixels(screenWidth, screenHeight, px, py, &width, &height, &pixel) || pixel.empty()) return 0;
    return GR_SwapRedBlue(pixel[0]);
}

GAME_BUILTIN(F_DrawGetPixelExt) { GAME_NEED_ARGS(2); ScriptValue_SetReal(result, PixelAt(F(args, 0), F(args, 1))); }
GAME_BUILTIN(F_DrawGetPixel) { GAME_NEED_ARGS(2); ScriptValue_SetReal(result, PixelAt(F(args, 0), F(args, 1)) & 0xFFFFFFu); }

// --- shapes ---

GAME_BUILTIN(F_DrawPoint) { GAME_NEED_ARGS(2); Draw_Point(F(args, 0), F(args, 1)); }
GAME_BUILTIN(F_DrawPointColour) { GAME_NEED_ARGS(3); Draw_PointColour(F(args, 0), F(args, 1), Colour(args, 2)); }
GAME_BUILTIN(F_DrawLine) { GAME_NEED_ARGS(4); Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
GAME_BUILTIN(F_DrawLineColour) {
    GAME_NEED_ARGS(6);
    Draw_LineColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Colour(args, 4), Colour(args, 5));
}
GAME_BUILTIN(F_DrawLineWidth) { GAME_NEED_ARGS(5); Draw_LineWidth(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
GAME_BUILTIN(F_DrawLineWidthColour) {
    GAME_NEED_ARGS(7);
    Draw_LineWidthColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), Colour(args, 5), Colour(args, 6));
}
GAME_BUILTIN(F_DrawRectangle) { GAME_NEED_ARGS(5); Draw_Rectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Bool(args, 4)); }
GAME_BUILTIN(F_DrawRectangleColour) {
    GAME_NEED_ARGS(9);
    Draw_RectangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Colour(args, 4), Colour(args, 5),
                         Colour(args, 6), Colour(args, 7), Bool(args, 8));
}

constexpr float kRoundRectCorner = 10.0f;

GAME_BUILTIN(F_DrawRoundRect) {
    GAME_NEED_ARGS(5);
    Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundRectCorner, kRoundRectCorner, Bool(args, 4));
}
GAME_BUILTIN(F_DrawRoundRectExt) {
    GAME_NEED_ARGS(7);
    Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Positive(args, 6));
}
GAME_BUILTIN(F_DrawRoundRectColour) {
    GAME_NEED_ARGS(7);
    Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundRectCorner, kRoundRectCorner,
                         Colour(args, 4), Colour(args, 5), Bool(args, 6));
}
GAME_BUILTIN(F_DrawRoundRectColourExt) {
    GAME_NEED_ARGS(9);
    Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Colour(args, 6),
                         Colour(args, 7), Bool(args, 8));
}
GAME_BUILTIN(F_DrawTriangle) {
    GAME_NEED_ARGS(7);
    Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Positive(args, 6));
}
GAME_BUILTIN(F_DrawTriangleColour) {
    GAME_NEED_ARGS(10);
    Draw_TriangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Colour(args, 6),
                        Colour(args, 7), Colour(args, 8), Bool(args, 9));
}
GAME_BUILTIN(F_DrawCircle) { GAME_NEED_ARGS(4); Draw_Circle(F(args, 0), F(args, 1), F(args, 2), Bool(args, 3)); }
GAME_BUILTIN(F_DrawCircleColour) {
    GAME_NEED_ARGS(6);
    Draw_CircleColour(F(args, 0), F(args, 1), F(args, 2), Colour(args, 3), Colour(args, 4), Bool(args, 5));
}
GAME_BUILTIN(F_DrawEllipse) { GAME_NEED_ARGS(5); Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Bool(args, 4)); }
GAME_BUILTIN(F_DrawEllipseColour) {
    GAME_NEED_ARGS(7);
    Draw_EllipseColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Colour(args, 4), Colour(args, 5), Bool(args, 6));
}
GAME_BUILTIN(F_DrawArrow) { GAME_NEED_ARGS(5); Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
GAME_BUILTIN(F_DrawButton) { GAME_NEED_ARGS(5); Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Bool(args, 4)); }

GAME_BUILTIN(F_DrawHealthBar) {
    GAME_NEED_ARGS(11);
    const uint32_t minColour = Colour(args, 6), maxColour = Colour(args, 7);
    Draw_HealthBar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), Colour(args, 5), minColour,
                   GR_Colour_Merge(minColour, maxColour, 0.5f), maxColour, Arg_GetInt32(args, 8), Bool(args, 9),
                   Bool(args, 10));
}

// At the path's own coordinates when absolute, else moved to start at (x, y).
GAME_BUILTIN(F_DrawPath) {
    GAME_NEED_ARGS(4);
    const CPath* path = Path_Get(Arg_GetInt32(args, 0));
    if (path == nullptr) {
        Error_Report("Trying to drawn non-existing path.", false);
        return;
    }
    const bool absolute = Bool(args, 3);
    Draw_Path(*path, absolute ? 0.0f : F(args, 1), absolute ? 0.0f : F(args, 2), absolute);
}

// --- script primitives ---

GAME_BUILTIN(F_DrawPrimitiveBegin) { GAME_NEED_ARGS(1); Draw_PrimitiveBegin(Arg_GetInt32(args, 0), -1); }
GAME_BUILTIN(F_DrawPrimitiveBeginTexture) { GAME_NEED_ARGS(2); Draw_PrimitiveBegin(Arg_GetInt32(args, 0), Arg_GetNumberOrPointer(args, 1)); }
GAME_BUILTIN(F_DrawPrimitiveEnd) { Draw_PrimitiveEnd(); }
GAME_BUILTIN(F_DrawVertex) { GAME_NEED_ARGS(2); Draw_AddVertex(F(args, 0), F(args, 1)); }
GAME_BUILTIN(F_DrawVertexColour) { GAME_NEED_ARGS(4); Draw_AddVertexColour(F(args, 0), F(args, 1), Colour(args, 2), F(args, 3)); }
GAME_BUILTIN(F_DrawVertexTexture) { GAME_NEED_ARGS(4); Draw_AddVertexTexture(F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
GAME_BUILTIN(F_DrawVertexTextureColour) {
    GAME_NEED_ARGS(6);
    Draw_AddVertexTextureColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Colour(args, 4), F(args, 5));
}

}  // namespace

void Function_Graphics_RegisterColourAndShapes() {
    // --- state and colour ---
    Add("draw_set_colour", F_DrawSetColour, 1);                      // (colour)
    Add("draw_set_color", F_DrawSetColour, 1);                       // (colour)
    Add("draw_set_alpha", F_DrawSetAlpha, 1);                        // (alpha)
    Add("draw_get_colour", F_DrawGetColour, 0);                      // () -> colour
    Add("draw_get_color", F_DrawGetColour, 0);                       // () -> colour
    Add("draw_get_alpha", F_DrawGetAlpha, 0);                        // () -> alpha
    Add("make_colour_rgb", F_MakeColourRGB, 3);                      // (red, green, blue) -> colour
    Add("make_color_rgb", F_MakeColourRGB, 3);                       // (red, green, blue) -> colour
    Add("make_colour", F_MakeColourRGB, 3);                          // (red, green, blue) -> colour
    Add("make_color", F_MakeColourRGB, 3);                           // (red, green, blue) -> colour
    Add("make_colour_hsv", F_MakeColourHSV, 3);                      // (hue, saturation, value) -> colour
    Add("make_color_hsv", F_MakeColourHSV, 3);                       // (hue, saturation, value) -> colour
    Add("colour_get_red", F_ColourGetRed, 1);                        // (colour) -> 0..255
    Add("color_get_red", F_ColourGetRed, 1);                         // (colour) -> 0..255
    Add("colour_get_green", F_ColourGetGreen, 1);                    // (colour) -> 0..255
    Add("color_get_green", F_ColourGetGreen, 1);                     // (colour) -> 0..255
    Add("colour_get_blue", F_ColourGetBlue, 1);                      // (colour) -> 0..255
    Add("color_get_blue", F_ColourGetBlue, 1);                       // (colour) -> 0..255
    Add("colour_get_hue", F_ColourGetHSV<0>, 1);                     // (colour) -> 0..255
    Add("color_get_hue", F_ColourGetHSV<0>, 1);                      // (colour) -> 0..255
    Add("colour_get_saturation", F_ColourGetHSV<1>, 1);              // (colour) -> 0..255
    Add("color_get_saturation", F_ColourGetHSV<1>, 1);               // (colour) -> 0..255
    Add("colour_get_value", F_ColourGetHSV<2>, 1);                   // (colour) -> 0..255
    Add("color_get_value", F_ColourGetHSV<2>, 1);                    // (colour) -> 0..255
    Add("merge_colour", F_MergeColour, 3);                           // (colour1, colour2, amount) -> colour
    Add("merge_color", F_MergeColour, 3);                            // (colour1, colour2, amount) -> colour
    Add("draw_set_blend_mode", F_DrawSetBlendMode, 1);               // (mode)
    Add("draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2);        // (source, destination)
    Add("draw_set_colour_write_enable", F_DrawSetColourWriteEnable, 4);  // (red, green, blue, alpha)
    Add("draw_set_color_write_enable", F_DrawSetColourWriteEnable, 4);   // (red, green, blue, alpha)
    Add("draw_set_alpha_test", F_DrawSetAlphaTest, 1);               // (enable)
    Add("draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRef, 1);  // (value)
    Add("draw_get_alpha_test", F_DrawGetAlphaTest, 0);               // () -> bool
    Add("draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRef, 0);  // () -> value
    Add("draw_set_circle_precision", F_DrawSetCirclePrecision, 1);   // (precision)
    Add("draw_enable_drawevent", F_DrawEnableDrawEvent, 1);          // (enable)
    Add("draw_enable_swf_aa", F_DrawEnableSwfAA, 1);                 // (enable)
    Add("draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1);            // (level)
    Add("draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0);            // () -> level
    Add("shader_enable_corner_id", F_ShaderEnableCornerId, 1);       // (enable)

    // --- clears and pixels ---
    Add("draw_clear", F_DrawClear, 1);                // (colour)
    Add("draw_clear_alpha", F_DrawClearAlpha, 2);     // (colour, alpha)
    Add("draw_getpixel_ext", F_DrawGetPixelExt, 2);   // (x, y) -> 0xAABBGGRR
    Add("draw_getpixel", F_DrawGetPixel, 2);          // (x, y) -> colour

    // --- shapes ---
    Add("draw_point", F_DrawPoint, 2);                                  // (x, y)
    Add("draw_point_colour", F_DrawPointColour, 3);                     // (x, y, colour)
    Add("draw_point_color", F_DrawPointColour, 3);                      // (x, y, colour)
    Add("draw_line", F_DrawLine, 4);                                    // (x1, y1, x2, y2)
    Add("draw_line_colour", F_DrawLineColour, 6);                       // (x1, y1, x2, y2, colour1, colour2)
    Add("draw_line_color", F_DrawLineColour, 6);                        // (x1, y1, x2, y2, colour1, colour2)
    Add("draw_line_width", F_DrawLineWidth, 5);                         // (x1, y1, x2, y2, width)
    Add("draw_line_width_colour", F_DrawLineWidthColour, 7);            // (x1, y1, x2, y2, width, colour1, colour2)
    Add("draw_line_width_color", F_DrawLineWidthColour, 7);             // (x1, y1, x2, y2, width, colour1, colour2)
    Add("draw_rectangle", F_DrawRectangle, 5);                          // (x1, y1, x2, y2, outline)
    Add("draw_rectangle_colour", F_DrawRectangleColour, 9);             // (x1, y1, x2, y2, c1, c2, c3, c4, outline)
    Add("draw_rectangle_color", F_DrawRectangleColour, 9);              // (x1, y1, x2, y2, c1, c2, c3, c4, outline)
    Add("draw_roundrect", F_DrawRoundRect, 5);                          // (x1, y1, x2, y2, outline)
    Add("draw_roundrect_ext", F_DrawRoundRectExt, 7);                   // (x1, y1, x2, y2, cw, ch, outline)
    Add("draw_roundrect_colour", F_DrawRoundRectColour, 7);             // (x1, y1, x2, y2, c1, c2, outline)
    Add("draw_roundrect_color", F_DrawRoundRectColour, 7);              // (x1, y1, x2, y2, c1, c2, outline)
    Add("draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 9);      // (x1, y1, x2, y2, cw, ch, c1, c2, outline)
    Add("draw_roundrect_color_ext", F_DrawRoundRectColourExt, 9);       // (x1, y1, x2, y2, cw, ch, c1, c2, outline)
    Add("draw_triangle", F_DrawTriangle, 7);                            // (x1, y1, x2, y2, x3, y3, outline)
    Add("draw_triangle_colour", F_DrawTriangleColour, 10);              // (x1, y1, x2, y2, x3, y3, c1, c2, c3, outline)
    Add("draw_triangle_color", F_DrawTriangleColour, 10);               // (x1, y1, x2, y2, x3, y3, c1, c2, c3, outline)
    Add("draw_circle", F_DrawCircle, 4);                                // (x, y, r, outline)
    Add("draw_circle_colour", F_DrawCircleColour, 6);                   // (x, y, r, centre, edge, outline)
    Add("draw_circle_color", F_DrawCircleColour, 6);                    // (x, y, r, centre, edge, outline)
    Add("draw_ellipse", F_DrawEllipse, 5);                              // (x1, y1, x2, y2, outline)
    Add("draw_ellipse_colour", F_DrawEllipseColour, 7);                 // (x1, y1, x2, y2, centre, edge, outline)
    Add("draw_ellipse_color", F_DrawEllipseColour, 7);                  // (x1, y1, x2, y2, centre, edge, outline)
    Add("draw_arrow", F_DrawArrow, 5);                                  // (x1, y1, x2, y2, size)
    Add("draw_button", F_DrawButton, 5);                                // (x1, y1, x2, y2, up)
    Add("draw_healthbar", F_DrawHealthBar, 11);  // (x1, y1, x2, y2, amount, back, min, max, direction, showback, showborder)
    Add("draw_path", F_DrawPath, 4);                                    // (path, x, y, absolute)

    // --- script primitives ---
    Add("draw_primitive_begin", F_DrawPrimitiveBegin, 1);                  // (kind)
    Add("draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2);   // (kind, texture)
    Add("draw_primitive_end", F_DrawPrimitiveEnd, 0);                      // ()
    Add("draw_vertex", F_DrawVertex, 2);                                   // (x, y)
    Add("draw_vertex_colour", F_DrawVertexColour, 4);                      // (x, y, colour, alpha)
    Add("draw_vertex_color", F_DrawVertexColour, 4);                       // (x, y, colour, alpha)
    Add("draw_vertex_texture", F_DrawVertexTexture, 4);                    // (x, y, u, v)
    Add("draw_vertex_texture_colour", F_DrawVertexTextureColour, 6);       // (x, y, u, v, colour, alpha)
    Add("draw_vertex_texture_color", F_DrawVertexTextureColour, 6);        // (x, y, u, v, colour, alpha)
}
