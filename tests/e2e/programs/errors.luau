-- Error handling: error objects with metatables, retry with backoff, xpcall handlers, finally-style cleanup.
local Err = {}
Err.__index = Err
Err.__tostring = function(e)
	return string.format("%s: %s", e.kind, e.message)
end

local function raise(kind, message, data)
	error(setmetatable({ kind = kind, message = message, data = data }, Err))
end

local function isErr(v)
	return getmetatable(v) == Err
end

local function retry(fn, attempts, onRetry)
	local delay = 1
	local lastErr
	for attempt = 1, attempts do
		local ok, result = pcall(fn, attempt)
		if ok then
			return result, attempt
		end
		lastErr = result
		if isErr(result) and result.kind == "fatal" then
			break
		end
		if onRetry then
			onRetry(attempt, delay, result)
		end
		delay = math.min(delay * 2, 5)
	end
	error(lastErr, 0)
end

local function withCleanup(resource, body)
	local results = table.pack(pcall(body, resource))
	resource.closed = true
	if not results[1] then
		error(results[2], 0)
	end
	return table.unpack(results, 2, results.n)
end

local log = {}
local function flaky(failures)
	return function(attempt)
		if attempt <= failures then
			raise("transient", "attempt " .. attempt .. " failed", attempt)
		end
		return "ok after " .. attempt
	end
end

print(retry(flaky(0), 3))
print(retry(flaky(2), 3, function(n, delay, e) table.insert(log, n .. "/" .. delay .. "/" .. tostring(e)) end))
print(table.concat(log, "; "))
local ok, e = pcall(retry, flaky(5), 3)
print(ok, tostring(e), isErr(e) and e.data)
ok, e = pcall(retry, function() raise("fatal", "stop") end, 10)
print(ok, tostring(e))
ok, e = pcall(retry, function() local t = nil; return t.x end, 2)
print(ok, (tostring(e):gsub("^.-:%d+: ", "")))

local res = { name = "file" }
print(withCleanup(res, function(r) return r.name, 2, nil end))
print(res.closed)
local res2 = { name = "socket" }
print(pcall(withCleanup, res2, function() raise("io", "broken pipe") end))
print(res2.closed)

local function handler(err)
	if isErr(err) then
		return "handled " .. err.kind
	end
	return "handled " .. type(err)
end
print(xpcall(function() raise("x", "y") end, handler))
print(xpcall(function() error(42) end, handler))
print(xpcall(function(a, b) return a + b end, handler, 2, 3))
print(select("#", pcall(error)))
local nested = { pcall(function()
	local ok2, inner = pcall(error, "inner", 0)
	error("outer(" .. inner .. ")", 0)
end) }
print(nested[1], nested[2])
print("done")
