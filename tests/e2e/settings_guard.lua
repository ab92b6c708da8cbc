-- A user of a shared PDM installation connects and tries to change its settings through every road he has: the
-- session's configuration object, one made on its own for the installation's file, and the module's own
-- commands (a save of a product with its parts, which turns the screen refresh off and on). Each write tells whether the PDM took it; then what the user and the installation hold.
--
--   VANTOREL_INSTALL=DIR korva run tests/e2e/settings_guard.lua FOLDER PASSWORD LOGIN
local here = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = here .. "/../../examples/?.lua;" .. package.path
local example = require("lib.korva_example")

local folder = assert(arg[1], "usage: settings_guard.lua FOLDER PASSWORD LOGIN")
local password, login = arg[2], arg[3]
local product = example.build_product(folder, "Guarded", false, {"GuardA", "GuardB"})
example.open(product)
example.connect(password, login)

local pdm = automation.active("Vantorel.Application")
local session = automation.get(pdm.Engine, "Sessions", 0)
local own = automation.create("VtApplic.VtConfig")
own:SetIniFileName("VNTREL32.INI")

-- The PDM answers a refused write with its status, not 0.
local function try(what, write)
  local called, status = pcall(write)
  local refused = not called and tostring(status) or (status ~= 0 and ("status " .. tostring(status)))
  print(what .. ": " .. (refused and ("refused: " .. refused) or "written"))
end
try("session $Local WorkDirectory", function()
  return session.Config:SetValue("$Local\\Directory Structure\\WorkDirectory", folder .. "/elsewhere")
end)
try("session $Admin Refresh_Screen", function() return session.Config:SetValue("$Admin\\KORVA\\Refresh_Screen", "TRUE") end)
try("own $Local TempDirectory", function()
  return own:SetValue("$Local\\Directory Structure\\TempDirectory", folder .. "/elsewhere")
end)
try("own $User WorkDirectory of admin", function()
  return own:SetValue("$User\\Directory Structure\\WorkDirectory.admin", folder .. "/elsewhere")
end)
try("session $User Bulk_Loading_Part", function() return session.Config:SetValue("$User\\KORVA\\Bulk_Loading_Part", "own") end)

local mark = example.mark()
example.command("KORVtiSave")
example.tell_seen(mark, "  ")
print("own Bulk_Loading_Part: " .. session.Config:GetValue("$User\\KORVA\\Bulk_Loading_Part"))
example.command("KORVtiDisconnect")
