-- An LRU cache with a doubly linked list and a lookup table, plus hit statistics.
local LRU = {}
LRU.__index = LRU

function LRU.new(capacity, onEvict)
	local head, tail = {}, {}
	head.next, tail.prev = tail, head
	return setmetatable({ capacity = capacity, size = 0, map = {}, head = head, tail = tail, hits = 0, misses = 0, onEvict = onEvict }, LRU)
end

local function unlink(node)
	node.prev.next = node.next
	node.next.prev = node.prev
end

function LRU:_pushFront(node)
	node.next = self.head.next
	node.prev = self.head
	self.head.next.prev = node
	self.head.next = node
end

function LRU:get(key)
	local node = self.map[key]
	if not node then
		self.misses += 1
		return nil
	end
	self.hits += 1
	unlink(node)
	self:_pushFront(node)
	return node.value
end

function LRU:set(key, value)
	local node = self.map[key]
	if node then
		node.value = value
		unlink(node)
		self:_pushFront(node)
		return
	end
	if self.size >= self.capacity then
		local victim = self.tail.prev
		unlink(victim)
		self.map[victim.key] = nil
		self.size -= 1
		if self.onEvict then
			self.onEvict(victim.key, victim.value)
		end
	end
	node = { key = key, value = value }
	self.map[key] = node
	self:_pushFront(node)
	self.size += 1
end

function LRU:keys()
	local out = {}
	local node = self.head.next
	while node ~= self.tail do
		out[#out + 1] = tostring(node.key)
		node = node.next
	end
	return table.concat(out, " ")
end

local evicted = {}
local cache = LRU.new(3, function(k, v) evicted[#evicted + 1] = k .. "=" .. v end)
cache:set("a", 1)
cache:set("b", 2)
cache:set("c", 3)
print(cache:keys())
print(cache:get("a"), cache:get("z"))
cache:set("d", 4)
print(cache:keys(), table.concat(evicted, ","))
cache:set("c", 30)
cache:set("e", 5)
print(cache:keys(), table.concat(evicted, ","))
print(cache:get("c"), cache:get("b"), cache.hits, cache.misses, cache.size)

local function memoFib(cacheSize)
	local memo = LRU.new(cacheSize)
	local calls = 0
	local function fib(n)
		calls += 1
		if n < 2 then
			return n
		end
		local hit = memo:get(n)
		if hit then
			return hit
		end
		local v = fib(n - 1) + fib(n - 2)
		memo:set(n, v)
		return v
	end
	return fib, function() return calls end
end
for _, size in ipairs({ 1, 3, 50 }) do
	local fib, calls = memoFib(size)
	print(size, fib(25), calls())
end
print("done")
