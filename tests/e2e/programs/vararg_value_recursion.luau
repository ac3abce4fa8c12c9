-- An and/or value whose second branch calls with an open argument list, in a vararg function.
local t = { 1, 2 }
function recurse(n, ...) return n <= 1 and (1 + #{...}) or recurse(n - 1, table.unpack(t)) + 1 end
print(recurse(5, 1, 2, 3), recurse(1, 1, 2, 3), recurse(2))
print("done")
