local t0 = os.clock()
local rows = {}
for i = 1, 100000 do
  rows[i] = { id = i, amount = (i % 100) * 1.5, name = (i % 7 == 0) and "A" .. i or "B" .. i }
end
local sum, cnt = 0.0, 0
for pass = 1, 10 do
  for i = 1, #rows do
    local r = rows[i]
    if r.id % 3 == 0 then sum = sum + r.amount end
    if string.sub(r.name, 1, 1) == "A" then cnt = cnt + 1 end
  end
end
return os.clock() - t0, sum + cnt
