-- State machines: a table-driven machine with guards and callbacks, and a loop-driven one.
local Machine = {}
Machine.__index = Machine

function Machine.new(def)
	local self = setmetatable({}, Machine)
	self.state = def.initial
	self.transitions = {}
	self.log = {}
	self.hooks = def.hooks or {}
	for _, t in ipairs(def.transitions) do
		local byState = self.transitions[t.from]
		if not byState then
			byState = {}
			self.transitions[t.from] = byState
		end
		byState[t.event] = t
	end
	return self
end

function Machine:can(event)
	local byState = self.transitions[self.state]
	local t = byState and byState[event]
	return t ~= nil and (t.guard == nil or t.guard(self))
end

function Machine:send(event, ...)
	local byState = self.transitions[self.state]
	local t = byState and byState[event]
	if not t then
		table.insert(self.log, "ignored " .. event .. " in " .. self.state)
		return false
	end
	if t.guard and not t.guard(self, ...) then
		table.insert(self.log, "blocked " .. event)
		return false
	end
	local exit = self.hooks["exit_" .. self.state]
	if exit then exit(self) end
	local from = self.state
	self.state = t.to
	table.insert(self.log, from .. " -" .. event .. "-> " .. t.to)
	local enter = self.hooks["enter_" .. t.to]
	if enter then enter(self, ...) end
	return true
end

local coins = 0
local turnstile = Machine.new({
	initial = "locked",
	transitions = {
		{ from = "locked", event = "coin", to = "unlocked", guard = function(_, amount) return (amount or 0) >= 25 end },
		{ from = "unlocked", event = "push", to = "locked" },
		{ from = "locked", event = "kick", to = "broken" },
		{ from = "broken", event = "repair", to = "locked" },
	},
	hooks = {
		enter_unlocked = function(_, amount) coins += amount end,
		exit_broken = function(m) table.insert(m.log, "fixed") end,
	},
})
turnstile:send("push")
turnstile:send("coin", 10)
turnstile:send("coin", 25)
print(turnstile:can("push"), turnstile:can("coin"))
turnstile:send("push")
turnstile:send("kick")
turnstile:send("coin", 50)
turnstile:send("repair")
print(turnstile.state, coins)
for _, line in ipairs(turnstile.log) do
	print(line)
end

-- a loop-driven parser of "key=value;key=value" with quoted values
local function parsePairs(s)
	local result, order = {}, {}
	local state, i, key, value = "key", 1, "", ""
	while true do
		local c = s:sub(i, i)
		if state == "key" then
			if c == "" then
				break
			elseif c == "=" then
				state = "value"
			elseif c == ";" then
				return nil, "empty value at " .. i
			else
				key ..= c
			end
		elseif state == "value" then
			if c == '"' and value == "" then
				state = "quoted"
			elseif c == ";" or c == "" then
				result[key] = value
				table.insert(order, key)
				key, value, state = "", "", "key"
				if c == "" then
					break
				end
			else
				value ..= c
			end
		elseif state == "quoted" then
			if c == "" then
				return nil, "unterminated quote"
			elseif c == '"' then
				state = "value"
			else
				value ..= c
			end
		end
		i += 1
	end
	return result, order
end

for _, input in ipairs({ 'a=1;b="x;y";c=', "k=v", 'q="open', "x;" }) do
	local r, order = parsePairs(input)
	if r then
		local parts = {}
		for _, k in ipairs(order) do
			table.insert(parts, k .. ":" .. r[k])
		end
		print("ok", table.concat(parts, ","))
	else
		print("error", order)
	end
end
print("done")
