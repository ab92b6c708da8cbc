-- A connect run under the host's recorder, as an automated test captures it once and replays it later:
--
--   korva run --record capture|replay SCRIPT MODE [PASSWORD]
--
-- In capture the PDM's login dialog is answered with PASSWORD; in replay nobody answers it, the login
-- comes from the record file the capture left.
local mode = arg[1]
local password = arg[2]
if mode == "capture" then
  host.answer("VantorelLogin", ('type Login "admin", type Password "%s", OK'):format(password))
end

local mark = #host.journal()
print("Command KORVtiConnect: " .. host.command("KORVtiConnect"))
host.settle()
local lines = host.journal()
local failed, login = false, false
for i = mark + 1, #lines do
  print("  " .. lines[i])
  -- A refused connect always ends in the failure box "Vantorel".
  if lines[i]:find(' "Vantorel"') then failed = true end
  if lines[i]:find('show "VantorelLogin"') then login = true end
end
print("Login dialog shown: " .. (login and "yes" or "no"))
print("Connected: " .. (failed and "no" or "yes"))
print("Command KORVtiDisconnect: " .. host.command("KORVtiDisconnect"))
host.settle()
