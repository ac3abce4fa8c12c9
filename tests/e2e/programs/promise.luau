-- A small promise library with a synchronous job queue: chaining, errors, all/race.
local Promise = {}
Promise.__index = Promise

local queue = {}
local function schedule(job)
	queue[#queue + 1] = job
end

local function runQueue()
	local i = 1
	while i <= #queue do
		local job = queue[i]
		queue[i] = false
		job()
		i += 1
	end
	table.clear(queue)
end

local function isPromise(value)
	return type(value) == "table" and getmetatable(value) == Promise
end

function Promise.new(executor)
	local self = setmetatable({ state = "pending", handlers = {} }, Promise)
	local function settle(state, value)
		if self.state ~= "pending" then
			return
		end
		if state == "fulfilled" and isPromise(value) then
			value:andThen(function(v) settle("fulfilled", v) end, function(e) settle("rejected", e) end)
			return
		end
		self.state = state
		self.value = value
		for _, h in ipairs(self.handlers) do
			schedule(function() h(state, value) end)
		end
		self.handlers = nil
	end
	local ok, err = pcall(executor, function(v) settle("fulfilled", v) end, function(e) settle("rejected", e) end)
	if not ok then
		settle("rejected", err)
	end
	return self
end

function Promise.resolve(value)
	return Promise.new(function(resolve) resolve(value) end)
end

function Promise.reject(reason)
	return Promise.new(function(_, reject) reject(reason) end)
end

function Promise:_subscribe(handler)
	if self.state == "pending" then
		table.insert(self.handlers, handler)
	else
		local state, value = self.state, self.value
		schedule(function() handler(state, value) end)
	end
end

function Promise:andThen(onFulfilled, onRejected)
	return Promise.new(function(resolve, reject)
		self:_subscribe(function(state, value)
			local callback = if state == "fulfilled" then onFulfilled else onRejected
			if callback == nil then
				if state == "fulfilled" then resolve(value) else reject(value) end
				return
			end
			local ok, result = pcall(callback, value)
			if ok then
				resolve(result)
			else
				reject(result)
			end
		end)
	end)
end

function Promise:catch(onRejected)
	return self:andThen(nil, onRejected)
end

function Promise.all(list)
	return Promise.new(function(resolve, reject)
		local results, remaining = {}, #list
		if remaining == 0 then
			resolve(results)
			return
		end
		for i, p in ipairs(list) do
			p:andThen(function(v)
				results[i] = v
				remaining -= 1
				if remaining == 0 then
					resolve(results)
				end
			end, reject)
		end
	end)
end

function Promise.race(list)
	return Promise.new(function(resolve, reject)
		for _, p in ipairs(list) do
			p:andThen(resolve, reject)
		end
	end)
end

local log = {}
local function say(...)
	local parts = table.pack(...)
	for i = 1, parts.n do
		parts[i] = tostring(parts[i])
	end
	table.insert(log, table.concat(parts, " "))
end

Promise.resolve(1)
	:andThen(function(v) return v + 1 end)
	:andThen(function(v) return Promise.resolve(v * 10) end)
	:andThen(function(v) say("chain", v) end)

Promise.reject("boom")
	:andThen(function() say("never") end)
	:catch(function(e) say("caught", e) return "recovered" end)
	:andThen(function(v) say("after catch", v) end)

Promise.new(function() error({ code = 42 }) end):catch(function(e) say("thrown", e.code) end)

Promise.all({ Promise.resolve("a"), Promise.resolve("b"), 3 and Promise.resolve("c") })
	:andThen(function(values) say("all", table.concat(values, "")) end)

Promise.all({}):andThen(function(values) say("empty all", #values) end)
Promise.race({ Promise.reject("first"), Promise.resolve("second") })
	:andThen(function(v) say("race ok", v) end, function(e) say("race err", e) end)

local pending
local deferred = Promise.new(function(resolve) pending = resolve end)
deferred:andThen(function(v) say("deferred", v) end)
say("before run", deferred.state)
runQueue()
pending("late")
runQueue()
say("after run", deferred.state, deferred.value)

for _, line in ipairs(log) do
	print(line)
end
print("done")
