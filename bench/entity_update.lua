-- The per-entity benchmark in Lua: the same logic as project/scripts/update.txt
-- and update_rich.txt, one table per entity. Written for Lua 5.4 and LuaJIT
-- alike (no integer division, no bit operators), with values that stay small
-- whole numbers.
--
-- Embedded, the benchmark calls setup(variant, count), run(ticks) and
-- checksum(). Run as a program (luajit -joff entity_update.lua VARIANT COUNT
-- TICKS ROUNDS) it times itself and prints "best_ms_per_tick checksum".

local entities = {}
local count = 0
local flags = {overheats = 0}
local update

local function update_plain(e)
    e.vy = e.vy + e.gravity
    e.x = e.x + e.vx
    e.y = e.y + e.vy
    if e.x < 0 then
        e.x = -e.x
        e.vx = -e.vx
        e.bounces = e.bounces + 1
    elseif e.x > 640000 then
        e.x = 1280000 - e.x
        e.vx = -e.vx
        e.bounces = e.bounces + 1
    end
    if e.y > 480000 then
        e.y = 960000 - e.y
        e.vy = -e.vy
        e.bounces = e.bounces + 1
    end
    e.ticks = e.ticks + 1
    e.anim_timer = e.anim_timer + 1
    if e.anim_timer >= e.anim_rate then
        e.anim_timer = 0
        e.frame = e.frame + 1
        if e.frame > 7 then
            e.frame = 0
        end
    end
    e.fire_timer = e.fire_timer - 1
    if e.fire_timer <= 0 then
        e.fire_timer = e.fire_rate
        e.shots = e.shots + 1
    end
end

local function move(e)
    e.vy = e.vy + e.gravity
    e.x = e.x + e.vx
    e.y = e.y + e.vy
    if e.x < 0 then
        e.x = -e.x
        e.vx = -e.vx
        e.bounces = e.bounces + 1
    elseif e.x > 640000 then
        e.x = 1280000 - e.x
        e.vx = -e.vx
        e.bounces = e.bounces + 1
    end
    if e.y > 480000 then
        e.y = 960000 - e.y
        e.vy = -e.vy
        e.bounces = e.bounces + 1
    end
end

local function update_rich(e)
    e.ticks = e.ticks + 1
    local sum = 0
    for i = 0, 5 do
        sum = sum + i
        sum = sum + e.heat
    end
    e.sum = sum
    e.i = 6
    move(e)
    if sum > 40 then
        e.heat = 0
        local total = flags.overheats
        total = total + 1
        flags.overheats = total
        e.total = total
    else
        e.heat = e.heat + 1
    end
end

-- The starting values of entity i (0-based); the engine side uses the same.
function start_values(i)
    return {
        x = (i * 7919) % 640000,
        y = (i * 104729) % 480000,
        vx = (i % 41) * 97 - 1940,
        vy = (i % 23) * 61 - 700,
        gravity = 3 + i % 5,
        ticks = 0,
        anim_timer = 0,
        anim_rate = 2 + i % 6,
        frame = i % 8,
        fire_timer = 1 + i % 30,
        fire_rate = 20 + i % 17,
        shots = 0,
        bounces = 0,
        sum = 0,
        i = 0,
        heat = i % 7,
        total = 0,
    }
end

function setup(variant, n)
    count = n
    flags.overheats = 0
    update = variant == "rich" and update_rich or update_plain
    entities = {}
    for i = 1, n do
        entities[i] = start_values(i - 1)
    end
    -- The old entities' garbage is collected now, not inside a timed run
    -- (the update itself allocates nothing).
    collectgarbage("collect")
end

function run(ticks)
    local list, step = entities, update
    for _ = 1, ticks do
        for i = 1, count do
            step(list[i])
        end
    end
end

-- The same sum as the engine side's, kept below 2^31 at every step.
function checksum()
    local sum = 0
    for i = 1, count do
        local e = entities[i]
        local v = e.x + 3 * e.y + 5 * e.vx + 7 * e.vy + 11 * e.ticks + 13 * e.frame + 17 * e.shots + 19 * e.bounces +
                  23 * e.heat + 29 * e.sum
        sum = (sum * 31 + v % 1000003) % 2147483647
    end
    return (sum + 37 * flags.overheats) % 2147483647
end

if arg and arg[1] then
    local variant, n, ticks, rounds = arg[1], tonumber(arg[2]), tonumber(arg[3]), tonumber(arg[4])
    local best = math.huge
    local sum = 0
    for _ = 1, rounds do
        setup(variant, n)
        run(5)
        local started = os.clock()
        run(ticks)
        local elapsed = (os.clock() - started) * 1000 / ticks
        if elapsed < best then best = elapsed end
        sum = checksum()
    end
    print(string.format("%.6f %d", best, sum))
end
