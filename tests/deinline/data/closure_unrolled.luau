-- closures made in loops that level 2 unrolls: built afresh at every level, no sign of level 0
for i = 1, 3 do
  local f = function() return i end
  print(f())
end
local t = {}
for i = 1, 2 do local x = i*2; t[i] = function() return x end end
print(t[1](), t[2]())
