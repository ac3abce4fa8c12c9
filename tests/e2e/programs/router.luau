-- A URL router: route patterns with named parameters and wildcards, middleware, query strings and status handling.
local Router = {}
Router.__index = Router

function Router.new()
	return setmetatable({ routes = {}, middleware = {} }, Router)
end

local function compile(pattern)
	local names = {}
	local lua = "^" .. pattern:gsub("[%.%-%+]", "%%%0"):gsub(":(%w+)", function(name)
		table.insert(names, name)
		return "([^/]+)"
	end):gsub("%*$", function()
		table.insert(names, "rest")
		return "(.*)"
	end) .. "$"
	return lua, names
end

function Router:add(method, pattern, handler)
	local lua, names = compile(pattern)
	table.insert(self.routes, { method = method, lua = lua, names = names, handler = handler, pattern = pattern })
	return self
end

function Router:use(fn)
	table.insert(self.middleware, fn)
	return self
end

local function parseQuery(qs)
	local out = {}
	for pair in (qs or ""):gmatch("[^&]+") do
		local k, v = pair:match("^([^=]*)=?(.*)$")
		v = v:gsub("+", " "):gsub("%%(%x%x)", function(h) return string.char(tonumber(h, 16)) end)
		if out[k] == nil then
			out[k] = v
		elseif type(out[k]) == "table" then
			table.insert(out[k], v)
		else
			out[k] = { out[k], v }
		end
	end
	return out
end

function Router:handle(method, url)
	local path, qs = url:match("^([^?]*)%??(.*)$")
	local req = { method = method, path = path, query = parseQuery(qs), params = {} }
	local allowed = {}
	for _, route in ipairs(self.routes) do
		local captures = { path:match(route.lua) }
		if #captures == 0 and not path:match(route.lua) then
			continue
		end
		if route.method ~= method and route.method ~= "*" then
			table.insert(allowed, route.method)
			continue
		end
		for i, name in ipairs(route.names) do
			req.params[name] = captures[i]
		end
		local index = 0
		local function nextFn()
			index += 1
			local mw = self.middleware[index]
			if mw then
				return mw(req, nextFn)
			end
			return route.handler(req)
		end
		local ok, status, body = pcall(nextFn)
		if not ok then
			return 500, "error: " .. tostring(status):gsub("^.-:%d+: ", "")
		end
		return status, body
	end
	if #allowed > 0 then
		table.sort(allowed)
		return 405, "allowed: " .. table.concat(allowed, ",")
	end
	return 404, "not found: " .. path
end

local users = { ["1"] = "ann", ["2"] = "bob" }
local router = Router.new()
	:use(function(req, nextFn)
		if req.path:find("^/admin") and req.query.token ~= "secret" then
			return 403, "forbidden"
		end
		return nextFn()
	end)
	:use(function(req, nextFn)
		local status, body = nextFn()
		return status, body and ("[" .. req.method .. "] " .. body)
	end)
	:add("GET", "/users/:id", function(req)
		local name = users[req.params.id]
		if not name then
			return 404, "no user " .. req.params.id
		end
		return 200, "user " .. name
	end)
	:add("POST", "/users/:id", function(req) return 201, "created " .. req.params.id end)
	:add("GET", "/files/*", function(req) return 200, "file " .. req.params.rest end)
	:add("GET", "/search", function(req)
		local tags = req.query.tag
		if type(tags) == "table" then
			tags = table.concat(tags, "|")
		end
		return 200, "q=" .. (req.query.q or "") .. " tags=" .. tostring(tags)
	end)
	:add("*", "/admin/:action", function(req) return 200, "admin " .. req.params.action end)
	:add("GET", "/boom", function() error("kaput") end)

for _, r in ipairs({
	{ "GET", "/users/1" }, { "GET", "/users/9" }, { "POST", "/users/3" }, { "DELETE", "/users/1" },
	{ "GET", "/files/a/b/c.txt" }, { "GET", "/search?q=hello+world&tag=a&tag=b%21" }, { "GET", "/search" },
	{ "PUT", "/admin/reset?token=secret" }, { "GET", "/admin/reset" }, { "GET", "/nowhere" }, { "GET", "/boom" },
}) do
	print(r[1], r[2], router:handle(r[1], r[2]))
end
print("done")
