-- A PDM script run from the CAD session by the run-script commands, as a user runs them on a product of two
-- parts: slot 01 holds the script Stamp.ebs (function Stamp), slot 02 nothing. First while not connected,
-- then connected after the product was saved into the PDM, twice on the plate; after each run what the PDM
-- journaled of it, and at the end how many rows of the PDM's script table name the script.
--
--   VANTOREL_INSTALL=DIR KOR_SETTINGS_DIR=SETTINGS korva run tests/e2e/pdm_scripts.lua [PASSWORD [LOGIN]]

local here = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = here .. "/../../examples/?.lua;" .. package.path
local example = require("lib.korva_example")

local install = assert(os.getenv("VANTOREL_INSTALL"), "VANTOREL_INSTALL names no PDM installation")
local password = example.given(1, "secret")
local login = example.given(2, "admin")
local docs = app.Documents

-- Runs the command, lets its time-out pass and tells what was shown and what the PDM ran.
local function run(name, story)
  local mark = example.mark()
  example.command(name)
  host.settle()
  for _, entry in ipairs(host.journal_entries(mark)) do
    if entry.name ~= "" and entry.kind ~= "progress" and entry.kind ~= "cursor" then
      print(("  %s %s %s: %s [%s]"):format(entry.kind, entry.event, entry.name, entry.text, entry.content))
    end
  end
  print(("  (%s %s)"):format(name, story))
end

local product = example.open(example.build_product(install .. "/work", "Bracket", false))
run("KORVtiRunScript01", "while not connected")
example.connect(password, login)
product:Activate()
example.command("KORVtiSave")
docs:Item("Plate.KORPart"):Activate()
run("KORVtiRunScript01", "on the plate")
run("KORVtiRunScript01", "on the plate again")
run("KORVtiRunScript02", "with no script attached")

local pdm = automation.active("Vantorel.Application")
local session = automation.get(pdm.Engine, "Sessions", 0)
local query = session.ObjectStore:NewSimpleQuery()
query.SelectStatement = "SELECT SCRIPT_NAME, FILE_NAME FROM RQX_SCRIPT_FILE WHERE FILE_NAME = 'Stamp.ebs'"
query:Run()
print(("The PDM's script table holds %d row(s) of Stamp.ebs."):format(query.QueryResult.RecordCount))
example.command("KORVtiDisconnect")
