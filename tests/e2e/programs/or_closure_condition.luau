-- A condition whose second operand passes a function literal: `a or g(function() ... end)`.
local function f(x) return x > 1 end
local function g(h) return h() == 1 end
if f(1) or g(function() return 1 end) then print("x") end
if f(2) or g(function() return 2 end) then print("y") end
if f(0) or g(function() return 2 end) then print("z") else print("not z") end
print("done")
