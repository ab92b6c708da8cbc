-- The PDM screen commands as a user runs them on a product of two parts: first while not connected (each
-- is found by its name and shows nothing), then connected, after the product was saved into the PDM: the
-- query screens, the class management, the property group types, the PDM's main window, the default link
-- settings, where used and locate, on the current
-- document, on two selected parts and on a part with changes not saved. What each showed is told after it.
--
--   VANTOREL_INSTALL=DIR korva run tests/e2e/pdm_screens.lua [PASSWORD [LOGIN]]

local here = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = here .. "/../../examples/?.lua;" .. package.path
local example = require("lib.korva_example")

local install = assert(os.getenv("VANTOREL_INSTALL"), "VANTOREL_INSTALL names no PDM installation")
local password = example.given(1, "secret")
local login = example.given(2, "admin")
local docs = app.Documents

local screens = {"KORVtiFindDocByQuery", "KORVtiFindDocByAttributes", "KORVtiFindDocByExample", "KORVtiClassManagement",
                 "KORVtiDefaultLinkSettings", "KORVtiPropertiesManagement", "KORVtiSwitchToVantorel", "KORVtiWhereUsed",
                 "KORVtiLocate"}

-- Runs the command and tells what it showed, each window on a line of its own: "Shown NAME: TEXT (CONTENT)".
local function run(name, story)
  local mark = example.mark()
  example.command(name)
  local shown = 0
  for _, entry in ipairs(host.journal_entries(mark)) do
    if entry.event == "show" or entry.event == "answer" then
      shown = shown + 1
      print(("  Shown %s %s: %s (%s) %s"):format(entry.name, entry.event, entry.text, entry.content, entry.answer))
    end
  end
  print(("  %s %s: %d window(s)."):format(name, story, shown))
end

local product = example.open(example.build_product(install .. "/work", "Bracket", false))
for _, name in ipairs(screens) do run(name, "while not connected") end

example.connect(password, login)
product:Activate()
run("KORVtiSave", "saving the product")
for _, name in ipairs({"KORVtiFindDocByQuery", "KORVtiFindDocByAttributes", "KORVtiFindDocByExample",
                       "KORVtiClassManagement", "KORVtiPropertiesManagement", "KORVtiSwitchToVantorel"}) do
  run(name, "connected")
end
host.answer("VantorelLinkSettings", "select Projects [1], select Parents [2], OK")
run("KORVtiDefaultLinkSettings", "connected")
-- What the PDM keeps of the user's choice: his own settings.
local pdm = automation.active("Vantorel.Application")
local config = automation.get(pdm.Engine, "Sessions", 0).Config
print(("  The PDM keeps the parent %s of class %s."):format(config:GetValue("$User\\KORVA\\ParentObjId"),
  config:GetValue("$User\\KORVA\\ParentClassId")))
run("KORVtiLocate", "on the current product")
print(("  %d node(s) selected"):format(host.tree_select(product, "Plate.1", "Pin.1")))
run("KORVtiLocate", "on two selected parts")
host.tree_select()
docs:Item("Plate.KORPart"):Activate()
run("KORVtiWhereUsed", "on the plate")
docs:Item("Plate.KORPart").Product.Description = "changed, not saved"
run("KORVtiLocate", "on the changed plate")
example.command("KORVtiDisconnect")
