-- A cooperative scheduler over coroutines: spawn, sleep in ticks, wait on channels, errors.
local Scheduler = {}
Scheduler.__index = Scheduler

function Scheduler.new()
	return setmetatable({ now = 0, ready = {}, sleeping = {}, output = {}, nextId = 1 }, Scheduler)
end

function Scheduler:spawn(name, fn, ...)
	local args = table.pack(...)
	local task = { id = self.nextId, name = name }
	self.nextId += 1
	task.co = coroutine.create(function()
		return fn(table.unpack(args, 1, args.n))
	end)
	table.insert(self.ready, task)
	return task
end

function Scheduler:emit(text)
	table.insert(self.output, string.format("[%d] %s", self.now, text))
end

local SLEEP, WAIT = {}, {}

local function sleep(ticks)
	coroutine.yield(SLEEP, ticks)
end

local Channel = {}
Channel.__index = Channel

function Channel.new()
	return setmetatable({ items = {}, waiters = {} }, Channel)
end

function Channel:send(v)
	table.insert(self.items, v)
end

function Channel:receive()
	while #self.items == 0 do
		coroutine.yield(WAIT, self)
	end
	return table.remove(self.items, 1)
end

function Scheduler:step()
	local batch = self.ready
	self.ready = {}
	for _, task in ipairs(batch) do
		local ok, kind, arg = coroutine.resume(task.co)
		if not ok then
			self:emit(task.name .. " failed: " .. tostring(kind):gsub("^.-:%d+: ", ""))
		elseif coroutine.status(task.co) == "dead" then
			self:emit(task.name .. " finished" .. (kind ~= nil and (" with " .. tostring(kind)) or ""))
		elseif kind == SLEEP then
			task.wake = self.now + arg
			table.insert(self.sleeping, task)
		elseif kind == WAIT then
			table.insert(arg.waiters, task)
			task.channel = arg
		else
			table.insert(self.ready, task)
		end
	end
end

function Scheduler:run(limit)
	while self.now < limit do
		self:step()
		self.now += 1
		local still = {}
		for _, task in ipairs(self.sleeping) do
			if task.wake <= self.now then
				table.insert(self.ready, task)
			else
				table.insert(still, task)
			end
		end
		self.sleeping = still
		for _, ch in ipairs(self.channels or {}) do
			if #ch.items > 0 and #ch.waiters > 0 then
				for _, t in ipairs(ch.waiters) do
					table.insert(self.ready, t)
				end
				table.clear(ch.waiters)
			end
		end
		if #self.ready == 0 and #self.sleeping == 0 then
			local waiting = false
			for _, ch in ipairs(self.channels or {}) do
				waiting = waiting or #ch.waiters > 0
			end
			if not waiting then
				break
			end
		end
	end
end

local s = Scheduler.new()
local jobs = Channel.new()
s.channels = { jobs }

s:spawn("producer", function(count)
	for i = 1, count do
		s:emit("produce " .. i)
		jobs:send(i * i)
		sleep(2)
	end
	jobs:send(nil)
	return count
end, 3)

s:spawn("consumer", function()
	local total = 0
	while true do
		local job = jobs:receive()
		if job == nil then
			break
		end
		total += job
		s:emit("consume " .. job)
	end
	return total
end)

s:spawn("ticker", function()
	for i = 1, 3 do
		s:emit("tick " .. i)
		coroutine.yield()
	end
end)

s:spawn("crasher", function()
	sleep(1)
	error("exploded")
end)

s:run(20)
for _, line in ipairs(s.output) do
	print(line)
end
print("now", s.now)
print("done")
