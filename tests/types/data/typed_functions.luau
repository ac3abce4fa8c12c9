-- Parameter and return types: one function per shape, kept apart as fields of a table.
local M = {}

-- Userdata parameters (an unknown type name compiles to the userdata tag).
function M.planar(v: Vec)
	return v.X, v.Y
end

function M.planarOptional(v: Vec?)
	return v.X + v.Y
end

function M.magnitude(v: Vec)
	return v.X + v.Magnitude
end

function M.onlyX(v: Vec)
	return v.X
end

function M.named(v: Vec)
	return v.X, v.Y, v.Name
end

function M.dotOnly(a: Vec, b: Vec)
	return a:Dot(b)
end

function M.idle(v: Vec)
	return 1
end

-- Declared types stay; untyped parameters go to the type system.
function M.declared(n: number, h)
	h.Health = h.MaxHealth - n
end

function M.untyped(a, b)
	return 1
end

function M.noParams()
	return 1
end

-- Roblox detection by use.
function M.player(p)
	return p.UserId
end

function M.part(b)
	b.Anchored = true
end

function M.guarded(x)
	if not x:IsA("Model") then
		return nil
	end
	return x.Name
end

-- Return types of typed functions.
function M.numberOrNil(n: number)
	if n > 0 then
		return n
	end
	return nil
end

function M.numberOrString(n: number)
	if n > 0 then
		return n
	end
	return "neg"
end

function M.floorOf(x: number)
	return math.floor(x)
end

local function helper(x)
	return x
end

function M.viaLocal(v: number)
	return helper(v)
end

function M.concat(n: number)
	return "n=" .. n
end

function M.concatOptional(n: number?)
	return "n=" .. n
end

function M.players(n: number)
	return game:GetService("Players")
end

function M.primary(m: Model?)
	return m.PrimaryPart
end

function M.character(p: Player)
	return p.Character
end

function M.counter(n: number)
	local s = 0
	for i = 1, n do
		s = s + i
	end
	return s
end

function M.twoValues(n: number)
	return n, n
end

return M
