-- The same scenes as bench_physics_scenes, in LÖVE 11.4's physics (Box2D):
-- boxes: 1,000 boxes of 0.8 x 0.8 m (density 1, friction 0.2, the default)
-- in 25 columns and 40 rows falling into a container 32 m wide; chains: 50
-- chains of 10 boxes of 1 x 0.25 m (density 1) on revolute joints, the first
-- joined to a static ground, held level, 12 m apart. Gravity (0, 10), one metre a unit, steps of
-- 1/60 s with 10 and 10 iterations, every body's position read back after each
-- step, an empty handler for each touching pair (post-solve). Prints the mean
-- milliseconds per step of each scene and quits.
-- Run: taskset -c 0,1 love bench/love_physics [steps]

local steps = tonumber(arg[2] or arg[1] or "") or 600

local function newScene()
    love.physics.setMeter(1)
    local world = love.physics.newWorld(0, 10, true)
    world:setCallbacks(nil, nil, nil, function() end)
    return {world = world, bodies = {}}
end

local function body(scene, kind, x, y)
    local b = love.physics.newBody(scene.world, x, y, kind)
    if kind == "dynamic" then scene.bodies[#scene.bodies + 1] = b end
    return b
end

local function box(b, halfWidth, halfHeight, density, cx, cy)
    local shape = love.physics.newRectangleShape(cx or 0, cy or 0, 2 * halfWidth, 2 * halfHeight, 0)
    love.physics.newFixture(b, shape, density)
end

-- Mean milliseconds per step.
local function run(scene)
    local sink = 0
    local bodies = scene.bodies
    local start = love.timer.getTime()
    for _ = 1, steps do
        scene.world:update(1 / 60, 10, 10)
        for i = 1, #bodies do
            local x, y = bodies[i]:getPosition()
            sink = sink + x + y
        end
    end
    local t = (love.timer.getTime() - start) * 1000 / steps
    scene.world:destroy()
    if sink == 0.125 then io.write(" ") end
    return t
end

local function boxes()
    local scene = newScene()
    local container = body(scene, "static", 0, 0)
    box(container, 16, 0.5, 0, 0, 40.5)
    box(container, 0.5, 21, 0, -16.5, 20)
    box(container, 0.5, 21, 0, 16.5, 20)
    for row = 0, 39 do
        for column = 0, 24 do
            box(body(scene, "dynamic", -12 + column + 0.1 * (row % 2), 30 - 1.2 * row), 0.4, 0.4, 1)
        end
    end
    return run(scene)
end

local function chains()
    local scene = newScene()
    local ground = body(scene, "static", 0, 0)
    for chain = 0, 49 do
        local left = 12 * chain
        local previous = ground
        for link = 0, 9 do
            local b = body(scene, "dynamic", left + 0.5 + link, 0)
            box(b, 0.5, 0.125, 1)
            love.physics.newRevoluteJoint(previous, b, left + link, 0, false)
            previous = b
        end
    end
    return run(scene)
end

function love.run()
    print(string.format("love boxes: %.4f ms a step", boxes()))
    print(string.format("love chains: %.4f ms a step", chains()))
    return function() return 0 end
end
