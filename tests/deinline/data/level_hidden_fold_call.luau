-- Level 2 inlines every call of `noop` into `pass` and folds it away, so `pass` looks tiny
-- although its source costs too much to be inlined itself.
local function noop() end
local function pass(x)
	noop() noop() noop() noop() noop() noop() noop()
	noop() noop() noop() noop() noop() noop()
	return x
end
local y = math.floor(os.clock())
print(pass(y) >= 0)
