-- A tiny entity-component system: components in tables, systems iterating with continue, queries and removal.
local World = {}
World.__index = World

function World.new()
	return setmetatable({ nextId = 1, components = {}, alive = {}, systems = {}, events = {} }, World)
end

function World:spawn(components)
	local id = self.nextId
	self.nextId += 1
	self.alive[id] = true
	for name, value in pairs(components) do
		self.components[name] = self.components[name] or {}
		self.components[name][id] = value
	end
	return id
end

function World:despawn(id)
	self.alive[id] = nil
	for _, store in pairs(self.components) do
		store[id] = nil
	end
	table.insert(self.events, "despawn " .. id)
end

function World:query(...)
	local names = { ... }
	local out = {}
	for id = 1, self.nextId - 1 do
		if not self.alive[id] then
			continue
		end
		local row = { id = id }
		local ok = true
		for _, name in ipairs(names) do
			local store = self.components[name]
			local value = store and store[id]
			if value == nil then
				ok = false
				break
			end
			row[name] = value
		end
		if ok then
			table.insert(out, row)
		end
	end
	return out
end

function World:addSystem(name, fn)
	table.insert(self.systems, { name = name, fn = fn })
end

function World:tick(dt)
	for _, system in ipairs(self.systems) do
		system.fn(self, dt)
	end
end

local world = World.new()
world:addSystem("movement", function(w, dt)
	for _, e in ipairs(w:query("position", "velocity")) do
		if e.velocity.frozen then
			continue
		end
		e.position.x += e.velocity.x * dt
		e.position.y += e.velocity.y * dt
	end
end)
world:addSystem("damage", function(w)
	for _, e in ipairs(w:query("health", "position")) do
		if e.position.y < 0 then
			e.health.value -= 10
			table.insert(w.events, "hurt " .. e.id)
		end
		if e.health.value <= 0 then
			w:despawn(e.id)
		end
	end
end)
world:addSystem("lifetime", function(w, dt)
	for _, e in ipairs(w:query("lifetime")) do
		e.lifetime.left -= dt
		if e.lifetime.left > 0 then
			continue
		end
		w:despawn(e.id)
	end
end)

local player = world:spawn({ position = { x = 0, y = 0 }, velocity = { x = 1, y = -1 }, health = { value = 25 } })
local rock = world:spawn({ position = { x = 5, y = 5 } })
local bullet = world:spawn({ position = { x = 0, y = 1 }, velocity = { x = 10, y = 0 }, lifetime = { left = 2.5 } })
local statue = world:spawn({ position = { x = 1, y = -3 }, velocity = { x = 9, y = 9, frozen = true }, health = { value = 100 } })
for step = 1, 4 do
	world:tick(1)
	local parts = {}
	for _, e in ipairs(world:query("position")) do
		table.insert(parts, string.format("%d@%g,%g", e.id, e.position.x, e.position.y))
	end
	print(step, table.concat(parts, " "))
end
print(table.concat(world.events, ", "))
print(world.alive[player], world.alive[rock], world.alive[bullet], world.alive[statue], #world:query("velocity"))
print("done")
