-- A JSON encoder and decoder: escapes, arrays versus objects, nesting, errors with positions.
local JSON = {}

local escapes = { ['"'] = '\\"', ["\\"] = "\\\\", ["\b"] = "\\b", ["\f"] = "\\f", ["\n"] = "\\n", ["\r"] = "\\r", ["\t"] = "\\t" }

local function encodeString(s)
	return '"' .. s:gsub('[%c"\\]', function(c)
		return escapes[c] or string.format("\\u%04x", c:byte())
	end) .. '"'
end

local function isArray(t)
	local n = 0
	for k in pairs(t) do
		if type(k) ~= "number" or k <= 0 or k % 1 ~= 0 then
			return false
		end
		n = math.max(n, k)
	end
	return n == #t, n
end

local encodeValue

local function encodeTable(t, indent, depth)
	if depth > 20 then
		error("nesting too deep")
	end
	local array, n = isArray(t)
	local parts = {}
	if array and (n or 0) > 0 then
		for i = 1, n do
			parts[i] = encodeValue(t[i], indent, depth + 1)
		end
		return "[" .. table.concat(parts, ",") .. "]"
	end
	local keys = {}
	for k in pairs(t) do
		if type(k) ~= "string" then
			error("object keys must be strings, got " .. type(k))
		end
		keys[#keys + 1] = k
	end
	if #keys == 0 then
		return if array then "[]" else "{}"
	end
	table.sort(keys)
	for i, k in ipairs(keys) do
		parts[i] = encodeString(k) .. ":" .. encodeValue(t[k], indent, depth + 1)
	end
	return "{" .. table.concat(parts, ",") .. "}"
end

function encodeValue(v, indent, depth)
	local kind = type(v)
	if kind == "nil" then
		return "null"
	elseif kind == "boolean" then
		return tostring(v)
	elseif kind == "number" then
		if v ~= v or v == math.huge or v == -math.huge then
			error("cannot encode " .. tostring(v))
		end
		if v % 1 == 0 and math.abs(v) < 1e15 then
			return string.format("%d", v)
		end
		return string.format("%.14g", v)
	elseif kind == "string" then
		return encodeString(v)
	elseif kind == "table" then
		return encodeTable(v, indent, depth)
	end
	error("cannot encode a " .. kind)
end

function JSON.encode(v)
	return encodeValue(v, "", 0)
end

local Parser = {}
Parser.__index = Parser

local function fail(p, message)
	error(string.format("%s at %d", message, p.pos), 0)
end

function Parser:skip()
	local _, e = self.text:find("^[ \n\r\t]*", self.pos)
	self.pos = e + 1
end

function Parser:peek()
	self:skip()
	return self.text:sub(self.pos, self.pos)
end

function Parser:expect(ch)
	if self:peek() ~= ch then
		fail(self, "expected '" .. ch .. "'")
	end
	self.pos += 1
end

function Parser:string()
	self:expect('"')
	local out = {}
	while true do
		local c = self.text:sub(self.pos, self.pos)
		if c == "" then
			fail(self, "unterminated string")
		elseif c == '"' then
			self.pos += 1
			break
		elseif c == "\\" then
			local e = self.text:sub(self.pos + 1, self.pos + 1)
			local map = { b = "\b", f = "\f", n = "\n", r = "\r", t = "\t", ['"'] = '"', ["\\"] = "\\", ["/"] = "/" }
			if map[e] then
				out[#out + 1] = map[e]
				self.pos += 2
			elseif e == "u" then
				local hex = self.text:sub(self.pos + 2, self.pos + 5)
				local code = tonumber(hex, 16) or fail(self, "bad escape")
				out[#out + 1] = utf8.char(code)
				self.pos += 6
			else
				fail(self, "bad escape")
			end
		else
			out[#out + 1] = c
			self.pos += 1
		end
	end
	return table.concat(out)
end

function Parser:number()
	local s, e = self.text:find("^-?%d+%.?%d*[eE]?[-+]?%d*", self.pos)
	if not s then
		fail(self, "bad number")
	end
	local n = tonumber(self.text:sub(s, e))
	self.pos = e + 1
	return n or fail(self, "bad number")
end

function Parser:value()
	local c = self:peek()
	if c == "{" then
		self.pos += 1
		local obj = {}
		if self:peek() == "}" then
			self.pos += 1
			return obj
		end
		repeat
			local key = self:string()
			self:expect(":")
			obj[key] = self:value()
			local sep = self:peek()
			self.pos += 1
		until sep ~= ","
		if self.text:sub(self.pos - 1, self.pos - 1) ~= "}" then
			fail(self, "expected '}'")
		end
		return obj
	elseif c == "[" then
		self.pos += 1
		local arr = {}
		if self:peek() == "]" then
			self.pos += 1
			return arr
		end
		while true do
			arr[#arr + 1] = self:value()
			local sep = self:peek()
			self.pos += 1
			if sep == "]" then
				return arr
			elseif sep ~= "," then
				fail(self, "expected ',' or ']'")
			end
		end
	elseif c == '"' then
		return self:string()
	elseif c == "-" or c:match("%d") then
		return self:number()
	end
	for word, value in { ["true"] = true, ["false"] = false, ["null"] = JSON.null } do
		if self.text:sub(self.pos, self.pos + #word - 1) == word then
			self.pos += #word
			return value
		end
	end
	fail(self, "unexpected '" .. c .. "'")
end

JSON.null = setmetatable({}, { __tostring = function() return "null" end })

function JSON.decode(text)
	local p = setmetatable({ text = text, pos = 1 }, Parser)
	local v = p:value()
	p:skip()
	if p.pos <= #text then
		fail(p, "trailing characters")
	end
	return v
end

local doc = {
	name = "widget",
	tags = { "a", "b", "c" },
	size = { w = 10, h = 2.5 },
	nested = { { id = 1 }, { id = 2, ok = false } },
	text = 'line1\nline2\t"quoted" \\ end\1',
	empty = {},
}
local encoded = JSON.encode(doc)
print(encoded)
local back = JSON.decode(encoded)
print(back.name, #back.tags, back.size.w, back.size.h, back.nested[2].ok, back.text == doc.text)
print(JSON.encode(JSON.decode(' [1, -2.5e2, "x\\u0041y", true, false, {"k": [ ]}] ')))
print(tostring(JSON.decode("null")), JSON.decode("[null]")[1] == JSON.null)
for _, bad in ipairs({ "[1,2", '{"a" 1}', '"abc', "tru", "[1] x", '{"a":1,}' }) do
	local ok, err = pcall(JSON.decode, bad)
	print(ok, err)
end
for _, bad in ipairs({ { [true] = 1 }, { math.huge }, { f = print } }) do
	local ok, err = pcall(JSON.encode, bad)
	print(ok, (tostring(err):gsub("^.-:%d+: ", "")))
end
print("done")
