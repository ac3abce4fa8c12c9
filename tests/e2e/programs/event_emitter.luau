-- An event emitter with namespaced events, wildcard listeners, priorities, once and listener removal while emitting.
local Emitter = {}
Emitter.__index = Emitter

function Emitter.new()
	return setmetatable({ listeners = {}, counter = 0 }, Emitter)
end

function Emitter:on(event, fn, priority)
	self.counter += 1
	local list = self.listeners[event]
	if list == nil then
		list = {}
		self.listeners[event] = list
	end
	local entry = { fn = fn, priority = priority or 0, order = self.counter }
	table.insert(list, entry)
	table.sort(list, function(a, b)
		if a.priority ~= b.priority then
			return a.priority > b.priority
		end
		return a.order < b.order
	end)
	return function()
		entry.removed = true
		local i = table.find(list, entry)
		if i then
			table.remove(list, i)
		end
	end
end

function Emitter:once(event, fn, priority)
	local off
	off = self:on(event, function(...)
		off()
		return fn(...)
	end, priority)
	return off
end

function Emitter:emit(event, ...)
	local delivered = 0
	local names = { event }
	local prefix = event:match("^(.-)%.[^.]*$")
	while prefix do
		table.insert(names, prefix .. ".*")
		prefix = prefix:match("^(.-)%.[^.]*$")
	end
	table.insert(names, "*")
	for _, name in ipairs(names) do
		local list = self.listeners[name]
		if not list then
			continue
		end
		for _, entry in ipairs(table.clone(list)) do
			if entry.removed then
				continue
			end
			delivered += 1
			if entry.fn(event, ...) == false then
				return delivered, "stopped"
			end
		end
	end
	return delivered
end

local log = {}
local e = Emitter.new()
local function rec(tag)
	return function(event, ...)
		table.insert(log, tag .. "(" .. event .. (select("#", ...) > 0 and ":" .. table.concat({ ... }, ",") or "") .. ")")
	end
end
e:on("user.login", rec("login"))
e:on("user.*", rec("user-any"))
e:on("*", rec("all"), -1)
local offHigh = e:on("user.login", rec("high"), 10)
e:once("user.logout", rec("bye-once"))
print(e:emit("user.login", "ann", 1))
print(e:emit("user.logout"))
print(e:emit("user.logout"))
offHigh()
e:on("user.login", function() table.insert(log, "stopper") return false end, 5)
print(e:emit("user.login", "bob"))
print(e:emit("system.boot"))
local removeSelf
removeSelf = e:on("tick", function() table.insert(log, "tick-self") removeSelf() end)
e:on("tick", rec("tick2"))
print(e:emit("tick"), e:emit("tick"))
for i, line in ipairs(log) do
	print(i, line)
end
print("done")
