local t0 = os.clock()
local s = ""
local n = 0
for i = 1, 300000 do
  s = s .. string.char(65 + i % 26)
  if #s > 1000 then
    s = string.sub(s, 500, 999)
    n = n + 1
  end
end
return os.clock() - t0, #s + n
