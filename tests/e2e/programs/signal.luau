-- A signal class: connections that can disconnect, once-handlers, waiting with coroutines.
local Connection = {}
Connection.__index = Connection

function Connection.new(signal, handler)
	return setmetatable({ signal = signal, handler = handler, connected = true }, Connection)
end

function Connection:Disconnect()
	if not self.connected then
		return
	end
	self.connected = false
	local list = self.signal.handlers
	for i = #list, 1, -1 do
		if list[i] == self then
			table.remove(list, i)
			break
		end
	end
end

local Signal = {}
Signal.__index = Signal

function Signal.new(name)
	return setmetatable({ name = name, handlers = {}, firing = 0 }, Signal)
end

function Signal:Connect(handler)
	assert(type(handler) == "function", "handler must be a function")
	local c = Connection.new(self, handler)
	table.insert(self.handlers, c)
	return c
end

function Signal:Once(handler)
	local c
	c = self:Connect(function(...)
		c:Disconnect()
		handler(...)
	end)
	return c
end

function Signal:Fire(...)
	self.firing += 1
	local snapshot = table.clone(self.handlers)
	for _, c in snapshot do
		if c.connected then
			c.handler(...)
		end
	end
	self.firing -= 1
end

function Signal:Wait()
	local co = coroutine.running()
	self:Once(function(...)
		coroutine.resume(co, ...)
	end)
	return coroutine.yield()
end

function Signal:DisconnectAll()
	for _, c in table.clone(self.handlers) do
		c:Disconnect()
	end
end

local changed = Signal.new("changed")
local total = 0
local a = changed:Connect(function(delta) total += delta end)
changed:Once(function(delta) print("once", delta) end)
changed:Connect(function(delta, why) print("changed", delta, why or "no reason") end)
changed:Fire(5, "start")
changed:Fire(2)
a:Disconnect()
a:Disconnect()
changed:Fire(100, "after")
print("total", total, #changed.handlers)

local waiter = coroutine.create(function()
	local v, w = changed:Wait()
	print("woke with", v, w)
	local again = changed:Wait()
	print("woke again", again)
	return "finished"
end)
print(coroutine.resume(waiter))
changed:Fire(7, "x")
print(coroutine.status(waiter))
changed:Fire(8)
print(coroutine.status(waiter))
changed:DisconnectAll()
changed:Fire(9)
print(#changed.handlers, changed.firing)
local ok, err = pcall(changed.Connect, changed, 5)
print(ok, (tostring(err):gsub("^.-:%d+: ", "")))
print("done")
