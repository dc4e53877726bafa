-- The same scene as bench_particle_frames in LÖVE 11.4, for a side-by-side figure.
function love.conf(t)
    t.window.width = 1024
    t.window.height = 600
    t.window.vsync = 0
    t.window.title = "particles at 60 fps"
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
