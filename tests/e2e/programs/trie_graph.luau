-- A trie with prefix search, and graph algorithms: BFS paths, DFS topological sort with cycle detection, Dijkstra.
local Trie = {}
Trie.__index = Trie

function Trie.new()
	return setmetatable({ root = { children = {}, count = 0 } }, Trie)
end

function Trie:insert(word)
	local node = self.root
	for ch in word:gmatch(".") do
		local nextNode = node.children[ch]
		if not nextNode then
			nextNode = { children = {}, count = 0 }
			node.children[ch] = nextNode
		end
		nextNode.count += 1
		node = nextNode
	end
	node.terminal = true
end

function Trie:withPrefix(prefix, limit)
	local node = self.root
	for ch in prefix:gmatch(".") do
		node = node.children[ch]
		if not node then
			return {}
		end
	end
	local out = {}
	local function walk(n, acc)
		if #out >= limit then
			return
		end
		if n.terminal then
			table.insert(out, acc)
		end
		local keys = {}
		for k in pairs(n.children) do
			keys[#keys + 1] = k
		end
		table.sort(keys)
		for _, k in ipairs(keys) do
			walk(n.children[k], acc .. k)
		end
	end
	walk(node, prefix)
	return out
end

local t = Trie.new()
for _, w in ipairs({ "car", "card", "care", "cart", "cat", "dog", "do", "dot" }) do
	t:insert(w)
end
print(table.concat(t:withPrefix("car", 10), " "), table.concat(t:withPrefix("d", 2), " "), #t:withPrefix("x", 5))
print(t.root.children.c.count, t.root.children.d.children.o.count)

local function bfsPath(graph, from, to)
	local queue, head = { from }, 1
	local prev = { [from] = false }
	while head <= #queue do
		local node = queue[head]
		head += 1
		if node == to then
			local path = {}
			while node do
				table.insert(path, 1, node)
				node = prev[node]
			end
			return path
		end
		for _, nb in ipairs(graph[node] or {}) do
			if prev[nb] == nil then
				prev[nb] = node
				table.insert(queue, nb)
			end
		end
	end
	return nil
end

local function topoSort(graph, nodes)
	local state, order = {}, {}
	local function visit(n)
		if state[n] == "done" then
			return true
		elseif state[n] == "active" then
			return false, n
		end
		state[n] = "active"
		for _, m in ipairs(graph[n] or {}) do
			local ok, at = visit(m)
			if not ok then
				return false, at
			end
		end
		state[n] = "done"
		table.insert(order, 1, n)
		return true
	end
	for _, n in ipairs(nodes) do
		local ok, at = visit(n)
		if not ok then
			return nil, "cycle at " .. at
		end
	end
	return order
end

local function dijkstra(edges, source)
	local dist, done = { [source] = 0 }, {}
	while true do
		local best, bestDist = nil, math.huge
		for node, d in pairs(dist) do
			if not done[node] and (d < bestDist or (d == bestDist and node < best)) then
				best, bestDist = node, d
			end
		end
		if not best then
			break
		end
		done[best] = true
		for _, e in ipairs(edges[best] or {}) do
			local nd = bestDist + e[2]
			if dist[e[1]] == nil or nd < dist[e[1]] then
				dist[e[1]] = nd
			end
		end
	end
	return dist
end

local g = { a = { "b", "c" }, b = { "d" }, c = { "d", "e" }, d = { "f" }, e = { "f" } }
print(table.concat(bfsPath(g, "a", "f"), ">"), bfsPath(g, "f", "a"), table.concat(bfsPath(g, "c", "c"), ">"))
print(table.concat(topoSort(g, { "a", "b", "c", "d", "e", "f" }), " "))
g.f = { "c" }
print(topoSort(g, { "a" }))
local dist = dijkstra({ s = { { "a", 4 }, { "b", 1 } }, b = { { "a", 2 }, { "c", 5 } }, a = { { "c", 1 } } }, "s")
print(dist.s, dist.a, dist.b, dist.c, dist.z)
print("done")
