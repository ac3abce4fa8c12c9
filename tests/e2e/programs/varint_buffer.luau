-- A buffer serializer: unsigned and zigzag varints, strings with length prefixes, records.
local Writer = {}
Writer.__index = Writer

function Writer.new(capacity)
	return setmetatable({ buf = buffer.create(capacity or 16), pos = 0 }, Writer)
end

function Writer:ensure(extra)
	local need = self.pos + extra
	local size = buffer.len(self.buf)
	if need <= size then
		return
	end
	while size < need do
		size *= 2
	end
	local grown = buffer.create(size)
	buffer.copy(grown, 0, self.buf, 0, self.pos)
	self.buf = grown
end

function Writer:u8(v)
	self:ensure(1)
	buffer.writeu8(self.buf, self.pos, v)
	self.pos += 1
end

function Writer:varint(v)
	assert(v >= 0 and v % 1 == 0, "varint must be a non-negative integer")
	repeat
		local byte = v % 128
		v = (v - byte) / 128
		if v > 0 then
			byte += 128
		end
		self:u8(byte)
	until v == 0
end

function Writer:svarint(v)
	self:varint(if v < 0 then -2 * v - 1 else 2 * v)
end

function Writer:string(s)
	self:varint(#s)
	self:ensure(#s)
	buffer.writestring(self.buf, self.pos, s)
	self.pos += #s
end

function Writer:f64(v)
	self:ensure(8)
	buffer.writef64(self.buf, self.pos, v)
	self.pos += 8
end

function Writer:bytes()
	return buffer.readstring(self.buf, 0, self.pos)
end

local Reader = {}
Reader.__index = Reader

function Reader.new(s)
	return setmetatable({ buf = buffer.fromstring(s), pos = 0 }, Reader)
end

function Reader:u8()
	if self.pos >= buffer.len(self.buf) then
		error("read past end", 0)
	end
	local v = buffer.readu8(self.buf, self.pos)
	self.pos += 1
	return v
end

function Reader:varint()
	local result, scale = 0, 1
	for _ = 1, 8 do
		local byte = self:u8()
		result += (byte % 128) * scale
		if byte < 128 then
			return result
		end
		scale *= 128
	end
	error("varint too long", 0)
end

function Reader:svarint()
	local v = self:varint()
	return if v % 2 == 1 then -(v + 1) / 2 else v / 2
end

function Reader:string()
	local n = self:varint()
	local s = buffer.readstring(self.buf, self.pos, n)
	self.pos += n
	return s
end

function Reader:f64()
	local v = buffer.readf64(self.buf, self.pos)
	self.pos += 8
	return v
end

local function encodeRecords(records)
	local w = Writer.new(4)
	w:varint(#records)
	for _, r in ipairs(records) do
		w:string(r.name)
		w:svarint(r.delta)
		w:f64(r.score)
		w:varint(#r.tags)
		for _, t in ipairs(r.tags) do
			w:string(t)
		end
	end
	return w:bytes()
end

local function decodeRecords(s)
	local r = Reader.new(s)
	local out = {}
	for i = 1, r:varint() do
		local rec = { name = r:string(), delta = r:svarint(), score = r:f64(), tags = {} }
		for j = 1, r:varint() do
			rec.tags[j] = r:string()
		end
		out[i] = rec
	end
	return out
end

local function hex(s)
	return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end

local w = Writer.new(2)
for _, v in ipairs({ 0, 1, 127, 128, 300, 16384, 2 ^ 31, 2 ^ 40 + 5 }) do
	w:varint(v)
end
print(hex(w:bytes()), buffer.len(w.buf))
local r = Reader.new(w:bytes())
local values = {}
for i = 1, 8 do
	values[i] = r:varint()
end
print(table.concat(values, " "))

local z = Writer.new()
for _, v in ipairs({ 0, -1, 1, -64, 64, -1000000 }) do
	z:svarint(v)
end
local zr = Reader.new(z:bytes())
print(hex(z:bytes()), zr:svarint(), zr:svarint(), zr:svarint(), zr:svarint(), zr:svarint(), zr:svarint())

local records = {
	{ name = "alpha", delta = -3, score = 1.5, tags = { "x", "yy" } },
	{ name = "", delta = 70000, score = -0.25, tags = {} },
	{ name = "gamma ray", delta = 0, score = 1e100, tags = { "z" } },
}
local blob = encodeRecords(records)
print(#blob)
for i, rec in ipairs(decodeRecords(blob)) do
	print(i, rec.name, rec.delta, rec.score, table.concat(rec.tags, "+"))
end
print(pcall(Reader.varint, Reader.new("\255\255")))
print(pcall(Reader.varint, Reader.new(string.rep("\128", 9))))
local ok, err = pcall(w.varint, w, -1)
print(ok, (string.gsub(err, "^.-:%d+: ", "")))
print("done")
