-- and/or value idioms with calls and function literals in conditions and values.
local calls = {}
local function track(name, value)
	table.insert(calls, name)
	return value
end

local function apply(fn, ...)
	return fn(...)
end

local function check(label, value)
	print(label, value, table.concat(calls, ""))
	table.clear(calls)
end

local config = { debug = false, retries = 0, name = nil, handler = nil }

local retries = config.retries or 3
local name = config.name or "anonymous"
local debug = config.debug or track("d", "fallback")
check("defaults", retries .. " " .. name .. " " .. tostring(debug))

check("and-or", track("a", 1) and track("b", false) or track("c", "c"))
check("or-and", track("a", nil) or track("b", 2) and track("c", 3))

if track("f", false) or apply(function() return track("g", true) end) then
	check("or with closure", true)
end
if track("f", 1) and apply(function(x) return x > 0 end, 5) then
	check("and with closure", true)
end
if not (track("h", nil) or apply(function() return false end)) then
	check("not-or closure", true)
end

local function pick(kind)
	local handler = kind == "double" and function(x) return x * 2 end
		or kind == "neg" and function(x) return -x end
		or function(x) return x end
	return handler(21)
end
print(pick("double"), pick("neg"), pick("other"))

local function describe(n)
	return n > 0 and "positive" or n < 0 and "negative" or "zero"
end
print(describe(3), describe(-1), describe(0))

local function safeDivide(a, b)
	local ok, result = pcall(function()
		return b ~= 0 and a / b or error("division by zero", 0)
	end)
	return ok and result or "error: " .. result
end
print(safeDivide(10, 4), safeDivide(1, 0))

local cache = {}
local function getOrCreate(key)
	local entry = cache[key] or (function()
		local made = { key = key, created = #calls }
		cache[key] = made
		track("new", made)
		return made
	end)()
	return entry
end
local e1, e2, e3 = getOrCreate("x"), getOrCreate("x"), getOrCreate("y")
check("memo", tostring(e1 == e2) .. " " .. tostring(e1 == e3))

local list = { 5, 0, -2, 8 }
local filtered = {}
for _, v in ipairs(list) do
	if v ~= 0 and (v > 0 or apply(function(x) return x % 2 == 0 end, v)) then
		table.insert(filtered, v)
	end
end
print(table.concat(filtered, " "))

local function firstTruthy(...)
	for i = 1, select("#", ...) do
		local v = select(i, ...)
		if v then
			return v
		end
	end
	return nil
end
print(firstTruthy(nil, false, 0), firstTruthy(), firstTruthy(false, "s"))

local flag = nil
local value = flag == nil and "unset" or flag and "on" or "off"
local t = { enabled = flag ~= nil and flag or false, label = value .. (flag and "!" or "?") }
print(value, t.enabled, t.label)

local x = 7
local parity = if x % 2 == 0 then "even" elseif x % 3 == 0 then "three" else "odd"
local size = if x > 5 and track("big", true) then "big" else "small"
check(parity .. " " .. size, #calls)

local function callback(cb)
	return cb and cb(function(v) return v + 1 end) or "no callback"
end
print(callback(nil), callback(function(inc) return inc(41) end), callback(function() return false end))
print("done")
