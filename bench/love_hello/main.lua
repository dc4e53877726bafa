-- LÖVE's hello world as its documentation gives it (no conf.lua: the
-- defaults), the baseline of "start to first frame" (bench_first_frame).
function love.draw()
    love.graphics.print("Hello World", 400, 300)
end
