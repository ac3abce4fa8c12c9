-- Class helpers: a class() function with inheritance, super calls, mixins, properties via __index functions, and isA.
local function class(name, parent)
	local cls = { __name = name, super = parent }
	cls.__index = function(self, key)
		local getter = rawget(cls, "get_" .. key)
		if getter then
			return getter(self)
		end
		return cls[key]
	end
	cls.__tostring = function(self)
		return name .. (self.describe and ("<" .. self:describe() .. ">") or "")
	end
	setmetatable(cls, {
		__index = parent,
		__call = function(c, ...)
			local obj = setmetatable({}, c)
			if obj.init then
				obj:init(...)
			end
			return obj
		end,
	})
	return cls
end

local function isA(obj, cls)
	local m = getmetatable(obj)
	while m do
		if m == cls then
			return true
		end
		m = m.super
	end
	return false
end

local function mixin(cls, ...)
	for _, mix in ipairs({ ... }) do
		for k, v in pairs(mix) do
			if cls[k] == nil then
				cls[k] = v
			end
		end
	end
	return cls
end

local Comparable = {
	compare = function(a, b) return a:key() - b:key() end,
	lessThan = function(a, b) return a:compare(b) < 0 end,
}
local Serializable = {
	serialize = function(self)
		local keys = {}
		for k in pairs(self) do
			table.insert(keys, k)
		end
		table.sort(keys)
		local parts = {}
		for _, k in ipairs(keys) do
			table.insert(parts, k .. "=" .. tostring(self[k]))
		end
		return "{" .. table.concat(parts, ";") .. "}"
	end,
}

local Shape = class("Shape")
function Shape:init(x, y)
	self.x, self.y = x, y
end
function Shape:area() return 0 end
function Shape:key() return self:area() end
function Shape:describe() return string.format("%g,%g area=%g", self.x, self.y, self:area()) end
mixin(Shape, Comparable, Serializable)

local Rect = class("Rect", Shape)
function Rect:init(x, y, w, h)
	Shape.init(self, x, y)
	self.w, self.h = w, h
end
function Rect:area() return self.w * self.h end
function Rect.get_perimeter(self) return 2 * (self.w + self.h) end

local Square = class("Square", Rect)
function Square:init(x, y, s)
	self.super.init(self, x, y, s, s)
end
function Square:describe()
	return "side " .. self.w .. "; " .. Rect.describe(self)
end

local Circle = class("Circle", Shape)
function Circle:init(x, y, r)
	Shape.init(self, x, y)
	self.r = r
end
function Circle:area() return 3 * self.r * self.r end

local shapes = { Rect(0, 0, 2, 3), Square(1, 1, 2), Circle(5, 5, 1), Shape(9, 9) }
for _, s in ipairs(shapes) do
	print(tostring(s), isA(s, Shape), isA(s, Rect), s.perimeter)
end
table.sort(shapes, function(a, b) return a:lessThan(b) end)
local names = {}
for _, s in ipairs(shapes) do
	table.insert(names, getmetatable(s).__name)
end
print(table.concat(names, " "), shapes[4]:serialize(), shapes[1]:compare(shapes[4]))
print(rawget(Square, "area"), Square.area == Rect.area, Shape.super, Rect.super == Shape)
print("done")
