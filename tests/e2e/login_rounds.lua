-- A user's connects through korva: a login answer whose password holds a stray quote, refused; then ROUNDS
-- connects and disconnects with the password typed right, and the sessions the PDM client still holds.
--
--   VANTOREL_INSTALL=DIR korva run tests/e2e/login_rounds.lua PASSWORD [ROUNDS]
local password = assert(arg[1], "usage: login_rounds.lua PASSWORD [ROUNDS]")
local rounds = tonumber(arg[2] or "30")

local function login(typed)
  return ('type Login "admin", type Password "%s", OK'):format(typed)
end

local half = #password // 2
local stray = password:sub(1, half) .. '"' .. password:sub(half + 1)
local taken, why = pcall(host.answer, "VantorelLogin", login(stray))
print("Answer with a stray quote: " .. (taken and "taken" or "refused: " .. tostring(why)))

for _ = 1, rounds do
  host.answer("VantorelLogin", login(password))
  host.command("KORVtiConnect")
  host.settle()
  host.command("KORVtiDisconnect")
  host.settle()
end
local shown = 0
for _, line in ipairs(host.journal()) do
  if line:find('statusbar text "PDM" text="Connected"', 1, true) then shown = shown + 1 end
end
print(("Connected %d times in %d rounds"):format(shown, rounds))
local pdm = automation.active("Vantorel.Application")
print(("PDM sessions open after %d rounds: %d"):format(rounds, pdm.Engine.SessionsCount))
print(host.journal_text())
