-- One particle system of N discs (8 to 16 pixels, moving, turning, changing
-- colour from yellow to red and fading, alpha-blended) updated and drawn each
-- frame at 1024 x 600, presented without vertical sync; N doubles until a
-- frame takes longer than 1/60 s, then a binary search finds the largest N
-- that holds 60 fps. Prints the figure and quits.
-- First, the CPU time a frame at 1,000, 5,000 and 20,000 particles ("fixed"
-- stops there).
-- Run: taskset -c 0,1 love bench/love_particles [frames] [fixed]

local W, H = 1024, 600
local budget = 1000 / 60
local rest = {}
for i = 1, #arg do
    if arg[i] ~= nil and not tostring(arg[i]):find("love_particles") then rest[#rest + 1] = arg[i] end
end
local frames = tonumber(rest[1] or "") or 60
local fixedOnly = rest[2] == "fixed"
local limit = 500000  -- the runner's largest system
local image

-- The runner's disc picture: 64 x 64, white, its alpha a soft-edged disc.
local function makeImage()
    local data = love.image.newImageData(64, 64)
    for y = 0, 63 do
        for x = 0, 63 do
            local r = math.sqrt(((x + 0.5 - 32) / 32) ^ 2 + ((y + 0.5 - 32) / 32) ^ 2)
            local a = math.max(0, math.min(1, (0.95 - r) * 20))
            data:setPixel(x, y, 1, 1, 1, a)
        end
    end
    return love.graphics.newImage(data)
end

local function makeSystem(n)
    love.math.setRandomSeed(1)
    local ps = love.graphics.newParticleSystem(image, math.max(1, n))
    ps:setParticleLifetime(1e6, 1e6)  -- nothing dies while a try runs
    ps:setEmissionArea("uniform", W / 2, H / 2)
    ps:setPosition(W / 2, H / 2)
    ps:setSpeed(30, 120)               -- 0.5 to 2 pixels a step at 60 steps a second
    ps:setDirection(0)
    ps:setSpread(2 * math.pi)
    -- Each particle's size starts at a random point between the two sizes
    -- (variation 1) and its long life keeps it there: 8 to 16 pixels. With a
    -- single size the variation has nothing to vary between.
    ps:setSizes(0.125, 0.25)
    ps:setSizeVariation(1)
    ps:setRotation(0, 2 * math.pi)
    ps:setSpin(2 * math.pi / 3)        -- 2 degrees a step
    ps:setColors(1, 1, 0, 1, 1, 0, 0, 0.3)
    ps:emit(n)
    return ps
end

-- Mean milliseconds per frame of `count` frames of n particles, wall and CPU
-- (os.clock: the process's CPU time, every thread's).
local function frameCost(n, count)
    local ps = makeSystem(n)
    local start, cpuStart = love.timer.getTime(), os.clock()
    for f = 0, count - 1 do
        love.graphics.clear(0x20 / 255, 0x20 / 255, 0x20 / 255, 1)
        ps:update(1 / 60)
        love.graphics.draw(ps)
        love.graphics.present()
        love.event.pump()
    end
    local t, cpu = (love.timer.getTime() - start) * 1000 / count, (os.clock() - cpuStart) * 1000 / count
    ps:release()
    return t, cpu
end

local function frameTime(n, count)
    return (frameCost(n, count))
end

function love.run()
    image = makeImage()
    frameTime(100, 5)
    for _, n in ipairs({1000, 5000, 20000}) do
        local wall, cpu = frameCost(n, frames)
        print(string.format("LOVE particles at %d: %.3f ms CPU, %.3f ms wall a frame", n, cpu, wall))
    end
    if fixedOnly then return function() return 0 end end
    local low, high = 0, 256
    while low < limit and frameTime(high, frames) <= budget do
        low, high = high, math.min(high * 2, limit)
    end
    while high - low > math.max(16, math.floor(low / 50)) do
        local mid = low + math.floor((high - low) / 2)
        if frameTime(mid, frames) <= budget then low = mid else high = mid end
    end
    print(string.format("LOVE particles at 60 fps, updated and drawn (1024x600, 8-16 px discs, turning, fading): %d  (%.2f ms a frame)",
                        low, low > 0 and frameTime(low, frames) or 0))
    return function() return 0 end
end
