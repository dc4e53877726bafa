-- N rotated, alpha-blended 32 x 32 sprites from one image a frame at
-- 1024 x 600, presented without vertical sync; N doubles until a frame takes
-- longer than 1/60 s, then a binary search finds the largest N that holds
-- 60 fps. Prints the figure and quits. Sampling: point ("point") or LÖVE's
-- default bilinear ("linear"), as bench_sprite_batch takes it.
-- First, the CPU time a frame at 1,000, 5,000 and 20,000 sprites ("fixed"
-- stops there).
-- Run: taskset -c 0,1 love bench/love_sprites [frames] [point|linear] [fixed]

local W, H, S = 1024, 600, 32
local budget = 1000 / 60
-- arg[1] is the game's folder when LÖVE passes it on.
local rest = {}
for i = 1, #arg do
    if arg[i] ~= nil and not tostring(arg[i]):find("love_sprites") then rest[#rest + 1] = arg[i] end
end
local frames = tonumber(rest[1] or "") or 60
local filter = rest[2] == "point" and "nearest" or "linear"
local fixedOnly = rest[3] == "fixed"
local image

local function makeImage()
    local data = love.image.newImageData(S, S)
    for y = 0, S - 1 do
        for x = 0, S - 1 do
            local d = math.sqrt((x - 15.5) ^ 2 + (y - 15.5) ^ 2) / 16
            local a = d >= 1 and 0 or (1 - d * d)
            data:setPixel(x, y, 0x40 / 255, (x * 8) / 255, 1, a)
        end
    end
    local made = love.graphics.newImage(data)
    made:setFilter(filter, filter)
    return made
end

-- Mean milliseconds per frame of `frames` frames of n sprites, wall and CPU
-- (os.clock: the process's CPU time, every thread's).
local function frameCost(n, count)
    local start, cpuStart = love.timer.getTime(), os.clock()
    for f = 0, count - 1 do
        love.graphics.clear(0x20 / 255, 0x20 / 255, 0x20 / 255, 1)
        love.graphics.setColor(1, 1, 1, 0.75)
        for i = 0, n - 1 do
            local x = (i * 37 + f * 3) % W
            local y = (i * 53 + f * 2) % H
            local angle = ((i + f) % 628) * 0.01
            -- The runner turns counter-clockwise on the y-down screen; LÖVE clockwise.
            love.graphics.draw(image, x, y, -angle, 1, 1, 16, 16)
        end
        love.graphics.present()
        love.event.pump()
    end
    return (love.timer.getTime() - start) * 1000 / count, (os.clock() - cpuStart) * 1000 / count
end

local function frameTime(n, count)
    return (frameCost(n, count))
end

function love.run()
    image = makeImage()
    frameTime(100, 5)
    local filterName = filter == "nearest" and "point" or "linear"
    for _, n in ipairs({1000, 5000, 20000}) do
        local wall, cpu = frameCost(n, frames)
        print(string.format("LOVE sprites, %s at %d: %.3f ms CPU, %.3f ms wall a frame", filterName, n, cpu, wall))
    end
    if fixedOnly then return function() return 0 end end
    local low, high = 0, 256
    while frameTime(high, frames) <= budget and high < 4194304 do
        low, high = high, high * 2
    end
    while high - low > math.max(16, math.floor(low / 50)) do
        local mid = low + math.floor((high - low) / 2)
        if frameTime(mid, frames) <= budget then low = mid else high = mid end
    end
    print(string.format("LOVE sprites at 60 fps (1024x600, 32x32, rotated, alpha-blended, %s): %d  (%.2f ms a frame)",
                        filter == "nearest" and "point" or "linear", low, low > 0 and frameTime(low, frames) or 0))
    return function() return 0 end
end
