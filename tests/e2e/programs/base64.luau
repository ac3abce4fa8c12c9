-- Base64 encoding and decoding with bit32, plus hex dumps and a checksum.
local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local decodeMap = {}
for i = 1, #alphabet do
	decodeMap[alphabet:byte(i)] = i - 1
end

local function encode(data)
	local out = {}
	for i = 1, #data, 3 do
		local a, b, c = data:byte(i, i + 2)
		local n = bit32.bor(bit32.lshift(a, 16), bit32.lshift(b or 0, 8), c or 0)
		local chars = {}
		for j = 3, 0, -1 do
			local index = bit32.band(bit32.rshift(n, j * 6), 63) + 1
			chars[#chars + 1] = alphabet:sub(index, index)
		end
		if not b then
			chars[3], chars[4] = "=", "="
		elseif not c then
			chars[4] = "="
		end
		out[#out + 1] = table.concat(chars)
	end
	return table.concat(out)
end

local function decode(text)
	text = text:gsub("%s", "")
	if #text % 4 ~= 0 then
		return nil, "length must be a multiple of 4"
	end
	local out = {}
	for i = 1, #text, 4 do
		local n, pad = 0, 0
		for j = 0, 3 do
			local ch = text:byte(i + j)
			local v = decodeMap[ch]
			if ch == 61 then
				pad += 1
				v = 0
			elseif v == nil or pad > 0 then
				return nil, string.format("bad character at %d", i + j)
			end
			n = bit32.bor(bit32.lshift(n, 6), v)
		end
		local bytes = { bit32.extract(n, 16, 8), bit32.extract(n, 8, 8), bit32.extract(n, 0, 8) }
		for k = 1, 3 - pad do
			out[#out + 1] = string.char(bytes[k])
		end
	end
	return table.concat(out)
end

local function adler32(s)
	local a, b = 1, 0
	for i = 1, #s do
		a = (a + s:byte(i)) % 65521
		b = (b + a) % 65521
	end
	return bit32.bor(bit32.lshift(b, 16), a)
end

for _, s in ipairs({ "", "f", "fo", "foo", "foob", "fooba", "foobar", "Many hands make light work.", "\0\255\128" }) do
	local e = encode(s)
	local d = decode(e)
	print(#s, e, d == s, string.format("%08x", adler32(s)))
end
print(decode("Zm9v YmFy"))
print(decode("abc"))
print(decode("ab=c"))
print(decode("a*bc"))
print(bit32.btest(6, 3), bit32.bnot(0), bit32.arshift(-8, 1), bit32.replace(0, 5, 4, 3), bit32.countlz(1), bit32.lrotate(1, 33))
print("done")
