-- Sorting and searching: quicksort, merge sort, insertion sort, binary search, with early returns in loops.
local function insertionSort(t, less)
	less = less or function(a, b) return a < b end
	for i = 2, #t do
		local v = t[i]
		local j = i - 1
		while j >= 1 and less(v, t[j]) do
			t[j + 1] = t[j]
			j -= 1
		end
		t[j + 1] = v
	end
	return t
end

local function quicksort(t, lo, hi)
	lo, hi = lo or 1, hi or #t
	while lo < hi do
		if hi - lo < 8 then
			for i = lo + 1, hi do
				local v, j = t[i], i - 1
				while j >= lo and t[j] > v do
					t[j + 1] = t[j]
					j -= 1
				end
				t[j + 1] = v
			end
			return t
		end
		local pivot = t[(lo + hi) // 2]
		local i, j = lo, hi
		repeat
			while t[i] < pivot do i += 1 end
			while t[j] > pivot do j -= 1 end
			if i <= j then
				t[i], t[j] = t[j], t[i]
				i += 1
				j -= 1
			end
		until i > j
		if j - lo < hi - i then
			quicksort(t, lo, j)
			lo = i
		else
			quicksort(t, i, hi)
			hi = j
		end
	end
	return t
end

local function mergeSort(t)
	local n = #t
	if n <= 1 then
		return t
	end
	local mid = n // 2
	local left = mergeSort(table.move(t, 1, mid, 1, {}))
	local right = mergeSort(table.move(t, mid + 1, n, 1, {}))
	local out, i, j = {}, 1, 1
	while i <= #left and j <= #right do
		if right[j].key < left[i].key then
			table.insert(out, right[j])
			j += 1
		else
			table.insert(out, left[i])
			i += 1
		end
	end
	table.move(left, i, #left, #out + 1, out)
	table.move(right, j, #right, #out + 1, out)
	return out
end

local function binarySearch(t, target)
	local lo, hi = 1, #t
	while lo <= hi do
		local mid = (lo + hi) // 2
		local v = t[mid]
		if v == target then
			while mid > 1 and t[mid - 1] == target do
				mid -= 1
			end
			return mid
		elseif v < target then
			lo = mid + 1
		else
			hi = mid - 1
		end
	end
	return nil, lo
end

local function isSorted(t, less)
	for i = 2, #t do
		if less(t[i], t[i - 1]) then
			return false, i
		end
	end
	return true
end

local seed = 12345
local function random(n)
	seed = (seed * 1103515245 + 12345) % 2147483648
	return seed % n + 1
end

local big = {}
for i = 1, 200 do
	big[i] = random(1000)
end
local q = quicksort(table.clone(big))
local reference = table.clone(big)
table.sort(reference)
local same = true
for i = 1, #q do
	if q[i] ~= reference[i] then
		same = false
		break
	end
end
print(same, q[1], q[100], q[200], isSorted(q, function(a, b) return a < b end))
print(table.concat(insertionSort({ "d", "a", "c", "b" }), ""), table.concat(insertionSort({ 3, 1, 2 }, function(a, b) return a > b end), ""))
local records = {}
for i, k in ipairs({ 5, 3, 5, 1, 3, 5 }) do
	records[i] = { key = k, id = i }
end
local parts = {}
for _, r in ipairs(mergeSort(records)) do
	parts[#parts + 1] = r.key .. ":" .. r.id
end
print(table.concat(parts, " "))
local sorted = { 1, 3, 3, 3, 7, 9 }
print(binarySearch(sorted, 3), binarySearch(sorted, 9), binarySearch(sorted, 4))
print(binarySearch({}, 1))
print(isSorted({ 1, 2, 5, 4 }, function(a, b) return a < b end))
print("done")
