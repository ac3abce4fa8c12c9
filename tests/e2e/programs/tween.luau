-- Tweening: easing functions, a tween manager stepping on a fixed clock, sequences with repeat-until and callbacks.
local Easing = {}
function Easing.linear(t) return t end
function Easing.inQuad(t) return t * t end
function Easing.outQuad(t) return t * (2 - t) end
function Easing.inOutCubic(t)
	if t < 0.5 then
		return 4 * t * t * t
	end
	local f = 2 * t - 2
	return 0.5 * f * f * f + 1
end
function Easing.outBounce(t)
	local n, d = 7.5625, 2.75
	if t < 1 / d then
		return n * t * t
	elseif t < 2 / d then
		t -= 1.5 / d
		return n * t * t + 0.75
	elseif t < 2.5 / d then
		t -= 2.25 / d
		return n * t * t + 0.9375
	end
	t -= 2.625 / d
	return n * t * t + 0.984375
end

local function lerp(a, b, t)
	return a + (b - a) * t
end

local Tween = {}
Tween.__index = Tween

function Tween.new(target, props, duration, easing, onDone)
	local from = {}
	for k in pairs(props) do
		from[k] = target[k]
	end
	return setmetatable({ target = target, from = from, to = props, duration = duration, elapsed = 0, easing = Easing[easing] or Easing.linear, onDone = onDone }, Tween)
end

function Tween:step(dt)
	self.elapsed = math.min(self.elapsed + dt, self.duration)
	local alpha = self.easing(self.elapsed / self.duration)
	for k, goal in pairs(self.to) do
		self.target[k] = lerp(self.from[k], goal, alpha)
	end
	local finished = self.elapsed >= self.duration
	if finished and self.onDone then
		self.onDone(self)
	end
	return finished
end

local function runAll(tweens, dt)
	local frames = 0
	repeat
		frames += 1
		local active = {}
		for _, tw in ipairs(tweens) do
			if not tw:step(dt) then
				table.insert(active, tw)
			end
		end
		tweens = active
	until #tweens == 0 or frames >= 100
	return frames
end

local function fmt(v)
	return string.format("%.3f", v)
end

local samples = {}
for _, name in ipairs({ "linear", "inQuad", "outQuad", "inOutCubic", "outBounce" }) do
	local row = { name }
	for i = 0, 4 do
		table.insert(row, fmt(Easing[name](i / 4)))
	end
	table.insert(samples, table.concat(row, " "))
end
print(table.concat(samples, "\n"))

local box = { x = 0, y = 10, alpha = 1 }
local done = {}
local frames = runAll({
	Tween.new(box, { x = 100 }, 1, "outQuad", function() table.insert(done, "x") end),
	Tween.new(box, { y = 0, alpha = 0 }, 0.5, "inOutCubic", function(tw) table.insert(done, "y@" .. fmt(tw.elapsed)) end),
}, 0.125)
print(frames, fmt(box.x), fmt(box.y), fmt(box.alpha), table.concat(done, ","))

local chain = { value = 0 }
local steps = {}
local function sequence(list, i)
	i = i or 1
	local spec = list[i]
	if not spec then
		return nil
	end
	return Tween.new(chain, { value = spec }, 0.25, "linear", function()
		table.insert(steps, fmt(chain.value))
		local nextTween = sequence(list, i + 1)
		if nextTween then
			runAll({ nextTween }, 0.25)
		end
	end)
end
runAll({ sequence({ 5, -5, 2 }) }, 0.1)
print(table.concat(steps, " "), fmt(chain.value))
print("done")
