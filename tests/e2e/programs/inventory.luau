-- An inventory: stacking items, slot limits, sorting with comparators, filters and queries.
local ItemDefs = {
	sword = { name = "Sword", stack = 1, weight = 5, rarity = 3 },
	potion = { name = "Potion", stack = 10, weight = 0.5, rarity = 1 },
	arrow = { name = "Arrow", stack = 64, weight = 0.1, rarity = 1 },
	gem = { name = "Gem", stack = 5, weight = 0.2, rarity = 4 },
}

local Inventory = {}
Inventory.__index = Inventory

function Inventory.new(slots, maxWeight)
	return setmetatable({ slots = slots, maxWeight = maxWeight, items = {} }, Inventory)
end

function Inventory:weight()
	local total = 0
	for _, stack in ipairs(self.items) do
		total += ItemDefs[stack.id].weight * stack.count
	end
	return total
end

function Inventory:add(id, count)
	local def = ItemDefs[id]
	if not def then
		return 0, "unknown item " .. id
	end
	local added = 0
	local room = math.floor((self.maxWeight - self:weight()) / def.weight + 1e-9)
	count = math.min(count, room)
	for _, stack in ipairs(self.items) do
		if count == 0 then
			break
		end
		if stack.id == id and stack.count < def.stack then
			local take = math.min(def.stack - stack.count, count)
			stack.count += take
			count -= take
			added += take
		end
	end
	while count > 0 and #self.items < self.slots do
		local take = math.min(def.stack, count)
		table.insert(self.items, { id = id, count = take })
		count -= take
		added += take
	end
	return added, count > 0 and "inventory full" or nil
end

function Inventory:remove(id, count)
	local removed = 0
	for i = #self.items, 1, -1 do
		local stack = self.items[i]
		if stack.id == id then
			local take = math.min(stack.count, count - removed)
			stack.count -= take
			removed += take
			if stack.count == 0 then
				table.remove(self.items, i)
			end
			if removed == count then
				break
			end
		end
	end
	return removed
end

function Inventory:sort(by)
	local comparators = {
		name = function(a, b) return ItemDefs[a.id].name < ItemDefs[b.id].name or (a.id == b.id and a.count > b.count) end,
		rarity = function(a, b)
			local ra, rb = ItemDefs[a.id].rarity, ItemDefs[b.id].rarity
			if ra ~= rb then
				return ra > rb
			end
			return a.count > b.count
		end,
	}
	table.sort(self.items, comparators[by] or error("no comparator " .. by))
end

function Inventory:describe()
	local parts = {}
	for _, s in ipairs(self.items) do
		parts[#parts + 1] = s.id .. "x" .. s.count
	end
	return table.concat(parts, " ")
end

function Inventory:filter(pred)
	local out = {}
	for _, s in ipairs(self.items) do
		if pred(ItemDefs[s.id], s) then
			out[#out + 1] = s.id
		end
	end
	return out
end

local inv = Inventory.new(6, 40)
print(inv:add("arrow", 100))
print(inv:add("potion", 12))
print(inv:add("sword", 2))
print(inv:add("gem", 7))
print(inv:add("dragon", 1))
print(inv:describe(), inv:weight())
print(inv:add("sword", 5))
print(inv:remove("arrow", 70), inv:remove("potion", 1), inv:remove("gem", 99))
print(inv:describe())
inv:sort("rarity")
print(inv:describe())
inv:sort("name")
print(inv:describe())
print(table.concat(inv:filter(function(def, s) return def.rarity >= 3 or s.count > 9 end), ","))
print(pcall(inv.sort, inv, "weight") == false)
print("done")
