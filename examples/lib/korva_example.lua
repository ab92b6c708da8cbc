-- What the example scripts share: the documents they build on disk, the connect step with the PDM's login
-- answered, the commands they run and what the user saw meanwhile. A script loads it with
--
--   local example = require("lib.korva_example")
--
-- (korva looks for required modules in the running script's folder first).

local example = {}

-- The script's argument `i`, `default` when it is not given or is "-".
function example.given(i, default)
  local value = arg[i]
  if value == nil or value == "-" then return default end
  return value
end

function example.exists(path)
  local file = io.open(path)
  if file then file:close() end
  return file ~= nil
end

-- The parts Plate and Pin and the product `name` holding them, in `folder`, with the product's drawing (one
-- sheet, a front view of the product) when `with_drawing`. Nothing is built when the last of them (the
-- drawing, else the product) is there already. Answers that last document's path.
function example.build_product(folder, name, with_drawing)
  local docs = app.Documents
  local product_path = folder .. "/" .. name .. ".KORProduct"
  local last = with_drawing and folder .. "/" .. name .. ".KORDrawing" or product_path
  if example.exists(last) then return last end
  local parts = {}
  for _, number in ipairs({"Plate", "Pin"}) do
    local doc = docs:Add("Part")
    doc.Product.PartNumber = number
    doc:SaveAs(folder .. "/" .. number .. ".KORPart")
    parts[#parts + 1] = doc
  end
  local assembly = docs:Add("Product")
  assembly.Product.PartNumber = name
  for _, doc in ipairs(parts) do assembly.Product:AddComponent(doc) end
  assembly:SaveAs(product_path)
  if with_drawing then
    local drawing = docs:Add("Drawing")
    drawing.Drawing:AddSheet("Sheet.1")
    drawing.Drawing:AddView("Sheet.1", "Front view", assembly)
    drawing:SaveAs(last)
    drawing:Close()
  end
  assembly:Close()
  for _, doc in ipairs(parts) do doc:Close() end
  print("Built " .. last)
  return last
end

-- Opens the document with what it points to and tells how many documents the session then holds.
function example.open(path)
  local docs = app.Documents
  local opened = docs:Open(path)
  print(("Opened %s: %d documents in session"):format(opened.Name, docs.Count))
  return opened
end

-- What the user saw since the mark (a count of journal lines): the windows shown, each with its text and
-- how it was answered.
function example.shown_since(mark)
  local lines = host.journal()
  local seen = {}
  for i = mark + 1, #lines do seen[#seen + 1] = lines[i] end
  return seen
end

-- Runs the command, prints its answer and lets the host settle.
function example.command(name)
  print("Command " .. name .. ": " .. host.command(name))
  host.settle()
end

-- "KORVtiConnect" with the PDM's own login dialog answered as the user would type it (`login` "admin" when
-- not given).
function example.connect(password, login)
  host.answer("VantorelLogin", ('type Login "%s", type Password "%s", OK'):format(login or "admin", password))
  example.command("KORVtiConnect")
end

-- The commands of the PDM menu the life-cycle steps run, by step name.
example.step_commands = {
  save = "KORVtiSave",
  checkin = "KORVtiLifeCycleRegister",
  release = "KORVtiLifeCycleApprove",
  newrelease = "KORVtiLifeCycleNewRelease",
  checkout = "KORVtiLifeCycleCheckOut",
  undo = "KORVtiLifeCycleUndoCheckOut",
}

-- Runs the steps in order, as a user drives them (examples/lifecycle.lua lists them): a command of
-- `example.step_commands` on the document named after its ":", a change of that document's description
-- ("change"), the nodes selected in a document's tree ("select:DOC=NODE,NODE", "select:" to clear), or the
-- answer to the next window of a name ("answer:WINDOW=ANSWER"). `defaults` gives the
-- document of each step named without one; after each step, what the user saw is printed and `after(step)`
-- called.
function example.run_steps(steps, defaults, after)
  local docs = app.Documents
  for _, step in ipairs(steps) do
    local name, target = step:match("^([a-z]+):?(.*)$")
    local mark = #host.journal()
    if name == "change" then
      local doc = docs:Item(target ~= "" and target or defaults.change)
      -- A change the document does not hold yet, so that the document is modified each time.
      local text = "changed after the new release"
      if doc.Product.Description == text then text = text .. ", again" end
      doc.Product.Description = text
      print(("Step %s: %s described as %q"):format(step, doc.Name, doc.Product.Description))
      host.settle()
    elseif name == "select" then
      -- The nodes the user picks in a document's tree with the control key; the commands after it take them
      -- until the next select ("select:" alone clears the selection).
      local document, nodes = target:match("^([^=]*)=?(.*)$")
      local names = {}
      for node in nodes:gmatch("[^,]+") do names[#names + 1] = node end
      local count = document == "" and host.tree_select() or host.tree_select(docs:Item(document), table.unpack(names))
      print(("Step %s: %d node(s) selected"):format(step, count))
    elseif name == "answer" then
      local window, answer = target:match("^([^=]+)=(.+)$")
      assert(window, "no window=answer in " .. step)
      host.answer(window, answer)
      print(("Step %s: %s will be answered %s"):format(step, window, answer))
    else
      local command = example.step_commands[name]
      assert(command, "no step " .. tostring(step))
      local doc = docs:Item(target ~= "" and target or defaults[name])
      doc:Activate()
      print(("Step %s: command %s on %s: %s"):format(step, command, doc.Name, host.command(command)))
      host.settle()
    end
    for _, line in ipairs(example.shown_since(mark)) do print("  " .. line) end
    if after then after(step) end
  end
end

-- The tree of the document as the host draws it, each node with the PDM state mask drawn over its icon and,
-- with `with_help`, the node's short help; each line starts with `indent`.
function example.print_tree(doc, indent, with_help)
  for _, node in ipairs(host.tree(doc)) do
    local mask = node.mask ~= "" and node.mask or "no PDM state"
    local help = with_help and (' (short help "%s")'):format(node.short_help) or ""
    print(("%s%s%s %s: %s%s"):format(indent, ("  "):rep(node.depth), node.kind, node.name, mask, help))
  end
end

return example
