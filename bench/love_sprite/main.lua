-- One image drawn on LÖVE's black background (its default 800 x 600
-- window, no conf.lua), the baseline of the like-for-like first frame: the
-- runner's one-room game drawing the same picture as a sprite at the same
-- place (bench/sprite_game/). bench_first_frame times both to the first
-- lit pixel at the picture's centre.
local image

function love.load()
    image = love.graphics.newImage("square.png")
end

function love.draw()
    love.graphics.draw(image, 368, 268)
end
