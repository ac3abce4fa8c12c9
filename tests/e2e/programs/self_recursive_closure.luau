-- A local function that a nested closure calls, declared in a register an earlier local used.
local P = {}
P.__index = P

function P.new(executor)
	local self = setmetatable({ state = "pending" }, P)
	local function settle(state, value)
		if state == "nest" then
			value(function(v) settle("done", v) end)
			return
		end
		self.state = state
		self.value = value
	end
	executor(settle)
	return self
end

local p = P.new(function(settle) settle("nest", function(cb) cb(5) end) end)
print(p.state, p.value)

local function countdown(n)
	local log = { n }
	local function step(k)
		if k > 0 then
			table.insert(log, k)
			local again = function() return step(k - 1) end
			return again()
		end
		return table.concat(log, ",")
	end
	return step(n)
end
print(countdown(3))

local handlers = {}
for i = 1, 2 do
	local label = "h" .. i
	local function retry(times)
		if times == 0 then
			return label
		end
		return (function() return retry(times - 1) end)()
	end
	handlers[i] = retry
end
print(handlers[1](2), handlers[2](0))
print("done")
