-- A 2D vector class with arithmetic metamethods, __call constructors, __index methods and __newindex guards.
local Vec = {}
Vec.__index = Vec

local function new(x, y)
	return setmetatable({ x = x, y = y }, Vec)
end

setmetatable(Vec, {
	__call = function(_, x, y)
		return new(x or 0, y or 0)
	end,
})

function Vec.__add(a, b)
	if type(a) == "number" then
		return new(a + b.x, a + b.y)
	elseif type(b) == "number" then
		return new(a.x + b, a.y + b)
	end
	return new(a.x + b.x, a.y + b.y)
end

function Vec.__sub(a, b)
	return new(a.x - b.x, a.y - b.y)
end

function Vec.__mul(a, b)
	if type(a) == "number" then
		a, b = b, a
	end
	if type(b) == "number" then
		return new(a.x * b, a.y * b)
	end
	return a.x * b.x + a.y * b.y
end

function Vec.__div(a, s)
	return new(a.x / s, a.y / s)
end

function Vec.__unm(a)
	return new(-a.x, -a.y)
end

function Vec.__eq(a, b)
	return a.x == b.x and a.y == b.y
end

function Vec.__len(a)
	return math.sqrt(a.x * a.x + a.y * a.y)
end

function Vec.__tostring(a)
	return string.format("(%g, %g)", a.x, a.y)
end

function Vec.__concat(a, b)
	return tostring(a) .. tostring(b)
end

function Vec:normalized()
	local len = #self
	if len == 0 then
		return new(0, 0)
	end
	return self / len
end

function Vec:rotate(angle)
	local c, s = math.cos(angle), math.sin(angle)
	return new(self.x * c - self.y * s, self.x * s + self.y * c)
end

local Frozen = {}
local function freeze(v)
	return setmetatable({}, {
		__index = v,
		__newindex = function(_, k)
			error("cannot set " .. tostring(k) .. " on a frozen vector", 2)
		end,
		__tostring = function() return "frozen" .. tostring(v) end,
		__metatable = Frozen,
	})
end

local a, b = Vec(3, 4), Vec(1, -2)
print(tostring(a + b), tostring(a - b), a * b, tostring(a * 2), tostring(2 * a), tostring(-a))
print(#a, tostring(a:normalized()), tostring(Vec():normalized()), tostring(a / 2))
print(a == Vec(3, 4), a ~= b, rawequal(a, Vec(3, 4)), tostring(1 + a), tostring(a + 1))
print(a .. b, "v=" .. tostring(a))
local r = Vec(1, 0):rotate(math.pi / 2)
print(string.format("%.3f %.3f", r.x, r.y))
local f = freeze(Vec(5, 6))
print(tostring(f), f.x, getmetatable(f) == Frozen)
local ok, err = pcall(function() f.x = 1 end)
print(ok, (err:gsub("^.-:%d+: ", "")))
local sum = Vec()
for i = 1, 4 do
	sum = sum + Vec(i, i * i)
end
print(tostring(sum))
print("done")
