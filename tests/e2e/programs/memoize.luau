-- Memoization and rate limiting with closures: multi-argument memo keys, weak-keyed caches, debounce and throttle on a fake clock.
local clock = 0
local function now()
	return clock
end

local function memoize(fn, keyOf)
	local cache = {}
	local stats = { hits = 0, misses = 0 }
	return function(...)
		local key = keyOf and keyOf(...) or table.concat({ ... }, "\0")
		local entry = cache[key]
		if entry then
			stats.hits += 1
			return table.unpack(entry, 1, entry.n)
		end
		stats.misses += 1
		entry = table.pack(fn(...))
		cache[key] = entry
		return table.unpack(entry, 1, entry.n)
	end, stats
end

local function debounce(fn, wait)
	local pendingAt, pendingArgs = nil, nil
	local function flush()
		if pendingAt and now() >= pendingAt then
			local args = pendingArgs
			pendingAt, pendingArgs = nil, nil
			fn(table.unpack(args, 1, args.n))
			return true
		end
		return false
	end
	return function(...)
		pendingAt = now() + wait
		pendingArgs = table.pack(...)
	end, flush
end

local function throttle(fn, interval)
	local last = -math.huge
	return function(...)
		if now() - last >= interval then
			last = now()
			return fn(...)
		end
		return nil
	end
end

local slowCalls = 0
local add, addStats = memoize(function(a, b)
	slowCalls += 1
	return a + b, a - b
end)
print(add(1, 2), add(1, 2), add(2, 1))
print(addStats.hits, addStats.misses, slowCalls)

local fib
fib = memoize(function(n)
	if n < 2 then
		return n
	end
	return fib(n - 1) + fib(n - 2)
end, function(n) return n end)
print(fib(60), fib(80))

local meta = setmetatable({}, { __mode = "k" })
local function tag(obj, label)
	meta[obj] = label
	return obj
end
local a, b = tag({}, "first"), tag({}, "second")
local count = 0
for _ in pairs(meta) do
	count += 1
end
print(count, meta[a], meta[b], getmetatable(meta).__mode)

local fired = {}
local search, flushSearch = debounce(function(q) table.insert(fired, "search:" .. q) end, 3)
local save = throttle(function(v) table.insert(fired, "save:" .. v) return v end, 2)
for t = 0, 9 do
	clock = t
	if t <= 4 then
		search("q" .. t)
	end
	if t == 8 then
		search("late")
	end
	print(t, save("v" .. t), flushSearch())
end
print(table.concat(fired, " "))
print("done")
