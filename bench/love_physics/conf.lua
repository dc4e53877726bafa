-- The scenes of bench_physics_scenes in LÖVE 11.4's physics: no window, no sound.
function love.conf(t)
    t.window = nil
    t.modules.window = false
    t.modules.graphics = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.keyboard = false
    t.modules.mouse = false
end
